/*
 * Builds a search-results page as one widget tree: a white bar of three clickable breadcrumbs on
 * top, a horizontal splitter in the middle, and a centred button row at the bottom. The splitter
 * holds a category list on the left and, on the right, a caption, a multi-select results tree and
 * a filter bar that starts hidden. The constructor only creates and styles widgets and keeps
 * pointers to them, and ApplyColumnLayout and PlaceCrumbs later adjust the results columns and
 * breadcrumb spacing through those pointers. Clicking the filter label opens a menu of three
 * exclusive match modes.
 */
#include "app/Keyed.h"
#include "app/SmartPage.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace qm {

SmartPage::SmartPage(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    // Zero margins and spacing let the bars sit flush against each other and against the page
    // edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Breadcrumbs on a white bar.
    auto *links = new QWidget(this);
    links->setObjectName("PNL_SMR_LNK");
    links->setAutoFillBackground(true);
    // The ID selector limits the white background to the bar itself, so the child labels keep
    // their own styling.
    links->setStyleSheet("#PNL_SMR_LNK { background: white; }");
    auto *linkRow = new QHBoxLayout(links);
    linkRow->setContentsMargins(6, 3, 6, 3);
    linkRow->setSpacing(0);
    static const char *names[] = {"LBL_SMR_1", "LBL_SMR_2", "LBL_SMR_3"};
    for (int i = 0; i < 3; ++i) {
        auto *l = new ClickLabel(links);
        // Only the first crumb gets a key here; the second and third start with no text, and
        // PlaceCrumbs checks the third for that.
        if (i == 0) Keyed(l, "$LBL_SMR_1");
        l->setObjectName(names[i]);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet("color: #0645ad; text-decoration: underline;");
        // crumbs_ is indexed 0 to 2 in display order, and PlaceCrumbs addresses entries 1 and 2 by
        // position.
        crumbs_[size_t(i)] = l;
        linkRow->addWidget(l);
    }
    // The stretch after the three crumbs keeps them packed at the left edge.
    linkRow->addStretch(1);
    layout->addWidget(links);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    categories_ = new QListView(splitter_);
    categories_->setObjectName("LVBSMR");
    categories_->setViewMode(QListView::ListMode);
    categories_->setIconSize(QSize(16, 16));
    categories_->setUniformItemSizes(true);
    categories_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    categories_->setStyleSheet(
        "#LVBSMR { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #5fb3b3); }");

    auto *right = new QWidget(splitter_);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    caption_ = new QLabel(right);
    Keyed(caption_, "$PNL_SMR_TXT");
    caption_->setObjectName("PNL_SMR_TXT");
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setStyleSheet("#PNL_SMR_TXT { background: #2f7f7f; color: white; font-weight: bold; padding: 4px; }");
    rightLayout->addWidget(caption_);

    results_ = new QTreeView(right);
    results_->setObjectName("LV_SMR");
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With a custom policy the tree emits customContextMenuRequested instead of showing a default
    // menu; popup_ at the end is parented to the tree.
    results_->setContextMenuPolicy(Qt::CustomContextMenu);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rightLayout->addWidget(results_, 1);

    filterBar_ = new QWidget(right);
    filterBar_->setObjectName("PNL_SMRIN_BAR");
    auto *barLayout = new QVBoxLayout(filterBar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    hint_ = new QPlainTextEdit(filterBar_);
    hint_->setObjectName("MMSMRHINT");
    hint_->setReadOnly(true);
    hint_->setMaximumHeight(48);
    barLayout->addWidget(hint_);
    auto *centre = new QWidget(filterBar_);
    centre->setObjectName("PNL_SMRIN");
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    filterLabel_ = new ClickLabel(centre);
    Keyed(filterLabel_, "$LBL_WEBIN_0");
    KeyedHint(filterLabel_, "$HINT_WEBIN_0");
    filterLabel_->setObjectName("LBL_SMRIN_0");
    filterLabel_->setCursor(Qt::PointingHandCursor);
    row->addWidget(filterLabel_);
    filterBox_ = new QLineEdit(centre);
    filterBox_->setObjectName("ED_SMRIN");
    filterBox_->setMinimumWidth(200);
    row->addWidget(filterBox_);
    filterCount_ = new ClickLabel(centre);  // empty while the filter box is empty
    KeyedHint(filterCount_, "$INNERSEARCH_HINT");
    filterCount_->setCursor(Qt::PointingHandCursor);
    filterCount_->setObjectName("LBL_SMRIN");
    filterCount_->setMinimumWidth(70);
    row->addWidget(filterCount_);
    row->addStretch(1);
    barLayout->addWidget(centre);
    // The whole filter bar, hint box included, takes no room in the right column until it is made
    // visible.
    filterBar_->setVisible(false);
    rightLayout->addWidget(filterBar_);

    filterMenu_ = new QMenu(filterLabel_);
    filterMenu_->setObjectName("POP_SMRIN");
    // A QActionGroup is exclusive by default, so checking one mode unchecks the others; the loop
    // checks only the first, which makes it the starting mode.
    auto *group = new QActionGroup(filterMenu_);
    static const char *modes[] = {"$MNU_IN_ALL", "$MNU_IN_ANY", "$MNU_IN_EXACT"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = KeyedAction(filterMenu_, modes[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        group->addAction(a);
        filterModes_[size_t(i)] = a;
    }
    connect(filterLabel_, &ClickLabel::clicked, this,
            [this] { filterMenu_->popup(filterLabel_->mapToGlobal(QPoint(0, filterLabel_->height()))); });

    splitter_->addWidget(categories_);
    splitter_->addWidget(right);
    // Stretch factors 0 and 1 give all extra width to the right column when the page grows; 220
    // and 600 are only the starting split.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({220, 600});
    layout->addWidget(splitter_, 1);

    auto *low = new QWidget(this);
    low->setObjectName("PNL_SMR_LOW");
    auto *lowRow = new QHBoxLayout(low);
    lowRow->setContentsMargins(0, 3, 0, 3);
    lowRow->addStretch(1);
    button_ = new QPushButton(low);
    button_->setObjectName("BT_SMR");
    button_->setMinimumWidth(160);
    lowRow->addWidget(button_);
    lowRow->addStretch(1);
    layout->addWidget(low);

    popup_ = new QMenu(results_);
    popup_->setObjectName("POP_MSR");
}

void SmartPage::ApplyColumnLayout() {
    QHeaderView *h = results_->header();
    // Last-section stretching is off so that the fixed widths below hold, instead of the final
    // visible column absorbing the spare width.
    h->setStretchLastSection(false);
    results_->setColumnWidth(ColNumber, 40);
    results_->setColumnWidth(ColSite, 260);
    results_->setColumnWidth(ColLocation, 260);
    // "Cost to advertiser", "Description" and "URL" have no width.
    for (int c : {int(ColCost), int(ColDescription), int(ColUrl)}) results_->setColumnHidden(c, true);
    KeyedColumn(results_, ColLocation, "$WEB_COL_2");
}

void SmartPage::PlaceCrumbs() {
    // The subcategory breadcrumb keeps 20 pixels from the top's one.
    crumbs_[1]->setContentsMargins(12, 0, 0, 0);
    // The third crumb gets a 20-pixel left margin only when it has text, so an empty crumb adds no
    // gap after the second.
    crumbs_[2]->setContentsMargins(crumbs_[2]->text().isEmpty() ? 0 : 20, 0, 0, 0);
}

}  // namespace qm

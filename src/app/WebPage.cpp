/*
 * Builds the web page's widgets from top to bottom in the feature page's body: a centred search
 * bar, the result list, a filter bar hidden at first, the engine status panel and a fixed-height
 * hint memo. The search-mode menu and the filter-mode menu are radio groups whose actions carry
 * their index as data and are reachable by that same index through ModeAction and
 * FilterModeAction. Button clicks and Enter in the query box go out only as signals, so the
 * controller binds to them. A resize filter on the list's viewport keeps the Location column
 * fitted to the room left by the fixed columns. The query box is the page's focus target.
 */
#include "app/WebPage.h"

#include "app/Dialogs.h"
#include "app/EngineStatusPanel.h"
#include "app/Keyed.h"

#include <QActionGroup>
#include <QEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace qm {

namespace {

// Reports Enter in the query box's line edit without swallowing it.
class EnterWatcher : public QObject {
public:
    EnterWatcher(QObject *parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    // Watches the combo box and its line edit for key presses.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // For Return or keypad Enter it calls fn_ and returns true, which ends that event's
            // delivery here. Every other event passes on.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                fn_();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> fn_;
};

}  // namespace

WebPage::WebPage(const MessageTable &messages, QWidget *parent) : FeaturePage(PageId::Web, parent) {
    auto *body = BodyLayout();

    // Search bar, centred in its row.
    searchBar_ = new QWidget(Body());
    searchBar_->setObjectName("PNL_WEB");
    auto *bar = new QHBoxLayout(searchBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    queryBox_ = new QComboBox(searchBar_);
    queryBox_->setObjectName("CB_WEB");
    queryBox_->setEditable(true);
    // With NoInsert, Enter doesn't add the typed text to the box's items.
    queryBox_->setInsertPolicy(QComboBox::NoInsert);
    queryBox_->setMinimumWidth(120);
    queryBox_->setMaxVisibleItems(20);
    Keyed(queryBox_->lineEdit(), "$HINT_WEB_QUERY");
    searchButton_ = new QPushButton(searchBar_);
    Keyed(searchButton_, "$BT_WEB");
    searchButton_->setObjectName("BT_WEB");
    searchButton_->setMinimumWidth(90);
    // The button is neither default nor auto-default, so Enter in the box doesn't click it. Enter
    // comes out as enterInQueryBox instead.
    searchButton_->setDefault(false);
    searchButton_->setAutoDefault(false);
    modeButton_ = new QToolButton(searchBar_);
    modeButton_->setObjectName("BT_WEB_OPT");
    KeyedHint(modeButton_, "$HINT_WEB_OPT");
    modeButton_->setPopupMode(QToolButton::InstantPopup);
    modeButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    modeMenu_ = new QMenu(modeButton_);
    modeMenu_->setObjectName("POP_MODE");
    auto *modeGroup = new QActionGroup(modeMenu_);
    const char *modes[] = {"$MNU_MAIN_ALL", "$MNU_MAIN_ANY", "$MNU_MAIN_EXACT", "$MNU_MAIN_BOOL"};
    // Action i carries i as data and sits at modeActions_[i], matching the SearchMode order 0..3.
    for (int i = 0; i < 4; ++i) {
        QAction *a = modeMenu_->addAction(QString());
        Keyed(a, modes[i]);
        a->setCheckable(true);
        a->setData(i);
        modeGroup->addAction(a);
        modeActions_[static_cast<size_t>(i)] = a;
    }
    // "All" is checked at start, and the button's text below names it.
    modeActions_[0]->setChecked(true);
    modeButton_->setMenu(modeMenu_);
    // The button names the mode in use.
    modeButton_->setText(modeActions_[0]->text());
    // Picking a mode renames the button after the chosen action.
    connect(modeGroup, &QActionGroup::triggered, this, [this](QAction *a) { modeButton_->setText(a->text()); });
    for (QAction *a : modeActions_)  // a language pass renames the mode in use
        connect(a, &QAction::changed, this, [this, a] {
            if (a->isChecked()) modeButton_->setText(a->text());
        });
    // The search over the engines described by files (Engines/WebSearch.grp).
    templateButton_ = new QPushButton("GO!!!", searchBar_);
    templateButton_->setObjectName("BT_WEBG");
    templateButton_->setAutoDefault(false);
    bar->addWidget(queryBox_, 1);
    bar->addWidget(searchButton_);
    bar->addWidget(modeButton_);
    bar->addWidget(templateButton_);
    // The maximum width together with the centred alignment keeps a wide window from stretching
    // the bar across the whole row.
    searchBar_->setMaximumWidth(860);
    body->addWidget(searchBar_, 0, Qt::AlignHCenter);
    searchBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(searchButton_, &QPushButton::clicked, this, &WebPage::searchRequested);
    connect(templateButton_, &QPushButton::clicked, this, &WebPage::templateSearchRequested);
    // Typed keys reach the focused combo box, which hands them to its line edit without
    // the line edit's filters: both are watched.
    auto *enter = new EnterWatcher(this, [this] { emit enterInQueryBox(); });
    queryBox_->installEventFilter(enter);
    // One watcher serves both objects, and each key press is handled wherever it arrives first.
    queryBox_->lineEdit()->installEventFilter(enter);

    // Result list.
    resultList_ = new QTreeView(Body());
    resultList_->setObjectName("LV_WEB");
    resultList_->setRootIsDecorated(false);
    resultList_->setUniformRowHeights(true);
    resultList_->setAlternatingRowColors(true);
    resultList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A placeholder model with every column, so the layout and column titles apply before the real
    // list model is set.
    defaultModel_ = new QStandardItemModel(0, ColumnCount, this);
    // The number, Location and Source titles are blank here because the keyed-column calls below
    // set them.
    defaultModel_->setHorizontalHeaderLabels({"", Shown(messages.Text(Msg::Site)), "", "", "Description", "URL"});
    resultList_->setModel(defaultModel_);
    KeyedColumn(resultList_, ColLocation, "$WEB_COL_2");
    KeyedColumn(resultList_, ColSource, "$WEB_COL_3");
    ApplyColumnLayout();
    // Viewport resizes reach eventFilter, which refits the Location column.
    resultList_->viewport()->installEventFilter(this);
    body->addWidget(resultList_, 1);

    // In-list filter bar, centred, hidden while the list is empty.
    filterBar_ = new QWidget(Body());
    filterBar_->setObjectName("PNL_WEBIN");
    auto *fb = new QHBoxLayout(filterBar_);
    fb->setContentsMargins(0, 0, 0, 0);
    fb->setSpacing(6);
    filterModeLabel_ = new ClickLabel(filterBar_);
    filterModeLabel_->setObjectName("LBL_WEBIN_0");
    Keyed(filterModeLabel_, "$LBL_WEBIN_0");
    KeyedHint(filterModeLabel_, "$HINT_WEBIN_0");
    filterModeLabel_->setCursor(Qt::PointingHandCursor);
    // Only the label looks like a link: its menu must not inherit the style.
    filterModeLabel_->setStyleSheet("QLabel#LBL_WEBIN_0 { color: #1d4f91; text-decoration: underline; }");
    filterModeMenu_ = new QMenu(filterModeLabel_);
    filterModeMenu_->setObjectName("POP_IN");
    auto *filterGroup = new QActionGroup(filterModeMenu_);
    const char *filters[] = {"$MNU_IN_ALL", "$MNU_IN_ANY", "$MNU_IN_EXACT"};
    // Three filter modes, each at filterActions_[i] with data i, matching FilterModeAction(0..2).
    for (int i = 0; i < 3; ++i) {
        QAction *a = filterModeMenu_->addAction(QString());
        Keyed(a, filters[i]);
        a->setCheckable(true);
        a->setData(i);
        filterGroup->addAction(a);
        filterActions_[static_cast<size_t>(i)] = a;
    }
    filterActions_[0]->setChecked(true);
    // The menu pops up at the mouse pointer and not under the label.
    connect(filterModeLabel_, &ClickLabel::clicked, this, [this] { PopupAtCursor(filterModeMenu_); });
    filterBox_ = new QLineEdit(filterBar_);
    filterBox_->setObjectName("ED_WEBIN");
    filterBox_->setMinimumWidth(80);
    filterBox_->setMaximumWidth(200);
    filterCount_ = new ClickLabel(filterBar_);  // empty while the filter box is empty
    filterCount_->setObjectName("LBL_WEBIN_COUNT");
    KeyedHint(filterCount_, "$INNERSEARCH_HINT");
    filterCount_->setCursor(Qt::PointingHandCursor);
    filterCount_->setMinimumWidth(70);
    fb->addWidget(filterModeLabel_);
    fb->addWidget(filterBox_);
    fb->addWidget(filterCount_);
    body->addWidget(filterBar_, 0, Qt::AlignHCenter);
    // Stays hidden until something shows it once the list has rows.
    filterBar_->hide();

    // Engine status: a header line, and under it the table it shows or hides.
    enginePanel_ = new EngineStatusPanel("WEB", Body());
    body->addWidget(enginePanel_);

    // Hint memo: the selected result's description.
    hintMemo_ = new QPlainTextEdit(Body());
    hintMemo_->setObjectName("MM_WEB");
    hintMemo_->setReadOnly(true);
    hintMemo_->setFixedHeight(64);
    body->addWidget(hintMemo_);

    SetFocusTarget(queryBox_);
}

namespace {
// The normal width of the Location column, and the cap FitLocationColumn applies on narrow lists.
constexpr int kLocationWidth = 155;
}

QToolButton *WebPage::EngineToggle() const { return enginePanel_->Toggle(); }
QTreeView *WebPage::EngineStatusView() const { return enginePanel_->View(); }
void WebPage::SetEngineStatusShown(bool shown) { enginePanel_->SetShown(shown); }

// Applies fixed widths to the number, Location and Source columns and hides the Description and
// URL columns. It makes Site the one stretching column only when the model has a Source column.
void WebPage::ApplyColumnLayout() {
    QHeaderView *h = resultList_->header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    resultList_->setColumnWidth(ColNumber, 34);
    resultList_->setColumnWidth(ColSite, 243);
    resultList_->setColumnWidth(ColLocation, kLocationWidth);
    resultList_->setColumnWidth(ColSource, 85);
    resultList_->setColumnHidden(ColDescription, true);
    resultList_->setColumnHidden(ColUrl, true);
    // A model without a Source column gets neither the header alignment nor the stretching Site
    // column.
    if (resultList_->model() && resultList_->model()->columnCount() > ColSource) {
        resultList_->model()->setHeaderData(ColSource, Qt::Horizontal,
                                            int(Qt::AlignHCenter | Qt::AlignVCenter),
                                            Qt::TextAlignmentRole);
        h->setSectionResizeMode(ColSite, QHeaderView::Stretch);
    }
    // Re-applies the keyed titles, because a newly set model brings its own header data.
    RefreshKeyed(resultList_);  // the titles of the model shown
    FitLocationColumn();
}

void WebPage::FitLocationColumn() {
    // The room left for Site and Location is the viewport width minus the fixed number and Source
    // columns.
    const int fixed = resultList_->columnWidth(ColNumber) + resultList_->columnWidth(ColSource);
    const int shared = resultList_->viewport()->width() - fixed;
    // A narrow list (a small window) gives "Location" less than its normal width, never
    // more than "Site".
    resultList_->setColumnWidth(ColLocation, std::max(std::min(kLocationWidth, shared * 2 / 5), shared / 3));
}

bool WebPage::eventFilter(QObject *watched, QEvent *event) {
    // Only viewport resizes refit the column. Every event then goes on to FeaturePage's own
    // filter.
    if (watched == resultList_->viewport() && event->type() == QEvent::Resize) FitLocationColumn();
    return FeaturePage::eventFilter(watched, event);
}

}  // namespace qm

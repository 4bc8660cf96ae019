/*
 * Builds the catalogue page: category and subcategory lists with an update button and a host link
 * on the left, and on the right a results tree above a read-only hint pane. The page holds no
 * results of its own. CatalogueBrowser owns the list model, the selection, the cache and the
 * update run; the page forwards clicks to it and redraws from its signals. A category click stops
 * any run and refills the subcategories. A subcategory click shows its cached rows, and the update
 * button or a double click starts or stops a fetch. BindCatalogue builds the browser with
 * callbacks into the window and chains the shell hooks to the page.
 */
#include "app/Keyed.h"
#include "app/CataloguePage.h"

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/Pages.h"
#include "engines/web/HttpClientAdapter.h"
#include "search/Export.h"
#include "settings/Opt.h"
#include "toolkit/DisplayText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace qm {

CataloguePage::CataloguePage(TMain &w, CatalogueBrowser &browser, QWidget *parent)
    : QWidget(parent), w_(w), b_(browser) {
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *catLabel = new QLabel;
    Keyed(catLabel, "$PNL_CNET_CAT");
    left->addWidget(catLabel);
    categories_ = new QListWidget;
    categories_->setObjectName("LV_CNETC");
    left->addWidget(categories_, 1);
    auto *subLabel = new QLabel;
    Keyed(subLabel, "$PNL_CNET_SCAT");
    left->addWidget(subLabel);
    subs_ = new QListWidget;
    subs_->setObjectName("LV_CNETSC");
    subs_->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(subs_, 2);
    update_ = new QPushButton;
    Keyed(update_, "$BT_CNET");
    update_->setObjectName("BT_CNET");
    update_->setEnabled(false);
    left->addWidget(update_);
    auto *link = new QLabel("<a href=\"home\">" + DisplayText(CatalogueHost()) + "</a>");
    link->setObjectName("LBL_CNET_VIS");
    left->addWidget(link);
    layout->addLayout(left, 1);

    auto *split = new QSplitter(Qt::Vertical);
    titles_ = new QTreeView;
    titles_->setObjectName("LV_CNET");
    // The view uses the browser's own model and selection model, so FirstSelectedRow in the
    // browser always matches what the view shows as selected.
    titles_->setModel(&b_.List());
    titles_->setSelectionModel(b_.List().Selection());
    titles_->setRootIsDecorated(false);
    titles_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    titles_->setSelectionBehavior(QAbstractItemView::SelectRows);
    titles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    titles_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A width of 0 hides the column, so columns 0, 7 and 8 are hidden and the others are shown at
    // these pixel widths.
    const int widths[] = {0, 160, 80, 60, 60, 75, 75, 0, 0};
    for (int c = 0; c < 9; ++c) {
        titles_->setColumnHidden(c, widths[c] == 0);
        titles_->setColumnWidth(c, widths[c]);
    }
    const char *columns[] = {"$CNET_COL_2", "$FTP_COL_2", "$CNET_COL_4", "$CNET_COL_5", "$CNET_COL_6"};
    // Column c takes the caption columns[c - 2]; for example, column 4 gets "$CNET_COL_4".
    for (int c = 2; c <= 6; ++c) KeyedColumn(titles_, c, columns[c - 2]);
    KeyedCountWords(titles_, "$LANG_FOUND", "$LANG_FOUND");
    split->addWidget(titles_);
    hint_ = new QPlainTextEdit;
    hint_->setObjectName("MMCNETHINT");
    hint_->setReadOnly(true);
    hint_->setVisible(false);
    split->addWidget(hint_);
    layout->addWidget(split, 3);

    popup_ = new QMenu(this);
    // Returns an empty string when no row is selected, when the first selected row is a catalogue
    // notice, or when IsSafeToOpen rejects its URL; every caller treats empty as nothing to do.
    auto selectedUrl = [this]() -> std::string {
        const int r = b_.List().FirstSelectedRow();
        if (r < 0 || IsCatalogueNotice(b_.List().Row(r))) return {};
        const std::string &a = b_.List().Row(r).subItems[kCatUrl];
        return IsSafeToOpen(a) ? a : std::string();
    };
    // Makes a keyed action in menu m and connects it with the page as context, so the connection
    // ends with the page; the action is returned so some can later be enabled or disabled.
    auto item = [this](QMenu *m, const char *key, auto fn) {
        QAction *a = KeyedAction(m, key);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    item(popup_, "$MNU_CNET_HOME", [this, selectedUrl] {
        if (const std::string a = selectedUrl(); !a.empty()) w_.OpenInBrowser(a);
    });
    // The codes 0 to 3 (details, download, visit, opinions) are passed unchanged to the
    // requestSoftwareDetail hook by Detail.
    details_ = item(popup_, "$MNU_CNET_DETAILS", [this] { Detail(0); });
    download_ = item(popup_, "$LBL_FTP_DL", [this] { Detail(1); });
    visit_ = item(popup_, "$MNU_CNET_VISIT", [this] { Detail(2); });
    opinions_ = item(popup_, "$MNU_CNET_OPINIONS", [this] { Detail(3); });
    popup_->addSeparator();
    item(popup_, "$MNU_WEB_CUT", [selectedUrl] {
        if (const std::string a = selectedUrl(); !a.empty()) QApplication::clipboard()->setText(DisplayText(a));
    });
    popup_->addSeparator();
    item(popup_, "$MNU_WEB_FAVORITE", [this] { RunHook(w_.Hooks().addFavorites, 2, b_.SelectedAsFavorites()); });
    connect(titles_, &QWidget::customContextMenuRequested, popup_,
            [this](const QPoint &p) { popup_->popup(titles_->viewport()->mapToGlobal(p)); });

    subPopup_ = new QMenu(this);
    item(subPopup_, "$MNU_CNETSC_DEL", [this] {
        // The subcategory list is refilled whether or not the removal succeeded, so the
        // cached-drive icons match the cache.
        if (Subcategory().empty()) return;
        if (b_.RemoveCache(Category(), Subcategory())) {
            QApplication::processEvents();
            w_.ShowAlert(w_.Model().messages.TextOf("Subcategory removed from cache"), AlertKind::Information);
        }
        FillSubcategories();
    });
    item(subPopup_, "$MNU_CNETSC_OPEN", [this] {
        // A negative result means no table entry matches, and only a non-negative index is used on
        // CatalogueTable.
        const int e = FindCatalogueEntry(Category(), Subcategory());
        if (e >= 0) w_.OpenInBrowser(CatalogueAddress(CatalogueTable()[size_t(e)]));
    });
    connect(subs_, &QWidget::customContextMenuRequested, subPopup_,
            [this](const QPoint &p) { subPopup_->popup(subs_->viewport()->mapToGlobal(p)); });

    connect(link, &QLabel::linkActivated, this, [this] { w_.OpenInBrowser(CatalogueHost()); });
    connect(categories_, &QListWidget::itemClicked, this, [this] {
        // Any running update is stopped before the subcategory list is rebuilt for the newly
        // clicked category.
        b_.Stop();
        FillSubcategories();
    });
    connect(subs_, &QListWidget::itemClicked, this, [this] { SubcategoryClicked(); });
    connect(subs_, &QListWidget::itemDoubleClicked, this, [this] { UpdateClicked(); });
    connect(update_, &QPushButton::clicked, this, [this] { UpdateClicked(); });
    connect(titles_, &QTreeView::doubleClicked, this, [this, selectedUrl] {
        if (const std::string a = selectedUrl(); !a.empty()) w_.OpenInBrowser(a);
    });
    connect(titles_->header(), &QHeaderView::sectionClicked, this, [this](int c) { b_.SortByColumn(c); });
    // The same button switches its caption between stop and update; UpdateClicked decides what a
    // click does by calling Updating(), not by reading the caption.
    connect(&b_.Controller(), &VerticalSearchController::searchingChanged, this, [this](bool on) {
        w_.Model().Flag(Activity::CatalogueUpdate) = on ? 1 : 0;
        Keyed(update_, on ? "$LANG_STOP" : "$BT_CNET");
    });
    // Refilling after a run lets a subcategory that has just been cached show its drive icon.
    connect(&b_.Controller(), &VerticalSearchController::searchEnded, this, [this] { FillSubcategories(); });
    connect(&b_.List(), &ResultListModel::listChanged, this, [this] { Refresh(); });
    connect(b_.List().Selection(), &QItemSelectionModel::selectionChanged, this, [this] { Refresh(); });
}

std::string CataloguePage::Category() const {
    auto *i = categories_->currentItem();
    return i ? i->text().toStdString() : std::string();
}

std::string CataloguePage::Subcategory() const {
    auto *i = subs_->currentItem();
    // Reads the UserRole data set by FillSubcategories, not the displayed text; it is empty when
    // no item is current.
    return i ? i->data(Qt::UserRole).toString().toStdString() : std::string();
}

void CataloguePage::FillCategories() {
    categories_->clear();
    for (const auto &c : CatalogueCategories()) categories_->addItem(QString::fromStdString(c));
    // Selecting the first row gives FillSubcategories a category to list; with no categories,
    // Category() is empty.
    if (categories_->count() > 0) categories_->setCurrentRow(0);
    FillSubcategories();
}

void CataloguePage::FillSubcategories() {
    // The current subcategory is saved before the list is cleared, so it becomes current again if
    // the new list still holds it.
    const std::string cat = Category(), keep = Subcategory();
    const std::string root = w_.Model().dirs.ProgramDir;
    subs_->clear();
    for (int i : CatalogueSubcategories(cat)) {
        const auto &e = CatalogueTable()[size_t(i)];
        auto *item = new QListWidgetItem(QString::fromStdString(e.subcategory), subs_);
        item->setData(Qt::UserRole, QString::fromStdString(e.subcategory));
        // UserRole + 1 holds the entry's address next to its name.
        item->setData(Qt::UserRole + 1, QString::fromStdString(CatalogueAddress(e)));
        if (IsCatalogueCached(root, cat, e.subcategory)) item->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        if (keep == e.subcategory) subs_->setCurrentItem(item);
    }
    // Update can only be pressed when there is a subcategory to fetch.
    update_->setEnabled(subs_->count() > 0);
}

void CataloguePage::SubcategoryClicked() {
    b_.ShowCached(Category(), Subcategory());
    Refresh();
}

void CataloguePage::UpdateClicked() {
    // While a run is active, a click only stops it; it never starts a second run.
    if (b_.Updating()) {
        b_.Stop();
        return;
    }
    if (Subcategory().empty()) return;
    b_.Update(Category(), Subcategory());
}

void CataloguePage::Refresh() {
    const int r = b_.List().FirstSelectedRow();
    // The hint pane shows only while a row is selected, and the cursor moves to the start so a
    // long description shows from its top.
    hint_->setVisible(r >= 0);
    hint_->setPlainText(r >= 0 ? DisplayText(b_.List().Row(r).subItems[kCatDescription]) : QString());
    hint_->moveCursor(QTextCursor::Start);
}

void CataloguePage::Detail(int action) {
    const int r = b_.List().FirstSelectedRow();
    if (r < 0 || IsCatalogueNotice(b_.List().Row(r))) return;
    const std::string url = b_.List().Row(r).subItems[kCatUrl];
    if (!IsSafeToOpen(url)) return;
    // Download, visit and opinions (action above 0) disable the opinions item; only
    // SetDetailItems(true) enables it again.
    if (action > 0) opinions_->setEnabled(false);
    RunHook(w_.Hooks().requestSoftwareDetail, url, action);
}

void CataloguePage::SetDetailItems(bool on) {
    // A call with false disables three items and shows the wait cursor but leaves opinions as it
    // was; a call with true enables all four and restores the cursor.
    details_->setEnabled(on);
    download_->setEnabled(on);
    visit_->setEnabled(on);
    if (on) opinions_->setEnabled(true);
    if (on) titles_->unsetCursor();
    else titles_->setCursor(Qt::WaitCursor);
}

void CataloguePage::ShowDetails(const std::string &text) {
    hint_->setVisible(true);
    hint_->setPlainText(DisplayText(text));
    hint_->moveCursor(QTextCursor::Start);
}

void BindCatalogue(TMain &w) {
    FeaturePage *p = w.Page(PageId::Catalogue);
    // Without a catalogue page, nothing is built and no hook is chained.
    if (!p) return;
    VerticalHost host;
    // The callbacks read the options when they are called, so later changes to the proxy, limits
    // or mute setting take effect without binding again.
    host.makeClient = MakeHttpClientFactory([&w] { return ProxyFrom(w.OptionsModel().get()); },
                                            [&w] { return LimitsFrom(w.OptionsModel().get()); });
    host.dataRoot = [&w] { return w.Model().dirs.ProgramDir; };
    host.alert = [&w](const std::string &t) { w.ShowAlert(t, AlertKind::Error); };
    host.message = [&w](const std::string &e) { return w.Model().messages.TextOf(e); };
    host.playSound = [&w](const std::string &s) { w.Misc().PlaySoundFile(s, w.Model().dirs.ProgramDir); };
    host.mute = [&w] { return w.OptionsModel().get().muteWav; };
    auto *browser = new CatalogueBrowser(std::move(host), &w);
    auto *page = new CataloguePage(w, *browser, p->Body());
    p->BodyLayout()->addWidget(page);

    ShellHooks &h = w.Hooks();
    // Each chained hook keeps the earlier one: filling and detail items run it first, but ending
    // an update closes the browser before the earlier hook runs; showSoftwareDetails replaces any
    // earlier hook.
    h.fillCatalogueCategories = [page, old = h.fillCatalogueCategories] {
        if (old) old();
        page->FillCategories();
    };
    h.endCatalogueUpdate = [browser, old = h.endCatalogueUpdate] {
        browser->Close();
        if (old) old();
    };
    h.softwareDetailItems = [page, old = h.softwareDetailItems](bool on) {
        if (old) old(on);
        page->SetDetailItems(on);
    };
    h.showSoftwareDetails = [page](const std::string &text) { page->ShowDetails(text); };
}

}  // namespace qm

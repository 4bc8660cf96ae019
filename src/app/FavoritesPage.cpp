/*
 * Builds the favorites page: a chooser of four lists over a stack of tree views, one view for each
 * list. Each view shows the matching ResultListModel of a Favorites object, and the first three
 * lists also get a read-only hint pane. Buttons, popup menus, double-clicks, keys and header
 * clicks all forward to Favorites. Refresh keeps the hint text and the Delete and View buttons in
 * step with the list shown. BindFavorites creates the Favorites object with callbacks into the
 * window and places the page. It then sets the window's hooks, chaining some after the handler
 * already there and replacing others.
 */
#include "app/Keyed.h"
#include "app/FavoritesPage.h"

#include "app/WidgetEvents.h"

#include "app/MainWindow.h"
#include "app/Pages.h"
#include "toolkit/DisplayText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace qm {

namespace {


// One row of column widths for each list, in list order; a width of 0 hides the column. Entries
// beyond the model's column count are skipped by the loop below.
const std::vector<std::vector<int>> kWidths = {
    {1, 330, 170, 0, 0, 0}, {1, 360, 140, 0, 0, 0}, {1, 200, 80, 50, 160, 0, 0, 0, 0}, {0, 330, 0, 120, 90, 0}};

}  // namespace

FavoritesPage::FavoritesPage(TMain &window, Favorites &favorites, QLabel *help, QWidget *parent)
    : QWidget(parent), w_(window), f_(favorites), help_(help) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *low = new QWidget(this);  // PNL_BOOK_LOW
    low->setObjectName("PNL_BOOK_LOW");
    auto *row = new QHBoxLayout(low);
    book_ = new QComboBox(low);
    book_->setObjectName("CB_BOOK");
    // The language pass names the entries by the pages' titles.
    const char *titles[] = {"$LANG_FAV_WEB", "$LANG_FAV_NEWS", "$LANG_FAV_PRG", "$LANG_FAV_DNC"};
    // Each entry is added with empty text and named by its key, so its index k is also the list
    // index.
    for (int i = 0; i < 4; ++i) {
        book_->addItem(QString());
        KeyedEntry(book_, i, titles[i]);
    }
    all_ = new QPushButton(low);
    all_->setObjectName("BTB_ALL");
    Keyed(all_, "$BTB_ALL");
    del_ = new QPushButton(low);
    del_->setObjectName("BTB_DEL");
    Keyed(del_, "$BTB_DEL");
    view_ = new QPushButton(low);
    view_->setObjectName("BTB_VIEW");
    Keyed(view_, "$BTB_VIEW");
    // Delete and View stay disabled until Refresh finds a selected row in the list shown.
    del_->setEnabled(false);
    view_->setEnabled(false);
    row->addWidget(book_, 1);
    row->addWidget(all_);
    row->addWidget(del_);
    row->addWidget(view_);
    layout->addWidget(low);
    pages_ = new QStackedWidget(this);  // PC_BOOK
    layout->addWidget(pages_, 1);

    static const char *names[] = {"LVB_WEB", "LVB_NEWS", "LVB_PRG", "LVB_DNC"};
    // Lists 0..2 get a hint pane under their view. The daily list has none, so hints_[3] stays
    // null and Refresh skips it.
    static const char *memos[] = {"MMBWEBHINT", "MMBNEWSHINT", "MMBPRGHINT", nullptr};
    for (int k = 0; k < kFavoritesLists; ++k) {
        const auto l = FavoritesList(k);
        ResultListModel &m = f_.List(l);
        auto *view = new QTreeView;
        view->setObjectName(names[k]);
        view->setModel(&m);
        // The view uses the model's own selection model, so Favorites acts on exactly the rows
        // selected in the view.
        view->setSelectionModel(m.Selection());
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->header()->setSectionsClickable(true);
        for (size_t c = 0; c < kWidths[size_t(k)].size() && int(c) < m.columnCount(); ++c) {
            view->setColumnHidden(int(c), kWidths[size_t(k)][c] == 0);
            view->setColumnWidth(int(c), kWidths[size_t(k)][c]);
        }
        views_[size_t(k)] = view;
        static const char *kColumns[4][4] = {{"$WEB_COL_2", "$WEB_COL_3", nullptr, nullptr},
                                             {"$NEWS_COL_1", "$WEB_COL_3", nullptr, nullptr},
                                             {"$CNET_COL_2", "$FTP_COL_2", "$PRG_COL_4", "$WEB_COL_3"},
                                             {nullptr, "$WEB_COL_3", "$CNET_COL_6", nullptr}};
        // The keyed titles start at column 2; a null entry leaves that column's title as the model
        // gives it.
        for (int c = 0; c < 4; ++c)
            if (kColumns[k][c]) KeyedColumn(view, c + 2, kColumns[k][c]);
        static const char *kWords[4][3] = {{"$LANG_SITE", "$LANG_S_SITE", nullptr},
                                           {"$LANG_ARTICLE", "$LANG_S_ARTICLE", "$LANG_S_ARTICLE"},
                                           {"$LANG_SOFTWARE", "$LANG_S_SOFTWARE", nullptr},
                                           {"$COL_INFORMATION", "$COL_INFORMATION", nullptr}};
        KeyedCountWords(view, kWords[k][0], kWords[k][1], kWords[k][2]);
        if (memos[k]) {
            auto *split = new QSplitter(Qt::Vertical);
            split->addWidget(view);
            auto *hint = new QPlainTextEdit;
            hint->setObjectName(memos[k]);
            hint->setReadOnly(true);
            hint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            split->addWidget(hint);
            // In the splitter, the list takes three parts of any extra height for each part given
            // to the hint.
            split->setStretchFactor(0, 3);
            hints_[size_t(k)] = hint;
            pages_->addWidget(split);
        } else {
            pages_->addWidget(view);
        }
        // Selection changes and list changes both refresh this list, updating its hint and, when
        // it is shown, the buttons.
        connect(m.Selection(), &QItemSelectionModel::selectionChanged, this, [this, l] { Refresh(l); });
        connect(&m, &ResultListModel::listChanged, this, [this, l] { Refresh(l); });
        connect(view, &QTreeView::doubleClicked, this, [this, l] { Act(l, FavoriteAction::View); });
        // A header click sorts the list by that column and then refreshes it.
        connect(view->header(), &QHeaderView::sectionClicked, this, [this, l](int c) {
            f_.SortByColumn(l, c);
            Refresh(l);
        });
        KeyActions::InstallListKeys(
            view,
            [this, l] {
                f_.ToggleAll(l);
                Refresh(l);
            },
            [this, l] { Act(l, FavoriteAction::View); });
    }

    // POPF_WEB, POPF_NEWS, POPF_PRG; "Delete selection" acts on the list shown.
    for (int k = 0; k < 3; ++k) {
        const auto l = FavoritesList(k);
        auto *pop = new QMenu(this);
        // The software list keeps its download and visit actions, so SetDetailItemsEnabled can
        // switch them on and off.
        if (l == FavoritesList::Software) {
            dl_ = KeyedAction(pop, "$MNU_PRG_DL");
            connect(dl_, &QAction::triggered, this, [this] { Act(FavoritesList::Software, FavoriteAction::Download); });
            visit_ = KeyedAction(pop, "$MNU_GOTO_SOFTPAGE");
            connect(visit_, &QAction::triggered, this, [this] { Act(FavoritesList::Software, FavoriteAction::Visit); });
        } else {
            connect(KeyedAction(pop, "$MNU_WEB_OPEN"), &QAction::triggered, this, [this, l] { Act(l, FavoriteAction::Open); });
            KeyedAction(pop, "$MNU_FAV_SAMENAV");  // no action
        }
        pop->addSeparator();
        connect(KeyedAction(pop, "$MNU_WEB_CUT"), &QAction::triggered, this, [this, l] { Act(l, FavoriteAction::Cut); });
        pop->addSeparator();
        // Clicking del_ runs the same handler as the button, so the removal acts on the list shown
        // and is followed by a refresh.
        connect(KeyedAction(pop, "$MNU_FAV_DEL"), &QAction::triggered, this, [this] { del_->click(); });
        popups_[size_t(k)] = pop;
        // The request position is in viewport coordinates, so it is mapped to the screen before
        // the menu opens there.
        connect(views_[size_t(k)], &QWidget::customContextMenuRequested, pop,
                [pop, this, k](const QPoint &p) { pop->popup(views_[size_t(k)]->viewport()->mapToGlobal(p)); });
    }

    connect(book_, &QComboBox::currentIndexChanged, this, [this](int k) { ShowEntry(k); });
    connect(all_, &QPushButton::clicked, this, [this] {
        f_.ToggleAll(Shown());
        Refresh(Shown());
    });
    connect(del_, &QPushButton::clicked, this, [this] {
        f_.RemoveSelected(Shown());
        Refresh(Shown());
    });
    connect(view_, &QPushButton::clicked, this, [this] { Act(Shown(), FavoriteAction::View); });
    ShowEntry(0);
}

FavoritesList FavoritesPage::Shown() const {
    const int k = book_->currentIndex();
    // With no current entry (-1), or an index out of range, the web list counts as shown.
    return k >= 0 && k < kFavoritesLists ? FavoritesList(k) : FavoritesList::Web;
}

void FavoritesPage::ShowEntry(int k) {
    if (k < 0 || k >= kFavoritesLists) return;
    // Setting the index emits currentIndexChanged, which calls ShowEntry(k) again. That inner call
    // finds the index already matching and does the rest first, and this call then repeats it.
    if (book_->currentIndex() != k) book_->setCurrentIndex(k);  // comes back here
    pages_->setCurrentIndex(k);
    if (help_) SetUnkeyedText(help_, DisplayText(f_.Title(FavoritesList(k))));
    Refresh(FavoritesList(k));
}

void FavoritesPage::Refresh(FavoritesList l) {
    ResultListModel &m = f_.List(l);
    // Does nothing while the model is updating.
    if (m.Updating()) return;
    if (QPlainTextEdit *hint = hints_[size_t(l)]) {
        hint->setPlainText(DisplayText(f_.Hint(l)));
        hint->moveCursor(QTextCursor::Start);
    }
    // Only the shown list decides whether Delete and View are enabled.
    if (l == Shown()) {
        const bool selected = m.FirstSelectedRow() >= 0;
        del_->setEnabled(selected);
        view_->setEnabled(selected);
    }
}

void FavoritesPage::SetDetailItemsEnabled(bool on) {
    if (dl_) dl_->setEnabled(on);
    if (visit_) visit_->setEnabled(on);
    // While the detail items are off, the software list shows a wait cursor.
    if (on) views_[size_t(FavoritesList::Software)]->unsetCursor();
    else views_[size_t(FavoritesList::Software)]->setCursor(Qt::WaitCursor);
}

void FavoritesPage::Act(FavoritesList l, FavoriteAction a) { f_.Perform(l, a); }

void BindFavorites(TMain &w) {
    FeaturePage *p = w.Page(PageId::Favorites);
    // Without a favorites page, no hook is set.
    if (!p) return;
    Favorites::Host host;
    // The host gives Favorites every window service it needs as callbacks that capture the window:
    // folders, confirmation, alerts, message texts, the browser, the clipboard and software detail
    // requests.
    host.cacheFolder = [&w] { return w.Model().dirs.CacheDir; };
    host.confirm = [&w] { return w.AskConfirm(); };
    host.alert = [&w](const std::string &t) { w.ShowAlert(t, AlertKind::Error); };
    host.message = [&w](const std::string &e) { return w.Model().messages.TextOf(e); };
    host.open = [&w](const std::string &a) { w.OpenInBrowser(a); };
    host.copy = [](const std::string &a) { QApplication::clipboard()->setText(DisplayText(a)); };
    host.requestDetail = [&w](const std::string &a, DetailAction d) {
        RunHook(w.Hooks().requestSoftwareDetail, a, int(d));
    };
    auto *favorites = new Favorites(std::move(host), &w);
    auto *page = new FavoritesPage(w, *favorites, p->HelpPanel(), p->Body());
    p->BodyLayout()->addWidget(page);
    p->SetFocusTarget(page->Book());

    ShellHooks &h = w.Hooks();
    // The hook already set runs first, then the favorites load and all four lists are refreshed.
    h.loadHistoriesAndFavorites = [favorites, page, old = h.loadHistoriesAndFavorites] {
        if (old) old();
        favorites->Load();
        for (int k = 0; k < kFavoritesLists; ++k) page->Refresh(FavoritesList(k));
    };
    h.saveFavorites = [favorites, old = h.saveFavorites] {
        if (old) old();
        favorites->Save();
    };
    // Every add shows the favorites page on the list's entry, rows or not.
    h.addFavorites = [&w, favorites, page](int list, const std::vector<ResultRow> &rows) {
        // An out-of-range list is ignored. Otherwise the rows are added, the page is shown and the
        // chooser moves to that list.
        if (list < 0 || list >= kFavoritesLists) return;
        favorites->AddRows(FavoritesList(list), rows);
        w.ShowPage(PageId::Favorites);
        page->ShowEntry(list);
    };
    // Smart favorites go to list 0 through the addFavorites hook, so they also show the page.
    h.addSmartFavorites = [&w](const std::vector<ResultRow> &rows) { RunHook(w.Hooks().addFavorites, 0, rows); };
    // A daily-news headline: appended unless its URL is listed already (exact match).
    h.addDailyNewsFavorite = [favorites](const std::string &title, const std::string &tag, const std::string &channel,
                                         const std::string &date, const std::string &url) {
        const ResultListModel &daily = favorites->List(FavoritesList::Daily);
        for (const ResultRow &r : daily.Rows())
            if (r.subItems.size() > 4 && r.subItems[4] == url) return false;
        ResultRow row;
        row.image = 0;  // the headline icon
        row.subItems = {title, tag, channel, date, url};
        return favorites->AddRows(FavoritesList::Daily, {row}) > 0;
    };
    h.showDailyNewsFavorites = [&w, page] {
        w.ShowPage(PageId::Favorites);
        page->ShowEntry(int(FavoritesList::Daily));
    };
    // Each language names the chooser's entries by the pages' titles and shows the first.
    h.applyLanguage = [page, old = h.applyLanguage](const std::string &language) {
        RunHook(old, language);
        // After the earlier handler sets the language, the chooser goes back to entry 0, showing
        // that list's title and hint in the new language.
        page->ShowEntry(0);
    };
    h.softwareDetailItems = [page, old = h.softwareDetailItems](bool on) {
        // The earlier handler runs first, then the page's download and visit actions and the
        // cursor follow `on`.
        if (old) old(on);
        page->SetDetailItemsEnabled(on);
    };
}

}  // namespace qm

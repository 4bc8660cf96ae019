/*
 * Builds the news, software, forum and MP3 search pages and wires each one to its search object.
 * VerticalPage is the widget: a mode button and menu, an optional news group row, the query box
 * and search button, the result tree, a filter bar that stays hidden until rows arrive, and the
 * engine status panel. Each Bind function places a VerticalPage in the window's feature page and
 * creates the search with a VerticalHost of window callbacks. A VerticalBinding then joins the
 * list, the controller and the controls, and ColumnFill sizes the columns. Each Bind also wraps
 * the window's load, save and end hooks, calling the earlier hook so that every page's steps run.
 */
#include "app/VerticalPages.h"

#include "app/WidgetEvents.h"
#include "app/EngineStatusPanel.h"
#include "app/Keyed.h"

#include "app/MainWindow.h"
#include "app/Pages.h"
#include "engines/vertical/ForumMp3Search.h"
#include "engines/vertical/VerticalFeatures.h"
#include "engines/web/HttpClientAdapter.h"
#include "search/InListFilterModel.h"
#include "search/SearchModeModel.h"
#include "settings/DataRoot.h"
#include "settings/Opt.h"
#include "toolkit/DisplayText.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qm {

// ---------------------------------------------------------------- the page

VerticalPage::VerticalPage(const QString &name, bool newsRow, QWidget *parent) : QWidget(parent) {
    // From top to bottom: the query row, the optional group row, the list (the only item with
    // stretch), the filter bar and the engine panel.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    mode_ = new QToolButton(this);
    mode_->setText("...");
    KeyedHint(mode_, "$HINT_WEB_OPT");
    modeMenu_ = new QMenu(this);
    modeGroup_ = new QActionGroup(this);
    // The menu order fixes each action's index: BindSoftware casts index i to SearchMode, so 0 is
    // all words and 3 is boolean. The action group makes the choices exclusive, and the first one
    // starts checked.
    const char *modes[] = {"$MNU_MAIN_ALL", "$MNU_MAIN_ANY", "$MNU_MAIN_EXACT", "$MNU_MAIN_BOOL"};
    for (int i = 0; i < kSearchModeCount; ++i) {
        QAction *a = KeyedAction(modeMenu_, modes[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        modeGroup_->addAction(a);
    }
    connect(mode_, &QToolButton::clicked, this, [this] { modeMenu_->popup(QCursor::pos()); });
    top->addWidget(mode_);
    if (newsRow) {
        groupButton_ = new QToolButton(this);
        groupButton_->setText("-");
        KeyedHint(groupButton_, "$HINT_NEWS_GRP");
        top->addWidget(groupButton_);
    }
    query_ = new QComboBox(this);
    query_->setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the drop-down. Its items come only from
    // the history, through SyncBox.
    query_->setInsertPolicy(QComboBox::NoInsert);
    query_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    query_->setMinimumWidth(120);
    top->addWidget(query_);
    search_ = new QPushButton(this);
    Keyed(search_, "$BT_WEB");  // the web search button's caption
    top->addWidget(search_);
    v->addLayout(top);

    if (newsRow) {
        groupRow_ = new QWidget(this);
        auto *g = new QHBoxLayout(groupRow_);
        g->setContentsMargins(0, 0, 0, 0);
        auto *groupLabel = new QLabel(groupRow_);
        Keyed(groupLabel, "$LBL_NEWST2");
        g->addWidget(groupLabel);
        group_ = new QComboBox(groupRow_);
        group_->setEditable(true);
        group_->setInsertPolicy(QComboBox::NoInsert);
        group_->addItems({"alt.*", "comp.*"});
        // The box offers the two patterns but starts with empty text.
        group_->setCurrentText("");
        group_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        g->addWidget(group_);
        lang_ = new QComboBox(groupRow_);
        for (int i = 0; i < kNewsLanguageCount; ++i) lang_->addItem(NewsLanguageName(i));
        g->addWidget(lang_);
        v->addWidget(groupRow_);
        connect(groupButton_, &QToolButton::clicked, this, [this] { ToggleGroupRow(); });
        // The button reads "-", which is not "+", so this first toggle hides the row and sets the
        // button to "+".
        ToggleGroupRow();  // set to "-" and clicked once: the row starts collapsed
    }

    list_ = new QTreeView(this);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The popup that the Bind functions fill is shown at the click point, mapped from viewport to
    // screen coordinates.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    popup_ = new QMenu(this);
    connect(list_, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint &p) { popup_->popup(list_->viewport()->mapToGlobal(p)); });
    v->addWidget(list_, 1);

    filterBar_ = new QWidget(this);
    auto *f = new QHBoxLayout(filterBar_);
    f->setContentsMargins(0, 0, 0, 0);
    hint_ = new QPlainTextEdit(filterBar_);
    hint_->setReadOnly(true);
    hint_->setMaximumHeight(48);
    f->addWidget(hint_, 1);
    // Without the hint memo (MP3) the stretches on both sides keep the filter centred.
    f->addStretch(0);
    filterMode_ = new ClickLabel(filterBar_);
    Keyed(filterMode_, "$LBL_WEBIN_0");
    KeyedHint(filterMode_, "$HINT_WEBIN_0");
    filterMode_->setCursor(Qt::PointingHandCursor);
    filterMenu_ = new QMenu(this);
    auto *fg = new QActionGroup(this);
    for (const char *key : {"$MNU_IN_ALL", "$MNU_IN_ANY", "$MNU_IN_EXACT"}) {
        QAction *a = KeyedAction(filterMenu_, key);
        a->setCheckable(true);
        fg->addAction(a);
    }
    // Index 0 (all words) starts checked, which is also RunFilter's default when no action is
    // checked.
    filterMenu_->actions().first()->setChecked(true);
    connect(filterMode_, &ClickLabel::clicked, this, [this] { filterMenu_->popup(QCursor::pos()); });
    f->addWidget(filterMode_);
    filter_ = new QLineEdit(filterBar_);
    filter_->setMaximumWidth(200);
    f->addWidget(filter_);
    count_ = new ClickLabel(filterBar_);  // empty while the filter box is empty
    KeyedHint(count_, "$INNERSEARCH_HINT");
    count_->setCursor(Qt::PointingHandCursor);
    f->addWidget(count_);
    f->addStretch(0);
    filterBar_->setVisible(false);
    v->addWidget(filterBar_);

    engines_ = new EngineStatusPanel(name, this);
    v->addWidget(engines_);
}

// "-" on the button means the row is open. A page without a news row has no button, so this
// returns false.
bool VerticalPage::GroupRowOpen() const { return groupButton_ && groupButton_->text() == "-"; }

// Reads the current state from the button text, then flips both the row's visibility and the text.
// On pages without a news row it does nothing.
void VerticalPage::ToggleGroupRow() {
    if (!groupButton_) return;
    const bool open = groupButton_->text() == "+";
    groupRow_->setVisible(open);
    groupButton_->setText(open ? "-" : "+");
}

// ---------------------------------------------------------------- binding

namespace {


// The current text of an editable box is the typed text; it is returned as UTF-8.
std::string Typed(const QComboBox *box) { return box->currentText().toUtf8().toStdString(); }

// Refills the drop-down from the history and puts the typed text back. Signals stay blocked
// because clear() would otherwise emit text changes: on the plain pages that would reach
// Recall({}), and on the news page it would reach the restriction update.
void SyncBox(QComboBox *box, const HistoryBox &h) {
    const QString text = box->currentText();
    box->blockSignals(true);
    box->clear();
    for (const auto &e : h.entries) box->addItem(DisplayText(e));
    box->setCurrentText(text);
    box->blockSignals(false);
}

// Parented to the window, so it lives until the window is destroyed. It holds references to the
// page, list and controller and owns none of them.
class VerticalBinding : public QObject {
public:
    VerticalBinding(TMain &w, VerticalPage &page, ResultListModel &list, VerticalSearchController &c,
                    LiveKindEngines *live, Activity activity, size_t descriptionColumn, size_t openColumn)
        : QObject(&w), w_(w), page_(page), list_(list), c_(c), activity_(activity), desc_(descriptionColumn),
          open_(openColumn) {
        BindEnginePanel(live);
        QTreeView *view = page.ResultList();
        view->setModel(&list);
        KeepFilterFolds(list);
        // The view uses the model's own selection model, so SelectedRows, FirstSelectedRow and the
        // view all see the same selection.
        view->setSelectionModel(list.Selection());
        view->setSortingEnabled(false);
        view->header()->setSectionsClickable(true);
        // View sorting is off; a header click asks the model to sort that column as text.
        connect(view->header(), &QHeaderView::sectionClicked, this,
                [this](int column) { list_.SortByColumn(column, ResultListModel::SortMode::Text); });
        connect(&c, &VerticalSearchController::searchingChanged, this, [this](bool on) {
            // While a search runs, the activity flag is 1 and the search button reads Stop. When
            // it ends, the flag is 0 and the button shows the search caption again.
            w_.Model().Flag(activity_) = on ? 1 : 0;
            Keyed(page_.SearchButton(), on ? "$LANG_STOP" : "$BT_WEB");
        });
        connect(&c, &VerticalSearchController::searchStarted, this, [this] {
            page_.FilterBar()->setVisible(false);
            page_.CountLabel()->clear();  // the new list has no match yet
            page_.HintMemo()->clear();
        });
        auto refresh = [this] { Refresh(); };
        // A list change and a selection change both reshow the filter bar and the hint memo.
        connect(&list, &ResultListModel::listChanged, this, refresh);
        connect(list.Selection(), &QItemSelectionModel::selectionChanged, this, refresh);
        connect(view, &QTreeView::doubleClicked, this, [this] { OpenSelected(); });
        // The first callback toggles select all and then refreshes by hand; the second opens the
        // selected row.
        KeyActions::InstallListKeys(
            view,
            [this] {
                list_.ToggleSelectAll();
                Refresh();
            },
            [this] { OpenSelected(); });
        // The filter bar.
        connect(page.FilterBox(), &QLineEdit::textChanged, this, [this] { RunFilter(); });
        // The first key clears the filter box, and that change runs the filter again through
        // textChanged. The second key moves the matches to the top.
        KeyActions::InstallFilterKeys(page.FilterBox(), [this] { page_.FilterBox()->clear(); }, [this] { MoveToTop(); });
        connect(page.CountLabel(), &ClickLabel::clicked, this, [this] { MoveToTop(); });
        for (QAction *a : page.FilterMenu()->actions())
            connect(a, &QAction::triggered, this, [this] { page_.FilterBox()->clear(); RunFilter(); });
        // Only Enter is taken; any other key returns false and goes on to the box's normal
        // handling.
        KeyActions::Install(page.QueryBox(), [this](int key) {
            if (!IsEnterKey(key)) return false;
            c_.EnterPressed(Typed(page_.QueryBox()));
            return true;
        });
        connect(page.SearchButton(), &QPushButton::clicked, this, [this] { c_.Press(Typed(page_.QueryBox())); });
    }

    // One panel for the built-in rows and, after them, the live engines of the kind.
    void BindEnginePanel(LiveKindEngines *live) {
        // The live engine table and the rest are offered only when the kind has live engines.
        // firstRow is the number of built-in rows, so with 3 built-in engines the live rows start
        // at panel row 3.
        PanelLiveRows rows;
        if (live) {
            rows.table = [live] { return &live->Table(); };
            rows.rest = [live] { return &live->Rest(); };
        }
        rows.firstRow = [this] { return int(c_.Table().size()); };
        rows.query = [this] { return c_.CurrentQuery(); };
        // Query and language are read at call time, so a language changed in the options applies
        // to the next panel update.
        rows.language = [this] { return LanguageCode(w_.OptionsModel().get().language); };
        auto *panel = new EngineStatusBinder(w_, *page_.EnginePanel(), list_, c_.Status(),
                                             [this] { return c_.Running(); }, std::move(rows));
        panel->Follow(&c_, c_.Status());
    }

    void Refresh() {
        // Nothing is redrawn while the list reports that it is updating; a later listChanged or
        // selection change does the refresh.
        if (list_.Updating()) return;
        page_.FilterBar()->setVisible(list_.Count() > 0);
        page_.HintMemo()->setPlainText(DisplayText(list_.HintText(desc_)));
        // The memo is scrolled to its start so a long description shows its beginning.
        page_.HintMemo()->moveCursor(QTextCursor::Start);
    }

    // The mode is the index of the checked filter action: 0 all, 1 any, 2 exact. With none checked
    // it stays All. The count label then shows the number of matches with the found word.
    void RunFilter() {
        FilterMode mode = FilterMode::All;
        const auto actions = page_.FilterMenu()->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->isChecked()) mode = static_cast<FilterMode>(i);
        const size_t n = ApplyInListFilter(list_, page_.FilterBox()->text().toUtf8().toStdString(), mode);
        page_.CountLabel()->setText(DisplayText(FilterCountText(n, KeyedTexts().messages.Text(Msg::Found))));
    }

    void MoveToTop() {
        // The view scrolls to the top only when rows were actually moved.
        if (MoveSelectedToTop(list_, false) == MoveToTopResult::Moved) page_.ResultList()->scrollToTop();
    }

    // Returns an empty string when no row is selected (row -1) or when the first selected row has
    // fewer columns than asked for.
    std::string Selected(size_t column) const {
        const int row = list_.FirstSelectedRow();
        if (row < 0 || column >= list_.Row(row).subItems.size()) return {};
        return list_.Row(row).subItems[column];
    }

    void OpenSelected() { Open(Selected(open_)); }

    // Empty addresses and those that IsSafeToOpen rejects are ignored without a message.
    void Open(const std::string &address) {
        if (!address.empty() && IsSafeToOpen(address)) w_.OpenInBrowser(address);
    }

    TMain &w_;
    VerticalPage &page_;
    ResultListModel &list_;
    VerticalSearchController &c_;
    Activity activity_;
    size_t desc_, open_;
};

// Each callback reads the window's options or directories when it is called, so changed proxy,
// limits or mute settings apply to later requests. The window is captured by reference and must
// outlive the search.
VerticalHost HostOf(TMain &w) {
    VerticalHost h;
    h.makeClient = MakeHttpClientFactory([&w] { return ProxyFrom(w.OptionsModel().get()); },
                                         [&w] { return LimitsFrom(w.OptionsModel().get()); });
    h.dataRoot = [&w] { return w.Model().dirs.ProgramDir; };
    h.alert = [&w](const std::string &t) { w.ShowAlert(t, AlertKind::Error); };
    h.playSound = [&w](const std::string &s) { w.Misc().PlaySoundFile(s, w.Model().dirs.ProgramDir); };
    h.mute = [&w] { return w.OptionsModel().get().muteWav; };
    h.liveEngines = true;  // the live engines of the page's kind join its searches
    return h;
}

// The list's column widths (caption first); a width of 0 hides the column. A list wider than
// its columns gives the extra room to the text columns `fill`, in proportion to their widths,
// so long names, titles and comments are not cut while room is left over; the widths given
// stay the smallest.
class ColumnFill : public QObject {
public:
    // Parented to the view, so it is deleted with it. Stretching the last section is turned off so
    // that Fit alone sets the widths. A width of 0 hides the column, and the viewport's resizes
    // are watched.
    ColumnFill(QTreeView *view, std::vector<int> widths, std::vector<int> fill)
        : QObject(view), view_(view), widths_(std::move(widths)), fill_(std::move(fill)) {
        view->header()->setStretchLastSection(false);
        for (size_t c = 0; c < widths_.size(); ++c) {
            view->setColumnHidden(int(c), widths_[c] == 0);
            if (widths_[c] > 0) view->setColumnWidth(int(c), widths_[c]);
        }
        view->viewport()->installEventFilter(this);
        Fit();
    }

    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize) Fit();
        // Returning false lets the resize go on to the viewport as usual.
        return false;
    }

private:
    // With the news widths {36,360,140,0,0,0} and fill {1,2}: used is 536 and fillBase is 500. A
    // 736-pixel viewport gives extra 200, so column 1 gets 360+144=504 and column 2 gets
    // 140+56=196. Integer division can leave a pixel unused, and a narrower viewport keeps the
    // base widths.
    void Fit() {
        int used = 0, fillBase = 0;
        for (int w : widths_) used += w;
        for (int c : fill_) fillBase += widths_[size_t(c)];
        const int extra = std::max(0, view_->viewport()->width() - used);
        for (int c : fill_)
            view_->setColumnWidth(c, widths_[size_t(c)] + (fillBase > 0 ? extra * widths_[size_t(c)] / fillBase : 0));
    }

    QTreeView *view_;
    std::vector<int> widths_, fill_;
};

void SetColumnWidths(QTreeView *view, std::vector<int> widths, std::vector<int> fill) {
    // No handle is kept: the filter object belongs to the view and resizes its columns for the
    // view's whole life.
    new ColumnFill(view, std::move(widths), std::move(fill));
}

// "Add selection to my favorites": the selected rows, whole, to favorites list `list`.
void AddFavoritesItem(TMain &w, QMenu *m, ResultListModel &list, int favorites) {
    // The selected rows are copied whole and handed to the addFavorites hook with the favorites
    // list index: 1 for news, 2 for software.
    QObject::connect(KeyedAction(m, "$MNU_WEB_FAVORITE"), &QAction::triggered, m, [&w, &list, favorites] {
        std::vector<ResultRow> rows;
        for (int r : list.SelectedRows()) rows.push_back(list.Row(r));
        RunHook(w.Hooks().addFavorites, favorites, rows);
    });
}

// Returns nullptr when the window has no page for the id, and the caller then binds nothing for
// that kind. The query box becomes the page's focus target.
VerticalPage *PutPage(TMain &w, PageId id, const char *name, bool newsRow) {
    FeaturePage *p = w.Page(id);
    if (!p) return nullptr;
    auto *page = new VerticalPage(name, newsRow, p->Body());
    p->BodyLayout()->addWidget(page);
    p->SetFocusTarget(page->QueryBox());
    return page;
}

void BindNews(TMain &w) {
    VerticalPage *page = PutPage(w, PageId::News, "NEWS", true);
    if (!page) return;
    VerticalHost host = HostOf(w);
    // The pushed text is ignored. Both boxes are read and both histories are pushed, so the group
    // history moves together with the query history, and then both drop-downs are refilled.
    host.pushHistory = [&w, page](const std::string &) {
        Histories &h = w.QueryHistories();
        h.news.editText = Typed(page->QueryBox());
        h.newsGroup.editText = Typed(page->GroupBox());
        TMisc::PushHistory(h.news);
        TMisc::PushHistory(h.newsGroup);
        SyncBox(page->QueryBox(), h.news);
        SyncBox(page->GroupBox(), h.newsGroup);
    };
    auto *news = new NewsSearch(std::move(host), [&w] { return NewsOptionsFrom(w.OptionsModel().get()); }, &w);
    auto *b = new VerticalBinding(w, *page, news->List(), news->Controller(), news->Live(), Activity::NewsSearch,
                                  kNewsDescription, kNewsAddress);
    // Columns 3 to 5 are hidden. Extra room goes to the title and group columns in the ratio
    // 360:140.
    SetColumnWidths(page->ResultList(), {36, 360, 140, 0, 0, 0}, {1, 2});
    KeyedCountWords(page->ResultList(), "$LANG_ARTICLE", "$LANG_S_ARTICLE");
    KeyedColumn(page->ResultList(), 2, "$NEWS_COL_1");
    KeyedColumn(page->ResultList(), 3, "$WEB_COL_3");
    // The restriction the next search reads follows the row's controls.
    auto restrict = [news, page] {
        news->Restriction().open = page->GroupRowOpen();
        news->Restriction().group = Typed(page->GroupBox());
        news->Restriction().language = page->LanguageBox()->currentIndex();
    };
    // pressed is emitted before clicked, where the binding starts the search, so the restriction
    // is current before the search reads it.
    QObject::connect(page->SearchButton(), &QPushButton::pressed, b, restrict);
    QObject::connect(page->GroupBox(), &QComboBox::currentTextChanged, b, restrict);
    QObject::connect(page->LanguageBox(), &QComboBox::currentIndexChanged, b, restrict);
    // This connection comes after the constructor's toggle, and Qt calls slots in connection
    // order, so GroupRowOpen already reads the new state.
    QObject::connect(page->GroupButton(), &QToolButton::clicked, b, restrict);
    QObject::connect(page->QueryBox(), &QComboBox::textActivated, b,
                     [news, page] { news->Recall(Typed(page->QueryBox())); });

    QMenu *m = page->Popup();
    QObject::connect(KeyedAction(m, "$MNU_NEWS_OPEN"), &QAction::triggered, b, [b] { b->OpenSelected(); });
    QObject::connect(KeyedAction(m, "$MNU_NEWS_BROWSE"), &QAction::triggered, b,
                     [b, news] { b->Open(news->BrowseAddress(news->List().FirstSelectedRow())); });
    m->addSeparator();
    QObject::connect(KeyedAction(m, "$MNU_WEB_CUT"), &QAction::triggered, b, [b] {
        const std::string a = b->Selected(kNewsAddress);
        if (!a.empty()) QApplication::clipboard()->setText(DisplayText(a));
    });
    m->addSeparator();
    // For the selected view, each row gets a flag that is true only where the row is selected. See
    // all passes an empty vector.
    auto view = [&w, news](bool selectedOnly) {
        std::vector<bool> sel;
        if (selectedOnly) {
            sel.assign(size_t(news->List().Count()), false);
            for (int r : news->List().SelectedRows()) sel[size_t(r)] = true;
        }
        if (news->ExportPage(news->ViewFile(), sel))
            w.OpenInBrowser("file://" + news->ViewFile());
        else
            w.ShowAlert(kExportDiskError, AlertKind::Error);
    };
    QObject::connect(KeyedAction(m, "$MNU_WEB_SEEALL"), &QAction::triggered, b, [view] { view(false); });
    QObject::connect(KeyedAction(m, "$MNU_WEB_SEESELECTED"), &QAction::triggered, b, [view] { view(true); });
    QObject::connect(KeyedAction(m, "$MNU_NEWS_SAVE"), &QAction::triggered, b, [&w, news, page] {
        const QString file = QFileDialog::getSaveFileName(page, KeyedText("$MNU_NEWS_SAVE"), {},
                                                          "HTML files (*.htm*);;All files (*)");
        // An empty name means the dialog was cancelled, so nothing is written.
        if (file.isEmpty()) return;
        std::vector<bool> sel;
        // Only a non-empty selection builds a row mask; with nothing selected the vector stays
        // empty, as for See all.
        if (!news->List().SelectedRows().empty()) {
            sel.assign(size_t(news->List().Count()), false);
            for (int r : news->List().SelectedRows()) sel[size_t(r)] = true;
        }
        if (!news->ExportPage(WithHtmlExtension(file.toStdString()), sel)) w.ShowAlert(kExportDiskError, AlertKind::Error);
    });
    m->addSeparator();
    AddFavoritesItem(w, m, news->List(), 1);

    ShellHooks &hooks = w.Hooks();
    // The boxes show their histories (ComboBox_NEWS.INI, ComboBox_NEWSGRP.INI) once loaded,
    // and hand their texts back before the histories are saved.
    hooks.loadHistoriesAndFavorites = [&w, page, old = hooks.loadHistoriesAndFavorites] {
        if (old) old();
        SyncBox(page->QueryBox(), w.QueryHistories().news);
        SyncBox(page->GroupBox(), w.QueryHistories().newsGroup);
        page->QueryBox()->setCurrentText("");
        page->GroupBox()->setCurrentText("");
    };
    // The typed texts are stored before the earlier hook runs, so whatever it saves already holds
    // them.
    hooks.saveHistories = [&w, page, old = hooks.saveHistories] {
        w.QueryHistories().news.editText = Typed(page->QueryBox());
        w.QueryHistories().newsGroup.editText = Typed(page->GroupBox());
        if (old) old();
    };
    auto previous = hooks.endNewsSearch;
    // While the window is closing the search is closed; otherwise only the controller's search is
    // ended. The earlier hook runs after either case.
    hooks.endNewsSearch = [news, &w, previous] {
        if (w.Model().closing) news->Close();
        else news->Controller().End();
        if (previous) previous();
    };
}

void BindSoftware(TMain &w) {
    VerticalPage *page = PutPage(w, PageId::Software, "PRG", false);
    if (!page) return;
    VerticalHost host = HostOf(w);
    // Same as the news page, but with a single history.
    host.pushHistory = [&w, page](const std::string &) {
        Histories &h = w.QueryHistories();
        h.software.editText = Typed(page->QueryBox());
        TMisc::PushHistory(h.software);
        SyncBox(page->QueryBox(), h.software);
    };
    auto *prg = new SoftwareSearch(std::move(host), &w);
    auto *b = new VerticalBinding(w, *page, prg->List(), prg->Controller(), prg->Live(), Activity::SoftwareSearch,
                                  kPrgDescription, kPrgUrl);
    // Columns 6 to 8 are hidden. Extra room goes to columns 1 and 4 in the ratio 165:130.
    SetColumnWidths(page->ResultList(), {36, 165, 80, 60, 130, 105, 0, 0, 0}, {1, 4});
    KeyedCountWords(page->ResultList(), "$LANG_SOFTWARE", "$LANG_S_SOFTWARE");
    KeyedColumn(page->ResultList(), 2, "$CNET_COL_2");
    KeyedColumn(page->ResultList(), 3, "$FTP_COL_2");
    KeyedColumn(page->ResultList(), 4, "$PRG_COL_4");
    KeyedColumn(page->ResultList(), 5, "$WEB_COL_3");
    const auto modes = page->ModeGroup()->actions();
    for (int i = 0; i < modes.size(); ++i)
        QObject::connect(modes[i], &QAction::triggered, b, [prg, page, i] {
            prg->SetMode(static_cast<SearchMode>(i));
            if (i < 3) page->FilterBox()->clear();
        });
    QObject::connect(page->QueryBox(), &QComboBox::textActivated, b,
                     [prg, page] { prg->Recall(Typed(page->QueryBox())); });
    QMenu *m = page->Popup();
    QAction *dl = KeyedAction(m, "$MNU_PRG_DL");
    QAction *visit = KeyedAction(m, "$MNU_GOTO_SOFTPAGE");
    QObject::connect(dl, &QAction::triggered, b, [prg] { prg->Download(prg->List().FirstSelectedRow()); });
    QObject::connect(visit, &QAction::triggered, b, [prg] { prg->Visit(prg->List().FirstSelectedRow()); });
    m->addSeparator();
    QObject::connect(KeyedAction(m, "$MNU_WEB_CUT"), &QAction::triggered, b, [b] {
        const std::string a = b->Selected(kPrgUrl);
        if (!a.empty()) QApplication::clipboard()->setText(DisplayText(a));
    });
    m->addSeparator();
    AddFavoritesItem(w, m, prg->List(), 2);
    prg->Act().open = [b](const std::string &a) { b->Open(a); };
    prg->Act().showDetails = [&w](const std::string &text) { RunHook(w.Hooks().showSoftwareDetails, text); };
    // The favorites page's C|NET Download and Visit use this client too.
    w.Hooks().requestSoftwareDetail = [prg](const std::string &a, int action) {
        prg->RequestDetail(a, static_cast<DetailAction>(action));
    };
    // While off, Download and Visit are disabled and the list shows a wait cursor. While on, both
    // are enabled and the list's own cursor is restored.
    prg->Act().itemsEnabled = [&w, dl, visit, page](bool on) {
        RunHook(w.Hooks().softwareDetailItems, on);
        dl->setEnabled(on);
        visit->setEnabled(on);
        if (on) page->ResultList()->unsetCursor();
        else page->ResultList()->setCursor(Qt::WaitCursor);
    };

    // The close sequence has no step of its own for the software search: it ends (without
    // the stop sound) at the first step of the close, before the histories are saved.
    ShellHooks &hooks = w.Hooks();
    hooks.loadHistoriesAndFavorites = [&w, page, old = hooks.loadHistoriesAndFavorites] {
        if (old) old();
        SyncBox(page->QueryBox(), w.QueryHistories().software);  // ComboBox_FINDPRG.INI
        page->QueryBox()->setCurrentText("");
    };
    // The search is closed before the typed text is stored and before the earlier hook runs.
    hooks.saveHistories = [&w, prg, page, old = hooks.saveHistories] {
        prg->Close();
        w.QueryHistories().software.editText = Typed(page->QueryBox());
        if (old) old();
    };
}

// The BOARD and MP3 pages: no search modes and no popup; the button reads "Rechercher" until
// the first search ends. The forum list shows "Titles" over its first column while a search
// starts, until rows come or the search ends.
void BindPlain(TMain &w, PageId id, const PlainVerticalKind &kind, Activity activity, HistoryBox Histories::*box,
               std::vector<int> widths, std::vector<int> fill, bool hint) {
    VerticalPage *page = PutPage(w, id, kind.kind == SearchKind::Forum ? "FRM" : "MP3", false);
    if (!page) return;
    // These pages have no search modes. The hint memo appears only on pages that ask for it.
    page->ModeButton()->setVisible(false);
    page->HintMemo()->setVisible(hint);
    Keyed(page->SearchButton(), "$BT_FRM");
    VerticalHost host = HostOf(w);
    // box is a member pointer that picks the forum or MP3 history from the window's histories.
    host.pushHistory = [&w, page, box](const std::string &) {
        HistoryBox &h = w.QueryHistories().*box;
        h.editText = Typed(page->QueryBox());
        TMisc::PushHistory(h);
        SyncBox(page->QueryBox(), h);
    };
    auto *search = new PlainVerticalSearch(kind, std::move(host), &w);
    auto *b = new VerticalBinding(w, *page, search->List(), search->Controller(), search->Live(), activity,
                                 kFrmDescription, kFrmUrl);
    SetColumnWidths(page->ResultList(), std::move(widths), std::move(fill));
    QTreeView *view = page->ResultList();
    if (kind.kind == SearchKind::Forum) {
        KeyedCountWords(view, "$LANG_FORUM", "$LANG_S_FORUM");
        KeyedColumn(view, 2, "$CNET_COL_2");
        KeyedColumn(view, 3, "$WEB_COL_3");
        ResultListModel *list = &search->List();
        // Only the word for an empty list changes; the plural word stays the forum word.
        auto words = [view](const char *empty) { KeyedCountWords(view, empty, "$LANG_S_FORUM"); };
        QObject::connect(&search->Controller(), &VerticalSearchController::searchStarted, b,
                         [words] { words("$LANG_TITLES"); });
        QObject::connect(&search->Controller(), &VerticalSearchController::searchEnded, b,
                         [words] { words("$LANG_FORUM"); });
        // The first change that brings rows restores the forum word before the search ends.
        QObject::connect(list, &ResultListModel::listChanged, b, [list, words] {
            if (list->Count() > 0) words("$LANG_FORUM");
        });
    } else {
        KeyedCountWords(view, "$LANG_TITLE", "$LANG_TITLES");
        KeyedColumn(view, 2, "$FTP_COL_2");
        KeyedColumn(view, 3, "$COL_DESCRIPTION");
        KeyedColumn(view, 4, "$WEB_COL_3");
    }
    QObject::connect(page->QueryBox(), &QComboBox::textActivated, b,
                     [search, page] { search->Recall(Typed(page->QueryBox())); });
    // Only text that is empty or blank after trimming triggers this; other edits wait for Enter or
    // the button.
    QObject::connect(page->QueryBox(), &QComboBox::editTextChanged, b, [search](const QString &text) {
        if (text.trimmed().isEmpty()) search->Recall({});  // the nameless cache file goes
    });

    ShellHooks &hooks = w.Hooks();
    hooks.loadHistoriesAndFavorites = [&w, page, box, old = hooks.loadHistoriesAndFavorites] {
        if (old) old();
        SyncBox(page->QueryBox(), w.QueryHistories().*box);
        page->QueryBox()->setCurrentText("");
    };
    // The search is closed first, then its text is stored, then the earlier hook runs.
    hooks.saveHistories = [&w, search, page, box, old = hooks.saveHistories] {
        search->Close();
        (w.QueryHistories().*box).editText = Typed(page->QueryBox());
        if (old) old();
    };
}

}  // namespace

// Each Bind wraps the hooks set by the one before it. Loading therefore runs the window's own
// step, then news, software, forum and MP3, and saving runs MP3, forum, software, news and then
// the window's own step.
void BindVerticalSearches(TMain &window) {
    BindNews(window);
    BindSoftware(window);
    // The forum's column 0 has width 0, so it is hidden. Extra room goes to columns 1 and 2 in the
    // ratio 250:150.
    BindPlain(window, PageId::Forum, ForumKind(), Activity::ForumSearch, &Histories::forum, {0, 250, 150, 110, 0, 0},
              {1, 2}, true);
    // Wider than their first widths: the live engines' sizes ("595.6 MB") and names
    // ("Internet Archive", "Stack Overflow", "Debian packages").
    BindPlain(window, PageId::Mp3, Mp3Kind(), Activity::Mp3Search, &Histories::mp3, {20, 200, 70, 130, 110, 0},
              {1, 3}, false);
}

}  // namespace qm

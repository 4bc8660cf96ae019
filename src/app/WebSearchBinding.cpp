#include "app/WebSearchBinding.h"

#include <algorithm>

#include "app/WidgetEvents.h"
#include "app/EngineStatusPanel.h"

#include "app/MainWindow.h"
#include "app/WebListTools.h"
#include "app/WebPage.h"
#include "net/CookieStore.h"
#include "engines/web/EngineList.h"
#include "engines/web/HttpClientAdapter.h"
#include "engines/web/UrlChecker.h"
#include "engines/web/WebBotEngine.h"
#include "engines/web/WebEngineTable.h"
#include "engines/web/WebSearchController.h"
#include "net/HttpCli.h"
#include "search/ExpandQuery.h"
#include "search/ResultCache.h"
#include "search/ResultListModel.h"
#include "app/Keyed.h"
#include "search/SearchModeModel.h"
#include "settings/DataRoot.h"
#include "settings/Opt.h"
#include "toolkit/DisplayText.h"

#include <QAction>
#include <QHeaderView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTimer>
#include <QToolButton>

namespace qm {

namespace {


class WebSearchBinding : public QObject {
public:
    explicit WebSearchBinding(TMain &w)
        : QObject(&w),
          w_(w),
          page_(*w.Web()),
          table_(BuildWebEngineTable()),
          list_(ResultListModel::CreateWebList(this)),
          modes_(new SearchModeModel(this)),
          cookies_(CookieFileIn(w.Model().dirs.ProgramDir)) {
        QTreeView *view = page_.ResultList();
        view->setModel(list_);
        view->setSelectionModel(list_->Selection());
        KeyedCountWords(view, "$LANG_SITE", "$LANG_S_SITE");
        page_.ApplyColumnLayout();

        // Search modes: the menu's radio items drive the model, which sets the engines' modes.
        modes_->onChosen = [this](SearchMode mode) {
            SetWebSearchMode(table_, mode);
            templates_.SetSearchMode(mode);
            live_.SetSearchMode(mode);
        };
        for (int i = 0; i < kSearchModeCount; ++i)
            connect(page_.ModeAction(i), &QAction::triggered, this,
                    [this, i] { modes_->Choose(static_cast<SearchMode>(i)); });

        WebSearchEnvironment env;
        env.settings = [this] { return WebSettingsFrom(w_.OptionsModel().get()); };
        env.makeClient = MakeHttpClientFactory([this] { return ProxyFrom(w_.OptionsModel().get()); },
                                               [this] { return LimitsFrom(w_.OptionsModel().get()); });
        env.alert = [this](const std::string &text) { w_.ShowAlert(text, AlertKind::Error); };
        env.pushHistory = [this](const std::string &) {
            w_.WebBoxToHistory();
            TMisc::PushHistory(w_.QueryHistories().web);
            w_.HistoryToWebBox();
        };
        env.saveCache = [this](const std::string &query) {
            const Options &o = w_.OptionsModel().get();
            WebResultCache(DataRoot(w_.Model().dirs.ProgramDir).cacheDir()).Write(list_->Rows(), query,
                                                                                o.web.useDiskCache);
        };
        env.playSound = [this](const std::string &sound) { w_.Misc().PlaySoundFile(sound, w_.Model().dirs.ProgramDir); };
        env.message = [this](const std::string &english) { return Message(english); };
        env.stopVerification = [this] {
            if (tools_) tools_->Verification().Stop();
        };
        env.cookies = &cookies_;
        env.retiredRows = RetiredWebRows;
        UseBuiltInReaders(env);
        controller_ = new WebSearchController(table_, *list_, std::move(env), this);

        // The engines described by files (Engines/WebSearch.grp) share the page, the list, the
        // flag and the button with the built-in search; the GO!!! button starts them.
        byFiles_ = new TemplateSearchController(templates_, *controller_, this);
        // The live engines (Engines/Live.grp) follow the built-in rows on the search button.
        liveSearch_ = new TemplateSearchController(live_, *controller_, this);
        liveSearch_->SetOrigin("live");
        liveSearch_->SetRest(&rest_);
        auto searching = [this](bool on) {
            w_.Model().searching() = on ? 1 : 0;
            Keyed(page_.SearchButton(), on ? "$LANG_STOP" : "$BT_WEB");
        };
        auto started = [this] {
            page_.FilterBar()->setVisible(false);
            page_.FilterCount()->clear();  // the new list has no match yet
            page_.HintMemo()->clear();
        };
        connect(controller_, &WebSearchController::searchingChanged, this, searching);
        connect(controller_, &WebSearchController::searchStarted, this, started);
        connect(byFiles_, &TemplateSearchController::searchingChanged, this, searching);
        connect(byFiles_, &TemplateSearchController::searchStarted, this, started);
        connect(liveSearch_, &TemplateSearchController::searchingChanged, this, searching);
        connect(liveSearch_, &TemplateSearchController::searchStarted, this, started);
        connect(page_.TemplateButton(), &QPushButton::clicked, this,
                [this] { byFiles_->Press(TypedText(page_.QueryBox()->currentText())); });

        // The list's change and click refresh the hint memo (the header follows the model).
        auto refresh = [this] {
            if (list_->Updating()) return;
            page_.FilterBar()->setVisible(list_->Count() > 0);
            page_.HintMemo()->setPlainText(DisplayText(list_->HintText()));
            page_.HintMemo()->moveCursor(QTextCursor::Start);
        };
        connect(list_, &ResultListModel::listChanged, this, refresh);
        connect(list_->Selection(), &QItemSelectionModel::selectionChanged, this, refresh);
        connect(view->header(), &QHeaderView::sectionClicked, this, [this, view](int column) {
            // With merging on, the Source column orders by the engines that found a site.
            const bool byEngines = column == WebPage::ColSource && w_.OptionsModel().get().mergeSameSite;
            if (byEngines)
                list_->SortByEngineCount(kSource);
            else
                list_->SortByColumn(column, ResultListModel::SortMode::Text);
            view->header()->setSortIndicator(column, byEngines ? Qt::DescendingOrder : Qt::AscendingOrder);
            view->header()->setSortIndicatorShown(true);
        });
        // The view's own sorting stays off; turning it off also makes the titles unclickable,
        // so the titles are made clickable afterwards.
        view->setSortingEnabled(false);
        view->header()->setSectionsClickable(true);
        // A new search shows the arrival order: no column is sorted.
        auto unsorted = [view] { view->header()->setSortIndicatorShown(false); };
        connect(controller_, &WebSearchController::searchStarted, this, unsorted);
        connect(byFiles_, &TemplateSearchController::searchStarted, this, unsorted);
        connect(liveSearch_, &TemplateSearchController::searchStarted, this, unsorted);

        BindEngineStatus();
        connect(view, &QTreeView::doubleClicked, this, [this] { OpenSelected(); });
        KeyActions::InstallListKeys(
            view,
            [this, refresh] {
                list_->ToggleSelectAll();
                refresh();
            },
            [this] { OpenSelected(); });

        WebListToolsHost host;
        host.dataRoot = [this] { return w_.Model().dirs.ProgramDir; };
        host.text = [this](const char *english) { return Message(english); };
        host.alert = [this](const std::string &t) { w_.ShowAlert(t, AlertKind::Error); };
        host.inform = [this](const std::string &t) { w_.ShowAlert(t, AlertKind::Information); };
        host.openInBrowser = [this](const std::string &a) { w_.OpenInBrowser(a); };
        host.proxy = [this] { return ProxyFrom(w_.OptionsModel().get()); };
        host.setVerifying = [this](bool on) {
            controller_->SetVerifying(on);
            w_.Model().verifying = on ? 1 : 0;
        };
        host.searching = [this] { return byFiles_->AnySearchRuns() || liveSearch_->Running(); };
        host.endSearch = [this] {
            liveSearch_->FinishTemplateSearch();
            byFiles_->FinishTemplateSearch();
            controller_->EndWebSearch();
        };
        host.cacheMode = [this] { return w_.OptionsModel().get().web.cacheMode; };
        tools_ = new WebListTools(page_, *list_, host);
        tools_->setParent(this);
        connect(tools_->FavoritesAction(), &QAction::triggered, this, [this] {
            std::vector<ResultRow> rows;
            for (int r : list_->SelectedRows()) rows.push_back(list_->Row(r));
            RunHook(w_.Hooks().addFavorites, 0, rows);
        });
        ReloadLive();  // a recalled list's live rows export with their engines' home pages
        // Status texts, engine states and the panel's header in the language shown.
        SetStatusWords([this](const char *english) { return Message(english); });
    }

    ~WebSearchBinding() override {
        SetStatusWords(nullptr);
        controller_->SetPartner(nullptr);
        delete liveSearch_;
        liveSearch_ = nullptr;
        delete byFiles_;
        byFiles_ = nullptr;
        delete controller_;  // ends nothing: the window's close already ended the search
        controller_ = nullptr;
    }

    // The search button ends a running search of any kind; else it starts the one list: the
    // built-in rows that still work and the live engines, together, into one result list and
    // one engine panel.
    void Press() {
        const std::string typed = TypedText(page_.QueryBox()->currentText());
        if (byFiles_->AnySearchRuns() || controller_->Verifying()) {
            byFiles_->PressSearchButton(typed);
            return;
        }
        ReloadLive();
        controller_->SetPartner(live_.Count() > 0 ? liveSearch_ : nullptr);
        controller_->StartWebSearch(typed);
    }

    // The live file and the switches of its engines, read again before each search.
    void ReloadLive() {
        const std::string root = w_.Model().dirs.ProgramDir;
        LoadLiveEngines(live_, root);
        DefinitionSwitches(SwitchesFile(root)).ApplyTo(live_);
        live_.SetSearchMode(modes_->Current());
        rest_.Load();
        SetExportEngineHomes(AllEngineHomes(table_, live_, &templates_));
    }

    void End() {
        if (w_.Model().closing) {
            liveSearch_->Close();
            byFiles_->Close();
            controller_->Close();  // no stop sound while the window closes
        } else {
            liveSearch_->FinishTemplateSearch();
            byFiles_->FinishTemplateSearch();
            controller_->EndWebSearch();
        }
    }

    // Loads the data folder's Engines/WebSearch.grp again (the window's show).
    void ReloadTemplates() {
        LoadDataRootEngines(templates_, w_.Model().dirs.ProgramDir);
        templates_.SetSearchMode(modes_->Current());
        page_.TemplateButton()->setEnabled(templates_.Count() > 0);
        ShowTemplateHint();
    }

    // The GO!!! button's hint: how many engines the files describe, in the language shown.
    void ShowTemplateHint() {
        QString tip = templates_.Count() > 0 ? KeyedText("$HINT_WEBG").arg(templates_.Count()) : KeyedText("$HINT_NOWEBG");
        for (const auto &note : templates_.Notes()) tip += "\n" + DisplayText(note);
        page_.TemplateButton()->setToolTip(tip);
    }

private:
    // The engine status panel, the status bar's text and the gauge follow the status model
    // of the search that runs (or ran last): the built-in engines' (with the live engines'
    // rows after them) or the template engines'.
    void BindEngineStatus() {
        PanelLiveRows live;
        live.table = [this] { return &live_; };
        live.rest = [this] { return &rest_; };
        live.firstRow = [this] { return LiveFirstRow(); };
        live.query = [this] { return controller_->CurrentQuery(); };
        live.language = [this] { return LanguageCode(w_.OptionsModel().get().language); };
        auto *panel = new EngineStatusBinder(w_, *page_.EnginePanel(), *list_, controller_->Status(),
                                             [this] { return byFiles_->AnySearchRuns() || liveSearch_->Running(); },
                                             std::move(live));
        panel->Follow(controller_, controller_->Status());
        panel->Follow(byFiles_, byFiles_->Status());
        panel->Follow(liveSearch_, liveSearch_->Status());
    }

    int LiveFirstRow() const { return int(std::min<size_t>(table_.size(), kWebEngineCount)); }

    // Through the list tools, which refuse addresses that are unsafe to open.
    void OpenSelected() {
        if (tools_) tools_->OpenSelected();
    }

    // A text the core names by its English default, in the language applied.
    std::string Message(const std::string &english) const {
        const std::string t = w_.Model().messages.TextOf(english);
        return t.empty() ? english : t;
    }

    TMain &w_;
    WebPage &page_;
    std::vector<EngineDescriptor> table_;
    ResultListModel *list_;
    SearchModeModel *modes_;
    CookieStore cookies_;
    WebSearchController *controller_ = nullptr;
    TemplateEngineTable templates_;
    TemplateSearchController *byFiles_ = nullptr;
    TemplateEngineTable live_;
    EngineRest rest_{RestFile(w_.Model().dirs.ProgramDir)};
    TemplateSearchController *liveSearch_ = nullptr;
    WebListTools *tools_ = nullptr;
};

}  // namespace

void BindWebSearch(TMain &window) {
    if (!window.Web()) return;
    auto *b = new WebSearchBinding(window);
    ShellHooks &h = window.Hooks();
    h.pressWebSearch = [b] { b->Press(); };
    h.endWebSearch = [b] { b->End(); };
    h.reloadTemplateEngines = [b] { b->ReloadTemplates(); };
    h.applyLanguage = [b, previous = h.applyLanguage](const std::string &language) {
        RunHook(previous, language);
        b->ShowTemplateHint();
    };
}

}  // namespace qm

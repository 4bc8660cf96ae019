#pragma once
// The search over the engines described by files (Engines/WebSearch.grp).
//
// It is the web page's second kind of search and shares everything with the built-in web
// search: the result list, the result limit of the options, the query history, the cache
// and the sounds. The two never run at the same time: a template search does not start
// while the web search runs, and the search button ends whichever of them runs
// (PressSearchButton). Like the web search, it runs on the one thread: the start waits in a
// nested event loop until every engine is idle, and the matcher pumps events every 512
// characters, so a request object is never freed while one of its handlers is on the stack.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/web/TemplateDefinition.h"
#include "engines/web/TemplateMatch.h"
#include "engines/web/WebReaders.h"
#include "engines/web/WebSearchController.h"
#include "search/EngineRest.h"
#include "search/EngineSlots.h"
#include "search/HttpClientPort.h"
#include "search/PageQueue.h"
#include "search/PagedRequest.h"

namespace qm {

class TemplateSearchController;

// One definition's request object for the length of one search.
class TWebBotEngine : public PagedRequest, public ReaderSink {
public:
    TWebBotEngine(TemplateSearchController &controller, int slot, const TWebBot &definition, bool included,
                  long maximum, const std::string &query, const std::string &lang = "en",
                  EngineStatusModel *status = nullptr, int statusRow = -1);
    ~TWebBotEngine() override;

    // ReaderSink
    std::string SearchHost() const override { return searchHost_; }
    std::string EngineName() const override { return definition_.engineName; }
    PageQueue &Queue() override { return PagedRequest::Queue(); }
    bool IsDuplicateUrl(std::string_view url) const override;
    bool AddResult(ResultRow row) override;
    bool KeepReading() override;

    bool Included() const { return included_; }
    bool Running() const { return Busy(); }
    const std::string &ExpandedQuery() const { return expandedQuery_; }
    const std::string &FirstAddress() const { return firstAddress_; }
    const std::string &HomePage() const { return definition_.homePage; }
    // When the service said we may ask again (seconds since the epoch; 0 when it did not),
    // read from its refusal or from its backoff field.
    int64_t RetryAt() const { return retryAt_; }
    int64_t BackoffUntil() const { return backoffUntil_; }
    const TWebBot &Definition() const { return definition_; }

protected:
    bool SearchRuns() const override;
    bool ReadPage(const std::string &page, const std::string &address) override;
    void WentIdle() override;
    void PrepareFetch(const std::string &address) override;
    std::string BlockedBy(int status, const std::string &page) const override;

private:
    friend class TemplateSearchController;
    // Queues result page `index` by number; false when its address was queued before.
    bool QueueNumberedPage(int index);

    TemplateSearchController *controller_;
    const TWebBot definition_;  // a copy: the table may be reloaded during the search
    bool included_;
    long maximum_;
    std::string expandedQuery_, firstAddress_, searchHost_, lang_;
    std::vector<std::pair<std::string, RequestOptions>> requests_;  // what each queued address sends
    int pageIndex_ = 0;  // of the last page queued by number
    mutable int64_t retryAt_ = 0;
    int64_t backoffUntil_ = 0;
    unsigned searchId_ = 0;
};

class TemplateSearchController : public QObject, public SearchPartner {
    Q_OBJECT
public:
    // `table` holds the definitions; `web` is the web page's built-in search, whose list,
    // environment (settings, clients, messages, history, cache, sounds) and verification
    // flag are shared. Both must outlive the controller.
    TemplateSearchController(TemplateEngineTable &table, WebSearchController &web, QObject *parent = nullptr);
    // Engines that only ever join another search (SearchPartner): the software, forum, MP3
    // or newsgroup search, whose list they fill by column names (JoinContext::columns).
    // `reload`, when set, fills the table again as each search starts (the live file).
    TemplateSearchController(TemplateEngineTable &table, HttpClientFactory makeClient,
                             std::function<void(TemplateEngineTable &)> reload = {}, QObject *parent = nullptr);
    ~TemplateSearchController() override;

    // The template-engine button: stops a verification; else ends the search that runs
    // (this one or the built-in web search); else starts a template search.
    void Press(const std::string &typed);
    // The web page's search button while either search may run: ends this search when it
    // runs, else acts as the built-in search button.
    void PressSearchButton(const std::string &typed);

    // Starts a search and returns when it has ended. `only`, when given, names the
    // definitions (by table index) that may take part; a definition whose UsedByDefault is
    // not YES stays out all the same. With `keepList` the list is not emptied first (a
    // search that follows a built-in one in quillmar-cli).
    void StartTemplateSearch(const std::string &typed, const std::vector<int> *only = nullptr, bool keepList = false);

    // As a partner of the web search (see SearchPartner): its engines join the built-in
    // rows' search, in their panel. `only`, when given, as for StartTemplateSearch.
    void JoinOnly(std::vector<int> only) { joinOnly_ = std::move(only), hasJoinOnly_ = true; }
    void JoinTaking(std::vector<std::pair<std::string, bool>> &taking) override;
    bool JoinMake(unsigned id, int firstRow, const JoinContext &context) override;
    void JoinStart(unsigned id) override;
    bool JoinIdle() const override { return AllIdle(); }
    void JoinEnd() override;
    // Ends the running search (once; later calls do nothing).
    void FinishTemplateSearch();
    // The window closes: a running search ends without the stop sound.
    void Close();

    // Where the definitions come from, for the reports ("live", "user").
    void SetOrigin(std::string origin) { origin_ = std::move(origin); }
    // Blocked engines rest in `rest` (may be null: nobody rests): a resting one is not
    // started, a blocked one starts resting, one that answered rests no longer.
    void SetRest(EngineRest *rest) { rest_ = rest; }

    // The web page's search-mode menu.
    void SetSearchMode(SearchMode mode) { table_.SetSearchMode(mode); }

    bool Searching() const { return run_.Searching(); }
    bool Running() const { return run_.Running(); }
    bool Closing() const { return run_.Closing(); }
    // True while this search or the built-in web search runs (the page's busy state).
    bool AnySearchRuns() const { return run_.Running() || (web_ && web_->Running()); }
    // The run its engines belong to: its own, or the web search's when they joined it.
    SearchRun &Run() { return joined_ ? *join_.run : run_; }
    const std::string &CurrentQuery() const { return run_.Query(); }
    long Maximum() const { return run_.Maximum(); }
    int TotalCount() const { return run_.Total(); }
    int SearchesEnded() const { return run_.Ended(); }

    TWebBotEngine *Engine(int slot) const;
    // Outcome of each definition in the last search, in table order.
    const std::vector<EngineReport> &Report() const { return report_; }
    // What each definition's engine does or did in the current or last search.
    EngineStatusModel &Status() { return *status_; }
    const EngineStatusModel &Status() const { return *status_; }

    std::string NothingFoundText() const;

    TemplateEngineTable &Table() { return table_; }
    // The web search it belongs to (null for engines that only join other searches).
    WebSearchController *Web() { return web_; }
    ResultListModel &List() { return joined_ ? *join_.list : web_->List(); }
    // How its records become rows: of the web list (null), or of the joined kind's list.
    const KindRows *Rows() const { return joined_ && !kindRows_.columns.empty() ? &kindRows_ : nullptr; }
    std::unique_ptr<HttpClientPort> MakeClient() const;
    // Seconds since the epoch, on the rest's clock when there is one.
    int64_t Now() const;

signals:
    void searchingChanged(bool searching);  // the search button: "Stop" / "Search"
    void searchStarted();                   // the page hides the filter bar, header "Site"
    void searchEnded();

private:
    friend class TWebBotEngine;
    bool AllIdle() const;
    // Steps of both ways to run: which definitions take part (and which rest), making their
    // request objects with status rows from `firstRow` of `status`, starting their first
    // pages, and recording how each ended.
    std::vector<std::pair<std::string, bool>> Taking(const std::vector<int> *only);
    bool MakeEngines(unsigned id, EngineStatusModel &status, int firstRow, const std::string &lang);
    void StartPages(unsigned id);
    void EndEngines();
    SiteMerger *Merger();

    TemplateEngineTable &table_;
    WebSearchController *web_ = nullptr;
    HttpClientFactory makeClient_;
    std::function<void(TemplateEngineTable &)> reload_;
    EngineSlots<TWebBotEngine> slots_;
    SearchRun run_{[this] { return AllIdle(); }};
    std::vector<EngineReport> report_;
    EngineStatusModel *status_;
    std::unique_ptr<SiteMerger> merger_;  // of its own search (web only)
    bool merge_ = false;
    JoinContext join_;
    KindRows kindRows_;
    std::string origin_ = "user";
    EngineRest *rest_ = nullptr;
    std::vector<int64_t> restingUntil_;  // per definition, of the search being made
    EngineStatusModel *rows_ = nullptr;  // where the engines' rows are: status_ or the web's
    int firstRow_ = 0;
    bool joined_ = false;
    std::vector<int> joinOnly_;
    bool hasJoinOnly_ = false;
};

}  // namespace qm

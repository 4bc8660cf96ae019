/*
 * Runs a web search. Each start builds one TWebEngine per built-in table row, registers it, starts
 * the enabled ones and waits until all are idle, then records a report per engine and disposes of
 * them. A TWebEngine is both the request that fetches pages and the ReaderSink its readers feed:
 * rows pass through AddWebResult into the shared list, while duplicate tests and pump checks
 * consult the controller's run. The search id handed out at start ties engines to their run, and
 * an optional partner joins the taking list, the start, the idle test and the end.
 */
#include "engines/web/WebSearchController.h"

#include "engines/web/WebEngineTable.h"
#include "search/EngineRegistry.h"
#include "search/ExpandQuery.h"
#include "toolkit/EventPump.h"

#include <QDateTime>
#include <cstdlib>

namespace qm {


// ---------------------------------------------------------------- TWebEngine

TWebEngine::TWebEngine(WebSearchController &controller, int slot, const EngineDescriptor &row, bool enabled,
                       long maximum, const std::string &query)
    : SponsoredRequest(SearchKind::Web, slot,
                       controller.Environment().makeClient ? controller.Environment().makeClient() : nullptr,
                       &controller.Status(), row.homePage),
      controller_(&controller),
      selector_(row.selector),
      name_(row.name),
      enabled_(enabled),
      maximum_(maximum) {
    // The slot is also the table row; a slot outside the host keys leaves searchHost_ unset.
    if (slot >= 0 && size_t(slot) < WebEngineHostKeys().size()) searchHost_ = ServiceRoot(WebEngineHostKeys()[size_t(slot)]);
    const auto &env = controller.Environment();
    // An engine without a client, or one switched off, keeps no query and queues no page, so it
    // never fetches.
    if (!client_ || !enabled_) return;
    qm::ExpandedQuery x = ExpandQuery(row, query);
    expandedQuery_ = x.query;
    // A sponsored query is fetched by a TBeFreeEngine, with the click address as the first
    // address; any other query queues its expanded address directly.
    if (x.sponsored) {
        firstAddress_ = x.click;
        fetcher_ = std::make_unique<TBeFreeEngine>(*this, env.makeClient, x.serve, x.query, x.tmpl, env.cookies);
    } else {
        firstAddress_ = x.address;
        QueueFirstPage(x.address);
    }
}

TWebEngine::~TWebEngine() { fetcher_.reset(); }

// A duplicate is counted only when the list holds the address; with no controller or list, nothing
// is a duplicate. The const_cast exists because the interface method is const while the count
// changes.
bool TWebEngine::IsDuplicateUrl(std::string_view url) const {
    if (!controller_ || !controller_->list_ || !controller_->list_->IsDuplicateUrl(url)) return false;
    const_cast<TWebEngine *>(this)->CountDuplicate();
    return true;
}

// True only while the engine is not disposed and the run still reads the id this engine was
// created with.
bool TWebEngine::SearchRuns() const { return controller_ && !Disposed() && controller_->run_.Reads(searchId_); }

// Rows are refused once the run no longer reads this engine's id; the site merger is passed only
// when same-site merging was set at start.
bool TWebEngine::AddResult(ResultRow row) {
    if (!SearchRuns() || !controller_->list_) return false;
    return AddWebResult(*this, controller_->run_, *controller_->list_,
                        controller_->merge_ ? &controller_->merger_ : nullptr, std::move(row));
}

// A stopped engine keeps reading page links while readingLinks_ is set, but its result reader ends
// at the next pump. Closing ends both readers.
bool TWebEngine::KeepReading() {
    EventPump::PumpIfDue();
    return SearchRuns() && !controller_->run_.Closing() && (readingLinks_ || !Stopped());
}

// False when the selector has no readers; otherwise true, whether or not either reader found
// anything.
bool TWebEngine::ReadPage(const std::string &page, const std::string &) {
    const auto &env = controller_->env_;
    if (!env.hasReaders || !env.hasReaders(selector_)) return false;
    // Both readers are taken from the environment first: it may change while they pump.
    auto linkReader = env.pageLinkReader;
    auto resultReader = env.resultReader;
    // The results first, so the page's rows show without waiting for a walk over the whole
    // page for its further pages; those are fetched only after this page anyway. An engine
    // past its own maximum reads no more rows but still follows its pages; once the search
    // has ended nothing more is fetched, so its pages need not be read.
    if (SearchRuns() && !Stopped() && resultReader) resultReader(selector_, page, *this);
    // readingLinks_ brackets only this call, so KeepReading lets a stopped engine finish reading
    // links.
    if (SearchRuns() && linkReader) {
        readingLinks_ = true;
        linkReader(selector_, page, *this);
        readingLinks_ = false;
    }
    return true;
}

void TWebEngine::WentIdle() {
    if (controller_) controller_->run_.EngineWentIdle();
}

// Pads to the five web columns so later steps can index Site through URL; longer rows are left as
// they are.
bool AddWebResult(PagedRequest &engine, SearchRun &run, ResultListModel &list, SiteMerger *merger, ResultRow row) {
    if (row.subItems.size() < 5) row.subItems.resize(5);
    return AddListedResult(engine, run, list, merger, std::move(row));
}

// ---------------------------------------------------------------- controller

WebSearchController::WebSearchController(std::vector<EngineDescriptor> &table, ResultListModel &list,
                                         WebSearchEnvironment env, QObject *parent)
    : QObject(parent),
      table_(table),
      list_(&list),
      env_(std::move(env)),
      status_(new EngineStatusModel(this)),
      merger_(list) {}

// The run is shut down first; then each engine is detached and its fetcher aborted before
// disposal.
WebSearchController::~WebSearchController() {
    run_.Shutdown();
    slots_.DisposeAll([](TWebEngine &e) {
        e.Detach();
        if (e.fetcher_) e.fetcher_->Abort();
    });
}

TWebEngine *WebSearchController::Engine(int slot) const { return slots_.At(slot); }

// While addresses are being verified, a press only stops the verification; otherwise it ends a
// running search or starts a new one.
void WebSearchController::Press(const std::string &typed) {
    if (verifying_) {
        verifying_ = false;
        if (env_.stopVerification) env_.stopVerification();
        return;
    }
    if (run_.Running())
        EndWebSearch();
    else
        StartWebSearch(typed);
}

// During a search, Enter ends it and then starts a new one with the typed text; when no search
// runs, it just starts one.
void WebSearchController::EnterPressed(const std::string &typed) {
    if (run_.Running()) Press(typed);
    Press(typed);
}

// Marks the run closing, so KeepReading of every engine answers false at its next pump; then ends
// any running search and quits the wait.
void WebSearchController::Close() {
    run_.Close();
    if (run_.Running()) EndWebSearch();
    run_.QuitWait();
}

// The fetcher is aborted before the engine in the slot is disposed.
void WebSearchController::DestroyEngine(int slot) {
    slots_.Dispose(slot, [](TWebEngine &e) {
        if (e.fetcher_) e.fetcher_->Abort();
    });
}

void WebSearchController::DestroyEngines() {
    for (int i = 0; i < kWebEngineCount; ++i) DestroyEngine(i);
}

// No fetch begins until every engine and the partner have been made; a failure at any point
// destroys the engines made so far and cancels the start.
void WebSearchController::StartWebSearch(const std::string &typed) {
    if (run_.Running() || run_.Closing()) return;
    // refused while the verification of result addresses has the list
    WebSearchSettings s;
    if (!BeginWebSearchRun(env_, run_, typed, verifying_, CStyleNumber, s)) return;

    const unsigned id = run_.NextId();
    report_.clear();
    TakeServiceConfig(table_);
    merge_ = s.mergeSameSite;
    merger_.Clear();
    DestroyEngines();
    std::vector<std::pair<std::string, bool>> taking;
    // retiredRows may be shorter than the table; missing entries count as not retired.
    const std::vector<bool> retired = env_.retiredRows ? env_.retiredRows() : std::vector<bool>{};
    auto isRetired = [&retired](int i) { return size_t(i) < retired.size() && retired[size_t(i)]; };
    for (int i = 0; i < kWebEngineCount && size_t(i) < table_.size(); ++i) {
        const EngineDescriptor &row = table_[size_t(i)];
        // A settings list shorter than the table leaves the remaining engines at their default.
        const bool on = size_t(i) < s.engineEnabled.size() ? bool(s.engineEnabled[size_t(i)]) : row.defaultEnabled;
        taking.emplace_back(row.name, on && !isRetired(i));
    }
    // Partner rows are appended after the built-in ones, so only indices below builtInRows get the
    // retired note.
    const int builtInRows = int(taking.size());
    if (partner_) partner_->JoinTaking(taking);
    status_->Reset(taking);
    for (int i = 0; i < builtInRows; ++i)
        if (isRetired(i)) status_->SetNote(i, kRetiredText);
    for (int i = 0; i < kWebEngineCount; ++i) {
        if (size_t(i) >= table_.size()) continue;
        const EngineDescriptor &row = table_[size_t(i)];
        const bool enabled = taking[size_t(i)].second;
        auto *e = new TWebEngine(*this, i, row, enabled, run_.Maximum(), run_.Query());
        e->searchId_ = id;
        slots_.Put(i, e);
        EngineRegistry::Instance().Set(SearchKind::Web, i, e);
        // The whole start is cancelled when any engine lacks a client, or when an enabled
        // sponsored engine's fetcher has no clients.
        if (!e->Client() || (e->enabled_ && table_[size_t(i)].IsSponsored() && !e->fetcher_->HasClients())) {
            CannotStartAlert(env_);
            DestroyEngines();
            return;
        }
        EngineReport r;
        r.name = row.name;
        r.origin = "built-in";
        r.enabled = enabled;
        r.retired = isRetired(i);
        // The status is empty for an enabled engine; RecordReport sets the final status when the
        // search ends.
        r.status = enabled ? "" : r.retired ? "retired" : "disabled";
        if (r.retired) r.note = kRetiredText;
        report_.push_back(std::move(r));
    }
    JoinContext join;
    join.run = &run_;
    join.list = list_.data();
    join.status = status_;
    join.merger = SharedMerger();
    join.languageCode = s.languageCode;
    if (partner_ && !partner_->JoinMake(id, builtInRows, join)) {
        CannotStartAlert(env_);
        DestroyEngines();
        return;
    }

    ReadySearchRun(env_, run_, list_);
    emit searchStarted();
    run_.Go();
    emit searchingChanged(true);

    // self turns null if the controller is deleted while engines start, and the loop also stops
    // once the run no longer reads this id.
    QPointer<WebSearchController> self(this);
    for (int i = 0; i < kWebEngineCount && self && run_.Reads(id); ++i) {
        TWebEngine *e = slots_.At(i);
        if (!e || !e->enabled_ || !e->Client()) continue;
        e->MarkStarted();
        // A sponsored engine starts through its fetcher with its slot number; any other engine
        // fetches its queued first page.
        if (e->fetcher_)
            e->fetcher_->Start(i);
        else
            e->StartFirstPage();
    }
    if (self && partner_ && run_.Reads(id)) partner_->JoinStart(id);

    // Wait until every engine is idle, the search is stopped or the window closes.
    if (self && run_.Wait(id, this)) EndWebSearch();
}

bool WebSearchController::AllIdle() const { return slots_.AllIdle() && (!partner_ || partner_->JoinIdle()); }

// Slots past the report list are ignored. A disabled engine keeps "retired" or becomes "disabled";
// an enabled one takes the given status, except that "ok" becomes "error" when its status row
// shows Failed.
void WebSearchController::RecordReport(const TWebEngine &e, const std::string &status) {
    if (size_t(e.Slot()) >= report_.size()) return;
    auto &r = report_[size_t(e.Slot())];
    r.pages = e.Pages();
    r.results = e.Count();
    if (e.Slot() < status_->Count()) FillReport(r, status_->At(e.Slot()));
    if (!e.enabled_) {
        if (!r.retired) r.status = "disabled";
        return;
    }
    r.status = status;
    // A sponsored engine whose affiliate chain failed never used its own client.
    if (r.status == "ok" && e.Slot() < status_->Count() && status_->At(e.Slot()).state == EngineState::Failed)
        r.status = "error";
}

// The reason is copied only for a Failed state, so error stays empty in every other state.
void FillReport(EngineReport &r, const EngineStatus &s) {
    r.ms = s.ms;
    r.bytes = s.bytes;
    r.duplicates = s.duplicates;
    r.merged = s.merged;
    r.error = s.state == EngineState::Failed ? s.reason : std::string();
    r.note = s.note;
}

std::string WebSearchController::NothingFoundText() const { return qm::NothingFoundText(env_, run_.Query()); }

// When Finish returns false the search has already ended, and the call does nothing. Each engine
// still busy is marked stopped before its report is recorded, and every slot is disposed of.
void WebSearchController::EndWebSearch() {
    if (!run_.Finish()) return;
    emit searchingChanged(false);

    for (int i = 0; i < kWebEngineCount; ++i) {
        TWebEngine *e = slots_.At(i);
        if (!e) continue;
        if (e->Busy()) status_->Stopped(i);  // still at work: it was stopped
        RecordReport(*e, EndStatusOf(*e));
        DestroyEngine(i);
    }
    if (partner_) partner_->JoinEnd();
    status_->SetEnd(run_.EndReason());
    EndWebSearchRun(env_, run_, list_, status_);
    emit searchEnded();
}

// ---------------------------------------------------------------- steps of both web searches

std::string WebText(const WebSearchEnvironment &env, const char *english) { return SearchText(env, english); }

// Refused with an alert while verification runs. Missing settings give the defaults; the maximum
// is parsed from the settings text by the function passed in, and only cacheMode 2 turns off
// pushing history.
bool BeginWebSearchRun(const WebSearchEnvironment &env, SearchRun &run, const std::string &typed, bool verifying,
                       long (*maximum)(const std::string &text), WebSearchSettings &s) {
    if (verifying) {
        if (env.alert) env.alert(WebText(env, "You can't perform a search while the verification still running"));
        return false;
    }
    s = env.settings ? env.settings() : WebSearchSettings{};
    RunOptions o;
    o.maximum = maximum(s.maxResults);
    o.resultMode = s.resultMode;
    o.mute = s.muteSounds;
    o.pushHistory = s.cacheMode != 2;
    return BeginSearchRun(env, run, typed, o);
}

void EndWebSearchRun(const WebSearchEnvironment &env, SearchRun &run, ResultListModel *list,
                     EngineStatusModel *status) {
    EndSearchRun(env, run, list, status);
}

}  // namespace qm

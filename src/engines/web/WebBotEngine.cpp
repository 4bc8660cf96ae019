/*
 * Runs searches over file-described engines. Each TWebBotEngine fetches one definition's result
 * pages and turns them into rows. TemplateSearchController makes, starts and ends these engines,
 * either as its own search or joined to another search through the SearchPartner calls. An own
 * search runs StartTemplateSearch, Taking, MakeEngines, StartPages, a nested wait until all
 * engines are idle, then FinishTemplateSearch and EndEngines. A joined search runs JoinTaking,
 * JoinMake, JoinStart and JoinEnd. Taking must come before MakeEngines, because the resting times
 * it records set how many engines are made.
 */
#include "engines/web/WebBotEngine.h"

#include <QDateTime>
#include <algorithm>

#include "engines/web/DefinitionAnswers.h"
#include "engines/web/TemplateMatch.h"
#include "search/EngineRegistry.h"
#include "search/ExpandQuery.h"
#include "toolkit/Misc.h"
#include "toolkit/EventPump.h"

namespace qm {

namespace {
long LimitNumber(const std::string &text) { return long(Atol(text)); }
}  // namespace

// ---------------------------------------------------------------- TWebBotEngine

TWebBotEngine::TWebBotEngine(TemplateSearchController &controller, int slot, const TWebBot &definition,
                             bool included, long maximum, const std::string &query, const std::string &lang,
                             EngineStatusModel *status, int statusRow)
    : PagedRequest(SearchKind::WebBot, slot, controller.MakeClient(), status ? status : &controller.Status(),
                   statusRow),
      controller_(&controller),
      definition_(definition),
      included_(included),
      maximum_(maximum),
      lang_(lang) {
    // An engine without a client, or one left out, gets no request and no first page, and
    // StartPages skips it.
    if (!client_ || !included_) return;
    SetPageLimit(definition_.pageLimit);
    expandedQuery_ = ExpandQueryText(definition_.mode, query);
    TBotRequest first = definition_.Request(expandedQuery_, lang_, 0);
    // The first request is recorded even without an address for the mode, so PrepareFetch always
    // has default options. In that case firstAddress_ stays empty and StartPages fails the engine.
    if (!definition_.AddressFor(definition_.mode).empty()) firstAddress_ = first.url;
    requests_.emplace_back(first.url, first.options);
    size_t host = firstAddress_.find("://");
    if (host != std::string::npos) searchHost_ = firstAddress_.substr(0, firstAddress_.find('/', host + 3));
    if (!firstAddress_.empty()) QueueFirstPage(firstAddress_);
}

TWebBotEngine::~TWebBotEngine() = default;

// An engine of an earlier or ended search sees false here, so late pages add nothing.
bool TWebBotEngine::SearchRuns() const { return controller_ && !Disposed() && controller_->Run().Reads(searchId_); }

bool TWebBotEngine::IsDuplicateUrl(std::string_view url) const {
    // A duplicate is counted on the engine before true is returned. Without a controller, nothing
    // counts as a duplicate.
    if (!controller_ || !controller_->List().IsDuplicateUrl(url)) return false;
    const_cast<TWebBotEngine *>(this)->CountDuplicate();
    return true;
}

// When joined to a kind with its own columns, rows go to that list without site merging. Otherwise
// they go to the web list through Merger, which is null when merging is off.
bool TWebBotEngine::AddResult(ResultRow row) {
    if (!SearchRuns()) return false;
    if (controller_->Rows())  // a row of another kind's list, its columns made already
        return AddListedResult(*this, controller_->Run(), controller_->List(), nullptr, std::move(row));
    return AddWebResult(*this, controller_->Run(), controller_->List(), controller_->Merger(), std::move(row));
}

bool TWebBotEngine::KeepReading() {
    EventPump::PumpIfDue();
    // Called while a page is read, so events keep flowing; reading stops once the search ends, the
    // run closes or this engine is stopped.
    return SearchRuns() && !controller_->Run().Closing() && !Stopped();
}

void TWebBotEngine::WentIdle() {
    if (controller_) controller_->Run().EngineWentIdle();
}

void TWebBotEngine::PrepareFetch(const std::string &address) {
    if (!client_) return;
    // Further pages found on a page are fetched as the first one, by GET.
    RequestOptions options = requests_.empty() ? RequestOptions{} : requests_.front().second;
    options.post = false;
    options.body.clear();
    // An address queued with its own options, such as a page queued by number, is sent with
    // exactly those options.
    for (const auto &[queued, sent] : requests_)
        if (queued == address) {
            options = sent;
            break;
        }
    client_->SetOptions(options);
}

std::string TWebBotEngine::BlockedBy(int status, const std::string &page) const {
    HttpClientPort *client = const_cast<TWebBotEngine *>(this)->client_.get();
    const FieldLookup header = [client](std::string_view name) { return client ? client->ResponseHeader(name) : ""; };
    std::string why = BlockedAnswer(definition_, status, page, header);
    // The retry time is updated only when the page is recognised as a refusal. It is mutable so
    // this const override can store it for EndEngines.
    if (!why.empty()) retryAt_ = RetryTimeOf(header, page, controller_ ? controller_->Now() : 0);
    return why;
}

bool TWebBotEngine::QueueNumberedPage(int index) {
    TBotRequest next = definition_.Request(expandedQuery_, lang_, index);
    // An address that is already queued is refused, so no further numbered page follows from it.
    if (!Queue().AddPage(next.url)) return false;
    requests_.emplace_back(next.url, std::move(next.options));
    return true;
}

bool TWebBotEngine::ReadPage(const std::string &page, const std::string &address) {
    const int before = Count();
    const KindRows *kind = controller_->Rows();
    if (definition_.format == AnswerFormat::Json) {
        int added = 0;
        bool readable = false;
        for (TemplateRecord &r : ReadJsonRecords(definition_, page, lang_, &readable, kind, definition_.engineName))
            if (!SearchRuns() || !OfferRecord(definition_, r, *this, added, kind)) break;
        if (!readable) PageUnreadable();
        // The service asks for a pause before the next request: no further page now, and
        // the engine rests that long.
        if (const int64_t wait = BackoffSeconds(definition_, page); wait > 0 && controller_) {
            backoffUntil_ = controller_->Now() + wait;
            // Returning here queues no further page; EndEngines later turns this time into a rest
            // for the engine.
            return true;
        }
    } else {
        MatchTemplate(definition_, page, *this, kind);
    }
    if (!SearchRuns() || Stopped()) return true;
    if (definition_.PagedByNumber()) {
        // The next page by number, while pages add addresses not listed before.
        if (Count() > before && (definition_.pageLimit == 0 || pageIndex_ + 1 < definition_.pageLimit))
            QueueNumberedPage(++pageIndex_);
    } else {
        MatchNextTemplate(definition_, page, address, *this);
    }
    return true;
}

// ---------------------------------------------------------------- controller

TemplateSearchController::TemplateSearchController(TemplateEngineTable &table, WebSearchController &web,
                                                   QObject *parent)
    : QObject(parent),
      table_(table),
      web_(&web),
      status_(new EngineStatusModel(this)),
      merger_(std::make_unique<SiteMerger>(web.List())) {}

// Without a web search, Press and StartTemplateSearch return early, so this controller only takes
// part through the Join calls.
TemplateSearchController::TemplateSearchController(TemplateEngineTable &table, HttpClientFactory makeClient,
                                                   std::function<void(TemplateEngineTable &)> reload, QObject *parent)
    : QObject(parent),
      table_(table),
      makeClient_(std::move(makeClient)),
      reload_(std::move(reload)),
      status_(new EngineStatusModel(this)) {}

std::unique_ptr<HttpClientPort> TemplateSearchController::MakeClient() const {
    // Its own factory comes first, then the web environment's. A null client makes MakeEngines
    // give up the search.
    if (makeClient_) return makeClient_();
    if (web_ && web_->Environment().makeClient) return web_->Environment().makeClient();
    return nullptr;
}

int64_t TemplateSearchController::Now() const { return rest_ ? rest_->Now() : QDateTime::currentSecsSinceEpoch(); }

TemplateSearchController::~TemplateSearchController() {
    // The run is shut down first. Each engine's controller pointer is then cleared as it is
    // disposed, so any later call on it finds SearchRuns false.
    run_.Shutdown();
    slots_.DisposeAll([](TWebBotEngine &e) { e.controller_ = nullptr; });
}

TWebBotEngine *TemplateSearchController::Engine(int slot) const { return slots_.At(slot); }

void TemplateSearchController::Press(const std::string &typed) {
    if (!web_) return;
    // A running verification takes precedence: the press only stops it, and no search starts or
    // ends.
    if (web_->Verifying()) {
        web_->SetVerifying(false);
        if (web_->Environment().stopVerification) web_->Environment().stopVerification();
        return;
    }
    if (run_.Running())
        FinishTemplateSearch();
    else if (web_->Running())
        web_->EndWebSearch();
    else
        StartTemplateSearch(typed);
}

void TemplateSearchController::PressSearchButton(const std::string &typed) {
    if (run_.Running())
        FinishTemplateSearch();
    else
        if (web_) web_->Press(typed);
}

void TemplateSearchController::Close() {
    // Marking the run as closing first makes KeepReading return false and keeps
    // StartTemplateSearch from starting before the run has finished.
    run_.Close();
    if (run_.Running()) FinishTemplateSearch();
    run_.QuitWait();
}

std::vector<std::pair<std::string, bool>> TemplateSearchController::Taking(const std::vector<int> *only) {
    const auto &defs = table_.Definitions();
    // Only the first kSlotsPerKind definitions can take part. restingUntil_ is refilled on each
    // call and sets the engine count for MakeEngines.
    const size_t n = std::min<size_t>(defs.size(), EngineRegistry::kSlotsPerKind);
    std::vector<std::pair<std::string, bool>> taking;
    restingUntil_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        bool included = defs[i].included != 0;
        if (only && std::find(only->begin(), only->end(), int(i)) == only->end()) included = false;
        if (included && rest_) restingUntil_[i] = rest_->RestingUntil(defs[i].engineName);
        // A definition takes part only if it is included, is named by `only` when that is given,
        // and is not resting. A resting one has its time recorded but reports false.
        taking.emplace_back(defs[i].engineName, included && restingUntil_[i] == 0);
    }
    return taking;
}

bool TemplateSearchController::MakeEngines(unsigned id, EngineStatusModel &status, int firstRow,
                                           const std::string &lang) {
    report_.clear();
    rows_ = &status;
    firstRow_ = firstRow;
    const auto &defs = table_.Definitions();
    const size_t n = restingUntil_.size();
    slots_.Reset(n);
    for (size_t i = 0; i < n; ++i)
        if (restingUntil_[i]) status.SetNote(firstRow + int(i), EngineRest::RestingText(restingUntil_[i]));
    for (size_t i = 0; i < n; ++i) {
        const TWebBot &def = defs[i];
        // Whether an engine runs is read from its status row: a missing row or one that is Off
        // leaves it out, yet the engine is still made and reported.
        const bool included = firstRow + int(i) < status.Count() && status.At(firstRow + int(i)).state != EngineState::Off;
        auto *e = new TWebBotEngine(*this, int(i), def, included, Run().Maximum(), Run().Query(), lang, &status,
                                    firstRow + int(i));
        e->searchId_ = id;
        slots_.Put(int(i), e);
        EngineRegistry::Instance().Set(SearchKind::WebBot, int(i), e);
        // One engine without a client ends the whole step: all engines are disposed and the report
        // is emptied.
        if (!e->Client()) {
            slots_.DisposeAll();
            report_.clear();
            return false;
        }
        EngineReport r;
        r.name = def.engineName;
        r.origin = origin_;
        // A resting definition reports enabled, with status "resting" and a note; one neither
        // included nor resting reports "disabled".
        r.enabled = included || restingUntil_[i] != 0;
        r.status = included ? "" : restingUntil_[i] ? "resting" : "disabled";
        if (restingUntil_[i]) r.note = EngineRest::RestingText(restingUntil_[i]);
        report_.push_back(std::move(r));
    }
    return true;
}

void TemplateSearchController::StartPages(unsigned id) {
    // Starting a first page may run events that delete the controller or end the run, so both are
    // checked before each engine.
    QPointer<TemplateSearchController> self(this);
    for (size_t i = 0; i < slots_.size() && self && Run().Reads(id); ++i) {
        TWebBotEngine *e = slots_.At(int(i));
        if (!e || !e->included_ || !e->Client()) continue;
        e->MarkStarted();
        if (e->firstAddress_.empty()) {
            // With no address for the current mode, the engine fails at once and is marked idle,
            // so it counts as idle for the wait.
            e->Fail("no address for this search mode");
            e->SetBusy(false);
            continue;
        }
        e->StartFirstPage();
    }
}

void TemplateSearchController::EndEngines() {
    EngineStatusModel &status = rows_ ? *rows_ : *status_;
    for (size_t i = 0; i < slots_.size(); ++i) {
        TWebBotEngine *e = slots_.At(int(i));
        if (!e) continue;
        const int row = firstRow_ + int(i);
        if (e->Busy()) status.Stopped(row);  // still at work: it was stopped
        if (i < report_.size() && e->included_) {
            EngineReport &r = report_[i];
            r.pages = e->Pages();
            r.results = e->Count();
            r.status = EndStatusOf(*e);
            // A run that ended well but had no first address counts as an error.
            if (r.status == "ok" && e->firstAddress_.empty()) r.status = "error";  // no address for this mode
            // Only one rest update applies, in this order: a block rests the engine until the
            // service's retry time, a requested pause rests it until the pause ends, and any
            // answered page clears its rest.
            if (rest_ && r.status == "blocked") {
                status.SetNote(row, EngineRest::RestingText(rest_->Blocked(r.name, e->RetryAt())));
            } else if (rest_ && e->BackoffUntil() > 0) {
                rest_->RestUntil(r.name, e->BackoffUntil());  // it answered, and asked for a pause
                status.SetNote(row, EngineRest::PauseText(e->BackoffUntil()));
            } else if (rest_ && e->Pages() > 0) {
                rest_->Clear(r.name);  // it answered: a block later rests 30 minutes again
            }
            if (row < status.Count()) FillReport(r, status.At(row));
        }
        slots_.Dispose(int(i));
    }
}

SiteMerger *TemplateSearchController::Merger() {
    // A joined controller uses the joined search's merger. On its own, it merges only when
    // same-site merging was chosen for this run.
    if (joined_) return join_.merger;
    return merge_ ? merger_.get() : nullptr;
}

void TemplateSearchController::StartTemplateSearch(const std::string &typed, const std::vector<int> *only,
                                                   bool keepList) {
    // Nothing starts while this search runs or is closing, or while the built-in search runs.
    if (!web_ || run_.Running() || run_.Closing() || web_->Running()) return;
    const auto &env = web_->Environment();
    WebSearchSettings s;
    if (!BeginWebSearchRun(env, run_, typed, web_->Verifying(), LimitNumber, s)) return;

    const unsigned id = run_.NextId();
    joined_ = false;
    merge_ = s.mergeSameSite;
    status_->Reset(Taking(only));
    if (!MakeEngines(id, *status_, 0, s.languageCode)) {
        CannotStartAlert(env);
        return;
    }

    ReadySearchRun(env, run_, nullptr);  // the list: kept or emptied below
    ResultListModel &list = List();
    if (!keepList) {
        list.Clear();
    } else if (list.Count() == 1 && list.Row(0).caption.empty()) {
        list.Clear();  // the "Nothing found" row of the search before
    }
    merger_->Rebuild();  // rows kept from a search before count as listed sites
    emit searchStarted();
    run_.Go();
    emit searchingChanged(true);

    // StartPages and the nested wait may delete this controller, so the search is finished only if
    // the controller survives and Wait returns true.
    QPointer<TemplateSearchController> self(this);
    StartPages(id);
    if (self && run_.Wait(id, this)) FinishTemplateSearch();
}

void TemplateSearchController::JoinTaking(std::vector<std::pair<std::string, bool>> &taking) {
    // The table is reloaded before Taking, so the current definitions are used. Setting joined_
    // makes Run and List point at the joined search.
    if (reload_) reload_(table_);
    joined_ = true;
    for (auto &t : Taking(hasJoinOnly_ ? &joinOnly_ : nullptr)) taking.push_back(std::move(t));
}

bool TemplateSearchController::JoinMake(unsigned id, int firstRow, const JoinContext &context) {
    if (!context.run || !context.list || !context.status) return false;
    joined_ = true;
    join_ = context;
    kindRows_ = KindRows{};
    // Given column names, records become rows of the joined kind's list, with identity taken from
    // that list.
    if (!context.columns.empty()) {
        kindRows_.columns = context.columns;
        kindRows_.lang = context.languageCode;
        ResultListModel *list = context.list;
        kindRows_.identity = [list](const ResultRow &row) { return list->IdentityOf(row); };
    }
    // On failure the controller goes back to its own run and web list.
    if (MakeEngines(id, *context.status, firstRow, context.languageCode)) return true;
    joined_ = false;
    return false;
}

void TemplateSearchController::JoinStart(unsigned id) { StartPages(id); }

void TemplateSearchController::JoinEnd() {
    // Ignored unless this controller joined. EndEngines must run before rows_ and join_ are reset,
    // because it reports into the joined status rows.
    if (!joined_) return;
    EndEngines();
    joined_ = false;
    join_ = JoinContext{};
    rows_ = nullptr;
    firstRow_ = 0;
}

bool TemplateSearchController::AllIdle() const { return slots_.AllIdle(); }

std::string TemplateSearchController::NothingFoundText() const {
    return web_ ? qm::NothingFoundText(web_->Environment(), run_.Query()) : std::string();
}

void TemplateSearchController::FinishTemplateSearch() {
    // run_.Finish returns false after the first call, so a second call from the button, Close or
    // the end of the wait does nothing.
    if (!run_.Finish()) return;
    emit searchingChanged(false);
    // Engines are ended and reported before the end reason and the web run's shared ending are
    // recorded.
    EndEngines();
    status_->SetEnd(run_.EndReason());
    if (web_) EndWebSearchRun(web_->Environment(), run_, &List(), status_);
    emit searchEnded();
}

}  // namespace qm

/*
 * Runs one search over a vertical engine table. Start makes one TVerticalEngine per table row;
 * each is a paged request that hands its pages to the kind's readers and adds rows to the shared
 * list only while the run still reads its search id. An optional partner joins the run: it adds
 * its rows to the status, is made after the built-in engines, is started after their first pages
 * and is ended in End. End gathers pages, counts and end states into the report and disposes every
 * engine. Both Start and End are reached through Press, EnterPressed and Close.
 */
#include "engines/vertical/VerticalSearch.h"

#include "engines/web/EngineList.h"
#include "search/EngineRegistry.h"
#include "toolkit/EventPump.h"


namespace qm {

// ---------------------------------------------------------------- TVerticalEngine

TVerticalEngine::TVerticalEngine(VerticalSearchController &c, int slot, const EngineDescriptor &row, bool enabled,
                                 const std::string &query)
    : PagedRequest(c.Kind().kind, slot, c.Environment().makeClient ? c.Environment().makeClient() : nullptr,
                   &c.Status()),
      controller_(&c),
      name_(row.name),
      enabled_(enabled) {
    // The search host is set even for disabled engines. The first page is queued only when there
    // is a client, the engine is enabled and the kind gives a non-empty first address; otherwise
    // Start never starts this engine.
    if (c.Kind().searchHost) searchHost_ = c.Kind().searchHost(slot);
    if (!client_ || !enabled_ || !c.Kind().firstAddress) return;
    firstAddress_ = c.Kind().firstAddress(slot, row, query, expandedQuery_);
    if (!firstAddress_.empty()) QueueFirstPage(firstAddress_);
}

bool TVerticalEngine::IsDuplicateUrl(std::string_view identity) const {
    if (!controller_ || !controller_->list_ || !controller_->list_->IsDuplicateUrl(identity)) return false;
    // Counting is not const, so the const check casts the engine to count a duplicate that the
    // list reports.
    const_cast<TVerticalEngine *>(this)->CountDuplicate();
    return true;
}

// Rows and reads of an engine from an earlier search stop counting once the run's id moves on, the
// engine is disposed or the controller is gone.
bool TVerticalEngine::SearchRuns() const { return controller_ && !Disposed() && controller_->run_.Reads(searchId_); }

bool TVerticalEngine::AddResult(ResultRow row) {
    if (!SearchRuns() || !controller_->list_) return false;
    return AddListedResult(*this, controller_->run_, *controller_->list_, nullptr, std::move(row));
}

bool TVerticalEngine::KeepReading() {
    // Events are pumped while a page is read. The read ends as soon as the search ends, the run
    // closes or this engine is stopped.
    EventPump::PumpIfDue();
    return SearchRuns() && !controller_->run_.Closing() && !Stopped();
}

bool TVerticalEngine::ReadPage(const std::string &page, const std::string &) {
    if (!controller_ || !controller_->kind_.readers) return false;
    auto readers = controller_->kind_.readers;  // the controller may go while they pump
    readers(Slot(), page, *this);
    return true;
}

void TVerticalEngine::WentIdle() {
    if (controller_) controller_->run_.EngineWentIdle();
}

// ---------------------------------------------------------------- controller

VerticalSearchController::VerticalSearchController(VerticalKind kind, std::vector<EngineDescriptor> &table,
                                                   ResultListModel &list, VerticalEnvironment env, QObject *parent)
    : QObject(parent),
      kind_(std::move(kind)),
      table_(table),
      list_(&list),
      env_(std::move(env)),
      slots_(table.size()),
      status_(new EngineStatusModel(this)) {}

VerticalSearchController::~VerticalSearchController() {
    run_.Shutdown();
    // Engines that outlive this dispose have their controller pointer cleared, so their later
    // calls see null and do nothing.
    slots_.DisposeAll([](TVerticalEngine &e) { e.controller_ = nullptr; });
}

TVerticalEngine *VerticalSearchController::Engine(int slot) const { return slots_.At(slot); }

void VerticalSearchController::Press(const std::string &typed) {
    // Press toggles: a running search is ended, otherwise one is started. EnterPressed always
    // restarts.
    if (run_.Running())
        End();
    else
        Start(typed);
}

void VerticalSearchController::EnterPressed(const std::string &typed) {
    if (run_.Running()) End();
    Start(typed);
}

void VerticalSearchController::Close() {
    // Closing is marked first, so Start refuses and KeepReading answers false while End runs.
    run_.Close();
    if (run_.Running()) End();
    run_.QuitWait();
}

bool VerticalSearchController::AllIdle() const { return slots_.AllIdle() && (!partner_ || partner_->JoinIdle()); }

bool VerticalSearchController::Retired(int slot) const {
    // A slot is retired only when the kind retires placeholders and its search host is a retired
    // address.
    return kind_.retiresPlaceholders && kind_.searchHost && IsRetiredAddress(kind_.searchHost(slot));
}

void VerticalSearchController::Start(const std::string &typed) {
    if (run_.Running() || run_.Closing()) return;
    const VerticalSettings s = env_.settings ? env_.settings() : VerticalSettings{};
    RunOptions o;
    o.maximum = s.maximum;
    o.resultMode = s.resultMode;
    o.noLimit = s.noLimit;
    o.mute = s.mute;
    o.pushHistory = s.pushHistory;
    if (!BeginSearchRun(env_, run_, typed, o)) return;

    const unsigned id = run_.NextId();
    report_.clear();
    slots_.DisposeAll();
    std::vector<std::pair<std::string, bool>> taking;
    std::vector<bool> retired(table_.size());
    for (size_t i = 0; i < table_.size(); ++i) {
        retired[i] = Retired(int(i));
        // A settings list shorter than the table leaves the rows it lacks switched on.
        const bool on = i < s.engineEnabled.size() ? bool(s.engineEnabled[i]) : true;
        taking.emplace_back(table_[i].name, on && !retired[i]);
    }
    // Counted before the partner appends its rows, so the partner knows where its own rows begin
    // in the status.
    const int builtInRows = int(taking.size());
    if (partner_) partner_->JoinTaking(taking);
    status_->Reset(taking);
    const std::string retiredNote = kind_.retiredNote.empty() ? std::string(kRetiredText) : kind_.retiredNote;
    for (size_t i = 0; i < table_.size(); ++i)
        if (retired[i]) status_->SetNote(int(i), retiredNote);
    for (size_t i = 0; i < table_.size(); ++i) {
        const bool enabled = taking[i].second;
        TVerticalEngine *e = kind_.create ? kind_.create(*this, int(i), table_[i], enabled, run_.Query())
                                          : new TVerticalEngine(*this, int(i), table_[i], enabled, run_.Query());
        e->searchId_ = id;
        slots_.Put(int(i), e);
        EngineRegistry::Instance().Set(kind_.kind, int(i), e);
        // One engine without a client cancels the whole start: the alert is shown and every engine
        // made so far is disposed.
        if (!e->Client()) {
            CannotStartAlert(env_);
            slots_.DisposeAll();
            return;
        }
        EngineReport r;
        r.name = table_[i].name;
        r.origin = "built-in";
        r.enabled = enabled;
        r.retired = retired[i];
        r.status = enabled ? "" : r.retired ? "retired" : "disabled";
        if (r.retired) r.note = retiredNote;
        report_.push_back(std::move(r));
    }
    JoinContext join;
    join.run = &run_;
    join.list = list_.data();
    join.status = status_;
    join.languageCode = s.languageCode;
    join.columns = kind_.columns;
    if (partner_ && !partner_->JoinMake(id, builtInRows, join)) {
        CannotStartAlert(env_);
        slots_.DisposeAll();
        return;
    }

    ReadySearchRun(env_, run_, list_);
    emit searchStarted();
    run_.Go();
    emit searchingChanged(true);

    QPointer<VerticalSearchController> self(this);
    // The controller may be destroyed, or the run ended, while a first page pumps events. Each
    // engine is started only while both still stand.
    for (size_t i = 0; i < slots_.size() && self && run_.Reads(id); ++i) {
        TVerticalEngine *e = slots_.At(int(i));
        if (!e || !e->enabled_ || !e->Client() || e->Queue().empty()) continue;
        e->MarkStarted();
        e->StartFirstPage();
    }
    if (self && partner_ && run_.Reads(id)) partner_->JoinStart(id);
    // When the wait reports that the run is over, End runs here.
    if (self && run_.Wait(id, this)) End();
}

void VerticalSearchController::End() {
    // Finish refuses a run that is already finished, so a second End does nothing.
    if (!run_.Finish()) return;
    emit searchingChanged(false);
    for (size_t i = 0; i < slots_.size(); ++i) {
        TVerticalEngine *e = slots_.At(int(i));
        if (!e) continue;
        if (e->Busy()) status_->Stopped(int(i));
        if (i < report_.size()) {
            auto &r = report_[i];
            r.pages = e->Pages();
            r.results = e->Count();
            if (int(i) < status_->Count()) FillReport(r, status_->At(int(i)));
            // Disabled engines keep "retired" or "disabled"; enabled ones take their state at the
            // end.
            r.status = e->enabled_ ? EndStatusOf(*e) : r.retired ? "retired" : "disabled";
        }
        slots_.Dispose(int(i));
    }
    if (partner_) partner_->JoinEnd();
    status_->SetEnd(run_.EndReason());
    EndSearchRun(env_, run_, list_, status_);
    emit searchEnded();
}

}  // namespace qm

/*
 * Fetches one engine's result pages with its HTTP client. It starts with the first queued address,
 * then follows `NextPageUrl` until the queue, the page limit, the deadline or the search ends.
 * Each page's rows and events are reported to a row of `EngineStatusModel`. Event handlers hold a
 * `Use` on the object, and `Dispose` defers deletion while `uses_` is non-zero. The final state is
 * reported once, when `SetBusy(false)` ends the work.
 */
#include "search/PagedRequest.h"

#include "search/EngineStatusModel.h"

#include "toolkit/SteadyClock.h"

#include <algorithm>

namespace qm {

namespace {

// Run deadline in seconds, shared by every request. 0 turns it off; `SetRunDeadline` turns
// negative values into 0.
int g_runDeadline = 120;
SteadyClock g_clock;

int64_t NowMs() { return g_clock.NowMs(); }

}  // namespace

void PagedRequest::SetRunDeadline(int seconds) { g_runDeadline = std::max(0, seconds); }
int PagedRequest::RunDeadline() { return g_runDeadline; }
void PagedRequest::SetClock(std::function<int64_t()> now) { g_clock.Script(std::move(now)); }

// A negative `startedMs_` means the request never started. Example: with the 120 s deadline and a
// start at 5,000 ms, the deadline is reached from 125,000 ms on.
bool PagedRequest::PastDeadline() const {
    return g_runDeadline > 0 && startedMs_ >= 0 && NowMs() - startedMs_ >= int64_t(g_runDeadline) * 1000;
}

PagedRequest::PagedRequest(SearchKind kind, int slot, std::unique_ptr<HttpClientPort> client,
                           EngineStatusModel *status, int statusRow)
    : client_(std::move(client)), kind_(kind), slot_(slot), row_(statusRow < 0 ? slot : statusRow), status_(status) {
    if (!client_) return;
    client_->onData = [this](std::string_view bytes) { OnData(bytes); };
    client_->onDone = [this](int error) { OnDone(error); };
}

// The callbacks are cleared before `Abort`, so the done event it announces finds no handler
// pointing into this object.
PagedRequest::~PagedRequest() {
    EngineRegistry::Instance().Release(kind_, slot_, this);
    if (client_) {
        client_->onData = nullptr;
        client_->onDone = nullptr;
        if (client_->Busy()) client_->Abort();
    }
}

// Second half of `Dispose`: a request doomed while a handler held it is deleted only when that
// handler's use ends.
void PagedRequest::Release() {
    if (--uses_ == 0 && doomed_) deleteLater();  // our client may still be on the stack
}

// Leaving the registry first makes `IsCurrent` false, so late events are ignored. A busy request
// is reported as stopped while its status row is still known.
void PagedRequest::Dispose(PagedRequest *r) {
    if (!r) return;
    EngineRegistry::Instance().Release(r->kind_, r->slot_, r);
    if (r->busy_ && r->status_) {
        r->cutShort_ = true;
        r->status_->Stopped(r->row_);
    }
    r->status_ = nullptr;  // the row belongs to the search that let go of it
    if (r->client_ && r->client_->Busy()) r->client_->Abort();
    r->doomed_ = true;
    if (r->uses_ == 0) delete r;  // nothing of it is on the stack
}

// Events are handled only while the registry still maps this kind and the client's tag to this
// object. Events of a replaced request therefore do nothing.
bool PagedRequest::IsCurrent() const {
    return !doomed_ && client_ && EngineRegistry::Instance().Get(kind_, client_->Tag()) == this;
}

void PagedRequest::QueueFirstPage(const std::string &address) {
    queue_.Append(address, "");
    currentAddress_ = address;
    if (client_) client_->SetUrl(address);
}

void PagedRequest::MarkStarted() {
    if (startedMs_ < 0) startedMs_ = NowMs();
    busy_ = true;
    if (status_) status_->Started(row_);
}

// The first page is marked "ON" rather than taken through `TakeNext`. Its non-empty state keeps
// `NextPageUrl` from returning it again. The slot is set as the tag so that `IsCurrent` can find
// this request.
void PagedRequest::StartFirstPage() {
    if (!client_ || queue_.empty()) return;
    if (startedMs_ < 0) startedMs_ = NowMs();
    body_.clear();
    if (client_->Busy()) client_->Abort();
    queue_[0].state = "ON";
    currentAddress_ = queue_[0].address;
    client_->SetUrl(currentAddress_);
    client_->SetTag(slot_);
    ++fetched_;
    PrepareFetch(currentAddress_);
    client_->SendAsync();
}

void PagedRequest::FetchNext(const std::string &address) {
    currentAddress_ = address;
    body_.clear();
    if (client_->Busy()) client_->Abort();
    client_->SetUrl(address);
    ++fetched_;
    // The count passed to `Fetching` already includes this page.
    if (status_) status_->Fetching(row_, fetched_);
    PrepareFetch(address);
    client_->SendAsync();
}

// `seen_` counts every row a page gave; `count_` counts only the rows added.
void PagedRequest::CountAdded() {
    ++count_;
    ++seen_;
    if (status_) status_->RowAdded(row_);
}

void PagedRequest::CountDuplicate() {
    ++seen_;
    if (status_) status_->DuplicateRefused(row_);
}

void PagedRequest::CountMerged() {
    ++seen_;
    if (status_) status_->MergedIntoListed(row_);
}

void PagedRequest::Fail(const std::string &reason) { failure_ = reason; }

// `Started` is reported only on the change from idle to busy, and the final report only on the
// change back. `WentIdle` is not called on a doomed request.
void PagedRequest::SetBusy(bool busy) {
    const bool wasBusy = busy_;
    busy_ = busy;
    if (busy) {
        if (!wasBusy && status_) status_->Started(row_);
        return;
    }
    if (!SearchRuns()) cutShort_ = true;  // Stop or the limit ended its work
    if (wasBusy) ReportIdle();
    if (!doomed_) WentIdle();
}

// The first matching cause wins: an explicit failure, a block, a stop, a transport or HTTP error,
// an unreadable result, then success. Example: a 404 on page 3 after earlier pages were read
// reports `Done` with "page 3: …". A 304 accepted by `ReadNotModified` is not an error.
void PagedRequest::ReportIdle() {
    if (!status_) return;
    if (!failure_.empty()) {
        status_->Failed(row_, failure_);
    } else if (!blocked_.empty()) {
        status_->Failed(row_, blocked_);
    } else if (cutShort_) {
        status_->Stopped(row_);
    } else if (lastError_ != 0 || (lastStatus_ != 0 && lastStatus_ != 200 && !notModified_)) {
        const std::string reason = FailureReason(lastError_, lastStatus_);
        if (pages_ == 0)
            status_->Failed(row_, reason);
        else  // it gave its pages; only a further one failed
            status_->Done(row_, "page " + std::to_string(fetched_) + ": " + reason);
    } else if (unreadable_ && seen_ == 0) {
        status_->Failed(row_, kUnreadableReason);
    } else {
        status_->Done(row_, Notes());
    }
}

// Example: a page-limit stop with 12 refused links gives "page limit, 12 further links dropped".
std::string PagedRequest::Notes() const {
    std::string note = deadline_ ? "deadline" : pageLimit_ ? "page limit" : stopped_ ? "result limit" : "";
    if (queue_.Dropped() > 0) {
        if (!note.empty()) note += ", ";
        note += std::to_string(queue_.Dropped()) + " further links dropped";
    }
    return note;
}

void PagedRequest::OnData(std::string_view bytes) {
    Use use(*this);
    if (!IsCurrent()) return;
    body_.append(bytes);
    if (status_) status_->Received(row_, int64_t(bytes.size()));
    // Once the search no longer runs, the transfer is cut off. Its done event then ends the work.
    if (!SearchRuns()) client_->Abort();
}

void PagedRequest::OnDone(int error) {
    Use use(*this);
    if (!IsCurrent()) return;
    lastError_ = error;
    // With a transport error no status is read, and `lastStatus_` stays 0.
    lastStatus_ = error == 0 ? client_->ResponseStatus() : 0;
    // A 304 counts as a read page only on the first page, and only when `ReadNotModified` accepts
    // it for this address.
    if (SearchRuns() && error == 0 && lastStatus_ == 304 && pages_ == 0) {
        notModified_ = ReadNotModified(currentAddress_);
        if (notModified_) {
            ++pages_;
            if (status_) status_->PageRead(row_);
        }
    }
    if (SearchRuns() && error == 0 && lastStatus_ == 200) {
        ++pages_;
        if (status_) status_->PageRead(row_);
        unreadable_ = false;
        if (!stopped_) {
            // The reader works on a copy owned by this frame: the body may be refilled or
            // the request disposed of while it pumps events.
            std::string page = std::move(body_);
            body_.clear();
            std::string address = client_->ResponseLocation();
            if (address.empty()) address = currentAddress_;
            const int seenBefore = seen_;
            const size_t queuedBefore = queue_.size();
            pageUnreadable_ = false;
            const bool read = !page.empty() && ReadPage(page, address);
            // A page counts as unreadable when it was read but gave no row and queued no link, and
            // it is either larger than `kUnreadableSize` or flagged by the reader.
            unreadable_ = read && (page.size() > kUnreadableSize || pageUnreadable_) && seen_ == seenBefore &&
                          queue_.size() == queuedBefore;
            // The block test runs only on pages that gave no rows.
            if (seen_ == seenBefore) blocked_ = BlockedBy(lastStatus_, page);
            if (!blocked_.empty()) unreadable_ = false;
            if (!unreadable_ && blocked_.empty() && status_ && !doomed_) status_->PageReadable(row_);
        }
        if (SearchRuns() && blocked_.empty()) {
            if (PastDeadline()) {
                // `deadline_` is noted only when another page was still waiting.
                deadline_ = !NextPageUrl(queue_).empty();  // a page was left unfetched
            } else if (fetched_ < maxPages_) {
                std::string next = NextPageUrl(queue_);
                if (!next.empty()) {
                    FetchNext(next);
                    return;  // still busy
                }
            } else {
                for (const auto &entry : queue_.entries())
                    if (entry.state.empty()) {
                        pageLimit_ = true;  // pages were left
                        break;
                    }
            }
        }
    }
    // For a non-200 answer before any page was read, the received body is checked for a block.
    if (SearchRuns() && error == 0 && lastStatus_ != 200 && pages_ == 0) blocked_ = BlockedBy(lastStatus_, body_);
    // Every path except a started `FetchNext` ends here, so the final state is reported once per
    // run.
    SetBusy(false);
}

}  // namespace qm

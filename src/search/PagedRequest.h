#pragma once
// The base of every request object: one engine of one search, fetching its result pages one
// after another with its own HTTP client.
//
// It owns what every kind repeats: the client, the page buffer, the page queue (at most
// kMaxPages pages fetched per engine), the engine's row in the search's EngineStatusModel,
// and the lifetime rule of the one thread. Handlers pump the event loop (the readers every
// 512 characters), so Stop, a new search or closing may come while one of them is on the
// stack: the owner never deletes a request directly but disposes of it (Dispose), and a
// disposed request is freed only once its last handler has returned.
//
// A kind supplies whether its search still reads results (SearchRuns), what reading a page
// means (ReadPage) and what going idle means for its run (WentIdle).
#include "search/EngineRegistry.h"
#include "search/EngineStatusModel.h"
#include "search/HttpClientPort.h"
#include "search/PageQueue.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class PagedRequest : public QObject {
public:
    // Pages one engine fetches at most in one search, whatever its pages keep offering.
    static constexpr int kMaxPages = 100;
    // A page of status 200 longer than this that yields neither a row nor a further page
    // means the reader no longer fits the service's pages.
    static constexpr size_t kUnreadableSize = 2048;

    // The whole run of one engine may last this long (seconds; 0: no deadline). Past it the
    // engine fetches no further page and ends as "deadline" with what it has, so a search
    // ends within the deadline plus one page's own bound. Set from $NET_EngineDeadline.
    static void SetRunDeadline(int seconds);
    static int RunDeadline();
    // The steady clock the deadline is measured on, in ms (tests script it); empty: the
    // system's monotonic clock.
    static void SetClock(std::function<int64_t()> now);

    // `slot` is the registry slot within `kind`'s range and the row in `status` (may be null);
    // `statusRow`, when not negative, is another row (engines of one kind joining the status
    // of a search of another kind).
    PagedRequest(SearchKind kind, int slot, std::unique_ptr<HttpClientPort> client, EngineStatusModel *status,
                 int statusRow = -1);
    ~PagedRequest() override;
    PagedRequest(const PagedRequest &) = delete;
    PagedRequest &operator=(const PagedRequest &) = delete;

    // ---- Lifetime
    // Brackets a handler: a disposed request is not freed while one of its handlers runs.
    void Hold() { ++uses_; }
    void Release();
    // The owner lets go of `request`: its client is aborted, its registry slot emptied; it is
    // freed at once when none of its handlers runs, else when the last one returns.
    static void Dispose(PagedRequest *request);
    bool Disposed() const { return doomed_; }

    class Use {
    public:
        explicit Use(PagedRequest &r) : r_(r) { r_.Hold(); }
        ~Use() { r_.Release(); }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        PagedRequest &r_;
    };

    // ---- Pages
    SearchKind Kind() const { return kind_; }
    int Slot() const { return slot_; }
    int StatusRow() const { return row_; }
    HttpClientPort *Client() { return client_.get(); }
    PageQueue &Queue() { return queue_; }
    const std::string &CurrentAddress() const { return currentAddress_; }

    // Queues the first page (address, "") and sets it as the client's address.
    void QueueFirstPage(const std::string &address);
    // The engine begins its work: busy, and its status row starts.
    void MarkStarted();
    // Starts the first queued page: state "ON", the client's tag, GET.
    void StartFirstPage();

    bool Busy() const { return busy_; }
    int Pages() const { return pages_; }      // pages answered with status 200
    int Fetched() const { return fetched_; }  // requests sent for pages
    int Count() const { return count_; }      // rows added
    bool Stopped() const { return stopped_; } // reached the per-engine maximum
    bool CutShort() const { return cutShort_; }
    bool PageLimitReached() const { return pageLimit_; }
    bool DeadlineReached() const { return deadline_; }
    // The service refused to serve us (a bot check, a rate limit): why, or "".
    const std::string &BlockedReason() const { return blocked_; }
    // Pages this engine fetches at most (kMaxPages unless its definition says fewer).
    void SetPageLimit(int pages) { maxPages_ = pages > 0 && pages < kMaxPages ? pages : kMaxPages; }
    int LastError() const { return lastError_; }
    int LastStatus() const { return lastStatus_; }

    // ---- What readers report through the kind's sink
    // A row was added: counts it; the kind then applies its result limit.
    void CountAdded();
    void CountDuplicate();
    void CountMerged();
    // The per-engine maximum was reached: pages already queued are still fetched, not read.
    void SetStopped() { stopped_ = true; }
    bool &StoppedFlag() { return stopped_; }
    // The engine failed before any page (a sponsored engine's affiliate chain).
    void Fail(const std::string &reason);
    // Said by ReadPage of a page that gave nothing because it does not have the form the
    // reader knows (an answer without its list), whatever its size.
    void PageUnreadable() { pageUnreadable_ = true; }
    // The busy flag, set from outside only by a sponsored engine's fetcher.
    void SetBusy(bool busy);

    EngineStatusModel *Status() const { return status_; }

protected:
    // The kind's search still reads results for this request (tested after every pump).
    virtual bool SearchRuns() const = 0;
    // Reads one page answered with status 200; `address` is where it came from. False when
    // the kind has no reader for this engine (the page is then not judged).
    virtual bool ReadPage(const std::string &page, const std::string &address) = 0;
    // The request went idle: the kind's run may end once all are.
    virtual void WentIdle() = 0;
    // A conditional request was answered 304: true when the kind read its own copy of the
    // page instead (the request then counts as answered).
    virtual bool ReadNotModified(const std::string &address) {
        (void)address;
        return false;
    }
    // Sets the client up for the request of `address` (method, body, headers) before it is sent.
    virtual void PrepareFetch(const std::string &address) { (void)address; }
    // Whether an answer that gave no row says the service blocked us: the reason, or "".
    // `page` is the body of any status; pages that gave rows are never asked about.
    virtual std::string BlockedBy(int status, const std::string &page) const {
        (void)status, (void)page;
        return {};
    }

    // Client events (connected by the constructor).
    void OnData(std::string_view bytes);
    void OnDone(int error);

    std::unique_ptr<HttpClientPort> client_;

private:
    bool IsCurrent() const;
    void FetchNext(const std::string &address);
    void ReportIdle();
    std::string Notes() const;  // "page limit", "deadline", dropped links, ...
    bool PastDeadline() const;

    SearchKind kind_;
    int slot_;
    int row_;  // in status_
    QPointer<EngineStatusModel> status_;
    std::string body_;
    PageQueue queue_;
    std::string currentAddress_;
    bool busy_ = false;
    bool stopped_ = false;
    bool cutShort_ = false;    // went idle because the search stopped reading
    bool pageLimit_ = false;   // pages were left in the queue at kMaxPages
    bool unreadable_ = false;  // the last page read gave nothing
    bool deadline_ = false;    // the run's deadline left pages unfetched
    int64_t startedMs_ = -1;   // when the engine began, on the deadline's clock
    bool pageUnreadable_ = false;  // ReadPage said the page has no form it knows
    std::string failure_;      // set by Fail
    std::string blocked_;      // set when an answer was a block
    int maxPages_ = kMaxPages;
    int pages_ = 0;
    int fetched_ = 0;
    int count_ = 0;
    int seen_ = 0;  // rows added, refused or merged
    int lastError_ = 0;
    int lastStatus_ = 0;
    bool notModified_ = false;  // a 304 read from the kind's copy
    int uses_ = 0;
    bool doomed_ = false;
};

}  // namespace qm

#pragma once
// The request object of one news feed for one update. It sends the validators of its stored
// copy; an answer of 200 is read and kept as the new copy, a 304 is read from the copy. What
// it read waits in Read() until its node is put together.
#include "news/DailyNews.h"
#include "news/FeedReader.h"
#include "news/NewsFeeds.h"
#include "search/PagedRequest.h"

#include <QPointer>

namespace qm {

class TFeedEngine : public PagedRequest {
public:
    TFeedEngine(DailyNews &owner, unsigned updateId, int slot, NewsFeed feed, std::string copyFile,
                std::unique_ptr<HttpClientPort> client, EngineStatusModel *status);

    const NewsFeed &Feed() const { return feed_; }
    int Node() const { return feed_.node; }
    bool Finished() { return !Client() || !Busy(); }
    // Sends the GET, conditional when a copy is stored.
    void Start();

    const FeedRead &Read() const { return read_; }
    // Some headline was read (from the answer or the copy).
    bool Readable() const { return !read_.items.empty(); }
    bool FromCopy() const { return fromCopy_; }
    // When the feed was read, seconds since 1970: the date of its undated items.
    int64_t FetchedAt() const { return fetchedAt_; }

protected:
    bool SearchRuns() const override;
    bool ReadPage(const std::string &page, const std::string &address) override;
    bool ReadNotModified(const std::string &address) override;
    void WentIdle() override;

private:
    void Take(const std::string &body, const std::string &address);
    void Take(FeedRead read);
    // The owner's memo of this feed's copy (null when none), and keeping what was read as it.
    const DailyNews::FeedMemo *Memo() const;
    void Remember(std::string etag, std::string lastModified);

    QPointer<DailyNews> owner_;
    unsigned id_;
    NewsFeed feed_;
    std::string copyFile_;
    FeedRead read_;
    bool fromCopy_ = false;
    int64_t fetchedAt_ = 0;
};

}  // namespace qm

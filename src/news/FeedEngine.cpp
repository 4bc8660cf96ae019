/*
 * Runs one feed's conditional GET within a news update and turns the answer into a FeedRead held
 * for DailyNews. Validators come from the owner's in-memory memo, else from the stored copy file.
 * A full answer is parsed and, when it gave headlines, written as the new copy and memoized. A
 * not-modified answer reuses the memo or re-reads the copy. Both paths end in Take, and WentIdle
 * hands the engine to FeedIdle.
 */
#include "news/FeedEngine.h"

#include "news/DailyNews.h"
#include "net/NetConfig.h"
#include "news/NewsCache.h"

#include <QDateTime>

namespace qm {

TFeedEngine::TFeedEngine(DailyNews &owner, unsigned updateId, int slot, NewsFeed feed, std::string copyFile,
                         std::unique_ptr<HttpClientPort> client, EngineStatusModel *status)
    : PagedRequest(SearchKind::DailyNews, slot, std::move(client), status),
      owner_(&owner),
      id_(updateId),
      feed_(std::move(feed)),
      copyFile_(std::move(copyFile)) {}

void TFeedEngine::Start() {
    if (!Client()) return;
    Client()->SetAgent(ProgramUserAgent());  // news sites ask feed readers to say who they are
    if (const DailyNews::FeedMemo *memo = Memo()) {
        Client()->SetConditions(memo->etag, memo->lastModified);
    } else {
        FeedCopy copy;
        if (!copyFile_.empty() && ReadFeedCopy(copyFile_, copy)) Client()->SetConditions(copy.etag, copy.lastModified);
    }
    QueueFirstPage(feed_.url);
    MarkStarted();
    StartFirstPage();
}

// Reads only while the owner lives and its run still accepts this update's id, so an engine left
// over from an earlier update stops being read.
bool TFeedEngine::SearchRuns() const { return owner_ && owner_->run_.Reads(id_); }

const DailyNews::FeedMemo *TFeedEngine::Memo() const {
    if (!owner_ || copyFile_.empty()) return nullptr;
    const auto it = owner_->feedMemos_.find(copyFile_);
    return it == owner_->feedMemos_.end() ? nullptr : &it->second;
}

void TFeedEngine::Remember(std::string etag, std::string lastModified) {
    if (!owner_ || copyFile_.empty() || read_.items.empty()) return;
    // At 600 entries (four per feed slot) the whole map is dropped at once instead of evicting
    // single entries.
    if (owner_->feedMemos_.size() >= kMaxNewsFeeds * 4) owner_->feedMemos_.clear();  // feeds come and go
    owner_->feedMemos_[copyFile_] = {std::move(etag), std::move(lastModified), read_};
}

void TFeedEngine::Take(const std::string &body, const std::string &address) {
    Take(ReadFeed(body, address));
}

void TFeedEngine::Take(FeedRead read) {
    // The owner's Now keeps undated items on the clock tests can fix; with the owner gone, the
    // system clock is used.
    fetchedAt_ = owner_ ? owner_->Now() : QDateTime::currentSecsSinceEpoch();
    read_ = std::move(read);
    for (size_t i = 0; i < read_.items.size(); ++i) CountAdded();
    // No items fails the request with the reader's error, or with the generic reason when the feed
    // was merely empty.
    if (read_.items.empty()) Fail(read_.error.empty() ? kNoHeadlineReason : read_.error);
}

bool TFeedEngine::ReadPage(const std::string &page, const std::string &address) {
    Take(page, address);
    // Only a copy that gave headlines is kept: a broken answer must not replace a good one.
    if (Readable() && !copyFile_.empty()) {
        FeedCopy copy{Client()->ResponseHeader("ETag"), Client()->ResponseHeader("Last-Modified"), page};
        // The memo is set only after the write succeeded, so memo and file hold the same answer.
        if (WriteFeedCopy(copyFile_, copy) && owner_) {
            owner_->Written(copyFile_);
            Remember(std::move(copy.etag), std::move(copy.lastModified));
        }
    }
    // True even without headlines, because Take has already recorded the failure.
    return true;
}

bool TFeedEngine::ReadNotModified(const std::string &address) {
    fromCopy_ = true;
    // The validators sent were the memo's: the service says its items are still the feed.
    if (const DailyNews::FeedMemo *memo = Memo()) {
        // The memo's items are copied into read_, so the memo stays for later updates.
        Take(memo->read);
        return true;
    }
    FeedCopy copy;
    // Without a stored copy a 304 cannot be served: fromCopy_ is cleared and false goes back to
    // PagedRequest.
    if (copyFile_.empty() || !ReadFeedCopy(copyFile_, copy)) {
        fromCopy_ = false;
        return false;
    }
    Take(copy.body, address);
    // Memoizing here spares the next 304 both the disk read and the parse.
    Remember(std::move(copy.etag), std::move(copy.lastModified));
    return true;
}

void TFeedEngine::WentIdle() {
    if (!owner_) return;
    owner_->FeedIdle(*this);
    // owner_ is a QPointer and is tested again: FeedIdle runs the owner's code, and if the owner
    // was destroyed meanwhile it now reads null.
    if (owner_) owner_->run_.EngineWentIdle();
}

}  // namespace qm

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
    FeedCopy copy;
    if (!copyFile_.empty() && ReadFeedCopy(copyFile_, copy)) Client()->SetConditions(copy.etag, copy.lastModified);
    QueueFirstPage(feed_.url);
    MarkStarted();
    StartFirstPage();
}

bool TFeedEngine::SearchRuns() const { return owner_ && owner_->run_.Reads(id_); }

void TFeedEngine::Take(const std::string &body, const std::string &address) {
    fetchedAt_ = owner_ ? owner_->Now() : QDateTime::currentSecsSinceEpoch();
    read_ = ReadFeed(body, address);
    for (size_t i = 0; i < read_.items.size(); ++i) CountAdded();
    if (read_.items.empty()) Fail(read_.error.empty() ? kNoHeadlineReason : read_.error);
}

bool TFeedEngine::ReadPage(const std::string &page, const std::string &address) {
    Take(page, address);
    // Only a copy that gave headlines is kept: a broken answer must not replace a good one.
    if (Readable() && !copyFile_.empty()) {
        FeedCopy copy{Client()->ResponseHeader("ETag"), Client()->ResponseHeader("Last-Modified"), page};
        if (WriteFeedCopy(copyFile_, copy) && owner_) owner_->Written(copyFile_);
    }
    return true;
}

bool TFeedEngine::ReadNotModified(const std::string &address) {
    FeedCopy copy;
    if (copyFile_.empty() || !ReadFeedCopy(copyFile_, copy)) return false;
    fromCopy_ = true;
    Take(copy.body, address);
    return true;
}

void TFeedEngine::WentIdle() {
    if (!owner_) return;
    owner_->FeedIdle(*this);
    if (owner_) owner_->run_.EngineWentIdle();
}

}  // namespace qm

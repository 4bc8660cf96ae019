/*
 * TCNNEngine is a PagedRequest that fetches one channel's page during a DailyNews update and
 * parses its headlines into the owner's list for the channel's tree node. It reads DailyNews
 * internals directly (run_, env_, lists_). It acts as the sink that ParseHeadlines fills through
 * AddRow and HasUrl, and it reports back through Complete and WentIdle.
 */
#include "news/CNNEngine.h"

#include "news/DailyNews.h"
#include "news/FeedReader.h"
#include "toolkit/Misc.h"
#include "toolkit/EventPump.h"


namespace qm {

// node_ stays 0 unless the channel is enabled and belongs to the owner's current group. A zero
// node makes List() null, so such an engine adds no rows.
TCNNEngine::TCNNEngine(DailyNews &owner, unsigned updateId, int index, const NewsChannel &channel,
                       std::unique_ptr<HttpClientPort> client, EngineStatusModel *status)
    : PagedRequest(SearchKind::DailyNews, index, std::move(client), status),
      owner_(&owner),
      id_(updateId),
      url_(channel.pageUrl),
      name_(channel.name),
      home_(channel.homeUrl),
      group_(channel.group),
      node_(channel.enabled && channel.group == owner.Group() ? NodeOfSection(channel.group, channel.section) : 0),
      section_(channel.section),
      enabled_(channel.enabled) {}

bool TCNNEngine::SearchRuns() const { return owner_ && owner_->run_.Reads(id_); }

// Events are pumped first. Reading stops once the owner has started a newer run (id mismatch), is
// closing, or its closing callback says so.
bool TCNNEngine::KeepReading() {
    EventPump::PumpIfDue();
    return SearchRuns() && !owner_->run_.Closing() && !(owner_->env_.closing && owner_->env_.closing());
}

HeadlineNodeList *TCNNEngine::List() const {
    if (!owner_ || node_ <= 0 || node_ > kNewsNodeLists) return nullptr;
    return &owner_->lists_[size_t(node_ - 1)];
}

void TCNNEngine::ClearList() {
    if (HeadlineNodeList *list = List()) list->Clear();
}

void TCNNEngine::AddRow(HeadlineRow row) {
    HeadlineNodeList *list = List();
    if (!list) return;
    if (!row.url.empty()) {
        CountAdded();
        // Only rows with a URL are counted. A missing date becomes the owner's current local date.
        if (row.date.empty() && owner_) row.date = LocalIsoDate(owner_->Now());
    }
    list->Add(std::move(row));
}

bool TCNNEngine::HasUrl(std::string_view url) const {
    const HeadlineNodeList *list = List();
    if (!list || !list->HasUrl(url)) return false;
    // HasUrl is const but still counts the duplicate it found.
    const_cast<TCNNEngine *>(this)->CountDuplicate();
    return true;
}

void TCNNEngine::Complete() {
    if (owner_) owner_->Complete(group_, node_);
}

bool TCNNEngine::ReadPage(const std::string &page, const std::string &) {
    HeadlineInput in;
    in.channel = name_;
    in.pageRoot = PageRoot(url_);
    // The year is 0 when there is no owner.
    in.year = owner_ ? owner_->Today().year : 0;
    ParseHeadlines(section_, page, in, *this);
    return true;
}

void TCNNEngine::WentIdle() {
    if (!owner_) return;
    owner_->ChannelIdle(*this);
    if (owner_) owner_->run_.EngineWentIdle();
}

}  // namespace qm

/*
 * DailyNews drives the daily-news view. It holds the channel table, the section tree of the
 * selected group, per-node headline lists, node images and error lists. UpdateNews makes one
 * TCNNEngine per channel and one TFeedEngine per feed, counts the pending sources of each node,
 * starts them and waits on run_. Each ended source calls ChannelIdle or FeedIdle, which gather its
 * results and call FinishNode once its node's count reaches zero, writing the cache and error
 * files. FinishNewsUpdate then records outcomes, disposes the engines, syncs written files and
 * reselects a node, which ShowSection reads back from today's cache file.
 */
#include "news/DailyNews.h"

#include "news/CNNEngine.h"
#include "news/FeedEngine.h"
#include "toolkit/AtomicFile.h"
#include "search/EngineRegistry.h"
#include "toolkit/Misc.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>

namespace qm {

// images_ has one slot more than the tree's children because nodes are numbered from 1. run_ asks
// AllIdle whether every engine has ended.
DailyNews::DailyNews(DailyNewsEnvironment env, QObject *parent)
    : QObject(parent), env_(std::move(env)), channels_(BuildNewsChannelTable()), run_([this] { return AllIdle(); }) {
    upOneCaption_ = Text("Update a section");
    upAllCaption_ = Text("Update all");
    images_.assign(Tree().children.size() + 1, NodeImage::None);
}

DailyNews::~DailyNews() {
    run_.Shutdown();
    DisposeEngines();
}

// Falls back to the English text when no message callback is set.
std::string DailyNews::Text(const char *english) const { return env_.message ? env_.message(english) : english; }

// env_.today, when set, takes the place of the system date; env_.now does the same for the time
// below.
NewsDay DailyNews::Today() const {
    if (env_.today) return env_.today();
    const QDate d = QDate::currentDate();
    return {d.year(), d.month(), d.day()};
}

int64_t DailyNews::Now() const { return env_.now ? env_.now() : QDateTime::currentSecsSinceEpoch(); }

// nodeErrors_ is indexed by node from 1. Any other node gets a shared empty list.
const std::vector<NodeFailure> &DailyNews::NodeErrors(int node) const {
    static const std::vector<NodeFailure> none;
    return node > 0 && node <= kNewsNodeLists ? nodeErrors_[size_t(node)] : none;
}

// Only failed nodes have a reason. A failed node with no stored error gives kNoHeadlineReason.
std::string DailyNews::NodeReason(int node) const {
    if (Image(node) != NodeImage::Failed) return {};
    const auto &errors = NodeErrors(node);
    return errors.empty() ? std::string(kNoHeadlineReason) : errors.front().reason;
}

std::vector<NewsFeed> DailyNews::FeedsOf(int group) const { return env_.feeds ? env_.feeds(group) : std::vector<NewsFeed>(); }

// Collects the channel names of rows with a URL that match no entry of the channel table, each
// once and in first-seen order. For example, rows from table channel A, then X, Y, X give "X, Y".
std::string DailyNews::FeedSource(const HeadlineList &rows) const {
    std::vector<std::string> names;
    for (const HeadlineRow &r : rows) {
        if (r.url.empty() || std::find(names.begin(), names.end(), r.channel) != names.end()) continue;
        const bool channel = std::any_of(channels_.begin(), channels_.end(), [&](const NewsChannel &c) { return c.name == r.channel; });
        if (!channel) names.push_back(r.channel);
    }
    std::string out;
    for (const std::string &n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

NodeImage DailyNews::Image(int node) const {
    return node > 0 && node < int(images_.size()) ? images_[size_t(node)] : NodeImage::None;
}

// Returns -1 outside 1..ChildCount; otherwise the lead channel of the node's first section.
int DailyNews::LeadOf(int node) const {
    if (node <= 0 || node > ChildCount()) return -1;
    return LeadChannelOf(channels_, Tree().children[size_t(node - 1)].sections.front());
}

// Today's cache file, named after the node's lead channel. It is "" without a lead or a cache
// folder.
std::string DailyNews::CacheFileOf(int node) const {
    const int lead = LeadOf(node);
    if (lead < 0 || !env_.cacheFolder) return {};
    return NewsCacheFile(env_.cacheFolder(), channels_[size_t(lead)].name, Today());
}

// Out-of-range nodes are ignored without a signal.
void DailyNews::SetImage(int node, NodeImage image) {
    if (node <= 0 || node >= int(images_.size())) return;
    images_[size_t(node)] = image;
    emit nodeImageChanged(node);
}

// ---- Groups and the tree --------------------------------------------------------------------

void DailyNews::SelectNewsGroup(int group) {
    if (group < 0 || group >= kNewsGroupCount) return;
    group_ = group;
    BuildSectionTree();
}

// Does nothing while an update runs. Error lists are cleared only when the group changed, so
// rebuilding the same group keeps failure reasons.
void DailyNews::BuildSectionTree() {
    if (Updating()) return;
    if (treeGroup_ != group_)
        for (auto &errors : nodeErrors_) errors.clear();
    treeGroup_ = group_;
    images_.assign(Tree().children.size() + 1, NodeImage::None);
    selected_ = 0;
    remembered_ = 0;
    upOneEnabled_ = false;
    shown_.clear();
    const NewsDay d = Today();
    dateBar_ = "   " + TMisc::FormatDate(treeGroup_ == kFrench ? 3 : 2, d.year, d.month, d.day);
    emit treeRebuilt();
    emit headlinesChanged();
    emit buttonsChanged();
    RefreshSectionIcons();
}

// A node is Failed when its errors file says so, else Cached when today's cache file exists, else
// None.
void DailyNews::RefreshSectionIcons() {
    for (int node = 1; node <= ChildCount(); ++node) {
        bool failed = false;
        const int lead = LeadOf(node);
        if (env_.cacheFolder && lead >= 0)
            ReadNodeErrors(NodeErrorsFile(env_.cacheFolder(), channels_[size_t(lead)].name, Today()), failed, nodeErrors_[size_t(node)]);
        SetImage(node, failed ? NodeImage::Failed : TMisc::FileExists(CacheFileOf(node)) ? NodeImage::Cached : NodeImage::None);
    }
}

// The source label is set from the lead channel, or to the failure reason for a failed node,
// before any file is read. The function returns false when there is no file, the node is being
// fetched, or the file is unreadable or empty.
bool DailyNews::ShowSection(int node) {
    const int lead = LeadOf(node);
    if (lead < 0) return false;
    const NewsChannel &c = channels_[size_t(lead)];
    sourceLabel_ = Text("News brought to you by") + " : " + c.source;
    homePage_ = c.homeUrl;
    if (Image(node) == NodeImage::Failed) sourceLabel_ = NodeReason(node);
    emit sourceChanged();
    const std::string file = CacheFileOf(node);
    if (!TMisc::FileExists(file)) return false;
    // A node that is being fetched shows nothing of its file: its list is being filled.
    if (Image(node) == NodeImage::Fetching) return false;
    HeadlineList rows;
    if (!ReadNewsCache(file, rows) || rows.empty()) return false;
    lists_[size_t(node - 1)].Assign(rows);
    const std::string feeds = FeedSource(rows);
    if (!feeds.empty() && Image(node) != NodeImage::Failed) {
        sourceLabel_ = Text("News brought to you by") + " : " + feeds;
        for (const HeadlineRow &r : rows)
            if (!r.url.empty() && FeedSource({r}) == r.channel) {
                homePage_ = PageRoot(r.url) + "/";
                break;
            }
        emit sourceChanged();
    }
    shown_ = std::move(rows);
    emit headlinesChanged();
    return true;
}

// Returns false for an empty list or no cache folder. A written path is kept in written_ for the
// sync at the end of the update.
bool DailyNews::SaveSectionFile(const HeadlineList &list, const std::string &leadName) {
    if (list.empty() || !env_.cacheFolder) return false;
    const std::string path = NewsCacheFile(env_.cacheFolder(), leadName, Today());
    // Pages that gave no headline do not replace what today's file already holds.
    const bool headline = std::any_of(list.begin(), list.end(), [](const HeadlineRow &r) { return !r.url.empty(); });
    if (!headline && TMisc::FileExists(path)) return false;
    if (!WriteNewsCache(path, list)) return false;
    Written(path);
    return true;
}

// A node with a completion counter finishes only on its last part. With a total of 3, the first
// two calls return early and the third marks the node Cached and saves. A negative counter
// finishes at once.
void DailyNews::Complete(int group, int node) {
    if (node <= 0 || node > kNewsNodeLists) return;
    const int counter = CompletionCounterOf(group, node);
    if (counter >= 0 && ++counters_[size_t(counter)] < CompletionTotal(counter)) return;
    if (group == treeGroup_) SetImage(node, NodeImage::Cached);
    const NewsTree &tree = SectionTree(group);
    // The node is checked against the group's own tree because the group may have been changed
    // during the update.
    if (node > int(tree.children.size())) return;
    const int lead = LeadChannelOf(channels_, tree.children[size_t(node - 1)].sections.front());
    SaveSectionFile(lists_[size_t(node - 1)].Rows(), channels_[size_t(lead)].name);
}

// ---- Updates --------------------------------------------------------------------------------

bool DailyNews::AllIdle() const {
    for (TCNNEngine *e : engines_)
        if (e && !e->Finished()) return false;
    for (TFeedEngine *f : feedEngines_)
        if (f && !f->Finished()) return false;
    return true;
}

void DailyNews::DisposeEngines() {
    engines_.DisposeAll();
    feedEngines_.DisposeAll();
}

// A failure is stored with its status slot so that FinishNode can order failures by slot. A node
// out of range is not counted down.
void DailyNews::ChannelIdle(TCNNEngine &channel) {
    const int node = channel.Node();
    if (node <= 0 || node > kNewsNodeLists) return;
    const int slot = channel.Index();
    if (slot < status_.Count() && !status_.At(slot).reason.empty())
        nodeRuns_[size_t(node)].failures.push_back({slot, {channel.Url(), status_.At(slot).reason}});
    SourceIdle(node);
}

// The outcome is kept even for a feed with an invalid node. Its reason comes from the status row,
// else from the reader's error. An undated item is sorted by the fetch time and shows the fetch
// date.
void DailyNews::FeedIdle(TFeedEngine &feed) {
    const int node = feed.Node();
    const int slot = feed.Slot();
    FeedOutcome outcome{feed.Feed(), feed.LastStatus(), int(feed.Read().items.size()), {}};
    if (slot < status_.Count()) outcome.reason = status_.At(slot).reason;
    if (outcome.reason.empty()) outcome.reason = feed.Read().error;
    feedOutcomes_.push_back(outcome);
    if (node <= 0 || node > kNewsNodeLists) return;
    NodeRun &run = nodeRuns_[size_t(node)];
    if (!outcome.reason.empty()) run.failures.push_back({slot, {feed.Feed().url, outcome.reason}});
    const int64_t fetched = feed.FetchedAt() ? feed.FetchedAt() : Now();
    const std::string fetchDate = LocalIsoDate(fetched);
    for (const FeedItem &item : feed.Read().items)
        run.feedRows.push_back({item.date.empty() ? fetched : item.when, slot,
                                {item.title, item.link, feed.Feed().name, feed.Feed().tag, item.date.empty() ? fetchDate : item.date}});
    SourceIdle(node);
}

// FinishNode runs exactly when the node's last pending source ends.
void DailyNews::SourceIdle(int node) {
    if (--nodeRuns_[size_t(node)].pending == 0) FinishNode(node);
}

void DailyNews::FinishNode(int node) {
    // A request of a group left meanwhile may still end here: its node need not exist now.
    const NewsTree &current = SectionTree(group_);
    if (node < 1 || size_t(node) >= nodeRuns_.size() || size_t(node) > lists_.size() ||
        size_t(node) > current.children.size() || current.children[size_t(node - 1)].sections.empty())
        return;
    const int lead = LeadChannelOf(channels_, current.children[size_t(node - 1)].sections.front());
    if (lead < 0 || size_t(lead) >= channels_.size()) return;
    NodeRun &run = nodeRuns_[size_t(node)];
    // A stable sort by slot makes the error order follow the status rows, not the order in which
    // sources ended.
    std::stable_sort(run.failures.begin(), run.failures.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    nodeErrors_[size_t(node)].clear();
    for (auto &[slot, failure] : run.failures) nodeErrors_[size_t(node)].push_back(std::move(failure));
    const bool shown = group_ == treeGroup_;
    const NewsTree &tree = SectionTree(group_);
    const std::string &leadName = channels_[size_t(LeadChannelOf(channels_, tree.children[size_t(node - 1)].sections.front()))].name;
    const std::string errorsFile = env_.cacheFolder ? NodeErrorsFile(env_.cacheFolder(), leadName, Today()) : std::string();
    // For channels only, the image becomes Failed on any failure; otherwise it is left to
    // Complete.
    if (!run.feeds) {  // channels only: they completed as their parsers say
        if (!run.failures.empty() && shown) SetImage(node, NodeImage::Failed);
        if (!errorsFile.empty() && WriteNodeErrors(errorsFile, true, nodeErrors_[size_t(node)])) Written(errorsFile);
        return;
    }
    // Feeds: newest first, after the channels' rows, each address once.
    HeadlineNodeList &list = lists_[size_t(node - 1)];
    // Rows are ordered newest first, then by slot. For example, (200, 11), (100, 11), (100, 12).
    // Rows whose URL the list already holds (channel rows come first) are skipped.
    std::stable_sort(run.feedRows.begin(), run.feedRows.end(),
                     [](const NodeRun::Row &a, const NodeRun::Row &b) { return a.when != b.when ? a.when > b.when : a.slot < b.slot; });
    for (NodeRun::Row &r : run.feedRows)
        if (!list.HasUrl(r.row.url)) list.Add(std::move(r.row));
    run.feedRows.clear();
    const bool headline = std::any_of(list.Rows().begin(), list.Rows().end(), [](const HeadlineRow &r) { return !r.url.empty(); });
    if (headline) SaveSectionFile(list.Rows(), leadName);
    // A node without a headline and without a recorded error still gets kNoHeadlineReason, so it
    // shows a reason when it is marked Failed.
    if (!headline && nodeErrors_[size_t(node)].empty()) nodeErrors_[size_t(node)].push_back({"", kNoHeadlineReason});
    if (!errorsFile.empty() && WriteNodeErrors(errorsFile, !headline, nodeErrors_[size_t(node)])) Written(errorsFile);
    if (shown) SetImage(node, headline ? NodeImage::Cached : NodeImage::Failed);
}

// Every channel gets an engine, even a disabled one, so that engine and status slot equal the
// channel index. Only enabled channels get a client. A missing client disposes everything and
// alerts, with no run started.
void DailyNews::UpdateNews(const std::string &mode) {
    counters_ = {};
    DisposeEngines();
    nodeRuns_ = {};
    feedOutcomes_.clear();
    for (auto &errors : nodeErrors_) errors.clear();
    const unsigned id = run_.NextId();
    std::vector<std::pair<std::string, bool>> rows;
    for (int i = 0; i < kNewsChannelCount; ++i) {
        NewsChannel c = channels_[size_t(i)];
        if (c.enabled && env_.channelRouted && !env_.channelRouted(c)) c.enabled = false;  // not reachable here
        std::unique_ptr<HttpClientPort> client;
        if (c.enabled) {
            client = env_.makeClient ? env_.makeClient() : nullptr;
            if (!client) {
                DisposeEngines();
                if (env_.alert) env_.alert(Text("Unable to start due to memory allocation problems"));
                return;
            }
        }
        auto *e = new TCNNEngine(*this, id, i, c, std::move(client), &status_);
        engines_.Put(i, e);
        EngineRegistry::Instance().Set(SearchKind::DailyNews, i, e);
        if (e->Node() && treeGroup_ == e->Group()) SetImage(e->Node(), NodeImage::Fetching);
        rows.emplace_back(c.name, c.enabled && c.group == group_);
    }
    const bool one = SameTextNoCase(mode, "UPONE");
    std::vector<NewsFeed> feeds = FeedsOf(group_);
    // Feeds of other groups are dropped. For "UPONE", feeds of any node but the remembered one are
    // dropped too, then the list is cut to kMaxNewsFeeds. Feed slots follow the channel slots.
    std::erase_if(feeds, [&](const NewsFeed &f) { return f.group != group_ || (one && f.node != remembered_); });
    if (feeds.size() > size_t(kMaxNewsFeeds)) feeds.resize(size_t(kMaxNewsFeeds));
    const std::string copies = env_.cacheFolder ? env_.cacheFolder() : std::string();
    for (size_t k = 0; k < feeds.size(); ++k) {
        std::unique_ptr<HttpClientPort> client = env_.makeClient ? env_.makeClient() : nullptr;
        if (!client) {
            DisposeEngines();
            if (env_.alert) env_.alert(Text("Unable to start due to memory allocation problems"));
            return;
        }
        const int slot = kNewsChannelCount + int(k);
        const std::string copy = copies.empty() ? std::string() : FeedCopyFile(copies, feeds[k].url);
        auto *f = new TFeedEngine(*this, id, slot, feeds[k], copy, std::move(client), &status_);
        feedEngines_.Put(int(k), f);
        EngineRegistry::Instance().Set(SearchKind::DailyNews, slot, f);
        if (treeGroup_ == group_) SetImage(feeds[k].node, NodeImage::Fetching);
        rows.emplace_back(feeds[k].name, true);
    }
    shown_.clear();
    emit headlinesChanged();
    mode_ = mode;
    if (one) {
        upOneCaption_ = Text("Stop");
        upAllEnabled_ = false;
    } else {
        upAllCaption_ = Text("Stop");
        upOneEnabled_ = false;
    }
    emit buttonsChanged();
    status_.Reset(rows);
    run_.Prepare(0, 0, true);
    run_.Go();
    emit updatingChanged(true);
    started_.clear();
    // Every pending count is set before any source starts, so a source that ends at once cannot
    // bring its node to zero early. This loop and the start loop use the same skip test, so the
    // counts match the engines started.
    for (int i = 0; i < kNewsChannelCount; ++i) {
        TCNNEngine *e = engines_.At(i);
        if (!e || e->Group() != group_ || !e->Enabled() || !e->Client() || e->Busy()) continue;
        if (e->Node() > 0) ++nodeRuns_[size_t(e->Node())].pending;
    }
    for (size_t k = 0; k < feeds.size(); ++k) {
        NodeRun &run = nodeRuns_[size_t(feeds[k].node)];
        ++run.pending;
        run.feeds = true;
    }
    for (int i = 0; i < kNewsChannelCount; ++i) {
        TCNNEngine *e = engines_.At(i);
        if (!e || e->Group() != group_ || !e->Enabled() || !e->Client() || e->Busy()) continue;
        started_.push_back(i);
        e->QueueFirstPage(e->Url());
        e->MarkStarted();
        e->StartFirstPage();
    }
    for (size_t k = 0; k < feeds.size(); ++k)
        if (TFeedEngine *f = feedEngines_.At(int(k))) f->Start();
    // The QPointer tells whether this object was destroyed while Wait ran, so no member is touched
    // after that.
    QPointer<DailyNews> self(this);
    const bool over = run_.Wait(id, this);
    if (!self) return;
    if (over) FinishNewsUpdate(mode);
}

void DailyNews::FinishNewsUpdate(const std::string &mode) {
    // Returns when run_.Finish() reports false, so a second call, such as Stop after the run
    // ended, does nothing.
    if (!run_.Finish()) return;
    status_.SetEnd(run_.EndReason());
    if (SameTextNoCase(mode, "UPONE"))
        upOneCaption_ = Text("Update a section");
    else
        upAllCaption_ = Text("Update all");
    upAllEnabled_ = true;
    outcomes_.clear();
    for (int i : started_) {
        TCNNEngine *e = engines_.At(i);
        if (!e) continue;
        const EngineStatus &s = status_.At(i);
        outcomes_.push_back({i, e->LastStatus(), e->LastError(), s.bytes, s.ms, s.reason});
    }
    DisposeEngines();
    SyncFilesLater(std::move(written_));
    written_.clear();
    // Re-enables every channel, undoing the narrowing done by PressUpdateOne.
    for (NewsChannel &c : channels_) c.enabled = true;
    run_.Ended();
    emit buttonsChanged();
    emit updatingChanged(false);
    if (run_.Closing()) return;
    ClickNode(remembered_ ? remembered_ : selected_, true);
}

// While updating, the button acts as Stop. remembered_ is set even when the selection is out of
// range.
void DailyNews::PressUpdateOne() {
    if (Updating()) {
        FinishNewsUpdate("UPONE");
        return;
    }
    remembered_ = selected_;
    if (selected_ <= 0 || selected_ > ChildCount()) return;
    const std::vector<int> &feeding = Tree().children[size_t(selected_ - 1)].sections;
    // Only channels whose section feeds the selected node stay enabled for this run.
    for (NewsChannel &c : channels_)
        c.enabled = std::find(feeding.begin(), feeding.end(), c.section) != feeding.end();
    for (HeadlineNodeList &l : lists_) l.Clear();
    QPointer<DailyNews> self(this);
    UpdateNews("UPONE");
    if (!self || run_.Closing()) return;
    shown_.clear();
    emit headlinesChanged();
    ClickNode(remembered_, true);
}

void DailyNews::PressUpdateAll() {
    if (Updating()) {
        FinishNewsUpdate("UPALL");
        return;
    }
    for (HeadlineNodeList &l : lists_) l.Clear();
    for (NewsChannel &c : channels_) c.enabled = true;
    // Rebuilding the tree resets selected_ and remembered_ to 0, so the node clicked afterwards is
    // 0.
    BuildSectionTree();
    QPointer<DailyNews> self(this);
    UpdateNews("UPALL");
    if (!self || run_.Closing()) return;
    shown_.clear();
    emit headlinesChanged();
    ClickNode(remembered_ ? remembered_ : selected_, true);
}

void DailyNews::Close() {
    // Closing first makes run_.Closing() true, so FinishNewsUpdate skips reselecting a node.
    // QuitWait then ends the wait in UpdateNews.
    run_.Close();
    if (Updating() || run_.Running()) FinishNewsUpdate(mode_);
    run_.QuitWait();
}

// ---- Tree click and headline list -----------------------------------------------------------

void DailyNews::ClickNode(int node, bool fromCode) {
    // An out-of-range node falls back to 0. While an update runs, only calls from code change the
    // buttons, so a user click does not enable "Update a section" mid-run.
    if (node < 0 || node > ChildCount()) node = 0;
    selected_ = node;
    emit selectionChanged(node);
    if (!Updating() || fromCode) {
        upOneEnabled_ = node > 0;
        emit buttonsChanged();
    }
    ShowSection(node);
}

bool DailyNews::FavoriteEnabled(const std::vector<int> &rows) const {
    for (int r : rows)
        if (r >= 0 && r < int(shown_.size()) && !shown_[size_t(r)].url.empty()) return true;
    return false;
}

bool DailyNews::MenuEnabled(const std::vector<int> &rows) const {
    for (int r : rows)
        if (r >= 0 && r < int(shown_.size())) {
            const std::string &t = shown_[size_t(r)].title;
            // Rows with an empty title, or a title containing "-------", never enable the menu.
            if (!t.empty() && TMisc::FindNoCasePos(t, "-------") == std::string::npos) return true;
        }
    return false;
}

int DailyNews::AddToFavorites(const std::vector<int> &rows) {
    if (!env_.addFavorite) return 0;
    const NewsDay d = Today();
    int added = 0;
    for (int r : rows) {
        if (r < 0 || r >= int(shown_.size())) continue;
        const HeadlineRow &h = shown_[size_t(r)];
        if (h.url.empty()) continue;
        // Each favorite gets today's date, not the row's. The count includes only those the
        // callback accepted.
        if (env_.addFavorite({h.title, h.tag, h.channel, TMisc::FormatDate(4, d.year, d.month, d.day), h.url})) ++added;
    }
    return added;
}

// Rebuilds both captions from the current mode. The source label is refreshed from the selected
// node's lead channel.
void DailyNews::RefreshCaptions() {
    const bool one = Updating() && SameTextNoCase(mode_, "UPONE"), all = Updating() && !one;
    upOneCaption_ = Text(one ? "Stop" : "Update a section");
    upAllCaption_ = Text(all ? "Stop" : "Update all");
    emit buttonsChanged();
    if (selected_ > 0) {
        const int lead = LeadOf(selected_);
        sourceLabel_ = Text("News brought to you by") + " : " + channels_[size_t(lead)].source;
        emit sourceChanged();
    }
}

}  // namespace qm

// quillmar-cli [--home DIR] [--connect-to ROUTES] [--demo] news update [--group G] [--node N]
// [--format json]: "Update all" of a group, or "Update a section" (--node, also --section),
// through the real client, writing the cache files as the window does. Each node says which
// of its feeds and channels failed ("error"); each feed how it ended.
#include "cli/NewsCli.h"

namespace {

// Maps a node image to its JSON state name. Any image not listed here prints "none".
const char *ImageName(qm::NodeImage image) {
    switch (image) {
    case qm::NodeImage::Fetching: return "fetching";
    case qm::NodeImage::Cached: return "cached";
    case qm::NodeImage::Failed: return "failed";
    default: return "none";
    }
}

int RunUpdate(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    qm::cli::NewsArguments parsed;
    if (int status = qm::cli::ParseNewsArguments(args, {"--section", "--node"}, parsed)) return status;
    const int group = parsed.group;
    const std::string &section = parsed.third;
    int node = 0;
    // node stays 0 when neither --node nor --section is given, and 0 selects "Update all" below. A
    // given name that ParseNewsNode does not know is a usage error.
    if (!section.empty() && (node = qm::cli::ParseNewsNode(group, section)) == 0)
        return qm::cli::NewsUsage("unknown node " + section);
    qm::cli::WebCliSession session;
    if (!session.Open(g, "news")) return 1;
    auto news = qm::cli::MakeDailyNews(session, nullptr, true);
    news->SelectNewsGroup(group);
    // The node is clicked first and the button pressed after, the same order as in the window.
    if (node) {
        news->ClickNode(node);
        news->PressUpdateOne();
    } else {
        news->PressUpdateAll();
    }
    std::string out = "{\"group\": " + std::to_string(group) + ", \"nodes\": [";
    for (int n = 1; n <= news->ChildCount(); ++n) {
        // Each node's cache file is read back from disk after the update. So "rows" and "file"
        // show what was written, and "file" is null when ReadNewsCache finds nothing to read.
        const std::string file = news->CacheFileOf(n);
        qm::HeadlineList rows;
        const bool cached = qm::ReadNewsCache(file, rows);
        out += std::string(n > 1 ? ",\n  " : "\n  ") + "{\"node\": " + std::to_string(n) + ", \"caption\": " +
               qm::cli::JsonString(news->Tree().children[size_t(n - 1)].caption) + ", \"state\": \"" +
               ImageName(news->Image(n)) + "\", \"file\": " +
               (cached ? qm::cli::JsonString("Cache/" + std::string(qm::kDailyNewsCacheFolder) + "/" + qm::cli::BaseName(file))
                       : std::string("null")) +
               ", \"error\": " + qm::cli::NodeErrorJson(news->NodeErrors(n)) + ", \"rows\": " + qm::cli::NewsRowsJson(rows) + "}";
    }
    bool anyAnswered = false;
    out += "\n], \"feeds\": [";
    const auto &feeds = news->FeedOutcomes();
    for (size_t i = 0; i < feeds.size(); ++i) {
        const qm::FeedOutcome &f = feeds[i];
        // A feed counts as answered when it returned at least one item.
        anyAnswered = anyAnswered || f.items > 0;
        out += std::string(i ? ",\n  " : "\n  ") + "{\"url\": " + qm::cli::JsonString(f.feed.url) + ", \"name\": " +
               qm::cli::JsonString(f.feed.name) + ", \"node\": " + std::to_string(f.feed.node) + ", \"status\": " +
               std::to_string(f.status) + ", \"items\": " + std::to_string(f.items) + ", \"error\": " +
               (f.reason.empty() ? std::string("null") : qm::cli::JsonString(f.reason)) + "}";
    }
    out += "\n], \"channels\": [";
    const auto &outcomes = news->Outcomes();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const qm::ChannelOutcome &o = outcomes[i];
        // A channel counts as answered only with HTTP status 200.
        anyAnswered = anyAnswered || o.status == 200;
        out += std::string(i ? ",\n  " : "\n  ") + "{\"index\": " + std::to_string(o.index) + ", \"name\": " +
               qm::cli::JsonString(news->Channels()[size_t(o.index)].name) + ", \"status\": " + std::to_string(o.status) +
               ", \"bytes\": " + std::to_string(o.bytes) + ", \"ms\": " + (o.ms < 0 ? "null" : std::to_string(o.ms)) +
               ", \"error\": " + (o.reason.empty() ? std::string("null") : qm::cli::JsonString(o.reason)) + "}";
    }
    qm::cli::PrintText(out + "\n]}\n");
    // Exit status 0 when nothing was attempted (no feeds and no channels) or when anything
    // answered. It is 3 when everything failed: for example, two channels with 404 and 500 and no
    // feed with items give 3.
    return (outcomes.empty() && feeds.empty()) || anyAnswered ? 0 : 3;
}

const qm::cli::NewsCommandRegistration kRegistration("update", RunUpdate);

}  // namespace

// quillmar-cli news tree [--group G] [--today YYYY-MM-DD] [--format json]: a group's section tree,
// its date bar and which nodes have today's cache file.
#include "cli/NewsCli.h"

namespace {

// A --today date replaces the current day. A date that ParseNewsDay refuses is a usage error,
// raised before any session opens.
int RunTree(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    qm::cli::NewsArguments parsed;
    if (int status = qm::cli::ParseNewsArguments(args, {"--today"}, parsed)) return status;
    const int group = parsed.group;
    const std::string &todayText = parsed.third;
    qm::NewsDay day;
    if (!todayText.empty() && !qm::cli::ParseNewsDay(todayText, day)) return qm::cli::NewsUsage("bad date " + todayText);
    qm::cli::WebCliSession session;
    if (!session.Open(g, "news")) return 1;
    // A null day leaves MakeDailyNews to use the current day.
    auto news = qm::cli::MakeDailyNews(session, todayText.empty() ? nullptr : &day, false);
    news->SelectNewsGroup(group);
    const qm::NewsTree &t = news->Tree();
    std::string out = "{\"group\": " + std::to_string(group) + ", \"root\": " + qm::cli::JsonString(t.root) +
                      ", \"date\": " + qm::cli::JsonString(qm::Trim(news->DateBar())) + ", \"children\": [";
    // Nodes are numbered from 1 in the output, while the tree's children are indexed from 0, hence
    // n - 1.
    for (int n = 1; n <= news->ChildCount(); ++n) {
        const qm::NewsNode &node = t.children[size_t(n - 1)];
        std::string sections;
        for (int s : node.sections) sections += (sections.empty() ? "" : ", ") + std::to_string(s);
        // "section" is the first of the node's sections and "sections" lists all of them. "lead"
        // is the name of the channel at index LeadOf(n). "cached" is true only when the node's
        // image is Cached.
        out += std::string(n > 1 ? ",\n  " : "\n  ") + "{\"node\": " + std::to_string(n) + ", \"caption\": " +
               qm::cli::JsonString(node.caption) + ", \"section\": " + std::to_string(node.sections.front()) +
               ", \"sections\": [" + sections + "], \"lead\": " +
               qm::cli::JsonString(news->Channels()[size_t(news->LeadOf(n))].name) +
               ", \"cached\": " + (news->Image(n) == qm::NodeImage::Cached ? "true" : "false") + "}";
    }
    // The whole object is built as one string and printed at once.
    qm::cli::PrintText(out + "\n]}\n");
    return 0;
}

const qm::cli::NewsCommandRegistration kRegistration("tree", RunTree);

}  // namespace

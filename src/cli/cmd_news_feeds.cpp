// quillmar-cli [--home DIR] news feeds list|add|remove|import|export: the news feeds of the
// daily news, bundled and the user's own (kept in the data folder as OPML).
#include "cli/NewsCli.h"
#include "toolkit/AtomicFile.h"

namespace {

// Resets node to 0, which is what an absent --node gives when it is not needed. A name that
// NewsNodeOf does not know (it returns 0) is a usage error.
int ResolveNode(const qm::cli::NewsArguments &a, int &node, bool needed) {
    node = 0;
    const auto it = a.values.find("--node");
    if (it == a.values.end()) return needed ? qm::cli::NewsUsage("--node is needed") : 0;
    node = qm::NewsNodeOf(a.group, it->second);
    return node ? 0 : qm::cli::NewsUsage("unknown node " + it->second);
}

// Node numbers are 1-based: node n is captioned with child n-1 of its group's section tree. An
// empty list prints as [].
std::string FeedsArray(const std::vector<qm::NewsFeed> &feeds) {
    std::string out = "[";
    for (size_t i = 0; i < feeds.size(); ++i) {
        const qm::NewsFeed &f = feeds[i];
        out += std::string(i ? ",\n  " : "\n  ") + "{\"url\": " + qm::cli::JsonString(f.url) + ", \"name\": " +
               qm::cli::JsonString(f.name) + ", \"group\": " + qm::cli::JsonString(qm::NewsGroupName(f.group)) +
               ", \"node\": " + qm::cli::JsonString(qm::SectionTree(f.group).children[size_t(f.node - 1)].caption) +
               ", \"node_number\": " + std::to_string(f.node) + ", \"user\": " + (f.user ? "true" : "false") + "}";
    }
    return out + (feeds.empty() ? "]" : "\n]");
}

std::string FeedsJson(const std::vector<qm::NewsFeed> &feeds) { return "{\"feeds\": " + FeedsArray(feeds) + "}\n"; }

// Failures after the arguments were accepted exit with status 1 and print no usage.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli news feeds: %s\n", message.c_str());
    return 1;
}

// Each subcommand parses --node and --name, opens the session and works on the feed list of the
// data folder. Add, remove and import save the list and print the user's feeds.
int RunFeeds(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    if (args.empty()) return qm::cli::NewsUsage("which feeds subcommand?");
    const std::string what = args.front();
    args.erase(args.begin());
    qm::cli::NewsArguments a;
    if (int status = qm::cli::ParseNewsArguments(args, {"--node", "--name"}, a)) return status;
    qm::cli::WebCliSession session;
    if (!session.Open(g, "news")) return 1;
    qm::NewsFeedList list(session.Root());
    int node = 0;
    if (what == "list") {
        if (!a.words.empty()) return qm::cli::NewsUsage("news feeds list takes no words");
        if (int status = ResolveNode(a, node, false)) return status;
        // Without --group, -1 is passed as the group. Without --node, node stays 0.
        qm::cli::PrintText(FeedsJson(list.Feeds(a.groupGiven ? a.group : -1, node)));
        return 0;
    }
    if (what == "add" || what == "remove") {
        if (int status = ResolveNode(a, node, true)) return status;
        if (a.words.size() != 1) return qm::cli::NewsUsage("news feeds " + what + " takes one address");
        // If the list did not load cleanly, it is not changed or saved, so the file on disk is
        // kept.
        if (!list.LoadError().empty()) return Fail(list.LoadError() + " (left as it is)");
        const std::string &url = a.words.front();
        bool changed;
        if (what == "add") {
            const auto name = a.values.find("--name");
            // A --name left out gives an empty name, and the new feed is marked as the user's own.
            changed = list.Add({url, name == a.values.end() ? std::string() : name->second, a.group, node, {}, true});
            if (!changed) return Fail("not added: " + url + " is already a feed of that node, or not an http(s) address");
        } else {
            changed = list.Remove(a.group, node, url);
            if (!changed) return Fail("not one of your feeds of that node: " + url);
        }
        // The list is saved only after a change was made.
        if (!list.Save()) return Fail("the list of feeds could not be written");
        qm::cli::PrintText(FeedsJson(list.User()));
        return 0;
    }
    if (what == "import") {
        if (a.words.size() != 1) return qm::cli::NewsUsage("news feeds import takes one file");
        if (int status = ResolveNode(a, node, false)) return status;
        if (!list.LoadError().empty()) return Fail(list.LoadError() + " (left as it is)");
        std::string bytes, error;
        if (!qm::ReadWholeFile(a.words.front(), bytes)) return Fail("cannot read " + a.words.front());
        // A negative count means the file could not be read as feeds, and error says why. With 0
        // added, nothing is written.
        const int added = list.Import(bytes, a.group, node, error);
        if (added < 0) return Fail(a.words.front() + ": " + error);
        if (added > 0 && !list.Save()) return Fail("the list of feeds could not be written");
        qm::cli::PrintText("{\"added\": " + std::to_string(added) + ", \"feeds\": " + FeedsArray(list.User()) + "}\n");
        return 0;
    }
    if (what == "export") {
        if (a.words.size() != 1) return qm::cli::NewsUsage("news feeds export takes one file");
        // Export writes every feed that Feeds() returns unfiltered, through WriteFileAtomic.
        const std::vector<qm::NewsFeed> all = list.Feeds();
        if (!qm::WriteFileAtomic(a.words.front(), qm::WriteOpml(all))) return Fail("cannot write " + a.words.front());
        qm::cli::PrintText("{\"exported\": " + std::to_string(all.size()) + ", \"file\": " + qm::cli::JsonString(a.words.front()) + "}\n");
        return 0;
    }
    return qm::cli::NewsUsage("unknown feeds subcommand " + what);
}

// Registers "feeds" as a subcommand of news.
const qm::cli::NewsCommandRegistration kRegistration("feeds", RunFeeds);

}  // namespace

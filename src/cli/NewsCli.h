#pragma once
// What the "news" subcommands share: their registry (one file per subcommand), the group and
// section arguments, the date, the controller made for a data root, and rows as JSON.
#include "cli/NetToolsCli.h"
#include "engines/web/HttpClientAdapter.h"
#include "net/NetConfig.h"
#include "news/DailyNews.h"
#include "news/NewsFeeds.h"
#include "toolkit/Misc.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <memory>

namespace qm::cli {

using NewsCommandFn = std::function<int(const GlobalOptions &, std::vector<std::string> args)>;

inline std::map<std::string, NewsCommandFn> &NewsCommands() {
    static std::map<std::string, NewsCommandFn> commands;
    return commands;
}

struct NewsCommandRegistration {
    NewsCommandRegistration(const char *name, NewsCommandFn fn) { NewsCommands()[name] = std::move(fn); }
};

inline constexpr const char *kNewsUsage =
    "channels [--format tsv|json] | tree [--group G] [--today YYYY-MM-DD] [--format json] | "
    "parse [--today D] [--host PREFIX] --channel N FILE [--channel N FILE...] [--format json] | "
    "update [--group G] [--node N] [--format json] | show [--group G] --node N [--format json] | "
    "feeds list [--group G] [--format json] | feeds add --group G --node N [--name NAME] URL | "
    "feeds remove --group G --node N URL | feeds import FILE.opml [--group G] [--node N] | feeds export FILE.opml";

inline int NewsUsage(const std::string &message) { return UsageError("news", kNewsUsage, message); }

// The options every news subcommand takes: --format (json only), --group (a news group by
// name) and further valued options (e.g. "--section"); `third` is the value of any of those
// (the last one given), `values` each by name, `words` the rest. Returns 0 when they are
// good, else the exit status of the usage error already printed.
struct NewsArguments {
    std::string format = "json", groupText = "english", third;
    int group = -1;
    bool groupGiven = false;
    std::map<std::string, std::string> values;
    std::vector<std::string> words;
};
inline int ParseNewsArguments(std::vector<std::string> &args, std::initializer_list<std::string_view> more, NewsArguments &a) {
    const std::string error = SplitArguments(
        args, {"--format", "--group", "--section", "--node", "--today", "--name"}, {},
        [&](const std::string &name, const std::string &v) {
            if (name == "--format") a.format = v;
            else if (name == "--group") a.groupText = v, a.groupGiven = true;
            else if (std::find(more.begin(), more.end(), name) == more.end()) return "unknown option " + name;
            else a.third = a.values[name] = v;
            return std::string();
        },
        a.words);
    if (!error.empty()) return NewsUsage(error);
    if (a.format != "json") return NewsUsage("unknown format " + a.format);
    a.group = ParseNewsGroup(a.groupText);
    if (a.group < 0) return NewsUsage("unknown group " + a.groupText);
    return 0;
}

// "YYYY-MM-DD".
inline bool ParseNewsDay(const std::string &text, NewsDay &day) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1) return false;
    day = {y, m, d};
    return true;
}

// A node of `group`'s tree by number (1-based) or caption (case ignored); 0 when none.
inline int ParseNewsNode(int group, const std::string &text) { return NewsNodeOf(group, text); }

inline std::string NewsRowsJson(const HeadlineList &rows) {
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        const HeadlineRow &r = rows[i];
        out += std::string(i ? ",\n  " : "\n  ") + "{\"title\": " + JsonString(r.title) + ", \"url\": " + JsonString(r.url) +
               ", \"channel\": " + JsonString(r.channel) + ", \"tag\": " + JsonString(r.tag) +
               ", \"date\": " + (r.date.empty() ? std::string("null") : JsonString(r.date)) + "}";
    }
    return out + (rows.empty() ? "]" : "\n]");
}

// A node's failed feeds and channels: null, or [{"url", "reason"}].
inline std::string NodeErrorJson(const std::vector<NodeFailure> &errors) {
    if (errors.empty()) return "null";
    std::string out = "[";
    for (size_t i = 0; i < errors.size(); ++i)
        out += std::string(i ? ", " : "") + "{\"url\": " + JsonString(errors[i].url) + ", \"reason\": " + JsonString(errors[i].reason) + "}";
    return out + "]";
}

// The controller over the data root of the session; `today` fixes the clock when set.
inline std::unique_ptr<DailyNews> MakeDailyNews(const WebCliSession &session, const NewsDay *today, bool network) {
    DailyNewsEnvironment env;
    const std::string root = session.Root();
    const Options opt = session.Opts();
    if (network)
        env.makeClient = MakeHttpClientFactory([opt] { return ProxyFrom(opt); }, [opt] { return LimitsFrom(opt); });
    auto feeds = std::make_shared<NewsFeedList>(root);
    if (!feeds->LoadError().empty()) std::fprintf(stderr, "%s\n", feeds->LoadError().c_str());
    env.feeds = [feeds](int group) { return feeds->Feeds(group); };
    env.channelRouted = [](const NewsChannel &c) { return RoutesAddress(c.pageUrl); };
    env.cacheFolder = [root] { return DataRoot(root).cacheFolder(kDailyNewsCacheFolder); };
    if (today) env.today = [d = *today] { return d; };
    env.alert = [](const std::string &text) { std::fprintf(stderr, "%s\n", Shown(text).c_str()); };
    return std::make_unique<DailyNews>(std::move(env));
}

// The file name of a path (after its last "/").
inline std::string BaseName(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace qm::cli

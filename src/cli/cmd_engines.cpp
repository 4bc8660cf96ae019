// quillmar-cli engines: the one engine list of the search button (list), and a probe of the
// live engines against their real services (check).
#include "cli/VerticalCli.h"
#include "cli/WebCli.h"
#include "engines/vertical/ForumMp3Search.h"
#include "engines/web/EngineList.h"
#include "engines/web/HttpClientAdapter.h"
#include "engines/web/WebBotEngine.h"
#include "engines/web/WebEngineTable.h"
#include "engines/web/WebSearchController.h"
#include "search/EngineRest.h"
#include "search/ResultListModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <array>
#include <cstdio>

namespace {

// Usage text that Fail prints after "quillmar-cli engines ", and that the command is registered
// with; its first line is the synopsis of both subcommands.
constexpr const char *kUsage =
    "list [--format tsv|json] | check [--engines NAME,NAME...] [--format tsv|json]\n"
    "               list: every engine of the search button (built-in rows, the live file\n"
    "               Engines/Live.grp) and of Engines/WebSearch.grp, then the software, forum, MP3\n"
    "               and newsgroup pages' built-in rows, with kind, origin, switch, retired and the\n"
    "               end of a rest; check: one probe query per live engine of every page (or the\n"
    "               named ones): working, blocked, layout changed or unreachable";

// The probe query: a common word every general engine has results for.
constexpr const char *kProbeQuery = "weather";

// Usage errors print the message and the usage to standard error and exit with status 2, apart
// from the 1 that RunEngines returns when the session cannot open.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli engines: %s\nusage: quillmar-cli engines %s\n", message.c_str(), kUsage);
    return 2;
}

// Lists the built-in web table, the live and user engines and the vertical pages' built-in rows as
// one array, in JSON or in TSV. The web rows come from ListEngines; the vertical rows are appended
// after them.
int List(const qm::cli::WebCliSession &session, const std::string &format) {
    const auto table = qm::BuildWebEngineTable();
    qm::TemplateEngineTable live, user;
    qm::LoadLiveEngines(live, session.Root(), std::nullopt);  // the live engines of every page
    // The switches file is applied to the live table after loading and before ListEngines, so each
    // live engine's on/off column shows the switch from that file.
    qm::DefinitionSwitches(qm::SwitchesFile(session.Root())).ApplyTo(live);
    qm::LoadDataRootEngines(user, session.Root());
    // Only the web-kind definitions of the data folder are kept, because the search button lists
    // web engines alone.
    user.KeepKind(qm::DefinitionKind::Web);
    const qm::EngineRest rest(qm::RestFile(session.Root()));
    std::vector<bool> enabled;
    // The enabled flags run parallel to the built-in table: enabled[i] is the option for table[i],
    // and ListEngines pairs them by index.
    for (const auto &row : table) enabled.push_back(session.Opts().webEngineEnabled(row.name));
    std::string out = format == "json" ? "{\"engines\": [" : "";
    bool first = true;
    auto entries = qm::ListEngines(table, enabled, live, &user, &rest);
    // The vertical pages' built-in rows take their switch from the news options' engineEnabled and
    // come after every web entry.
    for (auto &e : qm::VerticalEngineEntries(qm::NewsOptionsFrom(session.Opts()).engineEnabled)) entries.push_back(e);
    for (const auto &e : entries) {
        if (format == "json") {
            // The first element is preceded by a newline and each later one by ",\n". A zero
            // restingUntil is written as null rather than as a time.
            out += std::string(first ? "\n" : ",\n") + "  {\"name\": " + qm::cli::JsonString(e.name) +
                   ", \"kind\": " + qm::cli::JsonString(qm::KindName(e.kind)) +
                   ", \"origin\": " + qm::cli::JsonString(qm::OriginName(e.origin)) +
                   ", \"enabled\": " + (e.enabled ? "true" : "false") + ", \"retired\": " + (e.retired ? "true" : "false") +
                   ", \"resting_until\": " +
                   (e.restingUntil ? qm::cli::JsonString(qm::EngineRest::IsoTime(e.restingUntil)) : std::string("null")) + "}";
        } else {
            // The TSV columns are name, origin, on/off, status and kind. The status column is the
            // retired text when the engine is retired, otherwise the resting text when
            // restingUntil is set, otherwise empty, so retired wins over resting.
            out += qm::cli::TsvField(e.name) + "\t" + qm::OriginName(e.origin) + "\t" + (e.enabled ? "on" : "off") + "\t" +
                   (e.retired ? qm::kRetiredText : e.restingUntil ? qm::EngineRest::RestingText(e.restingUntil) : "") +
                   "\t" + qm::KindName(e.kind) + "\n";
        }
        // first stays true only when no entry was written, and the closing bracket depends on it.
        first = false;
    }
    // With no entries the JSON is {"engines": []}; otherwise the bracket closes on its own line.
    if (format == "json") out += first ? "]}\n" : "\n]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// What a probe's report says of the service.
const char *Verdict(const qm::EngineReport &r) {
    // The order of the tests decides the verdict: a blocked status wins even when results came
    // back. For example, with 0 results and 1 page the verdict is "layout changed", and with 0 of
    // both it is "unreachable".
    if (r.status == "blocked") return "blocked";
    if (r.results > 0) return "working";
    if (r.pages > 0) return "layout changed";  // answered with status 200, nothing readable
    return "unreachable";
}

// The probe query of a page: a common word its services have results for.
const char *ProbeQuery(qm::DefinitionKind kind) {
    // The Web case breaks out to the general probe word. The return after the switch also covers
    // any value outside the listed kinds.
    switch (kind) {
    case qm::DefinitionKind::Software: return "editor";
    case qm::DefinitionKind::Forum: return "python";
    case qm::DefinitionKind::Mp3: return "jazz";
    case qm::DefinitionKind::News: return "linux";
    case qm::DefinitionKind::Web: break;
    }
    return kProbeQuery;
}

// Probes the chosen live engines and prints one line or object per report. Web engines go through
// the template search, and every other kind goes through ProbeLiveEngines with that kind's own
// probe word.
int Check(const qm::cli::WebCliSession &session, const std::string &format, const std::string &names) {
    // The engines named (of any page), by kind and index in their kind's table; none: all.
    std::array<std::vector<int>, qm::kDefinitionKindCount> chosen;
    std::array<qm::TemplateEngineTable, qm::kDefinitionKindCount> tables;
    // The array index is the kind's value, and the rest of Check treats index 0 as the web page's
    // table (it reports its rows as DefinitionKind::Web).
    for (int k = 0; k < qm::kDefinitionKindCount; ++k) qm::LoadLiveEngines(tables[size_t(k)], session.Root(), qm::DefinitionKind(k));
    // With no --engines, every row of every kind's live table is chosen.
    for (int k = 0; k < qm::kDefinitionKindCount; ++k)
        if (names.empty())
            for (size_t i = 0; i < tables[size_t(k)].Count(); ++i) chosen[size_t(k)].push_back(int(i));
    // Each name is looked up kind by kind, and the first match wins, so a name present in two
    // kinds is probed only in the first. An unknown name ends the command with status 2 before any
    // request is made. A repeated name is chosen twice.
    if (!names.empty())
        for (const auto &name : qm::cli::SplitCommas(names)) {
            bool found = false;
            for (int k = 0; k < qm::kDefinitionKindCount && !found; ++k)
                if (const int i = tables[size_t(k)].Find(name); i >= 0) chosen[size_t(k)].push_back(i), found = true;
            if (!found) return Fail("unknown live engine " + name);
        }

    const qm::ProxySettings proxy = qm::ProxyFrom(session.Opts());
    const qm::HttpLimits limits = qm::LimitsFrom(session.Opts());
    // The proxy and limits are read once and copied into the lambdas, so every client the factory
    // makes uses the same settings.
    const qm::HttpClientFactory clients = qm::MakeHttpClientFactory([proxy] { return proxy; }, [limits] { return limits; });
    std::vector<std::pair<qm::DefinitionKind, qm::EngineReport>> report;
    if (!chosen[0].empty()) {  // the web search's, through the template search alone
        qm::TemplateEngineTable &live = tables[0];
        for (int i : chosen[0]) live.Definitions()[size_t(i)].included = 1;  // probed, switched on or off
        auto table = qm::BuildWebEngineTable();
        std::unique_ptr<qm::ResultListModel> list(qm::ResultListModel::CreateWebList());
        qm::WebSearchSettings settings = qm::WebSettingsFrom(session.Opts());
        settings.muteSounds = true;
        settings.cacheMode = 2;  // a probe keeps no history and writes no cache
        settings.resultMode = 1;
        // The result limit is given as the string "10".
        settings.maxResults = "10";
        qm::WebSearchEnvironment env;
        env.settings = [settings] { return settings; };
        env.makeClient = clients;
        // Alerts go to standard error so that standard output carries only the report.
        env.alert = [](const std::string &m) { std::fprintf(stderr, "quillmar-cli engines: %s\n", m.c_str()); };
        {
            // web and probe live in this inner block, so they are destroyed before the deferred
            // deletions below are processed. table, list and env outlive them.
            qm::WebSearchController web(table, *list, env);
            qm::TemplateSearchController probe(live, web);
            probe.SetOrigin("live");
            // Only the indices in chosen[0] are searched. The report is read right after this call
            // returns.
            probe.StartTemplateSearch(kProbeQuery, &chosen[0]);
            // Report rows whose enabled flag is false are left out of the output.
            for (const auto &r : probe.Report())
                if (r.enabled) report.emplace_back(qm::DefinitionKind::Web, r);
        }
        // No event loop runs here, so objects queued with deleteLater by the destroyed controllers
        // are deleted now by dispatching the pending DeferredDelete events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (int k = 1; k < qm::kDefinitionKindCount; ++k) {  // the other pages' engines, each page's alone
        if (chosen[size_t(k)].empty()) continue;
        // A fresh host is made for each kind that has engines chosen.
        qm::VerticalHost host = qm::cli::CliVerticalHost(session, "engines");
        for (const auto &r : qm::ProbeLiveEngines(qm::DefinitionKind(k), host, chosen[size_t(k)], ProbeQuery(qm::DefinitionKind(k))))
            report.emplace_back(qm::DefinitionKind(k), r);
    }
    std::string out = format == "json" ? "{\"engines\": [" : "";
    bool first = true;
    for (const auto &[kind, r] : report) {
        // An error, when present, is shown instead of the note. When both are empty, JSON writes
        // null and TSV writes an empty field.
        const std::string why = r.error.empty() ? r.note : r.error;
        if (format == "json")
            out += std::string(first ? "\n" : ",\n") + "  {\"name\": " + qm::cli::JsonString(r.name) +
                   ", \"kind\": " + qm::cli::JsonString(qm::KindName(kind)) +
                   ", \"verdict\": " + qm::cli::JsonString(Verdict(r)) + ", \"results\": " + std::to_string(r.results) +
                   ", \"error\": " + (why.empty() ? std::string("null") : qm::cli::JsonString(why)) + "}";
        else
            out += qm::cli::TsvField(r.name) + "\t" + Verdict(r) + "\t" + qm::cli::TsvField(why) + "\t" + qm::KindName(kind) + "\n";
        first = false;
    }
    if (format == "json") out += first ? "]}\n" : "\n]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// The first word must be list or check and is removed. The remaining words are split into options,
// and every check on the options is made before the session is opened.
int RunEngines(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    if (args.empty() || (args[0] != "list" && args[0] != "check")) return Fail("list or check?");
    const std::string what = args[0];
    args.erase(args.begin());
    std::string format = "tsv", names;
    std::vector<std::string> words;
    // Both options take a value. The callback accepts any value, and a later one overwrites an
    // earlier one. Words that are not options land in words, and any such word is an error.
    const std::string error = qm::cli::SplitArguments(
        args, {"--format", "--engines"}, {},
        [&](const std::string &a, const std::string &v) -> std::string {
            if (a == "--format") format = v;
            if (a == "--engines") names = v;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "tsv" && format != "json") return Fail("unknown format " + format);
    if (!words.empty()) return Fail("unexpected " + words[0]);
    // --engines only makes sense for check, so giving it with list is a usage error.
    if (what == "list" && !names.empty()) return Fail("--engines belongs to check");
    qm::cli::WebCliSession session;
    // A session that cannot open ends the command with status 1.
    if (!session.Open(g, "engines")) return 1;
    return what == "list" ? List(session, format) : Check(session, format, names);
}

// The static registration makes the command available under the name "engines" at start-up.
const qm::cli::CommandRegistration kRegistration("engines", kUsage, RunEngines);

}  // namespace

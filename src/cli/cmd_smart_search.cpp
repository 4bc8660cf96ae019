// quillmar-cli smart search: opens a leaf as the category list does (its cache when there is
// one) or, with --fresh, as the search button does (always a search), through the same
// controller as the window, and writes the leaf's cache as the window does.
#include "cli/SmartCli.h"
#include "net/CookieStore.h"
#include "engines/web/HttpClientAdapter.h"
#include "smart/CategoryTable.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Usage text shared by every argument error below and by the registration; the exit status 3 it
// describes is the one returned near the end of RunSearch.
constexpr const char *kUsage =
    "[--max N] [--per-engine] [--fresh] [--format json|tsv] PATH\n"
    "               PATH names a leaf: TOP/SUB/LEAF (case ignored). Exit status 3 when a search\n"
    "               ran and no engine could be reached";

// Builds one JSON object for one engine's report. A negative ms is written as null (for example ms
// -1 gives "ms": null), and an empty error is written as null; every other field is written as it
// stands.
std::string EngineJson(const qm::SmartEngineReport &e) {
    const auto &f = e.figures;
    return "{\"name\": " + qm::cli::JsonString(e.name) + ", \"url\": " + qm::cli::JsonString(e.url) +
           ", \"pages\": " + std::to_string(e.pages) + ", \"results\": " + std::to_string(e.results) +
           ", \"status\": " + qm::cli::JsonString(e.status) +
           ", \"ms\": " + (f.ms < 0 ? std::string("null") : std::to_string(f.ms)) +
           ", \"bytes\": " + std::to_string(f.bytes) + ", \"duplicates\": " + std::to_string(f.duplicates) +
           ", \"error\": " + (f.error.empty() ? std::string("null") : qm::cli::JsonString(f.error)) + "}";
}

// Reads the options, resolves PATH to a leaf, opens the session, opens the leaf through the
// controller, prints the rows and engine reports, then picks the exit status. It returns
// SmartFail's status on bad arguments, 1 when the session fails or the leaf was neither read from
// cache nor searched, 3 when a search ran and failed, and 0 otherwise.
int RunSearch(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    std::string max, format = "json";
    bool perEngine = false, fresh = false, haveMax = false;
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--max", "--format"}, {"--per-engine", "--fresh"},
        [&](const std::string &a, const std::string &v) -> std::string {
            // The value stays text, and haveMax records that it was given, so the stored option is
            // replaced only when --max appears, even with an empty value.
            if (a == "--max") max = v, haveMax = true;
            if (a == "--format") format = v;
            if (a == "--per-engine") perEngine = true;
            if (a == "--fresh") fresh = true;
            return "";
        },
        words);
    // The callback never returns an error, so any error here comes from SplitArguments itself.
    if (!error.empty()) return qm::cli::SmartFail("search", error, kUsage);
    if (format != "json" && format != "tsv") return qm::cli::SmartFail("search", "unknown format " + format, kUsage);
    const std::string path = qm::cli::JoinWords(words);
    const qm::SmartPlace place = qm::FindSmartPlace(path);
    // An empty path, an unknown path, or a path that stops at the top or sub level all fail the
    // same way, because only level 3 is a leaf.
    if (path.empty() || !place.found || place.level != 3)
        return qm::cli::SmartFail("search", "no leaf category named " + path, kUsage);

    qm::cli::WebCliSession session;
    if (!session.Open(g, "smart search")) return 1;
    qm::WebSearchSettings settings = qm::WebSettingsFrom(session.Opts());
    settings.muteSounds = true;
    if (haveMax) settings.maxResults = max;
    // Without --per-engine the result mode stays as the options set it.
    if (perEngine) settings.resultMode = 1;

    // The list is declared before the controller's block, so its rows can still be read after the
    // controller is gone.
    std::unique_ptr<qm::ResultListModel> list(qm::CreateSmartList());
    qm::CookieStore cookies(qm::CookieFileIn(session.Root()));
    const qm::ProxySettings proxy = qm::ProxyFrom(session.Opts());
    const qm::HttpLimits limits = qm::LimitsFrom(session.Opts());
    qm::WebSearchEnvironment env;
    // Each lambda captures a copy, so the environment hands out the same settings, proxy and
    // limits for the whole run.
    env.settings = [settings] { return settings; };
    env.makeClient = qm::MakeHttpClientFactory([proxy] { return proxy; }, [limits] { return limits; });
    env.alert = [](const std::string &m) { std::fprintf(stderr, "quillmar-cli smart search: %s\n", m.c_str()); };
    // Points at the stack cookie store, which is declared before the controller's block and so
    // outlives the controller.
    env.cookies = &cookies;

    std::vector<qm::SmartEngineReport> report;
    bool cached = false, searched = false;
    std::string failure, summary;  // why no engine gave a readable page; the status text
    std::string query;
    {
        // The controller lives only in this block, so it is destroyed before the deferred deletes
        // are flushed below. Everything needed later is copied out while it still exists.
        qm::SmartSearchController controller(*list, env, session.Root());
        // Any result other than Cache or Searched leaves both flags false, which ends the run with
        // status 1.
        const auto opened = controller.OpenLeaf(place.leaf, fresh);
        cached = opened == qm::SmartSearchController::Opened::Cache;
        searched = opened == qm::SmartSearchController::Opened::Searched;
        query = controller.SmartQuery();
        // After a cache hit, the report stays empty and failure stays empty, so the JSON shows
        // "engines": [] and the exit status cannot be 3.
        if (searched) {
            report = controller.Report();
            failure = qm::SearchFailure(controller.Status());
            summary = qm::SearchStatusText(controller.Status(), false, 0);
        }
    }
    // No event loop runs here, so deleteLater requests posted while the controller worked are
    // carried out explicitly now, before the output is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::string out;
    if (format == "json") {
        out = "{\"query\": " + qm::cli::JsonString(query) + ",\n \"cached\": " + (cached ? "true" : "false") +
              ",\n \"file\": " + qm::cli::JsonString(qm::SmartCachePath(session.Root(), place.leaf)) +
              ",\n \"rows\": " + qm::cli::SmartRowsJson(list->Rows()) + ",\n \"engines\": [";
        for (size_t i = 0; i < report.size(); ++i) out += std::string(i ? ",\n  " : "\n  ") + EngineJson(report[i]);
        // An empty report closes as "[]}", while a filled one puts the closing bracket on its own
        // indented line.
        out += report.empty() ? "]}\n" : "\n ]}\n";
        out = qm::cli::WithJsonError(std::move(out), failure);
    } else {
        for (const auto &r : list->Rows()) {
            // Rows with an empty caption or fewer than five sub-items are skipped. Each row that
            // is kept gives one line of site, location, cost, description and URL.
            if (r.caption.empty() || r.subItems.size() < 5) continue;
            out += qm::cli::TsvField(r.subItems[qm::kSite]) + "\t" + qm::cli::TsvField(r.subItems[qm::kLocation]) +
                   "\t" + qm::cli::TsvField(r.subItems[qm::kSmartCost]) + "\t" +
                   qm::cli::TsvField(r.subItems[qm::kDescription]) + "\t" + qm::cli::TsvField(r.subItems[qm::kUrl]) +
                   "\n";
        }
    }
    // Output is written before the status is chosen, so a failed search still prints whatever rows
    // and reports it has.
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Status 3 needs both a search that ran and a failure text; the status summary then goes to
    // stderr.
    if (searched && !failure.empty()) {
        std::fprintf(stderr, "quillmar-cli smart search: %s\n", summary.c_str());
        return 3;
    }
    if (!cached && !searched) return 1;
    return 0;
}

// Registering at static initialisation puts "search" among the smart commands before main runs.
const qm::cli::SmartRegistration kRegistration("search", kUsage, RunSearch);

}  // namespace

// quillmar-cli search: a whole web search, through the same controller, request objects,
// readers, merge and limits as the window.
#include "cli/WebCli.h"
#include "net/CookieStore.h"
#include "engines/web/HttpClientAdapter.h"
#include "engines/web/EngineList.h"
#include "engines/web/WebBotEngine.h"
#include "engines/web/WebEngineTable.h"
#include "engines/web/WebSearchController.h"
#include "search/ExpandQuery.h"
#include "search/Export.h"
#include "search/ResultCache.h"
#include "search/ResultListModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <QEvent>
#include <cstdio>
#include <cstdlib>

namespace {

// Printed by Fail after each argument error.
constexpr const char *kUsage =
    "[--mode all|any|exact|bool] [--max N] [--per-engine] [--engines NAME,NAME...] [--group FILE] "
    "[--format tsv|json] [--export FILE] [--merge] QUERY...\n"
    "               Runs the search button's list: the built-in engines (retired ones, whose service\n"
    "               no longer exists, start nothing) and the live engines of Engines/Live.grp.\n"
    "               --engines runs the engines it names, switched on or off: built-in, live, or of\n"
    "               the group file (Engines/WebSearch.grp of the data root, or FILE); --export writes\n"
    "               the result page the window's \"Save site(s) to a file\" writes; --merge lists one\n"
    "               row per site, counting its engines.\n"
    "               Exit status 0 when an engine answered, 3 when none could be reached";

// Prints the message and the usage to stderr and returns 2.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli search: %s\nusage: quillmar-cli search %s\n", message.c_str(), kUsage);
    return 2;
}

// The status of an engine's JSON row: ok, failed, blocked, resting, retired or disabled.
std::string PublicStatus(const qm::EngineReport &e) {
    // These four statuses pass through unchanged.
    for (const char *kept : {"blocked", "resting", "retired", "disabled"})
        if (e.status == kept) return e.status;
    // Stopped by a result limit is ok; "answered but no result could be read" is a failure.
    const bool ended = e.status == "ok" || e.status == "stopped" || e.status == "aborted";
    // Example: "stopped" with no error gives "ok", "ok" with error text gives "failed", and any
    // other status gives "failed".
    return ended && e.error.empty() ? "ok" : "failed";
}

int RunSearch(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    qm::SearchMode mode = qm::SearchMode::All;
    std::string format = "tsv", max, engines, group, exportFile;
    bool perEngine = false, haveMax = false, haveEngines = false, merge = false;
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--mode", "--format", "--max", "--engines", "--group", "--export"}, {"--per-engine", "--merge"},
        [&](const std::string &a, const std::string &v) -> std::string {
            // An unknown mode is refused here. The format is checked only after all options are
            // read.
            if (a == "--mode" && !qm::cli::ParseMode(v, mode)) return "unknown mode " + v;
            if (a == "--format") format = v;
            // The maximum is kept as text and handed unchanged to settings.maxResults.
            if (a == "--max") max = v, haveMax = true;
            if (a == "--engines") engines = v, haveEngines = true;
            if (a == "--group") group = v;
            if (a == "--export") exportFile = v;
            if (a == "--per-engine") perEngine = true;
            if (a == "--merge") merge = true;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "tsv" && format != "json") return Fail("unknown format " + format);
    const std::string typed = qm::cli::JoinWords(words);
    if (qm::PrepareQuery(typed).empty()) return Fail("no query");

    qm::cli::WebCliSession session;
    if (!session.Open(g, "search")) return 1;

    // The one list: the built-in rows and the live definitions; the user's group file
    // (Engines/WebSearch.grp, or FILE) takes part only when --engines names its engines.
    auto table = qm::BuildWebEngineTable();
    // The same mode is set on the built-in rows and on the live definitions, so every engine
    // searches in the same mode.
    qm::SetWebSearchMode(table, mode);
    qm::TemplateEngineTable live, templates;
    qm::LoadLiveEngines(live, session.Root());
    // The switches file is applied to the live definitions, so the on and off choices made in the
    // window hold here too.
    qm::DefinitionSwitches(qm::SwitchesFile(session.Root())).ApplyTo(live);
    live.SetSearchMode(mode);
    std::vector<bool> only;
    std::vector<int> liveOnly, templateOnly;
    if (haveEngines) {
        // With --engines every built-in row starts off. Each name is looked up among the built-in
        // rows, then the live definitions, then the group file. A name found among the built-in
        // rows is not looked up further.
        only.assign(table.size(), false);
        std::vector<std::string> otherNames;  // looked up among the engines of the group file
        for (const auto &name : qm::cli::SplitCommas(engines)) {
            const int row = qm::FindWebEngineByName(table, name);
            const int def = live.Find(name);
            if (row >= 0) only[size_t(row)] = true;
            else if (def >= 0) liveOnly.push_back(def);
            else otherNames.push_back(name);
        }
        if (!otherNames.empty()) {
            // The group file is loaded only when some name was not found elsewhere. Without
            // --group the data root's engines are used. Only a failed load of an explicit FILE
            // stops the command, and the table's notes are printed either way.
            bool loaded = group.empty() ? qm::LoadDataRootEngines(templates, session.Root()) : templates.LoadEngineGroup(group);
            for (const auto &note : templates.Notes()) std::fprintf(stderr, "quillmar-cli search: %s\n", note.c_str());
            if (!loaded && !group.empty()) return Fail("no engine definitions in " + group);
            for (const auto &name : otherNames) {
                int i = templates.Find(name);
                // Any name still unknown stops the command with status 2 before anything runs.
                if (i < 0) return Fail("unknown engine " + name);
                templateOnly.push_back(i);
            }
            templates.SetSearchMode(mode);
        }
        // A named engine runs, switched on or off.
        for (int i : liveOnly) live.Definitions()[size_t(i)].included = 1;
        for (int i : templateOnly) templates.Definitions()[size_t(i)].included = 1;
    }
    const std::vector<bool> retired = qm::RetiredWebRows();
    bool runBuiltIn = false;
    // runBuiltIn is true when at least one enabled row is not retired. Rows beyond the end of
    // retired count as not retired.
    for (size_t i = 0; i < table.size(); ++i) {
        const bool on = haveEngines ? bool(only[i]) : session.Opts().webEngineEnabled(table[i].name);
        runBuiltIn = runBuiltIn || (on && !(i < retired.size() && retired[i]));
    }
    // With --engines, the live engines run only if some were named; without it, they run whenever
    // any are loaded.
    const bool runLive = haveEngines ? !liveOnly.empty() : live.Count() > 0;
    qm::WebSearchSettings settings = qm::WebSettingsFrom(session.Opts());
    settings.muteSounds = true;
    if (haveMax) settings.maxResults = max;
    if (perEngine) settings.resultMode = 1;
    if (haveEngines) settings.engineEnabled = only;
    if (merge) settings.mergeSameSite = true;

    std::unique_ptr<qm::ResultListModel> list(qm::ResultListModel::CreateWebList());
    qm::CookieStore cookies(qm::CookieFileIn(session.Root()));
    const qm::ProxySettings proxy = qm::ProxyFrom(session.Opts());
    qm::WebSearchEnvironment env;
    // The settings are captured by value, so the controller always reads this copy.
    env.settings = [settings] { return settings; };
    const qm::HttpLimits limits = qm::LimitsFrom(session.Opts());
    env.makeClient = qm::MakeHttpClientFactory([proxy] { return proxy; }, [limits] { return limits; });
    env.alert = [](const std::string &m) { std::fprintf(stderr, "quillmar-cli search: %s\n", m.c_str()); };
    env.cookies = &cookies;
    env.retiredRows = [retired] { return retired; };
    // The end of a search writes its cache as the window does.
    env.saveCache = [&list, &session](const std::string &query) {
        qm::WriteWebSearchCache(session.Root(), list->Rows(), query, session.Opts().web.useDiskCache);
    };
    qm::UseBuiltInReaders(env);
    // One rest file from the data root is shared by the live run and the group-file run.
    qm::EngineRest rest(qm::RestFile(session.Root()));
    // A named engine is tried now, as "Try again now" in the window: its rest ends.
    for (int i : liveOnly) rest.Clear(live.Definitions()[size_t(i)].engineName);
    std::vector<qm::EngineReport> report;
    int answered = 0;     // engines that gave a readable page
    std::string failure;  // why none did, from the run that was meant to reach them
    std::string summary;
    auto countSites = [&list] {
        int n = 0;
        // Rows with an empty caption are the notice row, so they are not counted as sites.
        for (const auto &r : list->Rows()) n += !r.caption.empty();  // not the "Nothing found for" notice
        return n;
    };
    {
        qm::WebSearchController controller(table, *list, env);
        // The live engines join the built-in rows' search: one run, one panel, one summary.
        qm::TemplateSearchController liveRun(live, controller);
        liveRun.SetOrigin("live");
        liveRun.SetRest(&rest);
        if (haveEngines) liveRun.JoinOnly(liveOnly);
        if (runLive) controller.SetPartner(&liveRun);
        bool listed = false;  // a search before left its rows in the list
        if (runBuiltIn || runLive) {
            controller.StartWebSearch(typed);
            // answered adds up the Readable counts of both runs.
            answered += controller.Status().Readable();
            failure = qm::SearchFailure(controller.Status());
            summary = qm::SearchStatusText(controller.Status(), false, countSites());
            listed = true;
            report = controller.Report();
            if (runLive)
                for (const auto &r : liveRun.Report()) report.push_back(r);
        } else {  // the rows, as a search of none of them reports them
            for (size_t i = 0; i < table.size(); ++i) {
                qm::EngineReport r;
                r.name = table[i].name;
                r.origin = "built-in";
                r.retired = i < retired.size() && retired[i];
                r.status = r.retired ? "retired" : "disabled";
                if (r.retired) r.note = qm::kRetiredText;
                report.push_back(std::move(r));
            }
        }
        // Cleared here because liveRun, declared after controller, is destroyed before it at the
        // end of this block.
        controller.SetPartner(nullptr);
        // Engines of the user's group file named by --engines follow, into the same list.
        if (!templateOnly.empty()) {
            qm::TemplateSearchController byFiles(templates, controller);
            byFiles.SetOrigin("user");
            byFiles.SetRest(&rest);
            // listed tells the run whether the list already holds rows from the first run.
            // templateOnly limits the run to the named definitions.
            byFiles.StartTemplateSearch(typed, &templateOnly, listed);
            for (const auto &r : byFiles.Report()) report.push_back(r);
            answered += byFiles.Status().Readable();
            // The failure text comes from this run when the first run did not happen or left no
            // failure text.
            if (!listed || failure.empty()) failure = qm::SearchFailure(byFiles.Status());
            summary = qm::SearchStatusText(byFiles.Status(), false, countSites());
        }
    }
    const int sites = countSites();
    // Any readable answer clears the failure. With no answers and no text, the failure becomes "no
    // engine reached".
    if (answered > 0) failure.clear();
    if (answered == 0 && failure.empty()) failure = "no engine reached";
    // Handles the deletions posted during the run, since no event loop runs here to process them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::string out;
    if (format == "json") {
        out = "{\"rows\": [";
        bool first = true;
        for (const auto &r : list->Rows()) {
            if (r.caption.empty()) continue;  // the "Nothing found for" notice
            out += std::string(first ? "\n" : ",\n") + "  {\"site\": " + qm::cli::JsonString(r.subItems[qm::kSite]) +
                   ", \"location\": " + qm::cli::JsonString(r.subItems[qm::kLocation]) +
                   ", \"source\": " + qm::cli::JsonString(r.subItems[qm::kSource]) +
                   ", \"description\": " + qm::cli::JsonString(r.subItems[qm::kDescription]) +
                   ", \"url\": " + qm::cli::JsonString(r.subItems[qm::kUrl]) + "}";
            first = false;
        }
        // The closing bracket depends on whether any row was written: an empty list gives "[]".
        out += first ? "],\n \"engines\": [" : "\n ],\n \"engines\": [";
        first = true;
        for (const auto &e : report) {
            out += std::string(first ? "\n" : ",\n") + "  {\"name\": " + qm::cli::JsonString(e.name) +
                   ", \"origin\": " + qm::cli::JsonString(e.origin) + ", \"pages\": " + std::to_string(e.pages) + ", \"results\": " + std::to_string(e.results) +
                   ", \"status\": " + qm::cli::JsonString(PublicStatus(e)) + ", \"ms\": " +
                   (e.ms < 0 ? std::string("null") : std::to_string(e.ms)) + ", \"bytes\": " + std::to_string(e.bytes) +
                   ", \"duplicates\": " + std::to_string(e.duplicates) + ", \"merged\": " + std::to_string(e.merged) +
                   ", \"error\": " + (e.error.empty() ? std::string("null") : qm::cli::JsonString(e.error)) +
                   ", \"note\": " + (e.note.empty() ? std::string("null") : qm::cli::JsonString(e.note)) + "}";
            first = false;
        }
        out += first ? "],\n" : "\n ],\n";
        out += " \"sites\": " + std::to_string(sites) + ",\n \"answered\": " + std::to_string(answered) +
               ",\n \"summary\": " + qm::cli::JsonString(summary) + "}\n";
        out = qm::cli::WithJsonError(std::move(out), failure);
    } else {
        // TSV prints five columns per site, with no header and no engine report, and skips the
        // notice row.
        for (const auto &r : list->Rows()) {
            if (r.caption.empty()) continue;
            out += qm::cli::TsvField(r.subItems[qm::kSite]) + "\t" + qm::cli::TsvField(r.subItems[qm::kLocation]) +
                   "\t" + qm::cli::TsvField(r.subItems[qm::kSource]) + "\t" +
                   qm::cli::TsvField(r.subItems[qm::kDescription]) + "\t" + qm::cli::TsvField(r.subItems[qm::kUrl]) +
                   "\n";
        }
    }
    // The results are printed before the export and before the exit status is decided, so they
    // appear even when the export fails or no engine answered.
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (!exportFile.empty()) {
        // The export is given the home pages of the built-in, live and group-file engines.
        qm::SetExportEngineHomes(qm::AllEngineHomes(table, live, &templates));
        if (!qm::ExportWebResultPage(session.Root(), list->Rows(), exportFile)) {
            std::fprintf(stderr, "quillmar-cli search: %s (%s)\n", qm::kExportDiskError, exportFile.c_str());
            return 1;
        }
    }
    // The exit status is 3 when no engine answered, with the summary on stderr. The export has
    // already been tried by then.
    if (answered == 0) {
        std::fprintf(stderr, "quillmar-cli search: %s\n", summary.c_str());
        return 3;
    }
    // When the only row is the notice, its text goes to stderr and the exit status stays 0.
    if (list->Count() == 1 && list->Row(0).caption.empty())
        std::fprintf(stderr, "%s\n", qm::cli::Shown(list->Row(0).subItems[qm::kSite]).c_str());
    return 0;
}

const qm::cli::CommandRegistration kRegistration("search", kUsage, RunSearch);

}  // namespace

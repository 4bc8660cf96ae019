// quillmar-cli news-search: a whole newsgroup article search, through the controller the
// window's NEWS page drives.
#include "cli/VerticalCli.h"
#include "search/ExpandQuery.h"

#include <cstdlib>

namespace {

// Shared by Fail and the command registration, so the error message and the command's help show
// the same text.
constexpr const char *kUsage =
    "[--group TEXT] [--lang N] [--collapsed] [--max N] [--per-engine] [--format tsv|json] [--export FILE] QUERY...\n"
    "               --export writes the page of \"Save article(s) to a file\"";

// Prints the message and the usage to stderr, then returns 2, the status this command gives for
// any bad argument.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli news-search: %s\nusage: quillmar-cli news-search %s\n", message.c_str(), kUsage);
    return 2;
}

// Accepts an optional leading minus followed by at least one digit: "42" and "-3" pass; "-" fails
// because the minus itself is not a digit, and "" fails because the index equals the size.
bool IsNumber(const std::string &v) {
    size_t i = v.size() > 1 && v[0] == '-' ? 1 : 0;
    return i < v.size() && v.find_first_not_of("0123456789", i) == std::string::npos;
}

int RunNewsSearch(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    std::string format = "tsv", exportFile, max;
    qm::NewsRestriction restriction;
    bool collapsed = false, perEngine = false, haveMax = false;
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--group", "--lang", "--max", "--format", "--export"}, {"--collapsed", "--per-engine"},
        [&](const std::string &a, const std::string &v) -> std::string {
            // Either a group or a language opens the restriction, so each one alone is enough to
            // narrow the search.
            if (a == "--group") restriction.group = v, restriction.open = true;
            if (a == "--lang") {
                if (!IsNumber(v)) return "--lang needs a number";
                restriction.language = std::atoi(v.c_str());
                restriction.open = true;
            }
            if (a == "--max") {
                if (!IsNumber(v)) return "--max needs a number";
                max = v, haveMax = true;
            }
            if (a == "--format") format = v;
            if (a == "--export") {
                if (v.empty()) return "--export needs a file";
                exportFile = v;
            }
            if (a == "--collapsed") collapsed = true;
            if (a == "--per-engine") perEngine = true;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "tsv" && format != "json") return Fail("unknown format " + format);
    // Checked after all options are read, so --collapsed wins over --group and --lang in any
    // order: their values stay set, but the restriction is closed.
    if (collapsed) restriction.open = false;
    const std::string typed = qm::cli::JoinWords(words);
    // The words are joined and kept as typed for Start. Only PrepareQuery's result is tested, so a
    // query it reduces to nothing is refused with status 2 before a session is opened.
    if (qm::PrepareQuery(typed).empty()) return Fail("no query");

    qm::cli::WebCliSession session;
    if (!session.Open(g, "news-search")) return 1;
    // Starts from the session's saved settings. Then --max and --per-engine override them, and
    // mute keeps the run silent.
    qm::NewsOptions options = qm::NewsOptionsFrom(session.Opts());
    if (haveMax) options.maximum = qm::CStyleNumber(max);
    if (perEngine) options.resultMode = 1;
    options.mute = true;
    // The lambda captures the options by value, so every time the search asks for its settings it
    // gets this fixed copy.
    qm::NewsSearch search(qm::cli::CliVerticalHost(session, "news-search"), [options] { return options; });
    // Set before Start, so the run that Start begins already uses the restriction.
    search.Restriction() = restriction;
    search.Controller().Start(typed);
    // The export runs after the search has finished and writes the page the results left. Its
    // failure turns the exit status into 1; otherwise FinishVerticalRun's status is returned.
    const int status = qm::cli::FinishVerticalRun(true, search.Controller(), format, search.Live());
    if (!exportFile.empty() && !search.ExportPage(exportFile)) {
        std::fprintf(stderr, "quillmar-cli news-search: %s (%s)\n", qm::kExportDiskError, exportFile.c_str());
        return 1;
    }
    return status;
}

const qm::cli::CommandRegistration kRegistration("news-search", kUsage, RunNewsSearch);

}  // namespace

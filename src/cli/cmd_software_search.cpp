// quillmar-cli software-search: a whole software search (C|NET and TuCows), through the
// controller the window's PRG page drives.
#include "cli/VerticalCli.h"
#include "search/ExpandQuery.h"

namespace {

constexpr const char *kUsage = "[--mode all|any|exact|bool] [--format tsv|json] QUERY...";

// Prints the message and the usage to stderr and returns 2, the status for every argument error in
// this command.
int Fail(const std::string &message) {
    std::fprintf(stderr, "quillmar-cli software-search: %s\nusage: quillmar-cli software-search %s\n",
                 message.c_str(), kUsage);
    return 2;
}

// The mode defaults to All and the format to tsv. An unparsable --mode makes the callback return
// text, which SplitArguments passes back as the error.
int RunSoftwareSearch(const qm::cli::GlobalOptions &g, std::vector<std::string> args) {
    qm::SearchMode mode = qm::SearchMode::All;
    std::string format = "tsv";
    std::vector<std::string> words;
    const std::string error = qm::cli::SplitArguments(
        args, {"--mode", "--format"}, {},
        [&](const std::string &a, const std::string &v) -> std::string {
            if (a == "--mode" && !qm::cli::ParseMode(v, mode)) return "unknown mode " + v;
            if (a == "--format") format = v;
            return "";
        },
        words);
    if (!error.empty()) return Fail(error);
    if (format != "tsv" && format != "json") return Fail("unknown format " + format);
    const std::string typed = qm::cli::JoinWords(words);
    // PrepareQuery is used only to reject a query that prepares to nothing. The typed text itself
    // is what Start receives.
    if (qm::PrepareQuery(typed).empty()) return Fail("no query");

    qm::cli::WebCliSession session;
    if (!session.Open(g, "software-search")) return 1;
    qm::SoftwareSearch search(qm::cli::CliVerticalHost(session, "software-search"));
    search.SetMode(mode);
    search.Controller().Start(typed);
    // FinishVerticalRun gets the controller, the format and the Live value, and its return value
    // becomes the exit status.
    return qm::cli::FinishVerticalRun(false, search.Controller(), format, search.Live());
}

const qm::cli::CommandRegistration kRegistration("software-search", kUsage, RunSoftwareSearch);

}  // namespace

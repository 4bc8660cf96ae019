// The newsgroup and software subcommands run as a user would: --demo searches give rows of
// every engine, write the cache and the export; bad arguments exit 2 and write nothing.
#include "toolkit/AtomicFile.h"

#include "cli/CliRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using Outcome = qm::test::CliOutcome;

// Each call runs the program once with these arguments; the tests check the exit code and the out
// and err text of the outcome.
Outcome RunCliWith(const QStringList &args) { return qm::test::RunCliProgram(args); }

// Counts every match, overlapping ones too, since each search restarts one byte past the last hit:
// Count("aaa", "aa") is 2. An empty pattern matches at each position and counts text.size() + 1.
size_t Count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(CliVertical, DemoSearchesCachesAndExport) {
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home"), page = tmp.filePath("news.htm");
    // The query words "big" and "cat" go in as two arguments; the cache file checked below joins
    // them with "+".
    Outcome r = RunCliWith({"--home", home, "--demo", "news-search", "--format", "json", "--export", page, "big", "cat"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The rows in the JSON and the links in the exported page are expected to have the same total,
    // so every row found reaches the export.
    EXPECT_EQ(Count(r.out, "\"source\": \"GoogleNews\""), 37u);
    EXPECT_NE(r.out.find("\"pages\": 5"), std::string::npos);
    EXPECT_TRUE(QFileInfo::exists(home + "/Cache/NEWSSearch/big+cat.newssearch"));
    std::string html;
    ASSERT_TRUE(qm::ReadWholeFile(page.toStdString(), html));
    EXPECT_EQ(Count(html, "target=\"_blank\">big cat article"), 37u);

    // The software search in exact mode gives rows from both C|NET and TuCows, the same number
    // from each, and writes its cache under SoftSearch.
    r = RunCliWith({"--home", home, "--demo", "software-search", "--format", "json", "--mode", "exact", "big"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(Count(r.out, "\"source\": \"C|NET\""), 17u);
    EXPECT_EQ(Count(r.out, "\"source\": \"TuCows\""), 17u);
    EXPECT_TRUE(QFileInfo::exists(home + "/Cache/SoftSearch/big.prgsearch"));

    // A demo search that finds nothing still exits 0: stdout stays empty and the "Nothing found"
    // notice goes to stderr.
    r = RunCliWith({"--home", home, "--demo", "news-search", "nothing"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Nothing found for < nothing >..."), std::string::npos);
}

TEST(CliVertical, BadArgumentsWriteNothing) {
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home");
    // Each case breaks one argument rule: an unknown language, --max with no value, an unknown
    // mode, no query at all, an unknown kind, or software-detail with nothing to show.
    for (const QStringList &args :
         {QStringList{"news-search", "--lang", "x", "q"}, QStringList{"news-search", "--max"},
          QStringList{"software-search", "--mode", "most", "q"}, QStringList{"news-search"},
          QStringList{"urls", "--kind", "ftp", "q"}, QStringList{"software-detail"}}) {
        const Outcome r = RunCliWith(QStringList{"--home", home} + args);
        EXPECT_EQ(r.exit, 2) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
        // The newsgroup cache folder must stay empty after each run, so no bad argument gets as
        // far as a search.
        EXPECT_TRUE(QDir(home + "/Cache/NEWSSearch").isEmpty()) << args.join(' ').toStdString();
    }
}

// Each vertical page runs its one list: the built-in rows and the live engines of its kind;
// without a route the placeholders retire, and the newsgroup page says there is no service.
TEST(CliVertical, OneListPerPageWithTheLiveEngines) {
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home");
    struct Case {
        QStringList args;
        std::vector<std::string> sources;  // built-in and live
    } cases[] = {
        {{"software-search"}, {"C|NET", "GitHub", "Debian packages", "Flathub"}},
        {{"forums", "search"}, {"Delphi Center", "Stack Overflow", "Hacker News", "Lemmy"}},
        {{"mp3", "search"}, {"KaZaA", "Internet Archive"}},
    };
    for (const Case &c : cases) {
        // Every page gets the same query "vim" with --demo and JSON output, so each list holds
        // both its built-in rows and its live engines.
        const Outcome r = RunCliWith(QStringList{"--home", home, "--demo"} + c.args + QStringList{"--format", "json", "vim"});
        ASSERT_EQ(r.exit, 0) << r.err;
        for (const auto &s : c.sources) EXPECT_GT(Count(r.out, "\"source\": \"" + s + "\""), 0u) << s;
        // The first source of each case is built-in and the rest are live, so at least
        // sources.size() - 1 rows must be marked live.
        EXPECT_GE(Count(r.out, "\"origin\": \"live\""), c.sources.size() - 1);
    }

    // The demo's answer is cached; a search in which no engine can run keeps that cache.
    ASSERT_EQ(RunCliWith({"--home", home, "--demo", "news-search", "vim"}).exit, 0);
    std::string cached;
    // The demo run above leaves this cache; its bytes are kept to compare after the run without
    // --demo.
    ASSERT_TRUE(qm::ReadWholeFile((home + "/Cache/NEWSSearch/vim.newssearch").toStdString(), cached));
    // Without --demo no newsgroup engine can run: the command exits 3, keeps the cache byte for
    // byte, and reports the engine as retired, with the reason both on stderr and in the JSON.
    const Outcome news = RunCliWith({"--home", home, "news-search", "--format", "json", "vim"});
    std::string after;
    ASSERT_TRUE(qm::ReadWholeFile((home + "/Cache/NEWSSearch/vim.newssearch").toStdString(), after));
    EXPECT_EQ(after, cached);
    EXPECT_EQ(news.exit, 3);
    EXPECT_NE(news.err.find("no public newsgroup search service"), std::string::npos) << news.err;
    EXPECT_NE(news.out.find("\"status\": \"retired\""), std::string::npos) << news.out;
    EXPECT_NE(news.out.find("\"error\": \"no public newsgroup search service\""), std::string::npos) << news.out;

    // The engine list shows each engine's kind and origin; the built-in GoogleNews stays listed,
    // enabled yet retired.
    const Outcome list = RunCliWith({"--home", home, "engines", "list", "--format", "json"});
    ASSERT_EQ(list.exit, 0) << list.err;
    for (const char *entry : {"\"name\": \"GitHub\", \"kind\": \"software\", \"origin\": \"live\"",
                              "\"name\": \"Lemmy\", \"kind\": \"forum\", \"origin\": \"live\"",
                              "\"name\": \"Internet Archive\", \"kind\": \"mp3\", \"origin\": \"live\"",
                              "\"name\": \"GoogleNews\", \"kind\": \"news\", \"origin\": \"built-in\", \"enabled\": true, "
                              "\"retired\": true",
                              "\"name\": \"Wikipedia\", \"kind\": \"web\", \"origin\": \"live\""})
        EXPECT_NE(list.out.find(entry), std::string::npos) << entry;

    // A probe of engines of several pages, each through its page's search.
    const Outcome check =
        RunCliWith({"--home", home, "--demo", "engines", "check", "--engines", "GitHub,Internet Archive,Wiby", "--format", "json"});
    ASSERT_EQ(check.exit, 0) << check.err;
    for (const char *entry : {"\"name\": \"Wiby\", \"kind\": \"web\", \"verdict\": \"working\"",
                              "\"name\": \"GitHub\", \"kind\": \"software\", \"verdict\": \"working\", \"results\": 10",
                              "\"name\": \"Internet Archive\", \"kind\": \"mp3\", \"verdict\": \"working\""})
        EXPECT_NE(check.out.find(entry), std::string::npos) << entry << "\n" << check.out;
    // Exactly three "name" keys show that only the engines given to --engines were probed.
    EXPECT_EQ(Count(check.out, "\"name\""), 3u);
}

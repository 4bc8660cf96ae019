// The one engine list: retired built-in rows, the live file and its switches, and blocked
// engines resting on a scripted clock, across runs and searches.
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include "ScriptedWeb.h"
#include "engines/web/EngineList.h"
#include "engines/web/WebBotEngine.h"
#include "engines/web/WebEngineTable.h"
#include "net/NetConfig.h"
#include "search/EngineRest.h"

namespace qm {
namespace {

// Traces the doubling: the first block at now 1,000,000 rests 1800 s, and moving now by exactly
// that length ends the rest, so the next block rests 3600 s and the third 7200 s; the unchecked
// fourth block then rests 14400 s (240 minutes), which the second instance must find in the file.
TEST(EngineRest, RestsDoubleOnRepeatsAndLastAcrossRuns) {
    QTemporaryDir dir;
    // The Engines folder does not exist yet inside the temporary directory, so the read-back after
    // the scope holds only if saving handles that path.
    const std::string file = dir.path().toStdString() + "/Engines/Resting.txt";
    int64_t now = 1'000'000;
    // The lambda captures now by reference, so each change to now moves the clock of both
    // EngineRest instances.
    auto clock = [&now] { return now; };
    {
        EngineRest rest(file, clock);
        const int64_t expected[] = {30 * 60, 60 * 60, 120 * 60};
        for (int64_t length : expected) {
            // The engine is named "Bing", "bing" and "BING" across calls and every check still
            // matches, so rests are looked up without regard to case.
            EXPECT_EQ(rest.Blocked("Bing") - now, length);
            now += length;  // the rest has ended when the next block comes
            EXPECT_FALSE(rest.Resting("bing"));
        }
        // This fourth block is what the next instance reads back; closing the scope destroys rest
        // before the file is opened again.
        rest.Blocked("Bing");
    }
    EngineRest again(file, clock);  // a new run reads the file
    EXPECT_EQ(again.RestingUntil("BING"), now + 240 * 60);
    // Ten more doublings from 240 minutes would far exceed any cap, so the check shows each rest
    // is clamped to kLongestRestSeconds.
    for (int i = 0; i < 10; ++i) again.Blocked("Bing");
    EXPECT_EQ(again.RestingUntil("Bing") - now, EngineRest::kLongestRestSeconds);
    again.Clear("Bing");  // "Try again now", or it answered: the next block rests 30 minutes
    EXPECT_FALSE(again.Resting("Bing"));
    EXPECT_EQ(again.Blocked("Bing") - now, 30 * 60);
    // IsoTime formats epoch seconds as a UTC ISO 8601 string ending in Z, without using the clock.
    EXPECT_EQ(EngineRest::IsoTime(1'800'000'000), "2027-01-15T08:00:00Z");
}

TEST(EngineList, RetiredRowsLiveFileAndSwitches) {
    // Placeholder hosts nobody routes are retired; a route to the host, or to every host, brings them back.
    struct Case {
        const char *routes;
        const char *host;
        bool retired;
    } cases[] = {
        {"", "www.altavista.example", true},
        {"", "en.wikipedia.org", false},
        {"www.altavista.example:80:127.0.0.1:8080", "www.altavista.example", false},
        {"www.other.example:80:127.0.0.1:8080", "www.altavista.example", true},
        {"::127.0.0.1:8080", "www.altavista.example", false},
    };
    for (const auto &c : cases) {
        SetConnectTo(c.routes);
        EXPECT_EQ(IsRetiredHost(c.host), c.retired) << c.routes << " " << c.host;
    }
    // With the routes cleared, every built-in row is retired, so the count of true flags equals
    // kWebEngineCount.
    SetConnectTo("");
    const auto table = BuildWebEngineTable();
    const auto retired = RetiredWebRows();
    EXPECT_EQ(std::count(retired.begin(), retired.end(), true), kWebEngineCount);

    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    TemplateEngineTable live;
    TemplateEngineTable every;
    // Passing std::nullopt loads the engines of every page; empty Notes means the bundled file
    // loaded without complaints.
    ASSERT_TRUE(LoadLiveEngines(every, root, std::nullopt));  // the bundled file, every page's engines
    EXPECT_TRUE(every.Notes().empty()) << every.Notes().front();
    ASSERT_TRUE(LoadLiveEngines(live, root));  // the web search's
    // Each DefinitionSwitches is a fresh object over the same file, so ApplyTo sees both switches
    // only if Set writes them to the file.
    DefinitionSwitches(SwitchesFile(root)).Set("Brave", true);
    DefinitionSwitches(SwitchesFile(root)).Set("Wiby", false);
    DefinitionSwitches(SwitchesFile(root)).ApplyTo(live);
    // A fixed clock at 100 s; one block is enough to list the engine as resting.
    EngineRest rest(RestFile(root), [] { return int64_t(100); });
    rest.Blocked("Bing");
    std::vector<std::string> got;
    // ListEngines merges the built-in table with the live table; with no routes, every row that is
    // not live must be a retired built-in row.
    for (const auto &e : ListEngines(table, {}, live, nullptr, &rest))
        if (e.origin == EngineOrigin::Live)
            got.push_back(e.name + (e.enabled ? " on" : " off") + (e.restingUntil ? " resting" : ""));
        else
            EXPECT_TRUE(e.retired) << e.name;
    EXPECT_EQ(got, (std::vector<std::string>{"Wikipedia on", "Mojeek on", "DuckDuckGo on", "Bing on resting",
                                             "Yahoo on", "Brave on", "Wiby off", "Mwmbl off"}));

    // The data folder's own copy replaces the bundled file.
    QDir(dir.path()).mkpath("Engines");
    QFile own(dir.path() + "/Engines/Live.grp");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<#FILES>\nMine\n</#FILES>\n<%Mine>\nALLURL = GET https://mine.example/?q=[QRY]\n</%Mine>\n");
    own.close();
    ASSERT_TRUE(LoadLiveEngines(live, root));
    ASSERT_EQ(live.Count(), 1u);
    EXPECT_EQ(live.Definitions()[0].engineName, "Mine");
}

TEST(EngineList, RetiredRowsStartNothingAndBlockedEnginesRest) {
    test::ScriptedWeb web;
    auto builtIn = BuildWebEngineTable();
    std::unique_ptr<ResultListModel> list(ResultListModel::CreateWebList());
    WebSearchEnvironment env;
    env.makeClient = web.Factory();
    // Every built-in row is forced to be retired, so the web search must start no requests and
    // report each row as retired with kRetiredText.
    env.retiredRows = [] { return std::vector<bool>(kWebEngineCount, true); };
    UseBuiltInReaders(env);
    TemplateEngineTable defs;
    ASSERT_TRUE(defs.LoadEngineGroupText(
        "<#FILES>\nA\nB\n</#FILES>\n<%A>\nALLURL = GET https://a.example/?q=[QRY]\nBlockStatus = 429\n"
        "LinkTemplate = <r>[URL]|[TITLE]|[TEXT]</r>\n</%A>\n<%B>\nALLURL = GET https://b.example/?q=[QRY]\n"
        "LinkTemplate = <r>[URL]|[TITLE]|[TEXT]</r>\n</%B>\n"));
    int64_t now = 5000;
    EngineRest rest({}, [&now] { return now; });
    {
        WebSearchController webSearch(builtIn, *list, env);
        webSearch.StartWebSearch("cat");
        EXPECT_TRUE(web.log.empty());  // retired rows start nothing
        ASSERT_EQ(webSearch.Report().size(), size_t(kWebEngineCount));
        for (const auto &r : webSearch.Report()) {
            EXPECT_EQ(r.status, "retired");
            EXPECT_EQ(r.note, kRetiredText);
        }
        EXPECT_EQ(webSearch.Status().Taking(), 0);

        TemplateSearchController search(defs, webSearch);
        search.SetOrigin("live");
        search.SetRest(&rest);
        web.pages["https://a.example/?q=cat"] = {429, "slow down"};
        web.pages["https://b.example/?q=cat"] = {200, "<r>https://cat.example/|Cat|About cats</r>"};
        // status of A in three searches: blocked, then resting (no request), then after the
        // rest blocked again with a doubled rest
        struct Step {
            int64_t at;
            const char *statusA;
            int requestsA;
            int64_t restLength;
        } steps[] = {{5000, "blocked", 1, 30 * 60}, {5000 + 60, "resting", 1, 30 * 60}, {5000 + 1801, "blocked", 2, 60 * 60}};
        for (const auto &s : steps) {
            now = s.at;
            search.StartTemplateSearch("cat");
            EXPECT_EQ(search.Report()[0].status, s.statusA);
            EXPECT_EQ(search.Report()[0].origin, "live");
            EXPECT_EQ(search.Report()[1].status, "ok");
            EXPECT_EQ(web.Count("https://a.example/?q=cat"), s.requestsA);
            // The status note for A is the RestingText of the time its rest ends, in every step.
            EXPECT_EQ(search.Status().At(0).note, EngineRest::RestingText(rest.RestingUntil("A")));
            EXPECT_EQ(rest.RestingUntil("A") - (s.at == 5000 + 60 ? 5000 : s.at), s.restLength);
        }
        rest.Clear("A");  // "Try again now"
        web.pages["https://a.example/?q=cat"] = {200, "<r>https://cat2.example/|Cat 2|More cats</r>"};
        search.StartTemplateSearch("cat");
        EXPECT_EQ(search.Report()[0].status, "ok");
        // This Blocked call blocks A again, and its 30-minute length shows that the successful
        // answer reset the doubling.
        EXPECT_EQ(rest.Blocked("A") - now, 30 * 60);  // it answered: the count started over
    }
    // Flushes deferred deletions so that objects released with deleteLater are freed before the
    // test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace qm

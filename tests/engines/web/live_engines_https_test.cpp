// The bundled live definitions against the fake web's imitations of their services, over
// HTTPS with the fake web's test authority and the program's own client: rows with real
// addresses, further pages, block pages reported as blocked, changed layouts told apart.
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "engines/web/EngineList.h"
#include "engines/web/HttpClientAdapter.h"
#include "engines/web/WebBotEngine.h"
#include "engines/web/WebEngineTable.h"
#include "fakeweb/Server.h"
#include "net/NetConfig.h"
#include "search/EngineRest.h"
#include "support/SharedFakeWeb.h"

namespace qm {
namespace {

struct Outcome {
    EngineReport report;
    std::vector<std::string> locations, urls;
    std::string reason;
};

// Runs one live engine of the bundled file for `query`.
Outcome RunLive(const std::string &engine, const std::string &query) {
    QTemporaryDir home;
    TemplateEngineTable live;
    EXPECT_TRUE(LoadLiveEngines(live, home.path().toStdString()));
    const int i = live.Find(engine);
    EXPECT_GE(i, 0) << engine;
    live.Definitions()[size_t(i)].included = 1;
    auto builtIn = BuildWebEngineTable();
    std::unique_ptr<ResultListModel> list(ResultListModel::CreateWebList());
    WebSearchEnvironment env;
    env.makeClient = MakeHttpClientFactory();
    UseBuiltInReaders(env);
    Outcome out;
    {
        WebSearchController web(builtIn, *list, env);
        TemplateSearchController search(live, web);
        std::vector<int> only{i};
        search.StartTemplateSearch(query, &only);
        out.report = search.Report()[size_t(i)];
        out.reason = search.Status().At(i).reason;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &r : list->Rows())
        if (!r.caption.empty()) {
            out.locations.push_back(r.subItems[kLocation]);
            out.urls.push_back(r.subItems[kUrl]);
        }
    return out;
}

class LiveEngines : public ::testing::Test {
protected:
    void SetUp() override { fakeweb::RouteEverythingTo(test::SharedFakeWeb()); }
    void TearDown() override { fakeweb::Unroute(); }
};

TEST_F(LiveEngines, EachDefinitionReadsItsServiceOverHttps) {
    struct Case {
        const char *engine;
        int pages;               // pages read for "big cat" (the bundled limit is 3)
        const char *clickHost;   // a click-through host no row may keep ("" when none)
    } cases[] = {
        {"Wikipedia", 3, ""},          {"Mojeek", 3, ""},  {"DuckDuckGo", 1, "duckduckgo.com/l/"},
        {"Bing", 3, "bing.com/ck/"},   {"Yahoo", 3, "r.search.yahoo.com"},
        {"Brave", 3, ""},              {"Wiby", 3, ""},    {"Mwmbl", 1, ""},
    };
    for (const auto &c : cases) {
        const Outcome o = RunLive(c.engine, "big cat");
        EXPECT_EQ(o.report.status, "ok") << c.engine << ": " << o.reason;
        EXPECT_EQ(o.report.pages, c.pages) << c.engine;
        EXPECT_GE(o.locations.size(), size_t(c.pages) * 3) << c.engine;
        for (size_t r = 0; r < o.locations.size(); ++r) {
            EXPECT_EQ(o.locations[r].rfind("http", 0), 0u) << c.engine << ": " << o.locations[r];
            if (*c.clickHost) EXPECT_EQ(o.locations[r].find(c.clickHost), std::string::npos) << o.locations[r];
            EXPECT_EQ(o.urls[r], "") << c.engine;  // no click-through address is kept
        }
    }
}

TEST_F(LiveEngines, BlockPagesAndChangedLayoutsAreToldApart) {
    struct Case {
        const char *engine;
        bool json;  // a JSON answer without its list is unreadable whatever its size
    } cases[] = {{"Wikipedia", true}, {"Mojeek", false}, {"DuckDuckGo", false}, {"Bing", false},
                 {"Yahoo", false},    {"Brave", false},  {"Wiby", true},        {"Mwmbl", true}};
    for (const auto &[engine, json] : cases) {
        const Outcome blocked = RunLive(engine, "big qmblocked cat");
        EXPECT_EQ(blocked.report.status, "blocked") << engine << ": " << blocked.reason;
        EXPECT_EQ(blocked.reason.rfind("blocked", 0), 0u) << engine;
        EXPECT_TRUE(blocked.locations.empty()) << engine;
        const Outcome changed = RunLive(engine, "big qmchanged cat");
        EXPECT_NE(changed.report.status, "blocked") << engine;
        EXPECT_TRUE(changed.locations.empty()) << engine;
        if (json) EXPECT_EQ(changed.reason, kUnreadableReason) << engine;
        const Outcome empty = RunLive(engine, "big qmempty cat");
        EXPECT_NE(empty.report.status, "blocked") << engine;
        EXPECT_TRUE(empty.locations.empty()) << engine;
    }
}

}  // namespace
}  // namespace qm

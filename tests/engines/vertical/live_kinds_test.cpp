// The software, forum and MP3 searches with the live engines of their kind, over HTTPS
// against the fake web's imitations of today's services: one list mixing built-in and defined
// rows, each column filled as the definition says, and the services' limit answers resting
// the engine until the time the service named.
#include "engines/vertical/ForumMp3Search.h"
#include "engines/web/DefinitionAnswers.h"
#include "engines/web/HttpClientAdapter.h"
#include "fakeweb/Server.h"
#include "net/NetConfig.h"
#include "support/SharedFakeWeb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace qm {
namespace {

enum class Page { Software, Forum, Mp3 };

struct Outcome {
    std::vector<ResultRow> rows;
    std::vector<EngineReport> engines;  // built-in rows, then the live ones
    int64_t restingUntil = 0;           // of the engine asked for
};

class LiveKinds : public ::testing::Test {
protected:
    void SetUp() override {
        fakeweb::RouteEverythingTo(test::SharedFakeWeb());
        host.makeClient = MakeHttpClientFactory();
        host.dataRoot = [this] { return dir.path().toStdString(); };
        host.mute = [] { return true; };
        host.liveEngines = true;
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // One search of `page` with the built-in rows and, of the live engines, `engine` only.
    // Naming the engine tries it now, as "Try again now" does (its rest ends); with `name`
    // false every live engine of the page takes part as its switch says.
    Outcome Search(Page page, const std::string &engine, const std::string &query, bool name = true) {
        Outcome out;
        auto collect = [&](VerticalSearchController &c, LiveKindEngines *live) {
            out.rows = c.List().Rows();
            out.engines = c.Report();
            for (const auto &r : live->Engines().Report()) out.engines.push_back(r);
            out.restingUntil = live->Rest().RestingUntil(engine);
        };
        auto only = [&](LiveKindEngines *live) {
            if (!name) return;
            const int i = live->Table().Find(engine);
            EXPECT_GE(i, 0) << engine;
            live->Only({i});
        };
        if (page == Page::Software) {
            SoftwareSearch s(host);
            only(s.Live());
            s.Controller().Start(query);
            collect(s.Controller(), s.Live());
        } else {
            PlainVerticalSearch s(page == Page::Forum ? ForumKind() : Mp3Kind(), host);
            only(s.Live());
            s.Controller().Start(query);
            collect(s.Controller(), s.Live());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return out;
    }

    static const EngineReport *Report(const Outcome &r, const std::string &name) {
        for (const auto &e : r.engines)
            if (e.name == name) return &e;
        return nullptr;
    }

    QTemporaryDir dir;
    VerticalHost host;
};

bool StartsWith(const std::string &s, const std::string &p) { return s.rfind(p, 0) == 0; }

TEST_F(LiveKinds, EachServiceFillsItsPagesColumns) {
    // Columns: software Name 0, Type 1, Size 2, Comments 3, Source 4, Description 5, URL 6,
    // HomePage 7; forum Forum 0, Type 1, Source 2, Description 3, URL 4; MP3 Title 0, Size 1,
    // Description 2, Source 3, URL 4.
    struct Case {
        Page page;
        const char *engine;
        size_t source, url;
        const char *urlPrefix;
        std::map<size_t, std::string> contains;  // column -> a text every row of it holds
        int minRows;
    } cases[] = {
        {Page::Software, "GitHub", 4, 6, "https://github.com/", {{0, "/"}, {3, " stars"}}, 60},
        {Page::Software, "Debian packages", 4, 6, "https://packages.debian.org/", {}, 2},
        {Page::Software, "Flathub", 4, 6, "https://flathub.org/apps/", {}, 5},
        {Page::Forum, "Stack Overflow", 2, 4, "https://stackoverflow.com/questions/", {{1, "Stack Overflow, score "}}, 60},
        {Page::Forum, "Hacker News", 2, 4, "http", {{1, "Hacker News, "}}, 40},
        {Page::Forum, "Lemmy", 2, 4, "http", {{1, ", score "}}, 40},
        {Page::Mp3, "Internet Archive", 3, 4, "https://archive.org/details/", {{1, " MB"}}, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engine);
        const Outcome run = Search(c.page, c.engine, "vim editor");
        int mine = 0, builtIn = 0;
        for (const ResultRow &r : run.rows) {
            if (r.caption.empty()) continue;
            if (r.subItems[c.source] != c.engine) {
                ++builtIn;
                continue;
            }
            ++mine;
            EXPECT_FALSE(r.subItems[0].empty());
            EXPECT_TRUE(StartsWith(r.subItems[c.url], c.urlPrefix)) << r.subItems[c.url];
            for (const auto &[column, text] : c.contains)
                EXPECT_NE(r.subItems[column].find(text), std::string::npos) << column << ": " << r.subItems[column];
            for (const std::string &cell : r.subItems)  // markup and references are gone
                EXPECT_TRUE(cell.find("&amp;") == std::string::npos && cell.find("<p>") == std::string::npos) << cell;
        }
        EXPECT_GE(mine, c.minRows);
        EXPECT_GT(builtIn, 0);  // the page's own engines fill the same list
        const EngineReport *e = Report(run, c.engine);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->origin, "live");
        EXPECT_EQ(e->status, "ok");
        EXPECT_EQ(e->results, mine);
    }
}

TEST_F(LiveKinds, FieldsWithoutValuesFallBack) {
    // Hacker News: a story without "url" links to its discussion; GitHub: a repository without
    // a licence says its stars only.
    const Outcome hn = Search(Page::Forum, "Hacker News", "vim");
    int discussions = 0;
    for (const auto &r : hn.rows)
        if (r.subItems.size() > 4 && r.subItems[2] == "Hacker News")
            discussions += StartsWith(r.subItems[4], "https://news.ycombinator.com/item?id=");
    EXPECT_GT(discussions, 0);
    const Outcome gh = Search(Page::Software, "GitHub", "vim");
    int starsOnly = 0;
    for (const auto &r : gh.rows)
        if (r.subItems.size() > 4 && r.subItems[4] == "GitHub")
            starsOnly += r.subItems[3].size() > 6 && r.subItems[3].find(", ") == std::string::npos;
    EXPECT_GT(starsOnly, 0);
}

TEST_F(LiveKinds, LimitAnswersRestTheEngineUntilTheServiceSays) {
    struct Case {
        Page page;
        const char *engine;
        int64_t restSeconds;  // what the imitation's limit answer names (Lemmy names nothing)
    } cases[] = {
        {Page::Software, "GitHub", 600},        // 403, X-RateLimit-Remaining: 0, X-RateLimit-Reset
        {Page::Forum, "Stack Overflow", 3600},  // throttle_violation, "... in 3600 seconds"
        {Page::Forum, "Hacker News", 120},      // 429, Retry-After: 120
        {Page::Forum, "Lemmy", EngineRest::kFirstRestSeconds},  // 429 alone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engine);
        const int64_t before = QDateTime::currentSecsSinceEpoch();
        const Outcome first = Search(c.page, c.engine, "vim qmlimit");
        const EngineReport *e = Report(first, c.engine);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->status, "blocked");
        EXPECT_NE(e->note.find("resting until"), std::string::npos) << e->note;
        EXPECT_GE(first.restingUntil, before + c.restSeconds - 2);
        EXPECT_LE(first.restingUntil, QDateTime::currentSecsSinceEpoch() + c.restSeconds + 2);

        const Outcome second = Search(c.page, c.engine, "vim", false);  // no request while it rests
        e = Report(second, c.engine);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->status, "resting");
        EXPECT_EQ(e->pages, 0);
        EXPECT_EQ(second.restingUntil, first.restingUntil);
    }
}

TEST_F(LiveKinds, BackoffReadsThePageThenWaits) {
    const int64_t before = QDateTime::currentSecsSinceEpoch();
    const Outcome run = Search(Page::Forum, "Stack Overflow", "vim qmbackoff");
    const EngineReport *e = Report(run, "Stack Overflow");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->status, "ok");
    EXPECT_EQ(e->pages, 1);  // no further page before the pause is over
    EXPECT_EQ(e->results, 30);
    EXPECT_NE(e->note.find("asked to wait"), std::string::npos) << e->note;
    EXPECT_GE(run.restingUntil, before + 5);
    EXPECT_LE(run.restingUntil, QDateTime::currentSecsSinceEpoch() + 6);
}

TEST_F(LiveKinds, AnAnswerOfAnotherShapeIsUnreadable) {
    const Outcome run = Search(Page::Mp3, "Internet Archive", "vim qmbroken");
    const EngineReport *e = Report(run, "Internet Archive");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->results, 0);
    EXPECT_EQ(e->error, kUnreadableReason);
}

// Column templates: alternatives, sizes, cut texts and links made of fields.
TEST(KindCells, TemplatesOverJsonFields) {
    TWebBot bot;
    bot.format = AnswerFormat::Json;
    bot.blankAs = "_";
    bot.kindColumns = {{"Title", "[creator] - [title] || [title]"},
                       {"Size", "[bytes:MB]"},
                       {"Description", "[text:12]"},
                       {"URL", "https://example.org/items/[id] || [home]"}};
    const std::vector<std::string> columns = {"Title", "Size", "Description", "Source", "URL"};
    struct Case {
        std::map<std::string, std::string> fields;
        std::vector<std::string> want;
    } cases[] = {
        {{{"creator", "A &amp; B"}, {"title", "<b>Song</b>"}, {"bytes", "3145728"}, {"text", "one two three four"},
          {"id", "x y/z"}},
         {"A & B - Song", "3.0 MB", "one two\u2026", "Engine", "https://example.org/items/x_y/z"}},
        {{{"title", "Song"}, {"bytes", "not a number"}, {"text", "short"}, {"home", "https://h.example/"}},
         {"Song", "not a number", "short", "Engine", "https://h.example/"}},
        {{}, {"", "", "", "Engine", ""}},
    };
    for (const Case &c : cases) {
        const FieldLookup field = [&c](std::string_view name) {
            const auto it = c.fields.find(std::string(name));
            return it == c.fields.end() ? std::string() : it->second;
        };
        EXPECT_EQ(KindCells(bot, columns, field, "Engine", "en"), c.want);
    }
}

TEST(KindCells, WhenAServiceSaysToComeBack) {
    const int64_t now = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
    struct Case {
        std::map<std::string, std::string> headers;
        const char *page;
        int64_t want;
    } cases[] = {
        {{{"Retry-After", "120"}}, "", now + 120},
        {{{"Retry-After", "Fri, 15 Jan 2027 08:05:00 GMT"}}, "", now + 300},  // `now` is 08:00:00 that day
        {{{"X-RateLimit-Remaining", "0"}, {"X-RateLimit-Reset", std::to_string(now + 600)}}, "", now + 600},
        {{{"X-RateLimit-Remaining", "3"}, {"X-RateLimit-Reset", std::to_string(now + 600)}}, "", 0},
        {{}, R"({"error_message":"too many requests from this IP, more requests available in 3600 seconds"})", now + 3600},
        {{{"Retry-After", "999999999"}}, "", now + 24 * 60 * 60},  // at most a day
        {{}, "nothing said", 0},
    };
    for (const Case &c : cases) {
        const FieldLookup header = [&c](std::string_view name) {
            const auto it = c.headers.find(std::string(name));
            return it == c.headers.end() ? std::string() : it->second;
        };
        EXPECT_EQ(RetryTimeOf(header, c.page, now), c.want) << c.page;
    }
    // The backoff field: seconds rounded up, at most a day (also for a number too big for an
    // integer), none for anything but a positive number.
    TWebBot bot;
    bot.backoffField = "backoff";
    const std::pair<const char *, int64_t> backoffs[] = {
        {R"({"backoff": 5})", 5},        {R"({"backoff": 0.2})", 1},  {R"({"backoff": 1e300})", 24 * 60 * 60},
        {R"({"backoff": -3})", 0},       {R"({"backoff": "9"})", 0},  {R"({"items": []})", 0},
    };
    for (const auto &[answer, want] : backoffs) EXPECT_EQ(BackoffSeconds(bot, answer), want) << answer;
}

}  // namespace
}  // namespace qm

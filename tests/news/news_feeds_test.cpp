// The feeds of the daily news: the bundled table, OPML both ways, the user's list in the data
// folder, and updates of nodes filled by feeds over the real client (merged newest first,
// each address once, conditional requests, broken and unreadable feeds).
#include "engines/web/HttpClientAdapter.h"
#include "fakeweb/Server.h"
#include "net/NetConfig.h"
#include "net/ServiceHosts.h"
#include "news/DailyNews.h"
#include "news/FeedReader.h"
#include "settings/DataRoot.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace qm;

// bytes stays empty when the bundled feed table is not found, and every node check below then
// fails on its own.
TEST(NewsFeeds, TheBundledTableFillsEveryNodeOfEveryGroup) {
    std::string bytes;
    for (const BundledFile &f : BundledResources())
        if (f.relativePath == kBundledFeedsFile) bytes = f.bytes;
    const std::vector<NewsFeed> feeds = ParseFeedTable(bytes);
    // Nodes are counted from 1 up to the number of children; 0 is the root and needs no feed.
    for (int g = 0; g < kNewsGroupCount; ++g)
        for (int n = 1; n <= int(SectionTree(g).children.size()); ++n)
            EXPECT_TRUE(std::any_of(feeds.begin(), feeds.end(), [&](const NewsFeed &f) { return f.group == g && f.node == n; }))
                << NewsGroupName(g) << " node " << n;
    // Lines that name no group, node or web address are left out.
    const auto some = ParseFeedTable(
        "x | before any group | https://a.example/\n[german]\n# comment\nSPORT | Sport | https://s.example/rss | AT\n"
        "2 | Inland | http://i.example/\nNOWHERE | X | https://x.example/\nSPORT | Y | ftp://y.example/\n[klingon]\n1 | Z | https://z.example/\n");
    // Tracing the table: the first line comes before any [group] and is dropped; [german] sets the
    // group; the comment line is skipped; the SPORT line becomes node 5 with its own tag AT; "2 |
    // Inland" gets node 2 and tag DE; NOWHERE names no node, the ftp address is not a web address,
    // and every line under [klingon] goes because that group is unknown.
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].node, 5);
    EXPECT_EQ(some[0].tag, "AT");
    EXPECT_EQ(some[1].node, 2);
    EXPECT_EQ(some[1].tag, "DE");
}

TEST(NewsFeeds, OpmlRoundTripAndLooseOutlines) {
    // The first feed has an & in its query and quotes and angle brackets in its name, so WriteOpml
    // must escape them and ReadOpml must restore them.
    const std::vector<NewsFeed> feeds = {{"https://a.example/rss?x=1&y=2", "A \"quoted\" <feed>", kEnglish, 5, "US", true},
                                         {"https://b.example/atom", "B", kDutch, 4, "NL", true},
                                         {"https://c.example/", "C", kEnglish, 1, "US", true}};
    std::vector<NewsFeed> back;
    std::string error;
    // kFrench and node 2 are only the defaults for outlines that name no place; every feed comes
    // back with its own group and node, so the file must carry them. The key leaves out the tag
    // and user flag, so those are not compared.
    ASSERT_TRUE(ReadOpml(WriteOpml(feeds), kFrench, 2, back, error)) << error;
    auto key = [](const NewsFeed &f) { return f.url + "|" + f.name + "|" + std::to_string(f.group) + "|" + std::to_string(f.node); };
    std::vector<std::string> want, got;
    for (const auto &f : feeds) want.push_back(key(f));
    for (const auto &f : back) got.push_back(key(f));
    // Sorting both sides means the order of the read feeds is not compared.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);

    // Another reader's file: folders of its own, feeds at the top; all go where they are told.
    back.clear();
    // The folder "Tech" is only nesting and does not become a node, and the name comes from title
    // or from text. The javascript: address, the blank host and the empty host are all dropped,
    // and both kept feeds land in the default group 3 and node 3.
    ASSERT_TRUE(ReadOpml("<opml version=\"1.0\"><body><outline text=\"Tech\"><outline type=\"rss\" title=\"T\" "
                         "xmlUrl=\"https://t.example/\"/></outline><outline type=\"rss\" text=\"U\" xmlUrl=\"https://u.example/\"/>"
                         "<outline text=\"bad\" xmlUrl=\"javascript:x\"/><outline text=\"no host\" xmlUrl=\"http://  \"/>"
                         "<outline text=\"no host\" xmlUrl=\"https:///feed\"/></body></opml>",
                         kSpanish, 3, back, error));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(key(back[0]), "https://t.example/|T|3|3");
    EXPECT_EQ(key(back[1]), "https://u.example/|U|3|3");
    // A root other than opml fails, and so does text that is not XML.
    EXPECT_FALSE(ReadOpml("<rss/>", 0, 1, back, error));
    EXPECT_FALSE(ReadOpml("not xml", 0, 1, back, error));
}

TEST(NewsFeeds, TheUsersListLivesInTheDataFolder) {
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    {
        NewsFeedList list(root);
        const size_t bundled = list.Bundled().size();
        // The bundled table loads with the list even when the data folder is empty.
        ASSERT_GT(bundled, 40u);
        EXPECT_TRUE(list.Add({"https://mine.example/rss", "Mine", kGerman, 7, {}, false}));
        // Add refuses an address already listed in the same group and node, whether added by the
        // user or bundled, and refuses a file: address.
        EXPECT_FALSE(list.Add({"https://mine.example/rss", "Again", kGerman, 7, {}, false}));
        EXPECT_FALSE(list.Add({list.Bundled()[0].url, "Bundled", list.Bundled()[0].group, list.Bundled()[0].node, {}, false}));
        EXPECT_FALSE(list.Add({"file:///etc/passwd", "F", kGerman, 7, {}, false}));
        // An empty name is accepted; after reloading it reads as the address itself.
        EXPECT_TRUE(list.Add({"https://other.example/rss", "", kDutch, 1, {}, false}));
        // The list goes out of scope here, so the reload below reads only what Save wrote.
        EXPECT_TRUE(list.Save());
    }
    NewsFeedList again(root);
    ASSERT_EQ(again.User().size(), 2u);
    // User feeds follow the bundled ones in Feeds(), and they carry user set to true.
    EXPECT_EQ(again.Feeds(kGerman, 7).back().url, "https://mine.example/rss");
    EXPECT_TRUE(again.Feeds(kGerman, 7).back().user);
    EXPECT_EQ(again.User()[1].name, "https://other.example/rss");
    // Remove matches group, node and address together, so the wrong node removes nothing.
    EXPECT_FALSE(again.Remove(kGerman, 6, "https://mine.example/rss"));
    EXPECT_TRUE(again.Remove(kGerman, 7, "https://mine.example/rss"));
    // A list that cannot be read is never replaced.
    ASSERT_TRUE(WriteFileAtomic(DataRoot(root).path(kUserFeedsFile), std::string("\0\0garbage", 9)));
    NewsFeedList broken(root);
    EXPECT_FALSE(broken.LoadError().empty());
    EXPECT_FALSE(broken.Save());
}

namespace {

// Feeds served on one news host: /a (RSS, dated), /b (Atom, repeats a link of /a in other
// case, one undated item), /broken (cut short), /garbage (an HTML page). Every answer carries
// an ETag; a request that sends it back gets 304.
struct FeedSite {
    // conditional sits behind lock and full is atomic, so the server's handler can count while the
    // test reads the counts.
    std::mutex lock;
    std::vector<std::string> conditional;  // paths asked with If-None-Match
    std::atomic<int> full{0};

    // An unknown path gives no response, which becomes the "HTTP 404" the test expects for
    // /missing.
    std::optional<fakeweb::Response> Answer(const fakeweb::Request &r) {
        static const std::map<std::string, std::string> bodies = {
            {"/a", "<rss version=\"2.0\"><channel><title>A</title>"
                   "<item><title>A old</title><link>https://x.example/1</link><pubDate>Sun, 13 Dec 2026 08:00:00 GMT</pubDate></item>"
                   "<item><title>A new</title><link>https://x.example/2</link><pubDate>Sun, 13 Dec 2026 10:00:00 GMT</pubDate></item>"
                   "</channel></rss>"},
            {"/b", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>B</title>"
                   "<entry><title>B middle</title><link href=\"https://x.example/3\"/><updated>2026-12-13T10:30:00+01:00</updated></entry>"
                   "<entry><title>B copy</title><link href=\"HTTPS://X.EXAMPLE/1\"/><updated>2026-12-13T11:00:00Z</updated></entry>"
                   "<entry><title>B undated</title><link href=\"/4\"/></entry></feed>"},
            {"/broken", "<rss><channel><item><title>Kept</title><link>https://x.example/5</link></item><item><title>Lo"},
            {"/garbage", "<html><body>" + std::string(3000, 'x') + "</body></html>"},
        };
        auto it = bodies.find(r.path);
        if (it == bodies.end()) return std::nullopt;
        // The tag depends only on the path, for example "v1/a" in quotes, so a client that kept it
        // from an earlier answer matches.
        const std::string etag = "\"v1" + r.path + "\"";
        // A conditional hit returns 304 with no body and does not add to full.
        if (r.header("If-None-Match") == etag) {
            std::lock_guard<std::mutex> g(lock);
            conditional.push_back(r.path);
            fakeweb::Response notModified;
            notModified.status = 304;
            return notModified;
        }
        // full counts only answers that carry a body, which the test uses to tell refetches from
        // 304s.
        ++full;
        fakeweb::Response ok = fakeweb::Response::Text(it->second);
        ok.contentType = "application/xml";
        return ok.with("ETag", etag).with("Last-Modified", "Sun, 13 Dec 2026 09:00:00 GMT");
    }
};

class FeedUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        web.addService("news-bbc", [this](const fakeweb::Request &r) { return site.Answer(r); });
        ASSERT_TRUE(web.start(0));
        RouteServiceHostsTo(web.port());
        base = "http://" + ServiceHostFor("news-bbc");
        const QDate d = QDate::currentDate();
        // The real date is used, so cache file names carry today's day.
        today = {d.year(), d.month(), d.day()};
    }
    void TearDown() override {
        // The reader goes first, then Qt objects it queued for deletion are deleted, before the
        // host routing is undone.
        news.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RouteServiceHostsTo(0);
    }
    // Each group gets only its own feeds, and now is fixed at 1797163200, the time given to
    // undated items.
    void Make(std::vector<NewsFeed> feeds) {
        DailyNewsEnvironment env;
        env.makeClient = MakeHttpClientFactory();
        const std::string folder = tmp.path().toStdString() + "/Cache/DailyNews";
        env.cacheFolder = [folder] { return folder; };
        env.today = [this] { return today; };
        env.feeds = [feeds](int group) {
            std::vector<NewsFeed> out;
            for (const NewsFeed &f : feeds)
                if (f.group == group) out.push_back(f);
            return out;
        };
        env.channelRouted = [](const NewsChannel &) { return false; };
        env.now = [] { return int64_t(1797163200); };  // 2026-12-13T12:00:00Z
        news = std::make_unique<DailyNews>(std::move(env));
    }
    // Every feed in this fixture is English, tagged UK and bundled rather than added by the user.
    NewsFeed Feed(const char *path, int node, const char *name) { return {base + path, name, kEnglish, node, "UK", false}; }
    // Flattens each row to title|url|channel|date, so rows compare as strings.
    std::vector<std::string> FileRows(int node) {
        HeadlineList rows;
        ReadNewsCache(news->CacheFileOf(node), rows);
        std::vector<std::string> out;
        for (const HeadlineRow &r : rows) out.push_back(r.title + "|" + r.url + "|" + r.channel + "|" + r.date);
        return out;
    }

    QTemporaryDir tmp;
    fakeweb::Server web{fakeweb::Server::Options{.withServices = false}};
    FeedSite site;
    std::string base;
    NewsDay today;
    std::unique_ptr<DailyNews> news;
};

}  // namespace

TEST_F(FeedUpdate, NodesMergeNewestFirstSayWhatFailedAndAskAgainConditionally) {
    // Node 1 is filled by /a, /b and /broken; node 2 only by /garbage and /missing, neither of
    // which gives a headline.
    Make({Feed("/a", 1, "Feed A"), Feed("/b", 1, "Feed B"), Feed("/broken", 1, "Broken"), Feed("/garbage", 2, "Junk"),
          Feed("/missing", 2, "Gone")});
    // Today's good file of node 2 must survive an update in which none of its feeds reads.
    const std::string kept = "#dated\r\nEarlier|https://e.example/|E|UK|2026-12-13T07:00:00+00:00\r\n";
    ASSERT_TRUE(TMisc::CreatePath(tmp.path().toStdString() + "/Cache/DailyNews"));
    // This file is seeded before the update to show that a node whose feeds all fail keeps it.
    ASSERT_TRUE(WriteFileAtomic(news->CacheFileOf(2), kept));
    // The update runs to the end inside this call, since Updating is already false right after it.
    news->PressUpdateAll();
    ASSERT_FALSE(news->Updating());

    // Undated items carry the fetch time (in the local zone, so only their order is compared).
    const std::vector<std::string> merged = {
        "B undated|" + base + "/4|Feed B", "Kept|https://x.example/5|Broken",
        "B copy|HTTPS://X.EXAMPLE/1|Feed B|2026-12-13T11:00:00+00:00", "A new|https://x.example/2|Feed A|2026-12-13T10:00:00+00:00",
        "B middle|https://x.example/3|Feed B|2026-12-13T10:30:00+01:00"};
    // Order traced: both undated items carry now (12:00Z), so they lead; then B copy 11:00Z, A new
    // 10:00Z and B middle 10:30+01:00, which is 09:30Z. "/4" is resolved against the feed's
    // address. A old is absent because its link equals B copy's apart from case.
    std::vector<std::string> node1 = FileRows(1);
    ASSERT_EQ(node1.size(), merged.size());
    // Only prefixes are compared, because the undated rows end in a local-zone date.
    for (size_t i = 0; i < node1.size(); ++i) EXPECT_EQ(node1[i].substr(0, merged[i].size()), merged[i]) << i;
    int64_t when = 0;
    int offset = 0;
    // The first row's date, read back from after its last '|', is exactly now, whatever zone it is
    // written in.
    ASSERT_TRUE(ParseFeedDate(node1[0].substr(node1[0].rfind('|') + 1), when, offset));
    EXPECT_EQ(when, 1797163200);
    EXPECT_EQ(news->Image(1), NodeImage::Cached);
    news->ClickNode(1);
    // Names follow the order in which each feed first shows up in the merged rows: B, Broken, then
    // A.
    EXPECT_EQ(news->SourceLabel(), "News brought to you by : Feed B, Broken, Feed A");
    EXPECT_EQ(news->Shown().size(), merged.size());
    // /broken counts as a failure even though its one complete item was kept.
    ASSERT_EQ(news->NodeErrors(1).size(), 1u);
    EXPECT_EQ(news->NodeErrors(1)[0].url, base + "/broken");
    EXPECT_NE(news->NodeErrors(1)[0].reason.find("feed broken"), std::string::npos);

    EXPECT_EQ(news->Image(2), NodeImage::Failed);
    std::string now;
    ASSERT_TRUE(ReadWholeFile(news->CacheFileOf(2), now));
    EXPECT_EQ(now, kept);
    std::vector<std::string> reasons;
    for (const NodeFailure &f : news->NodeErrors(2)) reasons.push_back(f.url + " " + f.reason);
    // The reasons come in feed order: the HTML page gives kNoHeadlineReason and /missing gives
    // HTTP 404.
    EXPECT_EQ(reasons, (std::vector<std::string>{base + "/garbage " + kNoHeadlineReason, base + "/missing HTTP 404"}));
    news->ClickNode(2);
    EXPECT_EQ(news->SourceLabel(), kNoHeadlineReason);

    // Again: the readable feeds are asked with their validators, answer 304, and the node
    // keeps its rows.
    const int fullBefore = site.full;
    news->PressUpdateAll();
    EXPECT_EQ(FileRows(1).size(), merged.size());
    EXPECT_EQ(FileRows(1)[3], merged[3]);
    std::vector<std::string> conditional = site.conditional;
    std::sort(conditional.begin(), conditional.end());
    // Only feeds that gave a body before are asked with If-None-Match; /missing has nothing to
    // send back.
    EXPECT_EQ(conditional, (std::vector<std::string>{"/a", "/b", "/broken"}));
    EXPECT_EQ(site.full - fullBefore, 1);  // only the garbage page, which left no copy
    for (const FeedOutcome &o : news->FeedOutcomes())
        if (o.feed.url == base + "/a") EXPECT_EQ(o.status, 304);

    // The reader remembers what it read; a reader started anew reads its stored copies: both
    // give the same node.
    const std::vector<std::string> shown = FileRows(1);
    // Each round adds exactly one full fetch, the garbage page, even for a new reader, so the
    // validators and copies must come from the stored files and not just from memory.
    for (bool anew : {false, true}) {
        if (anew) Make({Feed("/a", 1, "Feed A"), Feed("/b", 1, "Feed B"), Feed("/broken", 1, "Broken"),
                        Feed("/garbage", 2, "Junk"), Feed("/missing", 2, "Gone")});
        news->PressUpdateAll();
        EXPECT_EQ(FileRows(1), shown) << anew;
        EXPECT_EQ(site.full - fullBefore, anew ? 3 : 2);
    }
}

// The daily news, side by side in one run:
//  (a) "Update all" of every group over the fake web with a fixed latency per page, against
//      the ideal time: every channel is one request and all start at once, so the longest
//      chain of sequential requests is one latency;
//  (b) each of the 25 headline parsers on a 1 MB page of its own layout: MB/s and headlines/s;
//  (c) "Update all" of a group filled by 20 news feeds (50 items each) at 100 ms latency,
//      first with full answers and then answered "not modified", against the ideal time (all
//      feeds fetched at once: one latency). The node files are written on the way.
#include "BenchSupport.h"
#include "net/ServiceHosts.h"
#include "news/FeedReader.h"
#include "toolkit/Misc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class CountingSink : public qm::HeadlineSink {
public:
    bool KeepReading() override { return true; }
    void ClearList() override { rows.Clear(); }
    void AddRow(qm::HeadlineRow row) override { rows.Add(std::move(row)); }
    bool HasUrl(std::string_view url) const override { return rows.HasUrl(url); }
    void Complete() override {}
    qm::HeadlineNodeList rows;
};

// One headline of a section's layout, with a unique address.
std::string Snippet(int section, int i) {
    const std::string n = std::to_string(i);
    static const char *tf1[] = {"monde", "people", "sciences", "insolite", "multimedia", "france"};
    static const char *es[] = {"mundo", "latin", "deportes", "tec", "gente"};
    switch (section) {
    case 0: return "<tr><td><a href=\"/sections/world/dailynews/s" + n + ".html\" class=\"h\">Headline " + n +
                   "</a></td></tr>\n<a href=\"/wire/world/w" + n + ".html\" class=bluesmall>Wire " + n + "</a> 9 AM</div>\n";
    case 1: return "<a href=\"/sections/entertainment/dailynews/s" + n + ".html\" class=\"h\">Headline " + n +
                   "</a>\n<a href=\"/wire/enter/w" + n + ".html\" class=bluesmall>Wire " + n + "</a> 9 AM</div>\n";
    case 5: return "<a href=\"/sections/us/dailynews/s" + n + ".html\" class=\"h\">Headline " + n +
                   "</a>\n<a href=\"/wire/us/w" + n + ".html\" class=bluesmall>Wire " + n + "</a> 9 AM</div>\n";
    case 2: return "<tr><td><a href=\"/sections/scitech/dailynews/s" + n + ".html\" class=\"h\">Headline " + n + "</a></td></tr>\n";
    case 3: return "<tr><td><a href=\"/sections/living/dailynews/s" + n + ".html\" class=\"h\">Headline " + n + "</a></td></tr>\n";
    case 4: return "<tr><td><a href=\"/sections/gma/s" + n + ".html\" class=\"h\">Headline " + n + "</a></td></tr>\n";
    case 6: case 7:
        return "<tr><td class=\"adlink\"><a href=\"/content/" + n + ".html\"><strong>Story " + n + "</strong></a></td></tr>\n";
    case 14: return "<tr><td><a href=\"/nouvelles/" + n + ".asp\">\r\n<b>Manchette " + n + "</b></a></td></tr>\r\n";
    case 17: return "<a href=\"/t\" class=\"listethema\">Sport</a><br><a href=\"/s/" + n + ".html\">Meldung " + n + "</a>\n";
    case 25: return "<td class=\"heading\"><a href=\"/n/" + n + ".html\">Bericht " + n + "</a></td>\n";
    case 37: return "<tr><td><a href=\"/common/story_page/0," + n + ".html\"><font>Story " + n + "</font></a></td></tr>\n";
    case 38: return "<td class=\"bodytext\"><a href=\"/p.stm\"><img></a><a href=\"/hi/" + n +
                    ".stm\"><font class=\"h\">Report " + n + "</font></a><br>x</td>\n";
    case 40: return "<tr><td><b><a href=/y/" + n + ".html>Item " + n + "</a></b></td></tr>\n";
    default:
        if (section >= 8 && section <= 13)
            return "<tr><td><a href=\"/news/" + std::string(tf1[section - 8]) + "/0," + n + ".html\" class=\"t\">Nouvelle " + n +
                   "</a></td></tr>\n";
        return "<tr><td><a href=\"/2001/" + std::string(es[section - 29]) + "/" + n + ".html\">Noticia " + n + "</a></td></tr>\n";
    }
}

// An RSS 2.0 feed of 50 items, as the feeds of (c) answer at `path`.
std::string FeedBody(const std::string &path) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>F</title>";
    for (int i = 0; i < 50; ++i)
        body += "<item><title><![CDATA[Headline " + std::to_string(i) + " of " + path + " — café]]></title><link>https://n.example" +
                path + "/" + std::to_string(i) + "</link><pubDate>Sun, 13 Dec 2026 " + std::to_string(10 + i % 10) +
                ":00:00 +0100</pubDate><description>&lt;p&gt;A summary of the story, long enough to look real.&lt;/p&gt;</description></item>";
    return body + "</channel></rss>";
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    static qm::fakeweb::Server server;
    if (!qm::bench::StartFakeWeb(server)) return 1;

    // QUILLMAR_BENCH_ONLY=c (or "ab", ...) runs the scenarios named.
    const char *only = std::getenv("QUILLMAR_BENCH_ONLY");
    auto runs = [only](char scenario) { return !only || std::strchr(only, scenario); };
    QTemporaryDir tmp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/qm-bench-XXXXXX" : QString());

    // (a) Update all, group by group, at a few latencies.
    if (runs('a')) {
        std::printf("(a) Update all over the fake web\n%-8s %8s %8s %9s %9s %7s\n", "group", "latency", "channels", "ideal ms",
                    "real ms", "ratio");
        // The cache files go where the first argument says (default: the temporary folder), to
        // tell the cost of the files' flush to disk from the rest.
        for (int latency : {100, 200, 500}) {
            server.setLatencyMs(latency);
            double worst = 0;
            for (int g = 0; g < qm::kNewsGroupCount; ++g) {
                const auto update = qm::bench::UpdateAllNews(g, tmp.path().toStdString());
                const double ratio = update.ms / latency;
                worst = std::max(worst, ratio);
                std::printf("%-8s %8d %8zu %9d %9.1f %7.3f\n", qm::NewsGroupName(g), latency, update.channels, latency,
                            update.ms, ratio);
            }
            std::printf("worst ratio at %d ms: %.3f (aim: under 1.10)\n", latency, worst);
        }
        std::printf("\n");
    }

    // (b) Each parser on a 1 MB page.
    if (runs('b')) {
        const int sections[qm::kHeadlineRoutineCount] = {0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12,
                                                         13, 14, 17, 25, 29, 33, 32, 31, 30, 37, 38, 40};
        std::printf("(b) Headline parsers on a 1 MB page\n%-8s %-10s %10s %12s %14s\n", "section", "bytes", "headlines", "MB/s",
                    "headlines/s");
        for (int s : sections) {
            std::string page = s == 40 ? "<a href=/p>Photos</a>\n" : "";
            for (int i = 0; page.size() < (1u << 20); ++i) page += Snippet(s, i);
            qm::HeadlineInput in;
            in.channel = "Bench";
            in.pageRoot = "http://r";
            in.year = 2001;
            CountingSink sink;
            QElapsedTimer t;
            t.start();
            qm::ParseHeadlines(s, page, in, sink);
            const double secs = double(t.nsecsElapsed()) / 1e9;
            size_t headlines = 0;
            for (const auto &r : sink.rows.Rows()) headlines += !r.url.empty();
            std::printf("%-8d %-10zu %10zu %12.1f %14.0f\n", s, page.size(), headlines, double(page.size()) / 1048576.0 / secs,
                        double(headlines) / secs);
        }
    }

    // (d) The feed reader alone, on the feeds (c) fetches.
    if (runs('d')) {
        const std::string body = FeedBody("/feed0");
        constexpr int kRounds = 400;
        QElapsedTimer t;
        t.start();
        size_t items = 0;
        for (int i = 0; i < kRounds; ++i) items += qm::ReadFeed(body, "http://n.example/feed0").items.size();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("(d) Feed reader: %zu bytes, 50 items: %.3f ms per feed, %.2f us per item (%zu items read)\n\n",
                    body.size(), ms / kRounds, ms * 1000 / double(items), items);
    }

    // (c) Twenty feeds of one group.
    if (!runs('c')) return 0;
    static qm::fakeweb::Server feedWeb{qm::fakeweb::Server::Options{.latencyMs = 100, .withServices = false}};
    feedWeb.addService("news-bbc", [](const qm::fakeweb::Request &r) -> std::optional<qm::fakeweb::Response> {
        if (r.header("If-None-Match") == "\"v1\"") {
            qm::fakeweb::Response same;
            same.status = 304;
            return same;
        }
        qm::fakeweb::Response ok = qm::fakeweb::Response::Text(FeedBody(r.path));
        return ok.with("ETag", "\"v1\"");
    });
    feedWeb.start(0);
    const std::string host = qm::ServiceHostFor("news-bbc");
    qm::AddConnectTo(host + ":80:127.0.0.1:" + std::to_string(feedWeb.port()));
    std::vector<qm::NewsFeed> feeds;
    const int nodes = int(qm::SectionTree(qm::kEnglish).children.size());
    for (int k = 0; k < 20; ++k)
        feeds.push_back({"http://" + host + "/feed" + std::to_string(k), "Feed " + std::to_string(k), qm::kEnglish, 1 + k % nodes, "US", false});
    qm::DailyNewsEnvironment env;
    env.makeClient = qm::MakeHttpClientFactory();
    const std::string folder = tmp.path().toStdString() + "/Cache/DailyNewsFeeds";
    env.cacheFolder = [folder] { return folder; };
    env.feeds = [feeds](int) { return feeds; };
    env.channelRouted = [](const qm::NewsChannel &) { return false; };
    qm::DailyNews news(env);
    std::printf("\n(c) Update all of 20 feeds at 100 ms latency\n%-14s %9s %9s %7s\n", "answers", "ideal ms", "real ms", "ratio");
    for (const char *what : {"full", "not modified", "not modified"}) {
        QElapsedTimer t;
        t.start();
        news.PressUpdateAll();
        const double real = double(t.nsecsElapsed()) / 1e6;
        int items = 0;
        for (const auto &o : news.FeedOutcomes()) items += o.items;
        long long lo = 1 << 30, hi = 0;
        for (const auto &row : news.Status().Rows())
            if (row.ms >= 0) lo = std::min<long long>(lo, row.ms), hi = std::max<long long>(hi, row.ms);
        std::printf("%-14s %9d %9.1f %7.3f   (%zu feeds, %d headlines; each request %lld to %lld ms)\n", what, 100, real,
                    real / 100, news.FeedOutcomes().size(), items, lo, hi);
    }
    qm::RouteServiceHostsTo(0);
    return 0;
}

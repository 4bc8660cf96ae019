// Whole domain name lookups over HTTP against the fake web's WHOIS gateway and its sites.
#include "fakeweb/Server.h"
#include "support/SharedFakeWeb.h"
#include "net/HttpCli.h"
#include "net/NetConfig.h"
#include "toolkit/AtomicFile.h"
#include "tools/Whois.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

using namespace qm;

namespace {

using Lines = std::vector<std::string>;

// Every test here shares this one server and its request counter, so tests compare request counts
// before and after a step instead of checking absolute values.
fakeweb::Server &Web() { return test::SharedFakeWeb(); }

// Test harness that owns a WhoisLookup wired to recording callbacks, routes service hosts to the
// fake web while it lives, and undoes that routing when destroyed.
struct Rig {
    QTemporaryDir tmp;
    // Each vector records, in call order, the texts given to the alert, ask and openInBrowser
    // callbacks.
    std::vector<std::string> asked, opened, alerts;
    // Both flags are read only when the callbacks fire, so a test may change them after
    // construction and before Run.
    bool disableQuestion = false, answer = true;
    std::unique_ptr<WhoisLookup> lookup;

    Rig() {
        // everyHost is true, so any typed name, such as mysite.com or dead0.example, reaches the
        // fake web on its port.
        RouteServiceHostsTo(Web().port(), "127.0.0.1", /*everyHost=*/true);
        WhoisEnvironment env;
        env.alert = [this](const std::string &t) { alerts.push_back(t); };
        env.ask = [this](const std::string &t) {
            asked.push_back(t);
            // Returns answer as it stands at call time; the default true makes a free domain lead
            // on to openInBrowser.
            return answer;
        };
        env.openInBrowser = [this](const std::string &a) { opened.push_back(a); };
        // The cache lives in the rig's temporary directory and goes away with the rig.
        env.cacheFolder = [this] { return tmp.path().toStdString(); };
        env.disableQuestion = [this] { return disableQuestion; };
        lookup = std::make_unique<WhoisLookup>(env);
    }
    // Port 0 drops the host routing, and SetConnectTo("") clears connect-to rules such as the
    // refused.com one added in ServerCheckOutcomes, so no redirection leaks into later tests.
    ~Rig() {
        RouteServiceHostsTo(0);
        SetConnectTo("");
    }
    // A whole lookup, server check included.
    WhoisLookup::Start Run(const std::string &typed) {
        // Lookup returns at once; only Started leads to a finished signal, so any other result
        // returns without entering the event loop, where nothing would end it.
        const auto start = lookup->Lookup(typed);
        if (start != WhoisLookup::Start::Started) return start;
        QEventLoop loop;
        // The loop quits on the lookup's finished signal, which arrives after the gateway answer
        // and any server check.
        QObject::connect(lookup.get(), &WhoisLookup::finished, &loop, &QEventLoop::quit);
        loop.exec();
        return start;
    }
    // Uses the same path function as the lookup, so a true result means the lookup's cache file
    // can be opened.
    bool CacheExists(const std::string &typed) {
        return std::ifstream(WhoisCachePath(tmp.path().toStdString(), typed)).good();
    }
};

// Prefix of the finding line in a taken domain's memo; the domain and " ..." follow it.
const std::string kFinding = "Finding modules for :  : ";

TEST(WhoisLookup, TakenDomainChecksItsServerAndCaches) {
    Rig r;
    // The leading blank, the scheme and the trailing slash are removed, leaving the domain
    // "mysite.com".
    ASSERT_EQ(r.Run(" http://mysite.com/ "), WhoisLookup::Start::Started);
    const auto &o = r.lookup->Last();
    EXPECT_EQ(o.domain, "mysite.com");
    EXPECT_NE(o.request.find("/cgi-bin/proxy.cgi?targetnic=auto&query=mysite.com"), std::string::npos);
    EXPECT_FALSE(o.record.free);
    const Lines &m = r.lookup->Lines();
    EXPECT_NE(std::find(m.begin(), m.end(), "   Registrar: Example Registrar Inc."), m.end());
    // The memo ends with the server-check block of six lines: two blanks, the finding line, a
    // blank, the server's header line and a blank.
    ASSERT_GE(m.size(), 6u);
    EXPECT_EQ(Lines(m.end() - 6, m.end()),
              (Lines{"", "", kFinding + "mysite.com ...", "", " :  QuillmarFakeWeb/1.0 (Unix)", ""}));
    // A taken domain never calls ask.
    EXPECT_TRUE(r.asked.empty());

    // Recall from the box: the memo's lines come back without a request.
    const size_t requests = Web().requestCount();
    ASSERT_TRUE(r.CacheExists("mysite.com"));
    // A second lookup, given only a cache folder, reads the first one's saved lines with no
    // request to the fake web.
    WhoisLookup other({.cacheFolder = [&] { return r.tmp.path().toStdString(); }});
    EXPECT_TRUE(other.ShowCached("mysite.com"));
    EXPECT_EQ(other.Lines(), m);
    EXPECT_EQ(Web().requestCount(), requests);
    // A name that was never looked up has no cache, so ShowCached returns false.
    EXPECT_FALSE(other.ShowCached("elsewhere.com"));
}

TEST(WhoisLookup, FreeDomainAsksAndOffersRegistration) {
    Rig r;
    // The start result is not checked here; the expectations below assume freebie.com started.
    r.Run("freebie.com");
    EXPECT_EQ(r.lookup->Lines(), Lines{"This domain does not appear to be registered..."});
    EXPECT_EQ(r.asked, Lines{"This domain does not appear to be registered\n\n  Do you want to go ahead and register it?"});
    ASSERT_EQ(r.opened.size(), 1u);
    EXPECT_EQ(r.opened[0].rfind("http://", 0), 0u);
    EXPECT_FALSE(r.lookup->Last().serverLine);  // no server check for a free name
    // A free result is cached too.
    EXPECT_TRUE(r.CacheExists("freebie.com"));

    Rig quiet;
    // disableQuestion is set before Run, so neither ask nor openInBrowser is called, while the
    // record still marks the name free.
    quiet.disableQuestion = true;
    // Mixed case in the typed name is accepted.
    quiet.Run("FREEdom.org");
    EXPECT_TRUE(quiet.asked.empty());
    EXPECT_TRUE(quiet.opened.empty());
    EXPECT_TRUE(quiet.lookup->Last().record.free);
}

TEST(WhoisLookup, ServerCheckOutcomes) {
    // A site of the fake web that answers 404.
    std::string dead;
    // Probes dead0.example, dead1.example and so on with HEAD / until the fake web answers 404,
    // and keeps the first such host.
    for (int i = 0; dead.empty(); ++i) {
        fakeweb::Request q;
        q.method = "HEAD";
        q.host = "dead" + std::to_string(i) + ".example";
        q.path = "/";
        if (auto a = fakeweb::ResultSiteResponse(q); a && a->status == 404) dead = q.host;
    }
    // The rig is built after probing; its everyHost routing sends the dead host to the fake web.
    Rig r;
    r.Run(dead);
    // A 404 answer from the site shows as a tab followed by "Error - Not Found".
    EXPECT_EQ(r.lookup->Last().serverLine, "\tError - Not Found");

    // Nobody listens: a transport error.
    QTcpServer closed;
    // Listening and then closing leaves a known local port on which connections are refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    // The connect-to rule host:port:address:port sends refused.com port 80 to that closed port.
    AddConnectTo("refused.com:80:127.0.0.1:" + std::to_string(port));
    r.Run("refused.com");
    // A transport failure gives the generic "can't detect module(s)" line, and the result is still
    // cached.
    EXPECT_EQ(r.lookup->Last().serverLine, "\tError - Error - can't detect module(s) used");
    EXPECT_TRUE(r.CacheExists("refused.com"));
}

TEST(WhoisLookup, NothingShownSaysWhyAndKeepsTheCache) {
    Rig r;
    // The fake gateway answers for nopre.com without any record.
    r.Run("nopre.com");
    EXPECT_EQ(r.lookup->Lines(), std::vector<std::string>{"Lookup failed: the answer holds no record"});
    EXPECT_FALSE(r.lookup->Last().serverLine);
    // A failed lookup writes no cache, and Running is false once finished has fired.
    EXPECT_FALSE(r.CacheExists("nopre.com"));
    EXPECT_FALSE(r.lookup->Running());

    // The gateway unreachable: the reason, and an earlier cache byte for byte as it was.
    ASSERT_TRUE(SaveWhoisCache(r.tmp.path().toStdString(), "gone.com", {"Registrant: kept", ""}));
    std::string before, after;
    ASSERT_TRUE(ReadWholeFile(WhoisCachePath(r.tmp.path().toStdString(), "gone.com"), before));
    // The replacement lookup has only a cache folder and a gateway on localhost port 1, where
    // nothing answers; the rig's recording callbacks are not wired to it.
    r.lookup = std::make_unique<WhoisLookup>(WhoisEnvironment{
        .cacheFolder = [&] { return r.tmp.path().toStdString(); },
        .gatewayAddress = [] { return std::string("http://127.0.0.1:1/cgi-bin/proxy.cgi?query="); }});
    r.Run("gone.com");
    ASSERT_EQ(r.lookup->Lines().size(), 1u);
    EXPECT_EQ(r.lookup->Lines()[0].rfind("Lookup failed: ", 0), 0u) << r.lookup->Lines()[0];
    ASSERT_TRUE(ReadWholeFile(WhoisCachePath(r.tmp.path().toStdString(), "gone.com"), after));
    // The failure must leave the earlier cache file unchanged, byte for byte.
    EXPECT_EQ(after, before);
}

TEST(WhoisLookup, HostilePageAndEncodedDomain) {
    Rig r;
    r.Run("hostile.com");
    const Lines &m = r.lookup->Lines();
    // Markup in the gateway's answer is kept as plain text in the lines.
    EXPECT_NE(std::find(m.begin(), m.end(), "   Registrar: <img src=x onerror=alert(1)>"), m.end());

    // "&", "#" and a blank travel encoded; such a name gets no server check.
    r.Run("a&b #c.com");
    const auto &o = r.lookup->Last();
    // "&" becomes %26, the blank %20 and "#" %23.
    EXPECT_NE(o.request.find("query=a%26b%20%23c.com"), std::string::npos) << o.request;
    const Lines &e = r.lookup->Lines();
    EXPECT_NE(std::find(e.begin(), e.end(), "   Domain Name: a&b #c.com"), e.end());
    EXPECT_EQ(o.serverLine, "\tError - Error - can't detect module(s) used");
    EXPECT_TRUE(r.CacheExists("a&b #c.com"));
    // In the cache file name the blank becomes "+", "&" and "#" stay, and ".whosearch" is
    // appended.
    EXPECT_EQ(WhoisCachePath(r.tmp.path().toStdString(), "a&b #c.com"),
              r.tmp.path().toStdString() + "/a&b+#c.com.whosearch");
}

TEST(WhoisLookup, InvalidDomainsSendNothing) {
    Rig r;
    // Taken before the loop; invalid names must add no request.
    const size_t requests = Web().requestCount();
    for (const char *bad : {"localhost", "a.b.c.d", "http:///"})
        EXPECT_EQ(r.lookup->Lookup(bad), WhoisLookup::Start::Invalid) << bad;
    // Each invalid name raises exactly one alert.
    EXPECT_EQ(r.alerts.size(), 3u);
    EXPECT_EQ(r.alerts[0], "You must specify a valid domain name\n\n  Example :      mysite.example\n");
    EXPECT_EQ(Web().requestCount(), requests);
}

}  // namespace

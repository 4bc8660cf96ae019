// The fake web's imitations of today's search services, asked the way the program asks them:
// query-dependent results behind each service's own click-through form, further pages, and
// the misbehaviour words (block pages, changed layout, no results).
#include "fakeweb/Server.h"
#include "fakeweb/Service.h"
#include "net/HttpCli.h"
#include "net/NetTestUtil.h"
#include "support/SharedFakeWeb.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <regex>
#include <set>

using qm::fakeweb::Request;
using qm::fakeweb::Response;

namespace {

// Asks the services bound to a host ("*.x.org" keys match any name under x.org).
std::optional<Response> Ask(const std::string &host, const std::string &target, const std::string &form = {}) {
    static const qm::fakeweb::Registry registry = [] {
        qm::fakeweb::Registry r;
        qm::fakeweb::RegisterAllServices(r);
        return r;
    }();
    Request r;
    r.method = form.empty() ? "GET" : "POST";
    r.host = host;
    r.target = target;
    r.body = form;
    const size_t q = target.find('?');
    r.path = target.substr(0, q);
    r.query = q == std::string::npos ? "" : target.substr(q + 1);
    for (const auto &e : registry.entries()) {
        const std::string &key = e.hostKey;
        const bool wild = key.rfind("*.", 0) == 0 && host.size() > key.size() - 1 &&
                          host.compare(host.size() - (key.size() - 1), std::string::npos, key, 1) == 0;
        if (key == host || wild)
            if (auto answer = e.handler(r)) return answer;
    }
    return std::nullopt;
}

std::string Unescape(std::string s) {
    for (size_t at; (at = s.find("&amp;")) != std::string::npos;) s.replace(at, 5, "&");
    return s;
}

// The value of a parameter of a click-through address.
std::string Param(const std::string &address, const std::string &name) {
    std::smatch m;
    return std::regex_search(address, m, std::regex("[?&]" + name + "=([^&]*)")) ? m[1].str() : std::string();
}

std::string FromBase64Url(const std::string &text) {
    return QByteArray::fromBase64(QByteArray::fromStdString(text), QByteArray::Base64UrlEncoding).toStdString();
}

struct Service {
    const char *name;
    const char *host;
    std::string target;  // QRY and PAGE2 stand for the query and the second page's parameter
    bool post;           // the query goes in a form (target then is the path only)
    std::string page2;   // what asks for the second page
    std::regex link;     // the results' (click-through) addresses, as a reader finds them
    std::function<std::string(const std::string &)> unwrap;
    int refusedStatus;     // status of the block page
    std::string refusedMarker;  // and what it holds
};

const std::vector<Service> &Services() {
    static const auto plain = [](const std::string &s) { return Unescape(s); };
    static const std::vector<Service> services = {
        {"Wikipedia", "fr.wikipedia.org", "/w/api.php?action=query&list=search&format=json&srsearch=QRY", false,
         "&sroffset=10", std::regex(R"("title":"([^"]+)\")"),
         [](const std::string &t) { return "http://www.wiki.example/" + t; }, 429, "robot policy"},
        {"Mojeek", "www.mojeek.com", "/search?q=QRY", false, "&s=11",
         std::regex(R"(<a class="ob" href="([^"]+)\")"), plain, 403, "automated queries"},
        {"DuckDuckGo", "html.duckduckgo.com", "/html/", true, "&s=10&dc=11",
         std::regex(R"(class="result__a" href="([^"]+)\")"),
         [](const std::string &s) { return qm::fakeweb::PercentDecode(Param(Unescape(s), "uddg")); }, 202,
         "anomaly-modal"},
        {"Bing", "www.bing.com", "/search?q=QRY", false, "&first=11",
         std::regex(R"(<li class="b_algo"[^>]*>.*?<h2><a [^>]*href="([^"]+)\")"),
         [](const std::string &s) { return FromBase64Url(Param(Unescape(s), "u").substr(2)); }, 200, "captcha"},
        {"Yahoo", "search.yahoo.com", "/search?p=QRY", false, "&b=11",
         std::regex(R"(algo-sr[^>]*>.*?<h3[^>]*><a[^>]* href="([^"]+)\")"),
         [](const std::string &s) {
             std::smatch m;
             return std::regex_search(s, m, std::regex("/RU=([^/]+)/")) ? qm::fakeweb::PercentDecode(m[1].str())
                                                                          : std::string();
         },
         200, "captcha"},
        {"Brave", "search.brave.com", "/search?q=QRY&source=web", false, "&offset=1",
         std::regex(R"(data-type="web"><a href="([^"]+)\")"), plain, 429, "Too many requests"},
        {"Wiby", "wiby.me", "/json/?q=QRY", false, "&p=2", std::regex(R"("URL":"([^"]+)\")"), plain, 429,
         "Too Many"},
        {"Mwmbl", "api.mwmbl.org", "/api/v1/search/?s=QRY", false, "", std::regex(R"("url":"([^"]+)\")"), plain,
         429, "Too many"},
    };
    return services;
}

struct Page {
    int status = 0;
    std::string body;
    std::vector<std::string> addresses;  // the results' real addresses
};

Page Fetch(const Service &s, const std::string &query, bool second = false) {
    std::string target = s.target, form;
    const std::string more = second ? s.page2 : "";
    if (s.post) form = "q=" + qm::fakeweb::FormEncode(query) + more;
    else target = std::regex_replace(target, std::regex("QRY"), qm::fakeweb::FormEncode(query)) + more;
    auto answer = Ask(s.host, target, form);
    EXPECT_TRUE(answer) << s.name;
    Page page;
    if (!answer) return page;
    page.status = answer->status;
    page.body = answer->body;
    // A link that does not unwrap (an advertisement's) is no result.
    for (std::sregex_iterator it(page.body.begin(), page.body.end(), s.link), end; it != end; ++it)
        if (auto address = s.unwrap((*it)[1].str()); !address.empty()) page.addresses.push_back(address);
    return page;
}

TEST(LiveWeb, ResultsDependOnTheQueryAndContinueOnFurtherPages) {
    for (const auto &s : Services()) {
        SCOPED_TRACE(s.name);
        Page jazz = Fetch(s, "Jazz piano"), again = Fetch(s, "jazz PIANO"), tulip = Fetch(s, "tulip");
        EXPECT_EQ(jazz.status, 200);
        ASSERT_GE(jazz.addresses.size(), 5u);
        EXPECT_EQ(jazz.addresses, again.addresses);
        EXPECT_NE(jazz.addresses, tulip.addresses);
        for (const auto &a : jazz.addresses) EXPECT_EQ(a.rfind("http://www.", 0), 0u) << a;
        // Titles name the query's words (Mwmbl's come in pieces: see below); no advertisement
        // is taken for a result.
        const bool pieces = s.name == std::string("Mwmbl");
        EXPECT_TRUE(pieces || jazz.body.find("- jazz") != std::string::npos);
        EXPECT_TRUE(pieces || jazz.body.find("- piano") != std::string::npos);
        for (const auto &a : jazz.addresses) EXPECT_EQ(a.find("shop"), std::string::npos) << a;
        if (s.page2.empty()) continue;  // one page only
        Page second = Fetch(s, "jazz piano", true);
        ASSERT_FALSE(second.addresses.empty());
        EXPECT_NE(second.addresses, jazz.addresses);
    }
}

TEST(LiveWeb, PagesLinkTheirNextPageTheWayTheServiceDoes) {
    const std::pair<const char *, std::string> cases[] = {
        {"Wikipedia", R"("continue":{"sroffset":10,)"},
        {"Mojeek", R"(<a class="next" href="/search?q=jazz+piano&amp;s=11">)"},
        {"DuckDuckGo", R"(name="s" value="10" /><input type="hidden" name="nextParams")"},
        {"Bing", R"(<a class="sb_pagN" title="Next page" href="/search?q=jazz+piano&amp;first=11&amp;FORM=PERE">)"},
        {"Yahoo", R"(<a class="next" href="https://search.yahoo.com/search?p=jazz+piano&amp;b=11&amp;pz=10">)"},
        {"Brave", R"(<a href="/search?q=jazz+piano&amp;offset=1&amp;source=web" class="btn">Next)"},
    };
    for (const auto &[name, link] : cases) {
        const auto &s = *std::find_if(Services().begin(), Services().end(),
                                      [&](const Service &x) { return x.name == std::string(name); });
        EXPECT_NE(Fetch(s, "jazz piano").body.find(link), std::string::npos) << name;
    }
    // The last page links no further one; beyond it a service finds nothing.
    const auto &bing = Services()[3];
    auto last = Ask(bing.host, "/search?q=jazz&first=41");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->body.find("sb_pagN"), std::string::npos);
    EXPECT_NE(last->body.find("b_algo"), std::string::npos);
    EXPECT_NE(Ask(bing.host, "/search?q=jazz&first=51")->body.find("There are no results"), std::string::npos);
}

TEST(LiveWeb, MisbehaviourWordsGiveEachServicesOwnPages) {
    for (const auto &s : Services()) {
        SCOPED_TRACE(s.name);
        Page blocked = Fetch(s, "jazz qmblocked");
        EXPECT_EQ(blocked.status, s.refusedStatus);
        EXPECT_NE(blocked.body.find(s.refusedMarker), std::string::npos);
        EXPECT_TRUE(blocked.addresses.empty());
        // A changed layout still answers 200 with the results' words, but nothing a reader finds.
        Page changed = Fetch(s, "jazz qmchanged");
        EXPECT_EQ(changed.status, 200);
        EXPECT_TRUE(changed.addresses.empty());
        EXPECT_NE(changed.body.find("jazz"), std::string::npos);
        Page empty = Fetch(s, "jazz qmempty");
        EXPECT_EQ(empty.status, 200);
        EXPECT_TRUE(empty.addresses.empty());
        if (s.page2.empty()) continue;
        // Throttled: the first page comes, the second is refused.
        EXPECT_FALSE(Fetch(s, "jazz qmthrottle").addresses.empty());
        EXPECT_EQ(Fetch(s, "jazz qmthrottle", true).status, s.refusedStatus);
        // Repeated pages: the second holds the first page's addresses again.
        EXPECT_EQ(Fetch(s, "jazz qmsamepage", true).addresses, Fetch(s, "jazz qmsamepage").addresses);
    }
    EXPECT_EQ(Fetch(Services()[5], "jazz qmblocked").status, 429);
    EXPECT_EQ(Ask("search.brave.com", "/search?q=qmblocked")->headers.front().first, "Retry-After");
}

TEST(LiveWeb, JsonAnswersFollowTheServicesFormats) {
    // MediaWiki escapes every character above ASCII; the snippet marks the query word.
    auto wiki = Ask("de.wikipedia.org", "/w/api.php?action=query&list=search&format=json&srsearch=caf%C3%A9");
    ASSERT_TRUE(wiki);
    EXPECT_EQ(std::count_if(wiki->body.begin(), wiki->body.end(), [](char c) { return c & 0x80; }), 0);
    const auto hits = QJsonDocument::fromJson(QByteArray::fromStdString(wiki->body))["query"]["search"].toArray();
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_TRUE(hits[0]["title"].toString().endsWith(QStringLiteral("café")));
    EXPECT_TRUE(hits[0]["snippet"].toString().contains(QStringLiteral("<span class=\"searchmatch\">café</span>")));
    // Mwmbl sends title and extract as pieces, the query word bold.
    auto mwmbl = Ask("api.mwmbl.org", "/api/v1/search/?s=tulip");
    ASSERT_TRUE(mwmbl);
    const auto first = QJsonDocument::fromJson(QByteArray::fromStdString(mwmbl->body)).array().at(0);
    QString title;
    for (const auto &value : first["title"].toArray()) {
        const QJsonObject piece = value.toObject();
        title += piece["value"].toString();
        EXPECT_EQ(piece["is_bold"].toBool(), piece["value"].toString() == "tulip");
    }
    EXPECT_TRUE(title.endsWith(" - tulip")) << title.toStdString();
    EXPECT_FALSE(first["extract"].toArray().isEmpty());
    // Wiby: plain text, the references of the page decoded.
    auto wiby = Ask("wiby.me", "/json/?q=tulip&p=1");
    ASSERT_TRUE(wiby);
    EXPECT_EQ(wiby->body.find("&amp;"), std::string::npos);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(wiby->body)).array().size(), 12);
}

TEST(LiveWeb, ClickThroughAddressesLeadToTheSites) {
    const std::string site = "http://www.bercor.example/info/21.html?a=1&b=2";
    const std::string b64 = QByteArray::fromStdString(site)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                                .toStdString();
    const std::pair<std::string, std::string> hops[] = {
        {"www.bing.com", "/ck/a?!&&p=abc&u=a1" + b64 + "&ntb=1"},
        {"duckduckgo.com", "/l/?uddg=" + qm::fakeweb::FormEncode(site) + "&rut=x"},
        {"r.search.yahoo.com", "/_ylt=x;_ylu=y/RV=2/RU=" + qm::fakeweb::FormEncode(site) + "/RK=2/RS=z-"},
    };
    for (const auto &[host, target] : hops) {
        auto r = Ask(host, target);
        ASSERT_TRUE(r) << host;
        EXPECT_EQ(r->status, 302);
        EXPECT_EQ(r->headers.front().second, site) << host;
    }
    // A Wikipedia result is an article address made from its title.
    auto article = Ask("nl.wikipedia.org", "/wiki/Bercor_Guide_-_caf%C3%A9");
    ASSERT_TRUE(article);
    EXPECT_NE(article->body.find("<h1 id=\"firstHeading\">Bercor Guide - café</h1>"), std::string::npos);
}

// In the demo a browser sees a result page through the loopback address: its click-through
// links stay in the view, and lead on to the result site in the view too.
TEST(LiveWeb, ResultPagesOpenInTheBrowserView) {
    qm::fakeweb::Server server;
    ASSERT_TRUE(server.start());
    const std::string view = "http://127.0.0.1:" + std::to_string(server.port()) + "/_host/";
    httplib::Client browser("127.0.0.1", server.port());
    auto page = browser.Get("/_host/www.bing.com/search?q=jazz");
    ASSERT_TRUE(page);
    std::smatch click;
    ASSERT_TRUE(std::regex_search(page->body, click, std::regex(R"(class="b_algo".*?<h2><a [^>]*href="([^"]+)\")")));
    ASSERT_EQ(click[1].str().rfind(view + "www.bing.com/ck/a?", 0), 0u) << click[1];
    auto hop = browser.Get(Unescape(click[1].str()).substr(view.size() - 7));
    ASSERT_TRUE(hop);
    EXPECT_EQ(hop->status, 302);
    EXPECT_EQ(hop->get_header_value("Location").rfind(view + "www.", 0), 0u) << hop->get_header_value("Location");
    // The block page opens there too, with the status the program saw.
    auto blocked = browser.Post("/_host/html.duckduckgo.com/html/", "q=jazz+qmblocked",
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->status, 202);
    EXPECT_NE(blocked->body.find("action=\"" + view + "duckduckgo.com/anomaly.js?"), std::string::npos);
}

// The program's own client reaches the services at their real names over HTTPS, trusting
// the fake web's test authority, and sees their answers and block statuses as sent.
TEST(LiveWeb, ServicesAnswerOverHttpsAtTheirRealNames) {
    qm::fakeweb::RouteEverythingTo(qm::test::SharedFakeWeb());
    struct Case {
        std::string url, form;
        int status;
        std::string marker;
    } cases[] = {
        {"https://en.wikipedia.org/w/api.php?action=query&list=search&format=json&srsearch=jazz", "", 200,
         "<span class=\\\"searchmatch\\\">jazz</span>"},
        {"https://html.duckduckgo.com/html/", "q=jazz", 200, "//duckduckgo.com/l/?uddg=http%3A%2F%2Fwww."},
        {"https://html.duckduckgo.com/html/", "q=jazz+qmblocked", 202, "anomaly-modal"},
        {"https://www.mojeek.com/search?q=jazz&s=11", "", 200, "<li class=\"r11\">"},
        {"https://search.brave.com/search?q=jazz+qmblocked&source=web", "", 429, "Too many requests"},
        {"https://wiby.me/json/?q=jazz&p=2", "", 200, "\"URL\":\"http://www."},
    };
    for (const auto &c : cases) {
        qm::THttpCli client;
        qm::test::Recorder r;
        r.attach(client);
        client.URL = c.url;
        client.PostData = c.form;
        EXPECT_TRUE(c.form.empty() ? client.GetASync() : client.PostASync());
        ASSERT_TRUE(r.waitDone()) << c.url;
        EXPECT_EQ(r.error, qm::HttpOk) << c.url << ": " << client.LastErrorText();
        EXPECT_EQ(r.status, c.status) << c.url;
        EXPECT_NE(r.body.find(c.marker), std::string::npos) << c.url;
    }
    qm::fakeweb::Unroute();
}

}  // namespace

// The fake web's software, forum and music services over HTTPS at their real names, through
// the program's own client: rows that depend on the query and the page, the services' limit
// answers, Stack Exchange's gzip answers read decompressed, and the shapes real answers have.
#include "engines/web/HttpClientAdapter.h"
#include "fakeweb/Server.h"
#include "support/SharedFakeWeb.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <ctime>
#include <regex>
#include <set>

namespace qm {
namespace {

// The result of one fetch; the client is kept so its status and headers can still be read after
// the exchange ends, and error stays -1 until the done callback sets it.
struct Answer {
    std::unique_ptr<HttpClientPort> client;
    int error = -1;
    std::string body;
    int Status() const { return client->ResponseStatus(); }
    std::string Header(const char *name) const { return client->ResponseHeader(name); }
};

// Makes a client from the program's factory and blocks in a local event loop until onDone quits
// it, gathering every data piece into body; a non-empty json turns the request into a POST with
// that body as application/json.
Answer Fetch(const std::string &url, const std::string &json = {}) {
    Answer a{MakeHttpClientFactory()()};
    QEventLoop loop;
    a.client->onData = [&](std::string_view bytes) { a.body.append(bytes); };
    a.client->onDone = [&](int error) {
        a.error = error;
        loop.quit();
    };
    a.client->SetUrl(url);
    if (!json.empty()) a.client->SetOptions({.post = true, .body = json, .contentType = "application/json"});
    a.client->SendAsync();
    loop.exec();
    // Both callbacks capture the local loop and a by reference, so they are cleared before
    // returning to keep any later call from reaching them.
    a.client->onData = nullptr;
    a.client->onDone = nullptr;
    return a;
}

// Replaces every occurrence, searching again from the start after each replacement:
// Replace("jazz+piano", "+", " ") gives "jazz piano".
std::string Replace(std::string text, const std::string &what, const std::string &with) {
    for (size_t at; (at = text.find(what)) != std::string::npos;) text.replace(at, what.size(), with);
    return text;
}

// A value at a dotted path of a JSON value ("response.docs", "post.ap_id").
QJsonValue At(QJsonValue v, const std::string &path) {
    // Walks one name per dot: for "post.ap_id" it looks up "post" and then "ap_id", and the loop
    // ends once from passes the end, one past the last name. A missing key gives an undefined
    // value, and a non-object on the way gives an empty object, so the rest of the path stays
    // undefined.
    size_t from = 0;
    for (size_t dot; from <= path.size(); from = dot + 1) {
        dot = path.find('.', from);
        if (dot == std::string::npos) dot = path.size();
        v = v.toObject().value(QString::fromStdString(path.substr(from, dot - from)));
    }
    return v;
}

// One imitated service with all the tests need to ask it, read its rows and check its limit
// answer.
struct Service {
    const char *name;
    std::string url;   // QRY: the query, PAGE: the page number
    std::string post;  // a JSON body with QRY (then a POST)
    int firstPage;     // the number of the first page; -1: one page only
    const char *type;  // the content type
    const char *list;  // the rows (a JSON path); nullptr: the HTML package page
    const char *key;   // a row's identity within its row
    // The limit answer of "qmlimit": status, and a header or a JSON field that must be there.
    int limitStatus;
    // An empty limitHeader or limitField means the service has no such header or field to check.
    const char *limitHeader;
    const char *limitField;
};

// Built once on the first call; the tests reach services by position (0 GitHub, 1 Debian, 2
// Flathub, 3 Stack Exchange, 4 Hacker News, 5 Lemmy, 6 Internet Archive), so the order matters.
const std::vector<Service> &Services() {
    static const std::vector<Service> services = {
        {"GitHub", "https://api.github.com/search/repositories?q=QRY&per_page=30&page=PAGE", "", 1,
         "application/json", "items", "full_name", 403, "X-RateLimit-Reset", "documentation_url"},
        {"Debian", "https://packages.debian.org/search?keywords=QRY&searchon=names&suite=stable&section=all", "", -1,
         "text/html", nullptr, "", 429, "", ""},
        {"Flathub", "https://flathub.org/api/v2/search", R"({"query": "QRY"})", -1, "application/json", "hits",
         "app_id", 429, "", "detail"},
        {"Stack Exchange",
         "https://api.stackexchange.com/2.3/search/advanced?order=desc&sort=relevance&q=QRY&site=stackoverflow&"
         "page=PAGE&pagesize=30",
         "", 1, "application/json", "items", "link", 400, "", "error_message"},
        {"Hacker News", "https://hn.algolia.com/api/v1/search?query=QRY&page=PAGE&hitsPerPage=30", "", 0,
         "application/json", "hits", "objectID", 429, "Retry-After", "message"},
        {"Lemmy", "https://lemmy.ml/api/v3/search?q=QRY&type_=Posts&page=PAGE", "", 1, "application/json", "posts",
         "post.ap_id", 429, "", "error"},
        {"Internet Archive",
         "https://archive.org/advancedsearch.php?q=QRY+AND+mediatype:(audio)&fl%5B%5D=identifier&fl[]=title&"
         "fl[]=creator&fl[]=item_size&fl[]=description&rows=50&page=PAGE&output=json",
         "", 1, "application/json", "response.docs", "identifier", 429, "", ""},
    };
    return services;
}

// The answer of one ask, its parsed JSON (left null for the HTML service) and the row identities
// pulled from it.
struct Rows {
    Answer answer;
    QJsonValue json;
    std::vector<std::string> keys;  // each row's identity, in order
};

// The page argument counts from zero and is added to the service's first page number: with
// GitHub's 1, page 4 asks for PAGE=5, and with Hacker News' 0 it asks for 4; a one-page service
// gets 0 but has no PAGE in its URL. The query goes into the URL as written, while a POST body
// gets its plus signs turned back into blanks, so "jazz+piano" is sent as "jazz piano".
Rows Ask(const Service &s, const std::string &query, int page = 0) {
    const std::string number = std::to_string(std::max(s.firstPage, 0) + page);
    Rows r{Fetch(Replace(Replace(s.url, "QRY", query), "PAGE", number),
                 s.post.empty() ? "" : Replace(Replace(s.post, "QRY", query), "+", " "))};
    // Without a JSON path the rows are the package names in the HTML's <h3>Package ...</h3>
    // headings.
    if (!s.list) {
        const std::regex package("<h3>Package ([^<]+)</h3>");
        for (std::sregex_iterator it(r.answer.body.begin(), r.answer.body.end(), package), end; it != end; ++it)
            r.keys.push_back((*it)[1]);
        return r;
    }
    // A body that does not parse as a JSON object gives an empty object, so a broken or limit
    // answer yields no keys instead of failing.
    r.json = QJsonDocument::fromJson(QByteArray::fromStdString(r.answer.body)).object();
    // A row without the key field adds an empty string, which the tests reject.
    for (const auto &row : At(r.json, s.list).toArray()) r.keys.push_back(At(row, s.key).toString().toStdString());
    return r;
}

// Each test sends every request, at the services' real names, to the shared fake web and removes
// that routing afterwards.
class TodaysVerticals : public ::testing::Test {
protected:
    void SetUp() override { fakeweb::RouteEverythingTo(test::SharedFakeWeb()); }
    void TearDown() override { fakeweb::Unroute(); }
};

// For each service the same query gives the same rows, another query other rows, and a query with
// qmnone an empty but successful answer; paged services must also give disjoint first and second
// pages, rows on the fifth page and none on the sixth.
TEST_F(TodaysVerticals, RowsDependOnTheQueryAndThePage) {
    for (const auto &s : Services()) {
        SCOPED_TRACE(s.name);
        const Rows jazz = Ask(s, "jazz+piano"), tulip = Ask(s, "tulip");
        EXPECT_EQ(jazz.answer.error, 0);
        EXPECT_EQ(jazz.answer.Status(), 200);
        // rfind at position 0 is a prefix test, so a charset after the type still passes.
        EXPECT_EQ(jazz.answer.Header("Content-Type").rfind(s.type, 0), 0u) << jazz.answer.Header("Content-Type");
        ASSERT_GE(jazz.keys.size(), 3u);
        for (const auto &k : jazz.keys) EXPECT_FALSE(k.empty());
        EXPECT_EQ(Ask(s, "jazz+piano").keys, jazz.keys);
        ASSERT_FALSE(tulip.keys.empty());
        EXPECT_NE(tulip.keys.front(), jazz.keys.front());
        // Nothing found: the service's own empty answer.
        const Rows none = Ask(s, "jazz+qmnone");
        EXPECT_EQ(none.answer.Status(), 200);
        EXPECT_TRUE(none.keys.empty());
        // Debian and Flathub have a single page, so the paging checks are skipped for them.
        if (s.firstPage < 0) continue;
        const Rows second = Ask(s, "jazz+piano", 1), last = Ask(s, "jazz+piano", 4), past = Ask(s, "jazz+piano", 5);
        ASSERT_FALSE(second.keys.empty());
        EXPECT_NE(second.keys.front(), jazz.keys.front());
        for (const auto &k : second.keys)
            EXPECT_EQ(std::count(jazz.keys.begin(), jazz.keys.end(), k), 0) << k << " on both pages";
        EXPECT_FALSE(last.keys.empty());
        EXPECT_EQ(past.answer.Status(), 200);
        EXPECT_TRUE(past.keys.empty());
    }
}

// Queries holding qmlimit or qmbroken make each service answer with its limit status, or with a
// 200 whose body is damaged.
TEST_F(TodaysVerticals, LimitAndBrokenAnswersOnDemand) {
    for (const auto &s : Services()) {
        SCOPED_TRACE(s.name);
        const Rows limited = Ask(s, "jazz+qmlimit");
        EXPECT_EQ(limited.answer.Status(), s.limitStatus);
        EXPECT_TRUE(limited.keys.empty());
        // An empty header name skips this check.
        if (*s.limitHeader) EXPECT_FALSE(limited.answer.Header(s.limitHeader).empty());
        // An empty field name skips this check, as for Debian and the Internet Archive.
        if (*s.limitField) EXPECT_TRUE(limited.json[s.limitField].isString()) << limited.answer.body;
        const Rows broken = Ask(s, "jazz+qmbroken");
        EXPECT_EQ(broken.answer.Status(), 200);
        if (s.list) EXPECT_TRUE(broken.keys.empty());  // no JSON
        else EXPECT_EQ(broken.answer.body.find("</html>"), std::string::npos);  // HTML cut short
    }
    // The limits name when they end.
    const Rows github = Ask(Services()[0], "jazz+qmlimit");
    // GitHub's limit answer reports none left and a reset time in Unix seconds between 500 and 700
    // from now, while an ordinary answer reports 9 remaining.
    EXPECT_EQ(github.answer.Header("X-RateLimit-Remaining"), "0");
    const long long reset = std::stoll(github.answer.Header("X-RateLimit-Reset"));
    EXPECT_GT(reset, std::time(nullptr) + 500);
    EXPECT_LT(reset, std::time(nullptr) + 700);
    EXPECT_EQ(Ask(Services()[0], "jazz").answer.Header("X-RateLimit-Remaining"), "9");
    // Stack Exchange names its throttle error in the body; Hacker News asks for a wait of 120
    // while Lemmy sends no Retry-After at all.
    const Rows stack = Ask(Services()[3], "jazz+qmlimit");
    EXPECT_EQ(stack.json["error_name"].toString(), "throttle_violation");
    EXPECT_EQ(stack.json["error_id"].toInt(), 502);
    EXPECT_EQ(Ask(Services()[4], "jazz+qmlimit").answer.Header("Retry-After"), "120");
    EXPECT_EQ(Ask(Services()[5], "jazz+qmlimit").answer.Header("Retry-After"), "");
}

// Checks details beyond the rows: Stack Exchange's quota, paging and backoff fields, types that
// vary between rows, escaped titles, the archive's field choice, Debian's page layout, Flathub's
// refusal of GET, and row links that open pages.
TEST_F(TodaysVerticals, AnswersHaveTheShapesOfTheRealOnes) {
    // Stack Exchange compresses every answer; the client reads it decompressed.
    const Rows stack = Ask(Services()[3], "jazz");
    EXPECT_EQ(stack.answer.Header("Content-Encoding"), "gzip");
    EXPECT_EQ(stack.json["quota_max"].toInt(), 300);
    EXPECT_TRUE(stack.json["has_more"].toBool());
    // The fifth page, the last with rows, reports that nothing more follows.
    EXPECT_FALSE(Ask(Services()[3], "jazz", 4).json["has_more"].toBool());
    EXPECT_FALSE(stack.json.toObject().contains("backoff"));
    // The backoff field shows up only on the first page of a qmbackoff query.
    EXPECT_EQ(Ask(Services()[3], "jazz+qmbackoff").json["backoff"].toInt(), 5);
    EXPECT_FALSE(Ask(Services()[3], "jazz+qmbackoff", 1).json.toObject().contains("backoff"));
    // With filter=withbody each item carries its body as a string, read here straight from the raw
    // text.
    const auto withBody = Fetch("https://api.stackexchange.com/2.3/search/advanced?q=jazz&site=stackoverflow&filter=withbody");
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(withBody.body))["items"][0]["body"].isString());

    // What some rows hold and others lack, counted over a first page of each.
    struct Mix {
        // A type of Undefined means the row lacks the key altogether, since At yields undefined
        // for a missing key.
        size_t service;
        const char *field;
        QJsonValue::Type one, other;  // both kinds occur
    } mixes[] = {
        {0, "description", QJsonValue::String, QJsonValue::Null},
        {0, "license", QJsonValue::Object, QJsonValue::Null},
        {0, "homepage", QJsonValue::String, QJsonValue::Null},
        {4, "url", QJsonValue::String, QJsonValue::Undefined},
        {4, "story_text", QJsonValue::String, QJsonValue::Null},
        {5, "post.url", QJsonValue::String, QJsonValue::Undefined},
        {6, "creator", QJsonValue::String, QJsonValue::Array},
        {6, "description", QJsonValue::Array, QJsonValue::Undefined},
    };
    // Each mix passes only if both of its types turn up among the first page's rows of that
    // service.
    for (const auto &m : mixes) {
        const Service &s = Services()[m.service];
        std::set<QJsonValue::Type> seen;
        for (const auto &row : At(Ask(s, "jazz+piano").json, s.list).toArray()) seen.insert(At(row, m.field).type());
        EXPECT_TRUE(seen.count(m.one) && seen.count(m.other)) << s.name << " " << m.field;
    }
    // Stack Exchange titles keep HTML entities, so the raw body holds &#39; and &quot;.
    const Rows titles = Ask(Services()[3], "jazz+piano");
    EXPECT_NE(titles.answer.body.find("&#39;"), std::string::npos);
    EXPECT_NE(titles.answer.body.find("&quot;"), std::string::npos);

    // The archive sends only the fields asked.
    const auto two = Fetch("https://archive.org/advancedsearch.php?q=jazz+AND+mediatype:(audio)&fl%5B%5D=identifier&"
                           "fl%5B%5D=item_size&rows=5&page=1&output=json");
    // QJsonObject keeps its keys sorted, so each document must hold exactly these two names in
    // this order.
    const auto docs = QJsonDocument::fromJson(QByteArray::fromStdString(two.body))["response"]["docs"].toArray();
    ASSERT_EQ(docs.size(), 5);
    for (const auto &d : docs) {
        EXPECT_EQ(d.toObject().keys(), QStringList({"identifier", "item_size"}));
        EXPECT_TRUE(d.toObject()["item_size"].isDouble());
    }

    // Debian: the exact name first, the others after; Flathub answers a GET with 405.
    const Rows debian = Ask(Services()[1], "jazz");
    EXPECT_EQ(debian.keys.front(), "jazz");
    EXPECT_LT(debian.answer.body.find("Exact hits"), debian.answer.body.find("Other hits"));
    EXPECT_NE(debian.answer.body.find(R"(<li class="trixie"><a class="resultlink" href="/trixie/jazz">)"),
              std::string::npos);
    EXPECT_NE(Ask(Services()[1], "qmnone").answer.body.find("Sorry, your search gave no results"), std::string::npos);
    // A GET with no body at the search address is refused with 405.
    EXPECT_EQ(Fetch("https://flathub.org/api/v2/search").Status(), 405);

    // The rows' addresses on the services' own sites open a page of their own.
    for (const auto &[service, field] : {std::pair<size_t, const char *>{0, "html_url"}, {3, "link"}, {5, "post.ap_id"}}) {
        const Service &s = Services()[service];
        const std::string address = At(At(Ask(s, "jazz").json, s.list)[0], field).toString().toStdString();
        const Answer page = Fetch(address);
        EXPECT_EQ(page.Status(), 200) << address;
        EXPECT_NE(page.body.find("<h1>"), std::string::npos) << address;
    }
}

}  // namespace
}  // namespace qm

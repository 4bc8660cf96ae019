// The definition keys for today's services: requests (method, body, headers, agent, paging,
// language), JSON answers, click-through links, plain text, and blocks, read from group
// text and run through the template search against scripted answers.
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include "ScriptedWeb.h"
#include "engines/web/DefinitionAnswers.h"
#include "engines/web/WebBotEngine.h"
#include "engines/web/WebEngineTable.h"
#include "toolkit/Misc.h"

namespace qm {
namespace {

// Wraps the keys in a group text whose file list names X and whose section is <%X>, so the keys
// alone become one definition. If loading yields none, a default TWebBot is returned and the test
// continues past the failed check.
TWebBot Define(const std::string &keys) {
    TemplateEngineTable t;
    EXPECT_TRUE(t.LoadEngineGroupText("<#FILES>\nX\n</#FILES>\n<%X>\n" + keys + "\n</%X>\n"));
    return t.Count() ? t.Definitions()[0] : TWebBot{};
}

// The cases trace how the page index fills the address. [PAGE] is index + 1, so page 1 gives p=2.
// [OFFSET] is PageStart + index × PageStep. By default page 2 gives o=20; with PageStart 1 and
// PageStep 10, page 1 gives 1 + 10 = 11. The query is inserted as passed, "+" included, even
// inside a JSON body.
TEST(DefinitionKeys, Requests) {
    struct Case {
        const char *keys;
        int page;
        const char *url;
        bool post;
        const char *body;
    } cases[] = {
        {"ALLURL = GET https://x.example/s?q=[QRY]", 0, "https://x.example/s?q=big+cat", false, ""},
        {"ALLURL = POST https://x.example/html/ q=[QRY]&kl=[LANG]", 0, "https://x.example/html/", true, "q=big+cat&kl=fr"},
        {"ALLURL = GET https://[LANG].x.example/api?s=[QRY]&o=[OFFSET]", 2, "https://fr.x.example/api?s=big+cat&o=20", false, ""},
        {"ALLURL = GET https://x.example/j?q=[QRY]&p=[PAGE]", 1, "https://x.example/j?q=big+cat&p=2", false, ""},
        {"ALLURL = GET https://x.example/?q=[QRY]&s=[OFFSET]\nPageStart = 1\nPageStep = 10", 1,
         "https://x.example/?q=big+cat&s=11", false, ""},
        // further pages by their own address: the first page has no number at all
        {"ALLURL = GET https://x.example/?q=[QRY]\nPageURL = GET [ALLURL]&s=[OFFSET]\nPageStart = 1", 0,
         "https://x.example/?q=big+cat", false, ""},
        {"ALLURL = GET https://x.example/?q=[QRY]\nPageURL = GET [ALLURL]&s=[OFFSET]\nPageStart = 1", 2,
         "https://x.example/?q=big+cat&s=21", false, ""},
        {"ALLURL = POST https://x.example/api {\"q\": \"[QRY]\"}\nPostContent = application/json", 0,
         "https://x.example/api", true, "{\"q\": \"big+cat\"}"},
    };
    for (const auto &c : cases) {
        const TBotRequest r = Define(c.keys).Request("big+cat", "fr", c.page);
        EXPECT_EQ(r.url, c.url) << c.keys;
        EXPECT_EQ(r.options.post, c.post) << c.keys;
        EXPECT_EQ(r.options.body, c.body) << c.keys;
    }
    // The header "no colon" is dropped, so only the two well-formed headers reach the options.
    // UserAgent = BROWSER selects kBrowserUserAgent, while a definition without the key leaves the
    // agent empty.
    const TWebBot b = Define("ALLURL = GET https://x.example/?q=[QRY]\nHeader = Accept: application/json\n"
                             "Header = X-Two: 2\nHeader = no colon\nUserAgent = BROWSER\nPageLimit = 3");
    const TBotRequest r = b.Request("q", "en");
    EXPECT_EQ(r.options.headers, (std::vector<std::string>{"Accept: application/json", "X-Two: 2"}));
    EXPECT_EQ(r.options.userAgent, kBrowserUserAgent);
    EXPECT_EQ(b.pageLimit, 3);
    EXPECT_EQ(Define("ALLURL = GET https://x.example/?q=[QRY]").Request("q", "en").options.userAgent, "");
    // LanguageCode maps a language name to its code, and an unknown name falls back to "en".
    EXPECT_EQ(LanguageCode("French"), "fr");
    EXPECT_EQ(LanguageCode("Dutch"), "nl");
    EXPECT_EQ(LanguageCode("Klingon"), "en");
}

// Each case tests one kind of wrapped link. The uddg parameter is percent-decoded. The u parameter
// is base64url-decoded after its "a1" prefix. The text after /RU= is taken up to the next slash
// and decoded. A link whose parameter lacks the prefix comes back unchanged. So does one whose
// decoded target is a javascript: address.
TEST(DefinitionKeys, UnwrapsClickThroughLinks) {
    LinkUnwrap u;
    u.param = "uddg";
    u.base64Param = "u";
    u.base64Prefix = "a1";
    u.pathMarker = "/RU=";
    const std::pair<const char *, const char *> cases[] = {
        {"//duckduckgo.com/l/?uddg=https%3A%2F%2Fwww.big-cat.example%2Fa%3Fb%3D1&rut=abc", "https://www.big-cat.example/a?b=1"},
        // "https://www.big-cat.example/x?y=1" in base64url, without padding
        {"https://www.bing.com/ck/a?!&&p=1f&u=a1aHR0cHM6Ly93d3cuYmlnLWNhdC5leGFtcGxlL3g_eT0x&ntb=1",
         "https://www.big-cat.example/x?y=1"},
        {"https://r.search.yahoo.com/_ylt=A;_ylu=B/RV=2/RE=1/RO=10/RU=https%3a%2f%2fwww.big-cat.example%2f/RK=2/RS=z-",
         "https://www.big-cat.example/"},
        {"https://www.big-cat.example/plain?u=b1zz", "https://www.big-cat.example/plain?u=b1zz"},  // nothing wrapped
        {"https://t.example/l/?uddg=javascript%3Aalert(1)", "https://t.example/l/?uddg=javascript%3Aalert(1)"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(UnwrapLink(u, in), out) << in;
}

// Tags and HTML comments are removed, and named and numeric references are decoded. Line breaks
// and paragraph boundaries become single spaces, and the ends are trimmed. A lone "<" and an
// unknown reference stay as they are.
TEST(DefinitionKeys, PlainTextAndJsonAnswers) {
    const std::pair<const char *, const char *> texts[] = {
        {"<span class=\"searchmatch\">Big</span> cat &amp; <b>lion</b>&#39;s &#x263A; &quot;x&quot;", "Big cat & lion's \u263A \"x\""},
        {"  a<br>\n  b <!-- c --> d&nbsp;e ", "a b d e"},
        {"x < y and &unknown; <", "x < y and &unknown; <"},
        {"<p>Which one?</p><p>Thanks!</p><pre><code>a</code></pre>", "Which one? Thanks! a"},
    };
    for (const auto &[in, out] : texts) EXPECT_EQ(HtmlToPlainText(in), out) << in;

    // ResultList is a dotted path to the array, or the root array when it is not given. LinkFrom
    // builds the link from the title in language "de": blanks become "_" and é is percent-encoded.
    // A record with an empty link is dropped. A title made of value pieces is joined, and an empty
    // array gives empty text. A missing path or an answer that is not JSON yields no records.
    struct Case {
        const char *keys;
        const char *answer;
        std::vector<std::string> want;  // title|link|text per record
    } cases[] = {
        {"Format = JSON\nResultList = query.search\nTitleField = title\nTextField = snippet\n"
         "LinkFrom = https://[LANG].wikipedia.org/wiki/[title]\nBlankAs = _",
         R"J({"query":{"search":[{"title":"Big cat","snippet":"The <span class=\"searchmatch\">big</span> cats &amp; more"},
            {"title":"Caf\u00e9 (song)","snippet":""}]}})J",
         {"Big cat|https://de.wikipedia.org/wiki/Big_cat|The big cats & more",
          "Caf\u00e9 (song)|https://de.wikipedia.org/wiki/Caf%C3%A9_(song)|"}},
        {"Format = JSON\nTitleField = Title\nLinkField = URL\nTextField = Snippet",
         R"J([{"URL":"https://a.example/","Title":"A","Snippet":"s"},{"URL":"","Title":"no link"}])J",
         {"A|https://a.example/|s"}},
        {"Format = JSON\nResultList = results\nTitleField = title\nLinkField = url\nTextField = extract",
         R"J({"results":[{"url":"https://m.example/","title":[{"value":"Big ","is_bold":true},{"value":"cat"}],"extract":[]}]})J",
         {"Big cat|https://m.example/|"}},
        {"Format = JSON\nResultList = nowhere\nTitleField = t", R"J({"results":[]})J", {}},
        {"Format = JSON\nTitleField = t", "<html>not json</html>", {}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> got;
        for (const auto &r : ReadJsonRecords(Define(c.keys), c.answer, "de"))
            got.push_back(r.title + "|" + r.link + "|" + r.text);
        EXPECT_EQ(got, c.want) << c.keys;
    }
}

// The template search over definitions of today's kind.
const char *kGroup =
    "<#FILES>\nPaged\nPoster\nGuarded\n</#FILES>\n"
    "<%Paged>\nALLURL = GET https://p.example/j?q=[QRY]&p=[PAGE]\nFormat = JSON\nTitleField = t\nLinkField = u\n"
    "PageLimit = 3\n</%Paged>\n"
    "<%Poster>\nALLURL = POST https://d.example/html/ q=[QRY]\nHeader = X-Test: 1\nUnwrapParam = uddg\nPlainText = YES\n"
    "LinkTemplate = <a class=\"r\" href=\"[URL]\">[TITLE]</a><p>[TEXT]</p>\nBlockStatus = 202\n"
    "BlockMarker = anomaly-modal\n</%Poster>\n"
    "<%Guarded>\nALLURL = GET https://g.example/?q=[QRY]\nLinkTemplate = <r>[URL]|[TITLE]|[TEXT]</r>\n"
    "BlockStatus = 403 429\nBlockMarker = anomaly-modal\n</%Guarded>\n";

std::string JsonPage(std::initializer_list<const char *> ids) {
    std::string out = "[";
    for (const char *id : ids) out += std::string(out.size() > 1 ? "," : "") + "{\"t\":\"T" + id + "\",\"u\":\"https://r.example/" + id + "\"}";
    return out + "]";
}

// Runs the three group definitions against scripted answers, with every built-in web engine
// switched off so that only the definitions produce rows.
struct Harness {
    test::ScriptedWeb web;
    std::vector<EngineDescriptor> builtIn = BuildWebEngineTable();
    TemplateEngineTable defs;
    std::unique_ptr<ResultListModel> list{ResultListModel::CreateWebList()};
    WebSearchSettings settings;
    WebSearchController *webSearch = nullptr;
    TemplateSearchController *controller = nullptr;

    Harness() {
        EXPECT_TRUE(defs.LoadEngineGroupText(kGroup));
        settings.engineEnabled.assign(kWebEngineCount, false);
        WebSearchEnvironment env;
        env.settings = [this] { return settings; };
        env.makeClient = web.Factory();
        UseBuiltInReaders(env);
        webSearch = new WebSearchController(builtIn, *list, env);
        controller = new TemplateSearchController(defs, *webSearch);
    }
    // The template controller is deleted before the web controller it was built on. The posted
    // deferred deletions then run, so every scripted client should be gone.
    ~Harness() {
        delete controller;
        delete webSearch;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(web.liveClients, 0);
    }
    // Rows with an empty caption are skipped, and the three columns of each remaining row are
    // joined with "|".
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (const auto &r : list->Rows())
            if (!r.caption.empty()) out.push_back(r.subItems[kSite] + "|" + r.subItems[kLocation] + "|" + r.subItems[kUrl]);
        return out;
    }
};

// The checks follow StartTemplateSearch directly, so they count on the search having ended when it
// returns. In the first case paging stops after three requests, set by PageLimit. In the second,
// page 2 repeats page 1 and adds nothing new. In the third, an empty first page ends the search.
TEST(DefinitionSearch, PagesByNumberUntilNothingNewOrTheLimit) {
    struct Case {
        std::vector<std::string> pages;  // answers of p=1, 2, 3, 4
        int requests;
        int rows;
    } cases[] = {
        {{JsonPage({"1", "2"}), JsonPage({"3"}), JsonPage({"4"}), JsonPage({"5"})}, 3, 4},  // the limit: 3 pages
        {{JsonPage({"1", "2"}), JsonPage({"1", "2"}), JsonPage({"9"})}, 2, 2},  // page 2 adds nothing new
        {{JsonPage({})}, 1, 0},
    };
    for (const auto &c : cases) {
        Harness h;
        for (size_t i = 0; i < c.pages.size(); ++i)
            h.web.pages["https://p.example/j?q=cat&p=" + std::to_string(i + 1)] = {200, c.pages[i]};
        // Index 0 picks Paged, the first file named in the group's list.
        std::vector<int> only{0};
        h.controller->StartTemplateSearch("cat", &only);
        EXPECT_EQ(int(h.web.log.size()), c.requests);
        EXPECT_EQ(int(h.Rows().size()), c.rows);
        EXPECT_EQ(h.controller->Report()[0].status, "ok");
    }
}

// Poster is index 1. Its form body carries the query with spaces as "+", and its one header is
// sent along. The cases show that a marker word counts as a block only on a page that gave no row.
// A 200 with neither a row nor a marker is "ok" with the unreadable reason. A 403 falls outside
// Poster's block status and so reads as a plain HTTP status.
TEST(DefinitionSearch, PostsFormsUnwrapsLinksAndTellsBlocksApart) {
    const std::string row = "<a class=\"r\" href=\"//duckduckgo.com/l/?uddg=https%3A%2F%2Fcat.example%2F&amp;rut=1\">"
                            "<b>Big</b> cat</a><p>About <b>cats</b></p>";
    struct Case {
        int status;
        std::string body;
        const char *engineStatus;
        std::vector<std::string> rows;
    } cases[] = {
        {200, row, "ok", {"Big cat|https://cat.example/|"}},
        // a marker word on a page that gave a row is no block
        {200, row + "<div class=\"anomaly-modal\">", "ok", {"Big cat|https://cat.example/|"}},
        {202, "<form id=\"challenge-form\">", "blocked", {}},
        {200, std::string(3000, ' ') + "<div class=\"anomaly-modal\">", "blocked", {}},
        {200, std::string(3000, ' ') + "<p>changed layout</p>", "ok", {}},  // answered, nothing readable
        {403, "", "http 403", {}},  // not a block status of this definition
    };
    for (const auto &c : cases) {
        Harness h;
        h.web.pages["https://d.example/html/"] = {c.status, c.body};
        std::vector<int> only{1};
        h.controller->StartTemplateSearch("big cat", &only);
        ASSERT_EQ(h.web.log.size(), 1u);
        EXPECT_EQ(h.web.log[0].method, "POST");
        EXPECT_EQ(h.web.log[0].options.body, "q=big+cat");
        EXPECT_EQ(h.web.log[0].options.headers, std::vector<std::string>{"X-Test: 1"});
        EXPECT_EQ(h.controller->Report()[1].status, c.engineStatus) << c.body.substr(0, 40);
        EXPECT_EQ(h.Rows(), c.rows);
        const std::string reason = h.controller->Status().At(1).reason;
        // The status reason begins with "blocked" exactly when the engine's report says blocked.
        EXPECT_EQ(reason.rfind("blocked", 0) == 0, std::string(c.engineStatus) == "blocked") << reason;
        if (c.status == 200 && c.rows.empty() && std::string(c.engineStatus) == "ok")
            EXPECT_EQ(reason, kUnreadableReason);
    }
    // Guarded lists both 403 and 429 as block statuses, so a 429 answer counts as a block, and the
    // error names the status.
    Harness h;
    h.web.pages["https://g.example/?q=cat"] = {429, "slow down"};
    std::vector<int> only{2};
    h.controller->StartTemplateSearch("cat", &only);
    EXPECT_EQ(h.controller->Report()[2].status, "blocked");
    EXPECT_EQ(h.controller->Report()[2].error, "blocked: the service answered status 429");
}

}  // namespace
}  // namespace qm

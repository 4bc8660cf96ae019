// Today's web search services, imitated at their real hosts and paths: Wikipedia's search
// API, Mojeek, DuckDuckGo's HTML page, Bing, Yahoo, Brave, Wiby and Mwmbl. Each page follows
// the service's documented format or its publicly described markup, with what a real page
// holds besides the results (ads, navigation, related searches) and links or form values for
// further pages. Results come from the query's words, like the built-in engines' pages
// (web_engines.h), so the same query finds overlapping sites everywhere.
//
// Words of the query switch misbehaviour on (fakeweb/README.md lists them): the service's own
// block page, a changed layout, a real "no results" page, a block from the second page on,
// further pages that repeat the first, and endless paging.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakeweb/Service.h"
#include "fakeweb/services/web_engines.h"
#include "toolkit/JsonText.h"
#include "toolkit/Misc.h"

namespace qm::fakeweb::services {

namespace {

// Pages() returns this for an ordinary query. WikiSearchJson also reports it as kPages * 10 total
// hits, which is 50.
constexpr int kPages = 5;               // result pages of a query
// This is both the highest page ReadQuery lets through and the page count Pages() reports for an
// endless query.
constexpr int kEndlessLastPage = 1000;  // with "qmendlesspages"

// Holds one parsed search. Each service's reader fills one through ReadQuery, Answer decides from
// it whether to refuse, and the page writers take from it the displayed text, the link form and
// the paging state.
struct LiveQuery {
    // These are the query words left after switch words are taken out, in their original order.
    // They choose the sites and build text and link.
    std::vector<std::string> words;
    std::string text;  // the words joined by blanks, as a page shows the query
    std::string link;  // the words for links ("+"-joined)
    int page = 0;      // 0-based, as asked (at most kEndlessLastPage)
    // Each flag except endless is set by its switch word in ReadQuery. A query can carry several
    // of them at once.
    bool endless = false, blocked = false, changed = false, empty = false, throttle = false, samePage = false;
    // Only MwmblQuery sets this, after ReadQuery has run.
    bool onePage = false;  // the service has no further pages

    // An example: an ordinary query has 5 pages (0 to 4), an endless one has 1000, and a Mwmbl
    // query has 1. onePage wins over endless.
    int Pages() const { return onePage ? 1 : endless ? kEndlessLastPage : kPages; }
    // With 5 pages, page 3 has a next page but page 4 does not. An endless query stops offering
    // one at page 999.
    bool HasNext() const { return page + 1 < Pages(); }
    // Blocked at once, or from the second page on.
    bool Refused() const { return blocked || (throttle && page > 0); }
};

// Builds the query every service handler shares. q.endless is handed to QueryWords, and nothing
// else here sets it. The page is the 0-based number each service's reader has already worked out
// from its own offset parameter.
LiveQuery ReadQuery(const std::string &decoded, long long page) {
    LiveQuery q;
    std::vector<std::string> words = QueryWords(decoded, q.endless);
    // The pointers-to-member let one lookup set whichever flag a word names, so adding a switch
    // only needs a new row here.
    const std::pair<const char *, bool LiveQuery::*> switches[] = {
        {"qmblocked", &LiveQuery::blocked}, {"qmchanged", &LiveQuery::changed}, {"qmempty", &LiveQuery::empty},
        {"qmthrottle", &LiveQuery::throttle}, {"qmsamepage", &LiveQuery::samePage}};
    for (const auto &w : words) {
        // A word counts as a switch only when it equals the name exactly, so a word like
        // "qmblockedx" stays an ordinary query word.
        auto sw = std::find_if(std::begin(switches), std::end(switches), [&](const auto &s) { return w == s.first; });
        // Switch words never reach words, text or link. They therefore change neither the sites
        // chosen nor the query a page shows. A repeated switch just sets the same flag again.
        if (sw != std::end(switches)) q.*(sw->second) = true;
        else q.words.push_back(w);
    }
    // This joins the words with single blanks and no leading blank. For example, "jazz qmthrottle
    // guide" gives "jazz guide" with throttle set.
    for (const auto &w : q.words) q.text += (q.text.empty() ? "" : " ") + w;
    q.link = LinkQuery(q.words);
    // The page is clamped before narrowing to int. An offset that works out to -1 becomes 0, and
    // 5000 becomes 1000, so a huge parameter cannot overflow the int.
    q.page = int(std::clamp<long long>(page, 0, kEndlessLastPage));
    return q;
}

// The sites of the asked page; none past the last page or for "qmempty".
std::vector<Site> PageSites(const LiveQuery &q, int engine, int perPage) {
    // An empty list makes every page writer produce its "no results" answer. For example, Mojeek's
    // s=61 asks for page 6, which is at or past the 5 pages and so gets none.
    if (q.empty || q.page >= q.Pages()) return {};
    // samePage always asks the engine for page 0, so every later page shows the first page's sites
    // again. An endless query takes 3 sites a page whatever the service's perPage is.
    return EngineSites(engine, q.words, q.samePage ? 0 : q.page, q.endless ? 3 : perPage);
}

// Stable made-up tokens (tracking values, form keys) of a text.
std::string Token(std::string_view text, int length) {
    // Each output character is one of these 16 lower-case hex digits, picked by the low four bits
    // of the running hash.
    static constexpr char kDigits[] = "0123456789abcdef";
    // The hash starts from this fixed seed, so equal text and length always give the same token
    // across runs.
    unsigned long long h = 1469598103934665603ull;
    std::string out;
    // The whole text is hashed again for every output character, carrying on from the previous
    // state. A longer token is therefore not a repeat of its first 16 digits.
    for (int i = 0; i < length; ++i) {
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        // Folding the high bits down lets the low four bits, which pick the digit, depend on the
        // whole state.
        h ^= h >> 31;
        out += kDigits[h & 15];
    }
    return out;
}

// A form value with lower-case hex escapes, as some click-through addresses carry them.
std::string LowerHexEncode(std::string_view text) {
    // FormEncode receives ".-_~" alongside the text. The loop below only changes the two
    // characters after each '%'.
    std::string out = FormEncode(text, ".-_~");
    // The bound i + 2 < size keeps out[i + 2] inside the string. For example, "%2F" at the very
    // end is still reached, with i equal to size minus 3.
    for (size_t i = 0; i + 2 < out.size(); ++i)
        if (out[i] == '%') {
            // This turns an escape such as "%2F" into "%2f". Digits are left as they are by
            // tolower.
            out[i + 1] = char(std::tolower(static_cast<unsigned char>(out[i + 1])));
            out[i + 2] = char(std::tolower(static_cast<unsigned char>(out[i + 2])));
        }
    return out;
}

// Returns the quoted JSON string literal of text as AppendJsonString writes it. It is used
// wherever a value follows a key in hand-built JSON.
std::string Json(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// JSON text with every character above ASCII as a \u escape, the way MediaWiki writes it.
std::string AsciiJson(const std::string &json) {
    // The UTF-8 text is decoded into UTF-16 code units first, so every non-ASCII code unit can be
    // escaped on its own.
    const QString text = QString::fromUtf8(json.data(), qsizetype(json.size()));
    std::string out;
    out.reserve(json.size());
    for (QChar c : text) {
        // ASCII passes through unchanged, including the quotes and backslashes the JSON already
        // holds. Only string contents can hold non-ASCII, so the JSON structure is kept.
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c.unicode()));
            out += buf;
        }
    }
    return out;
}

// Builds an HTML response and then overrides only its content type, so the status and body
// handling of Response::Html are kept.
Response JsonResponse(std::string body, int status = 200) {
    Response r = Response::Html(std::move(body), status);
    r.contentType = "application/json; charset=utf-8";
    return r;
}

// Wraps every HTML answer of this file in the same minimal document, with the title and body
// inserted as given.
std::string Page(const std::string &title, const std::string &body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body>\n" + body + "</body></html>\n";
}

// These are the roles a navigation item can play. Each service's callback decides how to write
// each role, and returning an empty string drops a role.
enum class Nav { Prev, Number, Current, Next };

// A page navigation: the page before, the numbers of the pages around this one and the page
// after, each written by item(page, what it is) (0-based pages).
std::string PageNavigation(const LiveQuery &q, const std::function<std::string(int, Nav)> &item) {
    std::string out;
    // Prev is written only after the first page, always as the page directly before.
    if (q.page > 0) out += item(q.page - 1, Nav::Prev);
    // This writes a window of up to five numbers, two before and two after the current page, cut
    // at 0 and at Pages(). For example, page 3 of 5 gives Prev 2, numbers 1 to 4 with 3 current,
    // and Next 4. Page 0 gives 0 to 2 and Next 1.
    for (int p = std::max(0, q.page - 2); p < std::min(q.page + 3, q.Pages()); ++p)
        out += item(p, p == q.page ? Nav::Current : Nav::Number);
    // No Next appears on the last page. An endless query keeps offering one until page 999.
    if (q.HasNext()) out += item(q.page + 1, Nav::Next);
    return out;
}

// A page of today's kind in a layout no reader was written for: the results are there, in
// markup that names none of the parts the service used to have.
Response ChangedHtml(const std::string &service, const LiveQuery &q, const std::vector<Site> &sites) {
    // The new markup keeps the title, the shown address, the description and the address in
    // data-href. The description is used without highlighting.
    std::string body = "<main data-layout=\"2027\"><section class=\"stack\">\n";
    for (const auto &s : sites)
        body += "<article data-kind=\"web\"><header><span>" + s.title + "</span></header><footer data-href=\"" +
                s.url + "\">" + s.shown + "</footer><section>" + s.description + "</section></article>\n";
    // The title follows the same "query - service" pattern whether the service's own page uses " -
    // " or " at ".
    return Response::Html(Page(q.text + " - " + service, body + "</section></main>\n"));
}

// ------------------------------------------------------------------ Wikipedia

// The search answer; a changed one names its list and fields anew.
std::string WikiSearchJson(const LiveQuery &q, const std::vector<Site> &sites) {
    // Under qmchanged the result list key and each result's title key are renamed. The other
    // fields keep their names.
    const char *listKey = q.changed ? "results" : "search";
    const std::string titleKey = q.changed ? "\"heading\":" : "\"title\":";
    std::string out = "{\"batchcomplete\":\"\"";
    // A continue block only appears when there are results and a later page. Its sroffset is (page
    // + 1) * 10, so page 1 points to 20, which WikipediaQuery reads back as page 2.
    if (!sites.empty() && q.HasNext())
        out += ",\"continue\":{\"sroffset\":" + std::to_string((q.page + 1) * 10) + ",\"continue\":\"-||\"}";
    // totalhits is 50 whenever there are results and 0 otherwise. It does not depend on the page
    // asked.
    out += ",\"query\":{\"searchinfo\":{\"totalhits\":" + std::to_string(sites.empty() ? 0 : kPages * 10) +
           "},\"" + listKey + "\":[";
    for (size_t i = 0; i < sites.size(); ++i) {
        const Site &s = sites[i];
        // The pageid, size, word count and timestamp are all derived from the site id. For
        // example, id 12 gives pageid 100012, size 2084 and wordcount 312, so they stay stable
        // across requests.
        out += std::string(i ? "," : "") + "{\"ns\":0," + titleKey + Json(s.title) +
               ",\"pageid\":" + std::to_string(100000 + s.id) +
               ",\"size\":" + std::to_string(2000 + s.id * 7) + ",\"wordcount\":" + std::to_string(300 + s.id) +
               ",\"snippet\":" + Json(Highlighted(s, "<span class=\"searchmatch\">", "</span>")) +
               ",\"timestamp\":\"2026-0" + std::to_string(1 + s.id % 9) + "-1" + std::to_string(s.id % 10) +
               "T08:30:00Z\"}";
    }
    // All non-ASCII text is escaped only once the whole answer is built, so titles and snippets
    // get the same treatment.
    return AsciiJson(out + "]}}");
}

// Recognises a request as a search only with action=query, list=search and an srsearch parameter
// on /w/api.php. Any other Wikipedia path falls through to nothing here.
std::optional<LiveQuery> WikipediaQuery(const Request &r) {
    if (r.path != "/w/api.php" || r.param("action") != "query" || r.param("list") != "search" ||
        !r.hasParam("srsearch"))
        return std::nullopt;
    // sroffset counts results in tens. For example, 0 and 9 are page 0, and 20 is page 2.
    return ReadQuery(r.param("srsearch"), r.number("sroffset", 0) / 10);
}

// Answers with status 429 and a Retry-After of 120, whatever the query is.
Response WikipediaRefused(const LiveQuery &) {
    return Response::Html(Page("Wikimedia Error",
                                   "<h1>Error</h1><p>Too many requests. Please respect our robot policy "
                                   "and reduce your request rate.</p>\n"),
                              429)
        .with("Retry-After", "120");
}

Response WikipediaPage(const LiveQuery &q, const std::vector<Site> &sites) {
    return JsonResponse(WikiSearchJson(q, sites));
}

// The article a result names ("/wiki/Bercor_Guide_-_jazz"), for a browser that opens it.
std::optional<Response> WikipediaArticle(const Request &r) {
    // A path that is exactly "/wiki/" has no title and gets nothing.
    if (r.path.rfind("/wiki/", 0) != 0 || r.path.size() == 6) return std::nullopt;
    // The title is percent-decoded and underscores become blanks, so "/wiki/Blue_Note" shows "Blue
    // Note". It is then HTML-escaped before going into the heading and text.
    std::string title = PercentDecode(r.path.substr(6), false);
    std::replace(title.begin(), title.end(), '_', ' ');
    title = HtmlEscape(title);
    return Response::Html(Page(title + " - Wikipedia", "<h1 id=\"firstHeading\">" + title + "</h1>\n<p>" + title +
                                                           " is an article of the fake web's encyclopedia.</p>\n"));
}

// ------------------------------------------------------------------ Mojeek

std::optional<LiveQuery> MojeekQuery(const Request &r) {
    // The same /search path is matched on Bing's and Brave's hosts too. Only the host registered
    // for each service keeps them apart.
    if (r.path != "/search" || !r.hasParam("q")) return std::nullopt;
    // s is the 1-based number of a page's first result. For example, 1 (or absent) means page 0,
    // 11 means page 1, and a value at or below 1 also means page 0.
    const long long s = r.number("s", 1);
    return ReadQuery(r.param("q"), s > 1 ? (s - 1) / 10 : 0);
}

// Refuses with status 403.
Response MojeekRefused(const LiveQuery &) {
    return Response::Html(Page("403 - Forbidden",
                                   "<h1>403 - Forbidden</h1>\n<p>Sorry, your network appears to be sending "
                                   "automated queries to Mojeek. Please try again later.</p>\n"),
                          403);
}

Response MojeekPage(const LiveQuery &q, const std::vector<Site> &sites) {
    std::string body =
        "<header><a href=\"/\" class=\"logo\">Mojeek</a><form action=\"/search\" method=\"get\"><input name=\"q\" "
        "value=\"" + q.text + "\"></form>\n<nav class=\"categories\"><a href=\"/search?q=" + q.link +
        "\">Web</a> <a href=\"/search?q=" + q.link + "&amp;fmt=images\">Images</a> <a href=\"/search?q=" + q.link +
        "&amp;fmt=news\">News</a> <a href=\"/about\">About</a></nav></header>\n<div class=\"serp-results\">\n";
    // The "no results" answer closes the result container itself and leaves out pagination and
    // related searches.
    if (sites.empty()) {
        body += "<div class=\"no-results\"><p>No pages found matching: <b>" + q.text + "</b></p></div>\n</div>\n";
        return Response::Html(Page(q.text + " - Mojeek Search", body));
    }
    body += "<ul class=\"results-standard\">\n";
    // The r classes continue the count across pages. For example, page 1's results are r11, r12
    // and so on.
    int n = q.page * 10;
    for (const auto &site : sites)
        body += "<li class=\"r" + std::to_string(++n) + "\"><a class=\"ob\" href=\"" + site.url +
                "\"><p class=\"i\">" + site.shown + "</p></a><h2><a class=\"title\" href=\"" + site.url + "\">" +
                site.title + "</a></h2><p class=\"s\">" + Highlighted(site, "<strong>", "</strong>") +
                "</p><p class=\"mdate\">1 Mar 2026</p></li>\n";
    body += "</ul>\n<div class=\"pagination\"><ul>";
    body += PageNavigation(q, [&](int p, Nav what) -> std::string {
        // Page 0 is linked without s, and later pages use s = p * 10 + 1, which matches
        // MojeekQuery. Page 2, for example, gets s=21.
        const std::string at = "/search?q=" + q.link + (p > 0 ? "&amp;s=" + std::to_string(p * 10 + 1) : "");
        switch (what) {
        case Nav::Prev: return "<li><a class=\"prev\" href=\"" + at + "\">Prev</a></li>";
        case Nav::Current: return "<li class=\"current\">" + std::to_string(p + 1) + "</li>";
        case Nav::Number: return "<li><a href=\"" + at + "\">" + std::to_string(p + 1) + "</a></li>";
        case Nav::Next: return "<li><a class=\"next\" href=\"" + at + "\">Next</a></li>";
        }
        return {};
    });
    body += "</ul></div>\n</div>\n<aside class=\"related\"><h4>Related searches</h4><ul class=\"related-searches\">";
    // The related searches add a word to the link form and the displayed text alike, for example
    // "jazz+history" and "jazz history".
    for (const char *more : {"history", "guide"})
        body += "<li><a href=\"/search?q=" + q.link + "+" + more + "\">" + q.text + " " + more + "</a></li>";
    return Response::Html(Page(q.text + " - Mojeek Search", body + "</ul></aside>\n"));
}

// ------------------------------------------------------------------ DuckDuckGo

std::string DuckForm(const LiveQuery &q, int page, const char *caption) {
    std::string form = "<form action=\"/html/\" method=\"post\"><input type=\"submit\" class=\"btn btn--alt\" value=\"" +
                       std::string(caption) + "\" />";
    // dc is s plus 1. vqd is a token of the query text, so it stays the same on every page of one
    // query.
    const std::pair<const char *, std::string> fields[] = {
        {"q", q.text},   {"s", std::to_string(page * 10)}, {"nextParams", ""},
        {"v", "l"},      {"o", "json"},                    {"dc", std::to_string(page * 10 + 1)},
        {"api", "d.js"}, {"kl", "wt-wt"},                  {"vqd", "4-" + Token(q.text, 32)}};
    for (const auto &[name, value] : fields)
        form += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + value + "\" />";
    return form + "</form>";
}

// A POST reads the query and offset from the form body, and any other method reads them from the
// URL. An empty q is not treated as a search.
std::optional<LiveQuery> DuckDuckGoQuery(const Request &r) {
    if (r.path != "/html/" && r.path != "/html") return std::nullopt;
    const bool post = r.method == "POST";
    const std::string text = post ? r.field("q") : r.param("q");
    if (text.empty()) return std::nullopt;
    const std::string offset = post ? r.field("s") : r.param("s");
    // atoll gives 0 for a missing or non-numeric s. For example, s=20 means page 2.
    return ReadQuery(text, std::atoll(offset.c_str()) / 10);
}

// The challenge form's ti value is a token of the query text, and the status is 202.
Response DuckDuckGoRefused(const LiveQuery &q) {
    return Response::Html(
            Page("DuckDuckGo",
                 "<div class=\"anomaly-modal__mask\"><div class=\"anomaly-modal__modal\" data-testid=\"anomaly-modal\">\n"
                 "<form id=\"challenge-form\" class=\"challenge-form\" action=\"//duckduckgo.com/anomaly.js?sv=html&amp;cc=sre&amp;ti=" +
                     Token(q.text, 12) + "\" method=\"POST\">\n"
                     "<div class=\"anomaly-modal__title\">Unfortunately, bots use DuckDuckGo too.</div>\n"
                     "<div class=\"anomaly-modal__description\">Please complete the following challenge to confirm "
                     "this search was made by a human.</div>\n<div class=\"anomaly-modal__puzzle\"></div>\n"
                     "<button class=\"btn anomaly-modal__submit\" type=\"submit\">Submit</button>\n</form></div></div>\n"),
            202);
}

Response DuckDuckGoPage(const LiveQuery &q, const std::vector<Site> &sites) {
    std::string body = "<div id=\"header\"><form id=\"search_form\" action=\"/html/\" method=\"post\"><input name=\"q\" "
                       "value=\"" + q.text + "\"></form><a href=\"/settings\">Settings</a></div>\n"
                       "<div id=\"links\" class=\"results\">\n";
    if (sites.empty()) {
        body += "<div class=\"result results_links results_links_deep web-result result--no-result\">"
                "<div class=\"no-results\">No results.</div></div>\n</div>\n";
        return Response::Html(Page(q.text + " at DuckDuckGo", body));
    }
    // This ad uses the y.js address, which DuckClickThrough does not resolve.
    if (q.page == 0)  // an advertisement first: its link goes through the ad click, never "uddg"
        body += "<div class=\"result results_links results_links_deep result--ad\"><div class=\"links_main links_deep "
                "result__body\"><h2 class=\"result__title\"><a rel=\"nofollow\" class=\"result__a\" "
                "href=\"https://duckduckgo.com/y.js?ad_domain=shop.example&amp;ad_provider=bingv7aa&amp;ad_type=txad&amp;u3=" +
                Token(q.text, 40) + "\">Buy " + q.text + " - Great Prices</a></h2><a class=\"result__snippet\" "
                "href=\"https://duckduckgo.com/y.js?ad_domain=shop.example\">Ad · Free delivery on every " + q.text +
                ".</a><span class=\"badge--ad\">Ad</span></div></div>\n";
    for (const auto &site : sites) {
        // Every part of a result goes through the same /l/ address. Its uddg value is the
        // form-encoded real address that DuckClickThrough redirects to, and rut is a token of that
        // address.
        const std::string link = "//duckduckgo.com/l/?uddg=" + FormEncode(site.url) + "&amp;rut=" + Token(site.url, 64);
        body += "<div class=\"result results_links results_links_deep web-result \"><div class=\"links_main links_deep "
                "result__body\">\n<h2 class=\"result__title\"><a rel=\"nofollow\" class=\"result__a\" href=\"" + link +
                "\">" + site.title + "</a></h2>\n<div class=\"result__extras\"><div class=\"result__extras__url\">"
                "<a class=\"result__url\" href=\"" + link + "\">" + site.shown + "</a></div></div>\n"
                "<a class=\"result__snippet\" href=\"" + link + "\">" + Highlighted(site, "<b>", "</b>") +
                "</a>\n</div></div>\n";
    }
    body += "<div class=\"nav-link\">";
    // Only Prev and Next appear, as POST forms. Page numbers are left out entirely.
    body += PageNavigation(q, [&](int p, Nav what) -> std::string {
        if (what == Nav::Number || what == Nav::Current) return {};
        return DuckForm(q, p, what == Nav::Prev ? "Previous" : "Next");
    });
    return Response::Html(Page(q.text + " at DuckDuckGo", body + "</div>\n</div>\n"));
}

// ------------------------------------------------------------------ Bing

std::string BingClick(const std::string &address) {
    const QByteArray b64 = QByteArray::fromStdString(address).toBase64(QByteArray::Base64UrlEncoding |
                                                                      QByteArray::OmitTrailingEquals);
    // The p and fclid tokens are both derived from the address, with different lengths and inputs,
    // so one address always gives the same click-through link.
    return "https://www.bing.com/ck/a?!&amp;&amp;p=" + Token(address, 48) + "JmltdHM9MTc2NTU4NDAwMA&amp;ptn=3&amp;"
           "ver=2&amp;hsh=4&amp;fclid=" + Token(address + "f", 32) + "&amp;u=a1" + b64.toStdString() + "&amp;ntb=1";
}

std::optional<LiveQuery> BingQuery(const Request &r) {
    if (r.path != "/search" || !r.hasParam("q")) return std::nullopt;
    // first is the 1-based number of a page's first result. For example, 11 means page 1, and an
    // absent first means page 0.
    return ReadQuery(r.param("q"), (r.number("first", 1) - 1) / 10);
}

// The challenge comes as an ordinary page.
Response BingRefused(const LiveQuery &) {
    // The challenge page comes with the default status of Response::Html.
    return Response::Html(Page("Bing", "<div id=\"b_content\"><div class=\"captcha\" id=\"b_captcha\">\n"
                                           "<h1>One last step</h1><p>Please solve the challenge below to continue.</p>\n"
                                           "<form method=\"post\" action=\"/challenge/verify\"><div id=\"turnstile-widget\">"
                                           "</div></form></div></div>\n"));
}

Response BingPage(const LiveQuery &q, const std::vector<Site> &sites) {
    std::string body = "<header id=\"b_header\"><form action=\"/search\"><input id=\"sb_form_q\" name=\"q\" value=\"" +
                       q.text + "\"></form><nav><ul><li><a href=\"/images/search?q=" + q.link +
                       "&amp;FORM=HDRSC2\">Images</a></li><li><a href=\"/videos/search?q=" + q.link +
                       "&amp;FORM=HDRSC3\">Videos</a></li><li><a href=\"/maps?q=" + q.link +
                       "\">Maps</a></li></ul></nav></header>\n<main><ol id=\"b_results\">\n";
    if (sites.empty()) {
        body += "<li class=\"b_no\"><h1>There are no results for <strong>" + q.text +
                "</strong></h1><ul><li>Check your spelling or try different keywords</li></ul></li>\n</ol></main>\n";
        return Response::Html(Page(q.text + " - Search", body));
    }
    // The top ad only appears on the first page of results.
    if (q.page == 0)
        body += "<li class=\"b_ad b_adTop\"><ul><li><div class=\"sb_add sb_adTA\"><h2><a href=\"https://www.bing.com/"
                "aclk?ld=" + Token(q.text, 40) + "&amp;u=aHR0cHM6Ly9zaG9wLmV4YW1wbGUv\">" + q.text +
                " - Official Shop</a></h2><div class=\"b_caption\"><p>Ad · Order " + q.text +
                " today.</p></div></div></li></ul></li>\n";
    // Each result links through BingClick twice, once for the site tile and once for the title.
    // The cited address is the real one.
    for (const auto &site : sites)
        body += "<li class=\"b_algo\" data-tag=\"\"><div class=\"b_tpcn\"><a class=\"tilk\" href=\"" + BingClick(site.url) +
                "\"><div class=\"tptxt\"><div class=\"tptt\">" + site.name + "</div><div class=\"tpmeta\"><cite>" +
                site.url + "</cite></div></div></a></div><h2><a target=\"_blank\" href=\"" + BingClick(site.url) +
                "\" h=\"ID=SERP,5001.1\">" + site.title + "</a></h2><div class=\"b_caption\"><p class=\"b_lineclamp2\">" +
                Highlighted(site, "<strong>", "</strong>") + "</p></div></li>\n";
    body += "<li class=\"b_ans\"><div class=\"b_rs\"><h2>Related searches for " + q.text + "</h2><ul class=\"b_vList\">";
    for (const char *more : {"near me", "meaning"})
        body += "<li><a href=\"/search?q=" + q.link + "+" + more + "&amp;FORM=QSRE1\"><div class=\"b_suggestionText\">" +
                q.text + " " + more + "</div></a></li>";
    body += "</ul></div></li>\n<li class=\"b_pag\"><nav role=\"navigation\" aria-label=\"More results for " + q.text +
            "\"><ul class=\"sb_pagF\">";
    // Bing shows no Prev link. Page numbers and Next use first = p * 10 + 1, for example first=21
    // for page 2, which BingQuery reads back.
    body += PageNavigation(q, [&](int p, Nav what) -> std::string {
        const std::string at = "/search?q=" + q.link + "&amp;first=" + std::to_string(p * 10 + 1) + "&amp;FORM=PERE";
        const std::string n = std::to_string(p + 1);
        switch (what) {
        case Nav::Prev: return {};
        case Nav::Current: return "<li><a class=\"sb_pagS\" aria-label=\"Page " + n + "\">" + n + "</a></li>";
        case Nav::Number: return "<li><a href=\"" + at + "\" aria-label=\"Page " + n + "\">" + n + "</a></li>";
        case Nav::Next: return "<li><a class=\"sb_pagN\" title=\"Next page\" href=\"" + at + "\">Next</a></li>";
        }
        return {};
    });
    return Response::Html(Page(q.text + " - Search", body + "</ul></nav></li>\n</ol></main>\n"));
}

// ------------------------------------------------------------------ Yahoo

std::string YahooClick(const std::string &address) {
    return "https://r.search.yahoo.com/_ylt=Awr" + Token(address, 20) + ";_ylu=Y29sbwNiZjEEcG9zAzEEdnRpZAMEc2VjA3Ny/"
           "RV=2/RE=1767225600/RO=10/RU=" + LowerHexEncode(address) + "/RK=2/RS=" + Token(address + "s", 24) + "-";
}

std::optional<LiveQuery> YahooQuery(const Request &r) {
    if (r.path != "/search" || !r.hasParam("p")) return std::nullopt;
    // b is the 1-based number of a page's first result, like Bing's first. For example, 11 means
    // page 1.
    return ReadQuery(r.param("p"), (r.number("b", 1) - 1) / 10);
}

// The challenge is an ordinary page with the default status.
Response YahooRefused(const LiveQuery &) {
    return Response::Html(Page("Yahoo Search", "<div id=\"captcha\" class=\"captcha-challenge\"><h2>Verifying your "
                                                   "request</h2><p>Our systems have detected unusual traffic from your "
                                                   "network. Please confirm that you are not a robot.</p><form "
                                                   "action=\"/captcha/verify\" method=\"post\"></form></div>\n"));
}

Response YahooPage(const LiveQuery &q, const std::vector<Site> &sites) {
    std::string body = "<div id=\"header\"><form action=\"https://search.yahoo.com/search\"><input name=\"p\" value=\"" +
                       q.text + "\"></form><ul class=\"nav\"><li><a href=\"https://images.search.yahoo.com/search/"
                       "images?p=" + q.link + "\">Images</a></li><li><a href=\"https://news.search.yahoo.com/search?p=" +
                       q.link + "\">News</a></li></ul></div>\n<div id=\"web\">\n";
    if (sites.empty()) {
        body += "<ol class=\"reg searchCenterMiddle\"><li><div class=\"dd zrp\"><p>We did not find results for: <b>" +
                q.text + "</b>. Check your spelling or try different keywords.</p></div></li></ol>\n</div>\n";
        return Response::Html(Page(q.text + " - Yahoo Search Results", body));
    }
    // The ad block only appears on the first page of results.
    if (q.page == 0)
        body += "<ol class=\"searchCenterTopAds\"><li><div class=\"dd ad\"><div class=\"compTitle\"><h3><a href=\"https://"
                "r.search.yahoo.com/cbclk2/dWU9" + Token(q.text, 24) + "/RS=^ADA\">" + q.text +
                " Deals - Shop Now</a></h3></div><div class=\"compText\"><p>Ad · Low prices on " + q.text +
                ".</p></div></div></li></ol>\n";
    body += "<ol class=\"reg searchCenterMiddle\">\n";
    for (const auto &site : sites)
        body += "<li><div class=\"dd algo algo-sr relsrch Sr\" data-937=\"5\"><div class=\"compTitle options-toggle\">"
                "<h3 class=\"title tc\"><a class=\"d-ib fz-20 lh-26 td-hu tc va-bot mxw-100p\" href=\"" +
                YahooClick(site.url) + "\" referrerpolicy=\"origin\" target=\"_blank\" aria-label=\"" + site.title + "\">" +
                site.title + "</a></h3><div><span class=\"fz-ms fw-m fc-12th wr-bw lh-17\">" + site.shown +
                "</span></div></div><div class=\"compText aAbs\"><p class=\"fz-14 lh-22\"><span class=\"fc-falcon\">" +
                Highlighted(site, "<b>", "</b>") + "</span></p></div></div></li>\n";
    body += "<li><div class=\"dd AlsoTry\"><p>Also try</p><table><tr>";
    // The "Also try" cells are built the same way as the related searches of the other services.
    for (const char *more : {"reviews", "online"})
        body += "<td><a href=\"https://search.yahoo.com/search?p=" + q.link + "+" + more + "\">" + q.text + " " + more +
                "</a></td>";
    body += "</tr></table></div></li>\n</ol>\n<div class=\"compPagination\">";
    body += PageNavigation(q, [&](int p, Nav what) -> std::string {
        // Paging links point at Yahoo's full host and use b = p * 10 + 1, for example b=11 for
        // page 1.
        const std::string at =
            "https://search.yahoo.com/search?p=" + q.link + "&amp;b=" + std::to_string(p * 10 + 1) + "&amp;pz=10";
        switch (what) {
        case Nav::Prev: return "<a class=\"prev\" href=\"" + at + "\">Prev</a>";
        case Nav::Current: return "<strong>" + std::to_string(p + 1) + "</strong>";
        case Nav::Number: return "<a href=\"" + at + "\">" + std::to_string(p + 1) + "</a>";
        case Nav::Next: return "<a class=\"next\" href=\"" + at + "\">Next</a>";
        }
        return {};
    });
    return Response::Html(Page(q.text + " - Yahoo Search Results", body + "</div>\n</div>\n"));
}

// ------------------------------------------------------------------ Brave

std::optional<LiveQuery> BraveQuery(const Request &r) {
    if (r.path != "/search" || !r.hasParam("q")) return std::nullopt;
    // offset counts pages, not results. For example, offset=2 is page 2.
    return ReadQuery(r.param("q"), r.number("offset", 0));
}

// Answers with status 429 and a Retry-After of 60.
Response BraveRefused(const LiveQuery &) {
    return Response::Html(Page("Too many requests", "<h1>Too many requests</h1><p>Please slow down.</p>\n"), 429)
        .with("Retry-After", "60");
}

Response BravePage(const LiveQuery &q, const std::vector<Site> &sites) {
    std::string body = "<header><form action=\"/search\"><input name=\"q\" value=\"" + q.text + "\"><input type=\"hidden\" "
                       "name=\"source\" value=\"web\"></form><nav><a href=\"/images?q=" + q.link +
                       "\">Images</a> <a href=\"/news?q=" + q.link + "\">News</a></nav></header>\n<main>\n";
    if (sites.empty()) {
        body += "<div id=\"results\"><div class=\"no-results\"><p>Not many great matches came back for your search: "
                "<strong>" + q.text + "</strong></p></div></div>\n</main>\n";
        return Response::Html(Page(q.text + " - Brave Search", body));
    }
    // The news card only appears on the first page of results.
    if (q.page == 0)  // a news cluster above the results: cards, not snippets
        body += "<div id=\"news\" class=\"news-cluster\"><div class=\"card\"><a href=\"https://news.example/" + q.link +
                "\"><div class=\"card-title\">" + q.text + " in the news today</div></a></div></div>\n";
    body += "<div id=\"results\" class=\"section\">\n";
    // data-pos starts again at 1 on every page.
    int pos = 0;
    for (const auto &site : sites)
        body += "<div class=\"snippet svelte-x1\" data-pos=\"" + std::to_string(++pos) + "\" data-type=\"web\"><a href=\"" +
                site.url + "\" class=\"h svelte-x1\"><div class=\"site-name-content\"><div class=\"netloc\">" + site.name +
                "</div><cite class=\"snippet-url\">" + site.shown + "</cite></div><div class=\"title search-snippet-title\">" +
                site.title + "</div></a><div class=\"snippet-content\"><div class=\"snippet-description\">" +
                Highlighted(site, "<strong>", "</strong>") + "</div></div></div>\n";
    body += "</div>\n<div id=\"pagination\">";
    body += PageNavigation(q, [&](int p, Nav what) -> std::string {
        if (what == Nav::Number || what == Nav::Current) return {};
        // Only Prev and Next appear, and they carry the page number itself as offset.
        return "<a href=\"/search?q=" + q.link + "&amp;offset=" + std::to_string(p) + "&amp;source=web\" class=\"btn\">" +
               (what == Nav::Prev ? "Previous" : "Next") + "</a>";
    });
    return Response::Html(Page(q.text + " - Brave Search", body + "</div>\n</main>\n"));
}

// ------------------------------------------------------------------ Wiby and Mwmbl

std::optional<LiveQuery> WibyQuery(const Request &r) {
    // p is a 1-based page number. For example, 1 or absent means page 0, and 3 means page 2.
    if ((r.path != "/json/" && r.path != "/json") || !r.hasParam("q")) return std::nullopt;
    return ReadQuery(r.param("q"), r.number("p", 1) - 1);
}

Response WibyRefused(const LiveQuery &) {
    return Response::Html(Page("429 Too Many Requests", "<h1>429 Too Many Requests</h1>\n"), 429);
}

// The title and description are turned into plain text for JSON. Under qmchanged, URL becomes href
// and the array is wrapped in an object.
Response WibyPage(const LiveQuery &q, const std::vector<Site> &sites) {
    std::string out;
    for (const auto &site : sites)
        out += std::string(out.empty() ? "" : ",\n") + (q.changed ? "{\"href\":" : "{\"URL\":") + Json(site.url) +
               ",\"Title\":" + Json(CleanHtmlText(site.title)) + ",\"Snippet\":" +
               Json(CleanHtmlText(site.description)) + "}";
    return JsonResponse(q.changed ? "{\"results\":[" + out + "]}" : "[" + out + "]");
}

// Text as Mwmbl sends it: pieces, the query word bold.
std::string Segments(const std::string &text, const std::string &word) {
    std::string out = "[";
    size_t from = 0;
    // Empty pieces are skipped, so text that starts or ends with the word does not produce empty
    // segments.
    auto piece = [&](std::string_view value, bool bold) {
        if (value.empty()) return;
        // A comma is only needed once out holds more than its opening bracket.
        out += std::string(out.size() > 1 ? "," : "") + "{\"value\":" + Json(value) +
               ",\"is_bold\":" + (bold ? "true" : "false") + "}";
    };
    // An empty word would match at every position, so it skips the loop and the whole text becomes
    // one plain piece. Searching from the end of the last match keeps overlapping matches from
    // being counted twice.
    for (size_t at; !word.empty() && (at = text.find(word, from)) != std::string::npos; from = at + word.size()) {
        piece(std::string_view(text).substr(from, at - from), false);
        piece(word, true);
    }
    // Whatever is left after the last match becomes the final piece. Empty text therefore gives
    // "[]".
    piece(std::string_view(text).substr(from), false);
    return out + "]";
}

std::optional<LiveQuery> MwmblQuery(const Request &r) {
    if ((r.path != "/api/v1/search/" && r.path != "/search") || !r.hasParam("s")) return std::nullopt;
    // Mwmbl has no paging parameter, so the query always asks for page 0.
    LiveQuery q = ReadQuery(r.param("s"), 0);
    // With one page, HasNext is always false, and qmthrottle never refuses because the page is
    // always 0.
    q.onePage = true;
    return q;
}

// Refuses with status 429 and a JSON body.
Response MwmblRefused(const LiveQuery &) { return JsonResponse("{\"detail\":\"Too many requests\"}", 429); }

Response MwmblPage(const LiveQuery &q, const std::vector<Site> &sites) {
    std::string out;
    // Under qmchanged, url becomes link and the array is wrapped in an object.
    for (const auto &site : sites)
        out += std::string(out.empty() ? "" : ",\n") + (q.changed ? "{\"link\":" : "{\"url\":") + Json(site.url) + ",\"title\":" +
               Segments(site.title, site.word) + ",\"extract\":" + Segments(CleanHtmlText(site.description), site.word) +
               ",\"source\":\"mwmbl\"}";
    return JsonResponse(q.changed ? "{\"results\":[" + out + "]}" : "[" + out + "]");
}

// ------------------------------------------------------------------ click-through addresses

// Where a result's click-through address leads: the real address it carries.
std::optional<Response> BingClickThrough(const Request &r) {
    // Only a u value that starts with "a1", as BingClick writes it, is taken as a click-through.
    // The rest is base64url-decoded back to the real address.
    const std::string u = r.param("u");
    if (r.path != "/ck/a" || u.rfind("a1", 0) != 0) return std::nullopt;
    return Response::Redirect(
        QByteArray::fromBase64(QByteArray::fromStdString(u.substr(2)), QByteArray::Base64UrlEncoding).toStdString());
}

std::optional<Response> DuckClickThrough(const Request &r) {
    // The uddg parameter is redirected to as read, with no further decoding here.
    if (r.path != "/l/" || !r.hasParam("uddg")) return std::nullopt;
    return Response::Redirect(r.param("uddg"));
}

std::optional<Response> YahooClickThrough(const Request &r) {
    // This matches "/RU=" anywhere in the path.
    const size_t at = r.path.find("/RU=");
    if (at == std::string::npos) return std::nullopt;
    // The address runs up to the next '/' or to the end of the path. It therefore relies on the
    // encoded address holding no raw '/', which is why YahooClick percent-encodes it.
    const size_t end = r.path.find('/', at + 4);
    return Response::Redirect(PercentDecode(r.path.substr(at + 4, end == std::string::npos ? end : end - at - 4)));
}

// ------------------------------------------------------------------ the services

struct Service {
    // A host of the form "*.wikipedia.org" is how one entry covers every language host.
    const char *host;  // a literal host, or "*." and the domain of every host under it
    // Sites asked per page. An endless query overrides this with 3 in PageSites.
    int perPage;
    // The query a request asks, or nothing when it is no search of this service.
    std::optional<LiveQuery> (*read)(const Request &);
    // Produces this service's own block page. It is called before any site is chosen.
    Response (*refused)(const LiveQuery &);
    // The results page; with no site the service's "no results" answer. A JSON service
    // changes its own layout; an HTML one gets ChangedHtml() titled changedTitle.
    Response (*page)(const LiveQuery &, const std::vector<Site> &);
    // Null marks a JSON service that handles qmchanged inside its page writer.
    const char *changedTitle;
};

// Each entry's position in this array fixes its engine number in Answer, so reordering the entries
// changes which sites every service shows.
const Service kServices[] = {
    {"*.wikipedia.org", 10, WikipediaQuery, WikipediaRefused, WikipediaPage, nullptr},
    {"www.mojeek.com", 10, MojeekQuery, MojeekRefused, MojeekPage, "Mojeek Search"},
    {"html.duckduckgo.com", 10, DuckDuckGoQuery, DuckDuckGoRefused, DuckDuckGoPage, "DuckDuckGo"},
    {"www.bing.com", 10, BingQuery, BingRefused, BingPage, "Search"},
    {"search.yahoo.com", 10, YahooQuery, YahooRefused, YahooPage, "Yahoo Search Results"},
    {"search.brave.com", 10, BraveQuery, BraveRefused, BravePage, "Brave Search"},
    {"wiby.me", 12, WibyQuery, WibyRefused, WibyPage, nullptr},
    {"api.mwmbl.org", 10, MwmblQuery, MwmblRefused, MwmblPage, nullptr},
};

// Ties the parts together: read the request, refuse if the query asks for it, choose the sites,
// then write the changed or the normal page.
std::optional<Response> Answer(const Service &service, const Request &request) {
    std::optional<LiveQuery> q = service.read(request);
    // Nothing here means the request is not a search this service recognises.
    if (!q) return std::nullopt;
    // A refusal comes before any site is chosen, so a refused query never reaches EngineSites.
    if (q->Refused()) return service.refused(*q);
    // Each service picks its own part of the query's sites (engine numbers 20 and up).
    const auto sites = PageSites(*q, 20 + int(&service - kServices), service.perPage);
    // For an HTML service, qmchanged replaces the whole page with ChangedHtml. For a JSON service
    // it is passed on to the page writer.
    if (q->changed && service.changedTitle) return ChangedHtml(service.changedTitle, *q, sites);
    return service.page(*q, sites);
}

}  // namespace

// Registers every search service and then the extra handlers that answer result links.
void RegisterLiveWeb(Registry &registry) {
    for (const Service &service : kServices)
        registry.add(service.host, [&service](const Request &request) { return Answer(service, request); });
    // This shares the host pattern with the Wikipedia search. The search only answers /w/api.php,
    // and the article handler answers /wiki/ paths.
    registry.add("*.wikipedia.org", WikipediaArticle);
    registry.add("duckduckgo.com", DuckClickThrough);
    // This shares the host with the Bing search. The search answers /search and the click-through
    // answers /ck/a.
    registry.add("www.bing.com", BingClickThrough);
    registry.add("r.search.yahoo.com", YahooClickThrough);
}

}  // namespace qm::fakeweb::services

// Today's software, forum and music services, at their real hosts and paths, written from
// their documented formats:
//   api.github.com         GET  /search/repositories?q=&per_page=&page=   repositories (JSON)
//   packages.debian.org    GET  /search?keywords=&searchon=names&...      the package search page
//   flathub.org            POST /api/v2/search  {"query": ...}            applications (JSON)
//   api.stackexchange.com  GET  /2.3/search/advanced?q=&site=&page=       questions (JSON, gzip)
//   hn.algolia.com         GET  /api/v1/search?query=&page=&hitsPerPage=  Hacker News stories
//   lemmy.ml               GET  /api/v3/search?q=&type_=Posts&page=       Lemmy posts (JSON)
//   archive.org            GET  /advancedsearch.php?q=&fl[]=&rows=&page=  Internet Archive items
// Rows come from the query's words like every search imitation (web_engines.h), so two queries
// find different rows and the same query the same ones. A query has five pages (Debian and
// Flathub one); a page past the last has an empty list. The answers hold what the real ones
// are known for: nulls and missing fields, a creator that is a string here and a list there,
// HTML character references in titles, gzip bodies, rate-limit headers. The addresses the rows
// give on the services' own sites (a repository, a question, an Archive item...) answer a small
// page, for a browser in the demo.
//
// Words of the query switch misbehaviour on: "qmlimit" (the service's own limit answer),
// "qmbroken" (the answer cut in half: no JSON, HTML cut short), "qmslow" (the answer after
// 3 s), "qmnone" (the service's answer of no results) and "qmbackoff" (Stack Exchange: a
// "backoff" field on the first page).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakeweb/Service.h"
#include "fakeweb/services/web_engines.h"
#include "toolkit/Misc.h"

namespace qm::fakeweb::services {

namespace {

// Every service but Debian and Flathub offers this many pages per query, and totals such as
// GitHub's total_count are kPages times the page size, e.g. 5 × 30 = 150.
constexpr int kPages = 5;
// The delay in milliseconds that Deliver puts on an answer when the query holds "qmslow".
constexpr int kSlowMs = 3000;
// A ServiceNo is added to this, so GitHub asks EngineSites for engine 40 and the Internet Archive
// for 46.
constexpr int kFirstEngine = 40;  // the EngineSites numbers of these services

// Each value is an offset from kFirstEngine, so reordering the enumerators would give the services
// each other's rows.
enum ServiceNo { kGitHub, kDebian, kFlathub, kStackExchange, kHackerNews, kLemmy, kArchive };

// ------------------------------------------------------------------ the query

struct Ask {
    // The query's words with the switch words taken out; when this is empty, Rows finds nothing.
    std::vector<std::string> words;
    std::string text;  // the words joined by blanks
    int page = 0;      // 0-based
    // Always clamped by ReadAsk to between 1 and the service's own maximum.
    int perPage = 30;
    // Each flag is set when its "qm..." word appears anywhere in the query.
    bool limit = false, broken = false, slow = false, none = false, backoff = false;
};

// Splits the decoded query into words, takes out the five switch words and clamps the paging.
// Callers pass the page already 0-based, so GitHub's page=1 arrives here as 0.
Ask ReadAsk(const std::string &decoded, long long page, long long perPage, int maxPerPage) {
    Ask a;
    bool endless = false;
    // Each switch names a bool member of Ask by pointer, so one lookup sets whichever flag
    // matches.
    const std::pair<const char *, bool Ask::*> switches[] = {{"qmlimit", &Ask::limit},
                                                             {"qmbroken", &Ask::broken},
                                                             {"qmslow", &Ask::slow},
                                                             {"qmnone", &Ask::none},
                                                             {"qmbackoff", &Ask::backoff}};
    for (const auto &w : QueryWords(decoded, endless)) {
        // Only an exact word match counts, so "qmslowly" stays an ordinary search word.
        auto sw = std::find_if(std::begin(switches), std::end(switches), [&](const auto &s) { return w == s.first; });
        if (sw != std::end(switches)) a.*(sw->second) = true;
        else a.words.push_back(w);
    }
    // The words "jazz" and "piano" give "jazz piano", with no leading blank.
    for (const auto &w : a.words) a.text += (a.text.empty() ? "" : " ") + w;
    // A negative page, such as a missing or zero page after the minus one, becomes 0, and huge
    // values stop at a million before the int cast.
    a.page = int(std::clamp<long long>(page, 0, 1000000));
    // For example, per_page=500 on GitHub (maximum 100) gives 100, and 0 or less gives 1.
    a.perPage = int(std::clamp<long long>(perPage, 1, maxPerPage));
    return a;
}

// The sites behind the rows of the asked page; none past the last page or for "qmnone".
std::vector<Site> Rows(const Ask &a, ServiceNo service, int pages = kPages) {
    // A query made only of switch words has no words left, so like "qmnone" it finds nothing and
    // every total built from it is 0.
    if (a.none || a.words.empty() || a.page >= pages) return {};
    return EngineSites(kFirstEngine + service, a.words, a.page, a.perPage);
}

// A number that tells the rows of a query apart: a site is on a page once.
int Key(const Site &s, const Ask &a) { return s.id * 10 + a.page; }

// One of n choices for a row, the same for the same row.
int Pick(int key, int salt, int n) {
    // The salt sits in the low eight bits, so salts below 256 give each field of a row its own
    // choice, while the same key and salt always give the same number.
    uint64_t h = (uint64_t(key) << 8 | uint64_t(salt)) * 0x9E3779B97F4A7C15ull;
    // Each xor-shift and multiply spreads the input bits across the whole word before the final
    // modulo picks one of n.
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return int((h ^ (h >> 31)) % uint64_t(n));
}

// Keeps only lowercase ASCII letters and digits, so "c++17" gives "c17". A word with none of them
// gives an empty string, which callers replace with a default such as "project" or "audio".
std::string Ascii(const std::string &word) {
    std::string out;
    for (char c : word)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    return out;
}

// Only ASCII is changed; the bytes of multibyte UTF-8 characters are all at least 0x80, so they
// pass through untouched.
std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// Uppercases only an ASCII first letter, e.g. "jazz" gives "Jazz".
std::string Capital(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 32);
    return s;
}

// Takes the bytes as UTF-8 with an explicit length, so the whole string is converted even if it
// holds a zero byte.
QString Q(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A moment of the last two years, the same for the same row.
std::time_t Moment(int key) { return std::time_t(1735689600) + std::time_t(Pick(key, 9, 600)) * 86400 + key % 86400; }

// Formats in UTC through gmtime_r. The 64-byte buffer fits every format used here, the longest
// being Lemmy's microsecond form.
std::string Iso(std::time_t t, const char *format = "%Y-%m-%dT%H:%M:%SZ") {
    std::tm g{};
    gmtime_r(&t, &g);
    char text[64];
    std::strftime(text, sizeof text, format, &g);
    return text;
}

// ------------------------------------------------------------------ answers

Response JsonAnswer(const QJsonObject &o, int status = 200) {
    // Builds compact JSON through the HTML constructor, whose content type the next line replaces.
    Response r = Response::Html(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), status);
    r.contentType = "application/json; charset=utf-8";
    return r;
}

// The answer as the query's words make it travel.
Response Deliver(Response r, const Ask &a) {
    // Halving the bytes cuts JSON or HTML mid-way, e.g. a 1200-byte body keeps 600. Answers that
    // never pass through Deliver, such as the rate-limit ones, are never cut or delayed.
    if (a.broken) r.body.resize(r.body.size() / 2);
    if (a.slow) r.delayMs = kSlowMs;
    return r;
}

// ------------------------------------------------------------------ GitHub

struct License {
    const char *key, *name, *spdx;
};
// Chosen with Pick(key, 10, 5), so each entry is equally likely among the rows that have a
// licence.
constexpr License kLicenses[] = {{"mit", "MIT License", "MIT"},
                                 {"apache-2.0", "Apache License 2.0", "Apache-2.0"},
                                 {"gpl-3.0", "GNU General Public License v3.0", "GPL-3.0"},
                                 {"bsd-3-clause", "BSD 3-Clause \"New\" or \"Revised\" License", "BSD-3-Clause"},
                                 {"other", "Other", "NOASSERTION"}};
// Chosen with Pick(key, 7, 7) for the three rows in four that have a language.
constexpr const char *kLanguages[] = {"C++", "Python", "Rust", "JavaScript", "Go", "C", "TypeScript"};
// Indexed by (s.id + a.page) % 7, so the same site gets a different ending on each page; the empty
// first entry leaves the bare word.
constexpr const char *kRepoEndings[] = {"", "-cli", ".js", "-rs", "-toolkit", "-py", "-desktop"};

// Builds one repository object. Every number, date and missing field comes from Key, so the same
// row on the same page always looks the same.
QJsonObject Repository(const Site &s, const Ask &a) {
    const int key = Key(s, a);
    const std::string owner = Lower(s.name);
    // For example, the word "jazz" with s.id 3 on page index 1 gives index 4, so the name is
    // "jazz-toolkit".
    const std::string name = (Ascii(s.word).empty() ? "project" : Ascii(s.word)) + kRepoEndings[(s.id + a.page) % 7];
    const std::string full = owner + "/" + name;
    // A site with id 12 on page index 2 has key 122 and repository id 100000122. watchers_count
    // always equals stargazers_count because both use salt 2, and the creation date is 700 days
    // before updated_at.
    QJsonObject repo{{"id", 100000000 + key},
                     {"node_id", Q("R_kgDO" + std::to_string(key))},
                     {"name", Q(name)},
                     {"full_name", Q(full)},
                     {"private", false},
                     {"owner", QJsonObject{{"login", Q(owner)},
                                           {"id", 5000 + s.id},
                                           {"html_url", Q("https://github.com/" + owner)},
                                           {"type", s.id % 2 ? "Organization" : "User"}}},
                     {"html_url", Q("https://github.com/" + full)},
                     {"url", Q("https://api.github.com/repos/" + full)},
                     {"fork", false},
                     {"created_at", Q(Iso(Moment(key) - 86400 * 700))},
                     {"updated_at", Q(Iso(Moment(key)))},
                     {"pushed_at", Q(Iso(Moment(key) + 3600))},
                     {"size", 120 + Pick(key, 1, 90000)},
                     {"stargazers_count", Pick(key, 2, 25000)},
                     {"watchers_count", Pick(key, 2, 25000)},
                     {"forks_count", Pick(key, 3, 2000)},
                     {"open_issues_count", Pick(key, 4, 300)},
                     {"default_branch", "main"},
                     {"topics", QJsonArray{Q(Ascii(s.word)), "open-source"}},
                     {"score", 1.0}};
    // What real repositories leave out: a description, a language, a licence, a home page.
    repo["description"] = Pick(key, 5, 5) == 0 ? QJsonValue(QJsonValue::Null)
                                               : QJsonValue(Q(CleanHtmlText(s.description)));
    // One row in four has a null language.
    repo["language"] = Pick(key, 6, 4) == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(kLanguages[Pick(key, 7, 7)]);
    // One row in three has a null licence instead of an object.
    if (Pick(key, 8, 3) == 0) {
        repo["license"] = QJsonValue(QJsonValue::Null);
    } else {
        const License &l = kLicenses[Pick(key, 10, 5)];
        repo["license"] = QJsonObject{{"key", l.key}, {"name", l.name}, {"spdx_id", l.spdx}, {"node_id", "MDc6TGljZW5zZTA="}};
    }
    // The homepage is null for one row in four, an empty string for one in four, and the site's
    // address for the rest.
    switch (Pick(key, 11, 4)) {
    case 0: repo["homepage"] = QJsonValue(QJsonValue::Null); break;
    case 1: repo["homepage"] = ""; break;
    default: repo["homepage"] = Q(s.url);
    }
    return repo;
}

std::optional<Response> GitHub(const Request &r) {
    // Other paths on api.github.com return nullopt and are left to other handlers.
    if (r.path != "/search/repositories") return std::nullopt;
    // This check comes first, so a request without a User-Agent gets the plain-text 403 even with
    // a bad or missing q.
    if (r.header("User-Agent").empty())  // the API refuses a request that does not say who asks
        return Response::Text("Request forbidden by administrative rules. Please make sure your request has a "
                              "User-Agent header.\n",
                              403);
    // Checked on the raw parameter before ReadAsk, so a q made only of switch words passes here
    // and then finds no rows.
    if (r.param("q").empty())
        return JsonAnswer({{"message", "Validation Failed"},
                           {"errors", QJsonArray{QJsonObject{{"resource", "Search"}, {"field", "q"}, {"code", "missing"}}}},
                           {"documentation_url", "https://docs.github.com/rest/search/search#search-repositories"},
                           {"status", "422"}},
                          422);
    // GitHub pages start at 1; a missing page counts as 1, which is index 0.
    const Ask a = ReadAsk(r.param("q"), r.number("page", 1) - 1, r.number("per_page", 30), 100);
    // The reset headers count from now: 600 s after the limit answer and 60 s after a normal one.
    const std::time_t now = std::time(nullptr);
    // The limit answer is a 403 rather than a 429 and skips Deliver, so "qmlimit qmslow" still
    // answers at once and whole.
    if (a.limit)
        return JsonAnswer({{"message", "API rate limit exceeded for 127.0.0.1. (Authenticated requests get a "
                                       "higher rate limit. Check out the documentation for more details.)"},
                           {"documentation_url",
                            "https://docs.github.com/rest/overview/resources-in-the-rest-api#rate-limiting"}},
                          403)
            .with("X-RateLimit-Limit", "10")
            .with("X-RateLimit-Remaining", "0")
            .with("X-RateLimit-Reset", std::to_string(now + 600))
            .with("X-RateLimit-Used", "10")
            .with("X-RateLimit-Resource", "search");
    QJsonArray items;
    for (const Site &s : Rows(a, kGitHub)) items.append(Repository(s, a));
    // Claims five full pages whenever words remain, e.g. per_page=50 gives 250.
    const int total = a.none || a.words.empty() ? 0 : kPages * a.perPage;
    // The normal answer's headers show one search of ten used.
    return Deliver(JsonAnswer({{"total_count", total}, {"incomplete_results", false}, {"items", items}})
                       .with("X-RateLimit-Limit", "10")
                       .with("X-RateLimit-Remaining", "9")
                       .with("X-RateLimit-Reset", std::to_string(now + 60))
                       .with("X-RateLimit-Used", "1")
                       .with("X-RateLimit-Resource", "search"),
                   a);
}

// ------------------------------------------------------------------ Debian packages

struct PackageKind {
    const char *name;  // "%" stands for the query's words joined by "-"
    const char *section;
    const char *description;  // "%" stands for the query's words
    // When true, "all" is printed as the architecture; otherwise the whole kAllArchs list is
    // printed.
    bool allArchs;
    const char *area = nullptr;  // an archive area other than main, marked after the description
};
// Entry 0 is the exact hit and is always listed, and entries 1 and 2 are always listed with it;
// each later entry is listed or not according to the hash of the query's words.
constexpr PackageKind kPackageKinds[] = {
    {"%", "utils", "command-line tools for % files", false},
    {"lib%1", "libs", "shared library for % &amp; friends", false},
    {"lib%-dev", "libdevel", "development files for the % library", false},
    {"python3-%", "python", "Python 3 bindings for %", true},
    {"%-doc", "doc", "documentation and examples for %", true},
    {"golang-%-dev", "golang", "Go library reading &quot;%&quot; data", true},
    {"node-%", "javascript", "% for Node.js", true},
    {"%-data", "misc", "data files of %", true, "non-free"},
    {"r-cran-%", "gnu-r", "GNU R package for %", false},
};
// Printed after the version of each package kind whose allArchs is false.
constexpr const char *kAllArchs = "amd64 arm64 armel armhf i386 mips64el ppc64el riscv64 s390x";

// Replaces only the first '%', e.g. Fill("lib%-dev", "jazz-club") gives "libjazz-club-dev". A
// pattern without '%' comes back unchanged.
std::string Fill(const char *pattern, const std::string &value) {
    std::string out = pattern;
    const size_t at = out.find('%');
    return at == std::string::npos ? out : out.replace(at, 1, value);
}

// One list item per suite: a link to /suite/name, the section, the description filled with the
// query text, an optional archive-area marker, then the version and its architectures.
std::string SuiteItem(const std::string &suite, const std::string &alias, const std::string &name,
                      const PackageKind &kind, const std::string &text, const std::string &version) {
    // kind.description is pasted in as HTML, which is why the table writes its references, such as
    // &amp;, already escaped.
    return "\t<li class=\"" + suite + "\"><a class=\"resultlink\" href=\"/" + suite + "/" + name + "\">" + suite +
           " (" + alias + ")</a> (" + kind.section + "): " + Fill(kind.description, text) +
           (kind.area ? std::string(" [<strong class=\"pmarker\">") + kind.area + "</strong>]" : "") + "\n\t<br>" + version +
           ": " + (kind.allArchs ? "all" : kAllArchs) + "\n\t</li>\n";
}

// Handles only /search with keywords; other paths on this host return nullopt, leaving them to
// RowPage.
std::optional<Response> Debian(const Request &r) {
    if (r.path != "/search" || !r.hasParam("keywords")) return std::nullopt;
    // The page arguments ask for one page of one row. Debian never calls Rows, so only the words
    // and the switches matter.
    const Ask a = ReadAsk(r.param("keywords"), 0, 1, 1);
    // The HTML rate answer skips Deliver, so it is never cut or delayed.
    if (a.limit) return Response::Html("<html><body><h1>Too Many Requests</h1></body></html>\n", 429);
    std::string base;
    // The package base name: each word's lowercase letters and digits, joined by "-". For example,
    // "jazz" and "club" give "jazz-club", and a word with neither is skipped.
    for (const auto &w : a.words)
        if (!Ascii(w).empty()) base += (base.empty() ? "" : "-") + Ascii(w);
    // Escaped once and reused in the title, the search box and the summary.
    const std::string text = HtmlEscape(a.text);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n<title>Debian -- Package Search "
        "Results -- " + text + "</title>\n</head>\n<body>\n<div id=\"header\">\n<div id=\"upperheader\"><div "
        "id=\"logo\"><a href=\"https://www.debian.org/\">Debian</a></div></div>\n<div id=\"searchbox\"><form "
        "method=\"GET\" action=\"/search\"><input type=\"text\" name=\"keywords\" value=\"" + text +
        "\"><select name=\"searchon\"><option value=\"names\" selected>package names</option><option "
        "value=\"contents\">package contents</option></select><input type=\"submit\" value=\"Search\"></form></div>\n"
        "<p id=\"breadcrumbs\"><a href=\"/\">Packages</a> &#x2F; Package Search Results</p>\n</div>\n<div id=\"content\">\n"
        "<div id=\"psearchres\">\n";
    // A 64-bit hash of the base name. Which kinds are listed, the version and the backports line
    // all come from it, so the same words give the same page.
    uint64_t h = 1469598103934665603ull;
    for (char c : base) h = (h ^ uint8_t(c)) * 1099511628211ull;
    std::vector<size_t> kinds;
    // There are no kinds for "qmnone" or when no word kept a letter or digit, and then the
    // no-result paragraph is printed.
    if (!a.none && !base.empty()) {
        kinds.push_back(0);
        // Each later kind k reads its own three bits of the hash and is kept when (h >> 3k) % 3 is
        // not zero. The size check forces kinds 1 and 2 in, so a page lists three to nine
        // packages.
        for (size_t k = 1; k < std::size(kPackageKinds); ++k)
            if ((h >> (k * 3)) % 3 != 0 || kinds.size() < 3) kinds.push_back(k);
    }
    if (kinds.empty()) {
        html += "<p id=\"psearchnoresult\">Sorry, your search gave no results</p>\n";
    } else {
        html += "<p>You have searched for packages that names contain <em>" + text +
                "</em> in suite(s) <em>stable</em>, all sections, and all architectures. Found <strong>" +
                std::to_string(kinds.size()) + "</strong> matching packages.</p>\n";
        // The digits are read off the hash: h % 5 is the major number, (h >> 8) % 20 the minor, (h
        // >> 16) % 10 the patch and (h >> 24) % 3 + 1 the revision, giving something like
        // "2.13.4-1".
        const std::string version = std::to_string(h % 5) + "." + std::to_string((h >> 8) % 20) + "." +
                                    std::to_string((h >> 16) % 10) + "-" + std::to_string((h >> 24) % 3 + 1);
        for (size_t i = 0; i < kinds.size(); ++i) {
            const PackageKind &kind = kPackageKinds[kinds[i]];
            const std::string name = Fill(kind.name, base);
            // The first package goes under "Exact hits" and the second opens "Other hits", so each
            // heading is printed once.
            if (i == 0) html += "<h2>Exact hits</h2>\n";
            if (i == 1) html += "<h2>Other hits</h2>\n";
            html += "<h3>Package " + name + "</h3>\n<ul>\n" + SuiteItem("trixie", "stable", name, kind, text, version);
            if (i == 0 && h % 2)  // a newer version in the backports
                html += SuiteItem("trixie-backports", "stable-backports", name, kind, text,
                                  std::to_string(h % 5 + 1) + ".0.1-1~bpo13+1");
            html += "</ul>\n";
        }
    }
    html += "</div>\n</div>\n<div id=\"footer\"><p>Content Copyright &copy; 1997 - 2026 SPI Inc.</p></div>\n"
            "</body>\n</html>\n";
    // Goes through Deliver, so "qmbroken" cuts the HTML in half and "qmslow" delays it.
    return Deliver(Response::Html(html), a);
}

// ------------------------------------------------------------------ Flathub

constexpr const char *kFlathubCategories[] = {"audiovideo", "development", "education", "game",
                                              "graphics",   "network",     "office",    "utility"};
// Chosen with Pick(key, 1, 4) and joined to the lowercased site name and the capitalised word,
// e.g. "io.github." + "acme" + ".Jazz".
constexpr const char *kAppPrefixes[] = {"org.", "io.github.", "com.", "net."};

std::optional<Response> Flathub(const Request &r) {
    if (r.path != "/api/v2/search") return std::nullopt;
    // Any method other than POST gets the 405 with an Allow header before the body is read.
    if (r.method != "POST")
        return JsonAnswer({{"detail", "Method Not Allowed"}}, 405).with("Allow", "POST");
    // A malformed body, a body that is not an object and a query that is missing or not a string
    // all get the same 422.
    const QJsonDocument posted = QJsonDocument::fromJson(QByteArray::fromStdString(r.body));
    if (!posted.isObject() || !posted.object().value("query").isString())
        return JsonAnswer({{"detail", QJsonArray{QJsonObject{{"type", "missing"},
                                                             {"loc", QJsonArray{"body", "query"}},
                                                             {"msg", "Field required"}}}}},
                          422);
    const QString query = posted.object().value("query").toString();
    // Asks for one page of exactly 21 rows at index 0, matching the hitsPerPage of 21 reported
    // below.
    const Ask a = ReadAsk(query.toStdString(), 0, 21, 21);
    if (a.limit) return JsonAnswer({{"detail", "Too Many Requests"}}, 429);
    QJsonArray hits;
    // Passing one page to Rows means only index 0 can have rows.
    for (const Site &s : Rows(a, kFlathub, 1)) {
        const int key = Key(s, a);
        const std::string word = Ascii(s.word).empty() ? "App" : Capital(Ascii(s.word));
        const std::string appId = kAppPrefixes[Pick(key, 1, 4)] + Lower(s.name) + "." + word;
        std::string id = appId;
        // The id is the app id with dots turned into underscores, e.g. "org.acme.Jazz" gives
        // "org_acme_Jazz".
        std::replace(id.begin(), id.end(), '.', '_');
        // Three apps in four have a free licence and one in two is verified.
        hits.append(QJsonObject{
            {"name", Q(s.name + " " + word)},
            {"summary", Q(CleanHtmlText(s.description))},
            {"app_id", Q(appId)},
            {"id", Q(id)},
            {"icon", Q("https://dl.flathub.org/media/" + Lower(s.name) + "/" + appId + "/icons/128x128/" + appId +
                       ".png")},
            {"developer_name", Q(s.name + " Developers")},
            {"main_categories", kFlathubCategories[Pick(key, 2, 8)]},
            {"sub_categories", QJsonArray{}},
            {"type", "desktop-application"},
            {"is_free_license", Pick(key, 3, 4) != 0},
            {"installs_last_month", Pick(key, 4, 40000)},
            {"verification_verified", Pick(key, 5, 2) == 0},
        });
    }
    // The query is echoed as posted, switch words included, and totalPages and totalHits come from
    // the hits actually built.
    return Deliver(JsonAnswer({{"hits", hits},
                               {"query", query},
                               {"processingTimeMs", 1},
                               {"hitsPerPage", 21},
                               {"page", 1},
                               {"totalPages", hits.isEmpty() ? 0 : 1},
                               {"totalHits", hits.size()}}),
                   a);
}

// ------------------------------------------------------------------ Stack Exchange

// Question titles as the API sends them: HTML text, apostrophes and quotes as references.
constexpr const char *kQuestionTitles[] = {
    "How do I read % files with @?",          "Why doesn&#39;t % work after upgrading @?",
    "What does &quot;%&quot; mean in @?",     "Best way to sort % records in @",
    "@ returns an empty list for %",          "Is it safe to cache % answers &amp; errors?"};
// The second tag, shown beside the one made from the row's word.
constexpr const char *kTags[] = {"python", "c++", "javascript", "linux", "sql", "regex", "json"};

// Replaces every '%' with the row's word and every '@' with the site name. For example, "@ returns
// an empty list for %" with "Acme" and "json" gives "Acme returns an empty list for json".
std::string Title(const char *pattern, const Site &s) {
    std::string t = pattern;
    for (size_t at; (at = t.find('%')) != std::string::npos;) t.replace(at, 1, s.word);
    for (size_t at; (at = t.find('@')) != std::string::npos;) t.replace(at, 1, s.name);
    return t;
}

// Builds the question's URL slug from the title after CleanHtmlText and lowercasing. A title
// without markup, such as "Acme returns an empty list for json", gives
// "acme-returns-an-empty-list-for-json".
std::string Slug(const std::string &title) {
    std::string out;
    for (char c : Lower(CleanHtmlText(title))) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // A dash is added only after a kept character and never twice in a row, so runs of spaces
        // or punctuation become a single '-', and leading ones are dropped.
        if (keep) out += c;
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

QJsonObject Question(const Site &s, const Ask &a, bool withBody) {
    const int key = Key(s, a);
    // Question ids are offset by the key, so they differ for every row of a query.
    const int id = 70000000 + key;
    const std::string title = Title(kQuestionTitles[Pick(key, 1, 6)], s);
    const std::time_t created = Moment(key);
    // A question has 0 to 5 answers. is_answered needs at least one answer and is then true for
    // two questions in three.
    const int answers = Pick(key, 2, 6);
    // The first tag is the row's ASCII word, or "unicode" when that is empty.
    QJsonObject q{{"tags", QJsonArray{Q(Ascii(s.word).empty() ? "unicode" : Ascii(s.word)), kTags[Pick(key, 3, 7)]}},
                  {"owner", QJsonObject{{"account_id", 900000 + s.id},
                                        {"reputation", 1 + Pick(key, 4, 90000)},
                                        {"user_id", 400000 + s.id},
                                        {"user_type", "registered"},
                                        {"display_name", Q(s.name + " user")},
                                        {"link", Q("https://stackoverflow.com/users/" + std::to_string(400000 + s.id))}}},
                  {"is_answered", answers > 0 && Pick(key, 5, 3) != 0},
                  {"view_count", 20 + Pick(key, 6, 150000)},
                  {"answer_count", answers},
                  {"score", Pick(key, 7, 400) - 5},
                  {"last_activity_date", qint64(created + 86400 * (1 + Pick(key, 8, 90)))},
                  {"creation_date", qint64(created)},
                  {"question_id", id},
                  {"content_license", "CC BY-SA 4.0"},
                  {"link", Q("https://stackoverflow.com/questions/" + std::to_string(id) + "/" + Slug(title))},
                  {"title", Q(title)}};
    // An accepted answer appears only with two or more answers, for half of those questions, and
    // its id is always the question id plus 17.
    if (answers > 1 && Pick(key, 9, 2) == 0) q["accepted_answer_id"] = id + 17;
    // The body is HTML with escaped quotes and is added only when filter=withbody.
    if (withBody)
        q["body"] = Q("<p>I am trying to use <code>" + s.word + "</code> with " + s.name +
                      ", but the result is empty.</p>\n<pre><code>read(&quot;" + s.word +
                      "&quot;)\n</code></pre>\n<p>What am I missing?</p>\n");
    return q;
}

std::optional<Response> StackExchange(const Request &r) {
    // Both the search and the advanced-search paths get the same handling.
    if (r.path != "/2.3/search/advanced" && r.path != "/2.3/search") return std::nullopt;
    // q wins over intitle; with neither, the text is empty and no rows are found.
    const std::string text = r.hasParam("q") ? r.param("q") : r.param("intitle");
    // Stack Exchange pages start at 1, and pagesize is capped at 100.
    const Ask a = ReadAsk(text, r.number("page", 1) - 1, r.number("pagesize", 30), 100);
    Response out;
    // The site check comes before the limit check, so "qmlimit" without a site still gets the
    // bad_parameter error.
    if (r.param("site").empty()) {
        out = JsonAnswer({{"error_id", 400}, {"error_message", "site is required"}, {"error_name", "bad_parameter"}},
                         400);
    } else if (a.limit) {
        // The throttle answer is HTTP 400 with error_id 502 and skips Deliver, so it is never cut
        // or delayed.
        out = JsonAnswer({{"error_id", 502},
                          {"error_message", "too many requests from this IP, more requests available in 3600 seconds"},
                          {"error_name", "throttle_violation"}},
                         400);
    } else {
        QJsonArray items;
        // Only the exact filter value "withbody" adds question bodies.
        const bool withBody = r.param("filter") == "withbody";
        for (const Site &s : Rows(a, kStackExchange)) items.append(Question(s, a, withBody));
        // has_more is false on page index 4 (the fifth) and on any page with no items.
        QJsonObject answer{{"items", items},
                           {"has_more", !items.isEmpty() && a.page + 1 < kPages},
                           {"quota_max", 300},
                           {"quota_remaining", 299}};
        // The backoff field appears only on the first page, so a client that honours it sees it
        // once per query.
        if (a.backoff && a.page == 0) answer["backoff"] = 5;
        out = Deliver(JsonAnswer(answer), a);
    }
    out.encoding = "gzip";  // the API compresses every answer, asked or not
    return out;
}

// ------------------------------------------------------------------ Hacker News (Algolia)

std::optional<Response> HackerNews(const Request &r) {
    // Both paths give the same hits in the same order.
    if (r.path != "/api/v1/search" && r.path != "/api/v1/search_by_date") return std::nullopt;
    // Algolia pages are already 0-based, so unlike the other services nothing is subtracted;
    // hitsPerPage is capped at 1000.
    const Ask a = ReadAsk(r.param("query"), r.number("page", 0), r.number("hitsPerPage", 20), 1000);
    // The 429 carries a Retry-After of 120 s and skips Deliver.
    if (a.limit)
        return JsonAnswer({{"message", "Too many requests, please slow down"}, {"status", 429}}, 429)
            .with("Retry-After", "120");
    QJsonArray hits;
    for (const Site &s : Rows(a, kHackerNews)) {
        const int key = Key(s, a);
        // The author is the lowercased site name plus s.id % 97, e.g. "acme" with id 100 gives
        // "acme3".
        const std::string id = std::to_string(38000000 + key), author = Lower(s.name) + std::to_string(s.id % 97);
        const bool ask = Pick(key, 1, 4) == 0;  // an Ask HN post: text, no address
        // objectID is the string form of story_id; both are 38000000 plus the key.
        QJsonObject hit{{"objectID", Q(id)},
                        {"title", Q(ask ? "Ask HN: How do you handle " + s.word + " at " + s.name + "?"
                                        : CleanHtmlText(s.title))},
                        {"author", Q(author)},
                        {"points", 1 + Pick(key, 2, 900)},
                        {"num_comments", Pick(key, 3, 400)},
                        {"created_at", Q(Iso(Moment(key), "%Y-%m-%dT%H:%M:%S.000Z"))},
                        {"created_at_i", qint64(Moment(key))},
                        {"story_id", 38000000 + key},
                        {"updated_at", Q(Iso(Moment(key) + 7200))}};
        // The tags always start with "story", the author tag and the story tag; Ask HN posts add
        // "ask_hn".
        QJsonArray tags{"story", Q("author_" + author), Q("story_" + id)};
        if (ask) {
            tags.append("ask_hn");
            if (Pick(key, 4, 2)) hit["url"] = QJsonValue(QJsonValue::Null);  // else no "url" at all
            hit["story_text"] = Q("I keep running into " + s.word + " problems. What do you use?<p>Thanks!");
        } else {
            // A link story carries the site's address and a null story_text.
            hit["url"] = Q(s.url);
            hit["story_text"] = QJsonValue(QJsonValue::Null);
        }
        hit["_tags"] = tags;
        hits.append(hit);
    }
    // The same condition Rows uses to give no rows, apart from the page check.
    const bool found = !a.none && !a.words.empty();
    // nbHits is five pages' worth, e.g. hitsPerPage=20 gives 100, whatever page is asked. params
    // echoes the raw query string.
    return Deliver(JsonAnswer({{"hits", hits},
                               {"nbHits", found ? kPages * a.perPage : 0},
                               {"page", a.page},
                               {"nbPages", found ? kPages : 0},
                               {"hitsPerPage", a.perPage},
                               {"exhaustiveNbHits", true},
                               {"processingTimeMS", 1},
                               {"query", Q(r.param("query"))},
                               {"params", Q(r.query)}}),
                   a);
}

// ------------------------------------------------------------------ Lemmy

struct Community {
    // name builds the community's actor address and title is its display name.
    const char *name, *title;
};
constexpr Community kCommunities[] = {{"technology", "Technology"},   {"linux", "Linux"},
                                      {"programming", "Programming"}, {"asklemmy", "Ask Lemmy"},
                                      {"opensource", "Open Source"},   {"music", "Music"}};

// Builds one entry of the Lemmy search's posts list, made of post, creator, community and counts
// objects, all derived from the row's key.
QJsonObject LemmyPost(const Site &s, const Ask &a) {
    const int key = Key(s, a), id = 2000000 + key;
    // community_id below uses the same salt, so the id is always 100 plus this entry's index, e.g.
    // index 2 gives id 102 and "programming".
    const Community &c = kCommunities[Pick(key, 1, 6)];
    // One microsecond-precision timestamp shared by the post and its counts.
    const std::string published = Iso(Moment(key), "%Y-%m-%dT%H:%M:%S.000000Z");
    QJsonObject post{{"id", id},
                     {"name", Q(CleanHtmlText(s.title))},
                     {"creator_id", 30000 + s.id},
                     {"community_id", 100 + Pick(key, 1, 6)},
                     {"removed", false},
                     {"locked", false},
                     {"published", Q(published)},
                     {"deleted", false},
                     {"nsfw", false},
                     {"ap_id", Q("https://lemmy.ml/post/" + std::to_string(id))},
                     {"local", true},
                     {"language_id", 37},
                     {"featured_community", false},
                     {"featured_local", false}};
    const int shape = Pick(key, 2, 3);  // a link, a link with text, a text post (no "url")
    // Shape 0 has only a url, shape 1 has a url and a body, and shape 2 has only a body.
    if (shape != 2) post["url"] = Q(s.url);
    if (shape != 0) post["body"] = Q("Found this about " + s.word + " at " + s.name + ". Thoughts?");
    const std::string creator = Lower(s.name) + "_fan";
    // In counts, upvotes and score both use Pick(key, 4, 600), so the score is always upvotes
    // minus the fixed 3 downvotes.
    return {{"post", post},
            {"creator", QJsonObject{{"id", 30000 + s.id},
                                    {"name", Q(creator)},
                                    {"actor_id", Q("https://lemmy.ml/u/" + creator)},
                                    {"local", true},
                                    {"banned", false},
                                    {"bot_account", false}}},
            {"community", QJsonObject{{"id", 100 + Pick(key, 1, 6)},
                                      {"name", c.name},
                                      {"title", c.title},
                                      {"actor_id", Q(std::string("https://lemmy.ml/c/") + c.name)},
                                      {"local", true}}},
            {"creator_banned_from_community", false},
            {"counts", QJsonObject{{"post_id", id},
                                   {"comments", Pick(key, 3, 250)},
                                   {"score", Pick(key, 4, 600) - 3},
                                   {"upvotes", Pick(key, 4, 600)},
                                   {"downvotes", 3},
                                   {"published", Q(published)}}},
            {"subscribed", "NotSubscribed"},
            {"saved", false},
            {"read", false},
            {"creator_blocked", false},
            {"unread_comments", 0}};
}

std::optional<Response> Lemmy(const Request &r) {
    // Requests without q return nullopt, so they fall to RowPage or to no handler.
    if (r.path != "/api/v3/search" || !r.hasParam("q")) return std::nullopt;
    // Lemmy pages start at 1, and the limit parameter sets the page size, up to 50.
    const Ask a = ReadAsk(r.param("q"), r.number("page", 1) - 1, r.number("limit", 10), 50);
    if (a.limit) return JsonAnswer({{"error", "rate_limit_error"}}, 429);
    QJsonArray posts;
    for (const Site &s : Rows(a, kLemmy)) posts.append(LemmyPost(s, a));
    // type_ is echoed back, or "All" when absent, but only the posts list is ever filled, whatever
    // type is asked.
    const QString type = r.hasParam("type_") ? Q(r.param("type_")) : QStringLiteral("All");
    return Deliver(JsonAnswer({{"type_", type},
                               {"comments", QJsonArray{}},
                               {"posts", posts},
                               {"communities", QJsonArray{}},
                               {"users", QJsonArray{}}}),
                   a);
}

// ------------------------------------------------------------------ Internet Archive

constexpr const char *kArchiveKinds[] = {"Live at the % Club", "% Sessions", "Old Time Radio: %", "The % Tapes",
                                         "% (78rpm recording)", "Field recordings: %"};

// Builds every field of one Internet Archive item, then keeps only the requested fields when any
// were asked for.
QJsonObject ArchiveDoc(const Site &s, const Ask &a, const std::set<std::string> &fields) {
    const int key = Key(s, a);
    const std::string word = Ascii(s.word).empty() ? "audio" : Ascii(s.word);
    // The identifier gets a "78_" prefix for one item in three, e.g. "78_acme-jazz-31". The title
    // fills a pattern with the name and the capitalised raw word, and the date is 40 years of 365
    // days before the row's moment.
    QJsonObject all{{"identifier", Q((Pick(key, 1, 3) == 0 ? "78_" : "") + Lower(s.name) + "-" + word + "-" +
                                     std::to_string(key))},
                    {"title", Q(Fill(kArchiveKinds[Pick(key, 2, 6)], s.name + " " + Capital(s.word)))},
                    {"item_size", qint64(1000000) + qint64(Pick(key, 3, 900000)) * 997},
                    {"mediatype", "audio"},
                    {"downloads", Pick(key, 4, 50000)},
                    {"date", Q(Iso(Moment(key) - 86400LL * 365 * 40))}};
    // Creators and descriptions come as a text on some items and as a list on others.
    if (Pick(key, 5, 2) == 0) all["creator"] = Q(s.name + " Orchestra");
    else all["creator"] = QJsonArray{Q(s.name + " Quartet"), Q(s.name)};
    // The description is plain text, a two-item list or absent, for one item in three each.
    switch (Pick(key, 6, 3)) {
    case 0: all["description"] = Q(CleanHtmlText(s.description)); break;
    case 1: all["description"] = QJsonArray{Q("Recorded for " + s.word + "."), Q(CleanHtmlText(s.description))}; break;
    default: break;  // none
    }
    // With no fl[] fields asked, the item is returned in full.
    if (fields.empty()) return all;
    QJsonObject doc;
    // Requested names that the item lacks, such as description when it is absent, are left out,
    // and so are unknown names.
    for (const auto &f : fields)
        if (all.contains(Q(f))) doc[Q(f)] = all[Q(f)];
    return doc;
}

std::optional<Response> Archive(const Request &r) {
    if (r.path != "/advancedsearch.php" || !r.hasParam("q")) return std::nullopt;
    // The words before the media type clause (" AND mediatype:(audio)").
    std::string q = r.param("q");
    // Lower keeps the length, so the index found in the lowercased copy cuts the original. "jazz
    // AND mediatype:(audio)" becomes "jazz" in any letter case.
    if (const size_t at = Lower(q).find(" and mediatype:"); at != std::string::npos) q.resize(at);
    // Archive pages start at 1, and rows sets the page size, up to 10000.
    const Ask a = ReadAsk(q, r.number("page", 1) - 1, r.number("rows", 50), 10000);
    // The HTML 429 skips Deliver.
    if (a.limit) return Response::Html("<html><body><h1>429 Too Many Requests</h1></body></html>\n", 429);
    std::set<std::string> fields;
    std::string fieldList;
    // fl[] may repeat. The set holds each name once for ArchiveDoc, while fieldList keeps the
    // request's order and any repeats for the echo.
    for (const auto &f : r.params("fl[]")) {
        fields.insert(f);
        fieldList += (fieldList.empty() ? "" : ",") + f;
    }
    QJsonArray docs;
    for (const Site &s : Rows(a, kArchive)) docs.append(ArchiveDoc(s, a, fields));
    // The offset of the first row, e.g. page=3 with rows=50 gives 100.
    const int start = a.page * a.perPage;
    // Echoes the original q, mediatype clause included.
    const QJsonObject params{{"query", Q(r.param("q"))}, {"qin", Q(r.param("q"))},     {"fields", Q(fieldList)},
                             {"wt", "json"},             {"rows", Q(std::to_string(a.perPage))}, {"start", start}};
    // numFound is five pages' worth whenever words remain, e.g. rows=50 gives 250.
    return Deliver(JsonAnswer({{"responseHeader", QJsonObject{{"status", 0}, {"QTime", 1}, {"params", params}}},
                               {"response", QJsonObject{{"numFound", a.none || a.words.empty() ? 0 : kPages * a.perPage},
                                                        {"start", start},
                                                        {"docs", docs}}}}),
                   a);
}

// ------------------------------------------------------------------ the rows' own pages

// The page a row's address opens (a repository, a question, a story, an item), for a browser
// in the demo: a small page named after the address's last part.
struct ItemPage {
    // The host to register on, the path prefix a row's address starts with, and the name shown in
    // the page.
    const char *host, *prefix, *service;
};
// Each entry is registered on its host by RegisterTodaysVerticals, next to any API handler for the
// same host.
constexpr ItemPage kItemPages[] = {
    {"github.com", "/", "GitHub"},
    {"packages.debian.org", "/trixie", "Debian packages"},
    {"flathub.org", "/apps/", "Flathub"},
    {"stackoverflow.com", "/questions/", "Stack Overflow"},
    {"news.ycombinator.com", "/item", "Hacker News"},
    {"lemmy.ml", "/post/", "Lemmy"},
    {"archive.org", "/details/", "Internet Archive"},
};

// Answers any path under the prefix with a small HTML page named after the address's last part.
std::optional<Response> RowPage(const ItemPage &page, const Request &r) {
    // rfind(prefix, 0) is a starts-with test. The bare "/" is refused so that github.com's root,
    // which every path matches, gives nullopt.
    if (r.path.rfind(page.prefix, 0) != 0 || r.path == "/") return std::nullopt;
    // An id parameter, as in Hacker News's item?id=..., wins over the path.
    std::string name = r.param("id");
    if (name.empty()) {
        // Trailing slashes are stripped first, so "/questions/70000012/acme-json/" gives
        // "acme-json"; the part is then percent-decoded.
        std::string path = r.path;
        while (!path.empty() && path.back() == '/') path.pop_back();
        name = PercentDecode(path.substr(path.rfind('/') + 1), false);
    }
    // A path made only of slashes leaves an empty name and returns nullopt.
    if (name.empty()) return std::nullopt;
    // The name is escaped once before being put into the title, the heading and the text.
    name = HtmlEscape(name);
    return Response::Html("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + name + " - " +
                          page.service + "</title></head>\n<body><h1>" + name + "</h1>\n<p>" + name +
                          " is a page of the fake web's " + page.service + ".</p></body></html>\n");
}

}  // namespace

// Registers the seven search handlers and the seven row-page handlers on their hosts.
void RegisterTodaysVerticals(Registry &registry) {
    const std::pair<const char *, std::optional<Response> (*)(const Request &)> services[] = {
        {"api.github.com", GitHub},        {"packages.debian.org", Debian}, {"flathub.org", Flathub},
        {"api.stackexchange.com", StackExchange}, {"hn.algolia.com", HackerNews}, {"lemmy.ml", Lemmy},
        {"archive.org", Archive}};
    // Each search handler returns nullopt outside its own path, so lemmy.ml and archive.org can
    // also carry a row-page handler.
    for (const auto &[host, handler] : services) registry.add(host, handler);
    // The lambda captures a reference into kItemPages, which has static storage, so the reference
    // stays valid after this function returns.
    for (const ItemPage &page : kItemPages)
        registry.add(page.host, [&page](const Request &r) { return RowPage(page, r); });
}

}  // namespace qm::fakeweb::services

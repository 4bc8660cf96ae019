// Imitations of today's news feeds, at the hosts of the bundled feed table (resources/News/
// Feeds.ini): RSS 2.0, RSS 1.0 (RDF) and Atom, one in windows-1252, one with French day and
// month names, one with relative links under xml:base, and one that breaks off mid-item.
//
// Every path of a feed host is a feed of eight items. The newest item is the current minute's:
// each minute brings a new one. Answers carry an ETag and a Last-Modified of that minute; a
// request that sends either back within the minute gets 304.
#include "fakeweb/Service.h"

#include <ctime>

namespace qm::fakeweb::services {

namespace {

// Picks the document syntax in Feed. Rss, Latin, French and Broken all take the RSS 2.0 branch for
// their items. Latin also declares windows-1252 and puts single-byte characters into titles.
// French changes only the day and month names of pubDate. Broken cuts the finished RSS text short.
enum class Form { Rss, Rdf, Atom, Latin, French, Broken };

// One row per feed host, read by Feed and Answer.
struct FeedHost {
    const char *host;
    const char *site;
    const char *word;  // "headline" in the site's language
    Form form;
};

// Each row becomes one registered host. RegisterNewsFeeds keeps a reference to the row itself, so
// this array must outlive the registry's handlers, which its static storage duration gives.
const FeedHost kHosts[] = {
    {"feeds.bbci.co.uk", "BBC News", "Story", Form::Rss},
    {"www.theguardian.com", "The Guardian", "Report", Form::Rss},
    {"feeds.npr.org", "NPR", "Story", Form::Rss},
    {"www.abc.net.au", "ABC News", "Story", Form::Atom},
    {"www.cbc.ca", "CBC", "Story", Form::Latin},
    {"www.lemonde.fr", "Le Monde", "Article", Form::Rss},
    {"www.france24.com", "France 24", "Dépêche", Form::Rss},
    {"www.francetvinfo.fr", "France Info", "Info", Form::French},
    {"ici.radio-canada.ca", "Radio-Canada", "Nouvelle", Form::Atom},
    {"www.tagesschau.de", "tagesschau", "Meldung", Form::Rss},
    {"newsfeed.zeit.de", "ZEIT", "Artikel", Form::Rss},
    {"rss.dw.com", "DW", "Nachricht", Form::Rdf},
    {"www.heise.de", "heise", "Meldung", Form::Atom},
    {"feeds.elpais.com", "El País", "Noticia", Form::Rss},
    {"www.eldiario.es", "elDiario.es", "Noticia", Form::Broken},
    {"feeds.nos.nl", "NOS", "Bericht", Form::Rss},
    {"www.nu.nl", "NU.nl", "Bericht", Form::Rdf},
};

// Items per feed, from the current minute back to the minute seven before it.
constexpr int kItems = 8;

// Only &, < and > are replaced, since every escaped value lands in element content and never in an
// attribute. For example, "café & “news”" becomes "café &amp; “news”".
std::string Escape(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Used for RSS pubDate and for the HTTP Last-Modified header. The English form has a comma, a
// zero-padded day and "GMT". The French form has no comma, an unpadded day and "+0000". Seconds
// are always ":00".
std::string Date(long long minute, bool french) {
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const jours[] = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    static const char *const mois[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    // The minute count since the epoch is turned back into seconds for gmtime_r.
    const std::time_t t = std::time_t(minute * 60);
    std::tm u{};
    gmtime_r(&t, &u);
    char out[80];
    if (french)
        std::snprintf(out, sizeof out, "%s %d %s %d %02d:%02d:00 +0000", jours[u.tm_wday], u.tm_mday, mois[u.tm_mon],
                      u.tm_year + 1900, u.tm_hour, u.tm_min);
    else
        std::snprintf(out, sizeof out, "%s, %02d %s %d %02d:%02d:00 GMT", days[u.tm_wday], u.tm_mday, months[u.tm_mon],
                      u.tm_year + 1900, u.tm_hour, u.tm_min);
    return out;
}

// The ISO 8601 UTC form used by Atom <updated> and RDF <dc:date>.
std::string Iso(long long minute) {
    const std::time_t t = std::time_t(minute * 60);
    std::tm u{};
    gmtime_r(&t, &u);
    char out[40];
    std::snprintf(out, sizeof out, "%d-%02d-%02dT%02d:%02d:00Z", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min);
    return out;
}

// The section a path stands for, as a readable word ("/news/world/rss.xml" gives "world").
std::string Section(const std::string &path) {
    std::string best;
    size_t at = 0;
    // Walks the parts between the delimiters. The last acceptable part wins. For example,
    // "/feeds/fr/sport.xml" keeps "feeds", skips "fr" (too short), replaces it with "sport" and
    // skips "xml", giving "sport". A path with no acceptable part, such as "/", gives "top".
    while (at < path.size()) {
        size_t end = path.find_first_of("/.~?", at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part.size() > 2 && part != "rss" && part != "xml" && part != "index" && part != "news" && part != "feed" &&
            part != "rss2" && part != "portada" && part != "webfeed" && part.find("rss") == std::string::npos)
            best = part;
        // Steps past the delimiter. When no delimiter was found, end is the path length and the
        // loop ends.
        at = end + 1;
    }
    return best.empty() ? "top" : best;
}

// Builds the items newest first, then wraps them in the channel or feed header that the host's
// Form asks for.
std::string Feed(const FeedHost &h, const std::string &path, long long minute) {
    const std::string section = Section(path);
    const std::string base = std::string("https://") + h.host;
    std::string items;
    for (int k = 0; k < kItems; ++k) {
        // Item numbers count down from the current minute (minute 1000 gives 1000 down to 993). An
        // item keeps its title and link as it moves one place down each minute.
        const long long n = minute - k;
        const std::string title = std::string(h.site) + " " + h.word + " " + std::to_string(n) + ": " + section +
                                  (h.form == Form::Latin ? " \x93quoted\x94 caf\xe9" : " — café & “news”");
        const std::string link = "/" + section + "/story-" + std::to_string(n) + ".html";
        switch (h.form) {
        case Form::Atom:
            // With type="html" the title is escaped twice: one XML decoding leaves HTML-escaped
            // text, which then renders as the plain title. The link is relative and resolves
            // against the feed's xml:base of base plus "/". The id stays absolute.
            items += "<entry><title type=\"html\">" + Escape(Escape(title)) + "</title><link rel=\"alternate\" href=\"" +
                     section + "/story-" + std::to_string(n) + ".html\"/><id>" + base + link + "</id><updated>" + Iso(n) +
                     "</updated><summary>" + Escape(title) + "</summary></entry>\n";
            break;
        case Form::Rdf:
            items += "<item rdf:about=\"" + base + link + "\"><title>" + Escape(title) + "</title><link>" + base + link +
                     "</link><dc:date>" + Iso(n) + "</dc:date></item>\n";
            break;
        default:
            // The RSS title sits unescaped inside CDATA. The description is escaped HTML, so
            // "&lt;p&gt;" decodes to a <p> paragraph around the escaped title.
            items += "<item><title><![CDATA[" + title + "]]></title><link>" + base + link + "</link><guid>" + base + link +
                     "</guid><pubDate>" + Date(n, h.form == Form::French) + "</pubDate><description>&lt;p&gt;" +
                     Escape(title) + "&lt;/p&gt;</description></item>\n";
        }
    }
    const std::string title = Escape(std::string(h.site) + " - " + section);
    switch (h.form) {
    case Form::Atom:
        // The feed id is the host URL plus the exact requested path, so every path is a distinct
        // feed.
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"" + base +
               "/\"><title>" + title + "</title><id>" + base + path + "</id><updated>" + Iso(minute) + "</updated>\n" + items +
               "</feed>\n";
    case Form::Rdf:
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
               "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel rdf:about=\"" +
               base + path + "\"><title>" + title + "</title><link>" + base + "/</link></channel>\n" + items + "</rdf:RDF>\n";
    case Form::Broken: {
        const std::string whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>" + title +
                                  "</title>\n" + items + "</channel></rss>\n";
        // The three nested finds reach the start of the third "<item>" and keep 30 characters past
        // it. Two whole items arrive, the third stops mid-element, and no closing tags follow.
        // With eight items the third always exists.
        return whole.substr(0, whole.find("<item>", whole.find("<item>", whole.find("<item>") + 1) + 1) + 30);
    }
    default:
        // Only Latin declares windows-1252, matching the bytes put into its titles.
        return std::string("<?xml version=\"1.0\" encoding=\"") + (h.form == Form::Latin ? "windows-1252" : "UTF-8") +
               "\"?>\n<rss version=\"2.0\"><channel><title>" + title + "</title><link>" + base + "/</link>\n" + items +
               "</channel></rss>\n";
    }
}

std::optional<Response> Answer(const FeedHost &h, const Request &r) {
    // Minutes since the epoch. The ETag and Last-Modified both change exactly when a new item
    // appears.
    const long long minute = (long long)(std::time(nullptr) / 60);
    // The ETag combines the minute with a path hash reduced mod 100000. std::hash is only required
    // to be stable within one run of the program, so tags are not comparable across restarts.
    const std::string etag = "\"" + std::to_string(minute) + "-" + std::to_string(std::hash<std::string>()(r.path) % 100000) + "\"";
    const std::string modified = Date(minute, false);
    // A sent If-None-Match decides alone; If-Modified-Since counts only when no If-None-Match is
    // sent. Both are exact string comparisons, so a date from an earlier minute, or the same
    // instant written another way, gets the full feed.
    if (r.header("If-None-Match") == etag || (r.header("If-None-Match").empty() && r.header("If-Modified-Since") == modified)) {
        Response unchanged;
        unchanged.status = 304;
        // The 304 has no body and repeats only the ETag.
        return unchanged.with("ETag", etag);
    }
    Response ok;
    // Every non-Atom form, RDF included, is labelled as RSS.
    ok.contentType = h.form == Form::Atom ? "application/atom+xml" : "application/rss+xml";
    ok.body = Feed(h, r.path, minute);
    return ok.with("ETag", etag).with("Last-Modified", modified);
}

}  // namespace

void RegisterNewsFeeds(Registry &registry) {
    // The lambda holds a reference to its kHosts row, valid for the program's lifetime.
    for (const FeedHost &h : kHosts) registry.add(h.host, [&h](const Request &r) { return Answer(h, r); });
}

}  // namespace qm::fakeweb::services

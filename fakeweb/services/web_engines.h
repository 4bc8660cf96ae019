#pragma once
// The seventeen built-in web engines of the fake web: result pages that depend on the
// query, in the layout each engine's page readers expect, with further result pages.
#include <string>
#include <string_view>
#include <vector>

namespace qm::fakeweb::services {

// The query-word logic every search imitation shares: a query's words stand for fixed lists
// of result sites, so the same query finds the same sites on every service.

// One result site as the engines show it.
struct Site {
    int id;
    std::string word;         // the query word that brought it
    std::string name;         // e.g. "Bercor"
    std::string url;          // the site's own address
    std::string title;
    std::string description;  // HTML text: it holds character references
    std::string shown;        // the address without its scheme
};

// Lower-case runs of letters and digits of the decoded query, each once (bytes above 127
// count as letters). Joining words ("AND", "OR", "NOT") and "qmendlesspages" are dropped
// unless nothing else is left; endless tells whether the query held "qmendlesspages".
std::vector<std::string> QueryWords(std::string_view decoded, bool &endless);

// Result page `page` (0-based) of engine number `engine` for the query words, at most
// perPage sites. Engines overlap; the same arguments always give the same sites.
std::vector<Site> EngineSites(int engine, const std::vector<std::string> &words, int page, int perPage);

// The site's description with its query word between open and close (a highlight markup).
std::string Highlighted(const Site &site, std::string_view open, std::string_view close);

// The words "+"-joined for links, bytes above 127 as "%XX".
std::string LinkQuery(const std::vector<std::string> &words);

// Where a sponsored engine's affiliate click leads: the absolute address of the engine's
// first result page on its own host. hostKey is the engine's service-host key
// ("netscape", "goto" or "infospace"); rawQuery is the query exactly as it stands in the
// click address (already URL-encoded). Empty for any other key.
std::string SponsoredLandingAddress(std::string_view hostKey, std::string_view rawQuery);

// The texts of the links the engines' pages hold besides their results (navigation,
// "add" and filter links, mirrors), which no reader may take for a result. Category
// links read "Top: " and a query word.
const std::vector<std::string> &DecoyLinkTexts();

}  // namespace qm::fakeweb::services

#pragma once
// Web engines described by files instead of code.
//
// The group file Engines/WebSearch.grp lists engine names in a "<#FILES>" block and holds
// one definition block per name ("<%Name>" ... "</%Name>"). A definition gives the
// service's query address per search mode and a small template language that says where
// each result begins and which parts of it are the link, the title and the description:
//
//   LinkTemplate = <li><a href="[URL]">[TITLE]</a><p>[TEXT]</p>
//
// A template compiles to a list of segments. Each segment is a kind (what to do with the
// text it passes over) and an end landmark (the literal text that ends it).
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "search/HttpClientPort.h"
#include "search/SearchMode.h"

namespace qm {

enum class SegmentKind : std::uint8_t {
    None = 0,      // a literal with no token before it: skipped like kind Skip
    Link = 1,      // "[URL]"
    BaseLink = 2,  // "[BASEURL]": the definition's base URL followed by the capture
    Title = 3,     // "[TITLE]"
    Text = 4,      // "[TEXT]"
    Skip = 5,      // skip to a literal text
    Location = 6,  // "[LOCATION]"
};

struct TemplateSegment {
    SegmentKind kind = SegmentKind::None;
    std::string text;  // end landmark: the literal that ends a capture or is sought by a skip

    bool operator==(const TemplateSegment &) const = default;
};

// For test output.
void PrintTo(const TemplateSegment &segment, std::ostream *os);

using TemplateSegments = std::vector<TemplateSegment>;

inline constexpr size_t kMaxTemplateSegments = 32;
inline constexpr size_t kMaxTemplateLength = 510;
inline constexpr size_t kMaxEngineDefinitions = 50;
inline constexpr size_t kMaxGroupLineLength = 2048;

// Compiles a template text. Texts longer than kMaxTemplateLength and templates of more
// than kMaxTemplateSegments segments keep what fits; a line saying what was left out is
// appended to `notes` (when given), prefixed with `what` (e.g. "Foo: LinkTemplate").
TemplateSegments CompileTemplate(std::string_view text, std::vector<std::string> *notes = nullptr,
                                 std::string_view what = "template");

// How a definition reads its answers: a result page through the templates, or a JSON
// answer through field names.
enum class AnswerFormat : std::uint8_t { Html, Json };

// Where the real address hides in a click-through link ("UnwrapParam", "UnwrapBase64",
// "UnwrapPath"); empty members do nothing.
struct LinkUnwrap {
    std::string param;         // a query parameter holding the percent-encoded address ("uddg")
    std::string base64Param;   // a parameter holding a prefix and the address in base64url ("u")
    std::string base64Prefix;  // that prefix ("a1")
    std::string pathMarker;    // a path part "/RU=<percent-encoded address>/"
    bool only = false;         // "UnwrapOnly = YES": a link that hides no address is no result (an ad)
    bool Any() const { return !param.empty() || !base64Param.empty() || !pathMarker.empty(); }
};

// One named value of a JSON result: the column it fills and the dotted path of the field.
struct JsonColumn {
    std::string column;  // "title", "link", "text" (more columns may be named)
    std::string path;    // "meta.title"
};

// The search a definition serves ("Kind"): the web page's list, or the list of the software,
// forum, MP3 or newsgroup page, whose columns it fills by name.
enum class DefinitionKind : std::uint8_t { Web, Software, Forum, Mp3, News };
inline constexpr int kDefinitionKindCount = 5;
// "web", "software", "forum", "mp3", "news".
const char *KindName(DefinitionKind kind);
// The kind of a "Kind" value (ASCII case ignored; "forums" and "music" are understood too).
bool ParseKind(std::string_view text, DefinitionKind &kind);

// One column of another kind's list and what fills it ("Column.Comments = [stars] stars").
struct KindColumn {
    std::string column;      // the list's column as named in the definition ("Comments")
    std::string templateText;
};

// One request of a definition, ready for the client.
struct TBotRequest {
    std::string url;
    RequestOptions options;
};

// A browser-like user agent, sent only by definitions that ask for it ("UserAgent = BROWSER").
inline constexpr const char *kBrowserUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0";

// One engine definition.
struct TWebBot {
    std::string listedName;  // the name under which the group file lists it
    std::string engineName;  // "Engine": shown in the Source column
    std::string company, homePage, baseUrl, comments, category;
    std::uint8_t typeMark = 0;  // set by any "Type" other than "BF"; has no effect on searching
    std::uint8_t included = 1;  // "UsedByDefault": only "YES" (or no key) takes part
    DefinitionKind kind = DefinitionKind::Web;  // "Kind"
    SearchMode mode = SearchMode::All;
    std::string allUrl, anyUrl, boolUrl, exactUrl;
    std::string linkAreaStartAt, linkAreaStopAt, linkTemplateText;
    std::string nextAreaStartAt, nextAreaStopAt, nextTemplateText;
    TemplateSegments linkTemplate;
    TemplateSegments nextTemplate;
    bool hasBlock = false;  // a definition block was found for the listed name

    // ---- Request: what is sent beyond the address ----
    // "POST" as an address's first word, and its form body (the rest of the value), by mode.
    std::array<bool, kSearchModeCount> post{};
    std::array<std::string, kSearchModeCount> body;
    std::string pageUrl, pageBody;  // "PageURL": the address of further pages (index 1 on)
    bool pagePost = false;
    std::string postContent;           // "PostContent": type of a body ("application/json")
    std::vector<std::string> headers;  // "Header = Name: value", in order
    std::string userAgent;             // "UserAgent": "" the program's own, "BROWSER", or as written
    int pageStart = -1, pageStep = -1;  // "PageStart", "PageStep" (-1: by the placeholder)
    int pageLimit = 0;                  // "PageLimit": pages read at most (0: no limit of its own)
    int hostInterval = 0;               // "HostInterval": ms between two requests to its host

    // ---- Answer ----
    AnswerFormat format = AnswerFormat::Html;  // "Format = JSON"
    std::string resultList;                    // "ResultList": dotted path of the results array
    std::vector<JsonColumn> columns;           // "TitleField", "LinkField", "TextField"
    std::string linkFrom;                      // "LinkFrom": link made of fields ("[title]")
    std::string blankAs;                       // "BlankAs": blanks of fields put into LinkFrom
    bool plainText = false;                    // "PlainText = YES": every tag removed from titles, texts
    LinkUnwrap unwrap;
    std::vector<int> blockStatuses;            // "BlockStatus = 202 403 429"
    std::vector<std::string> blockMarkers;     // "BlockMarker = anomaly-modal" (several)
    std::vector<KindColumn> kindColumns;       // "Column.<name> = template" (another kind's list)
    std::string backoffField;                  // "BackoffField": seconds to wait before the next request

    // The column path of a JSON answer ("" when not given).
    std::string ColumnPath(std::string_view column) const;
    // Whether further pages come by number ([PAGE], [OFFSET] or a PageURL).
    bool PagedByNumber() const;
    // The request of result page `index` (0: the first) for a query already expanded for the
    // definition's mode, in language `lang` ("en"). The query goes into the address as
    // RequestAddress puts it, into a JSON body as a JSON string's content.
    TBotRequest Request(std::string_view expandedQuery, std::string_view lang, int index = 0) const;

    // The query address of a search mode (before the query is put in).
    const std::string &AddressFor(SearchMode m) const;
    // The request address for a query already expanded for the definition's mode: the
    // mode's address with its first "[QRY]" (either case) replaced by it, encoded as every
    // query put into an address is (EncodeQueryForAddress).
    std::string RequestAddress(std::string_view expandedQuery) const;
};

using StringLines = std::vector<std::string>;

// Lines of a group file: LF ends a line, CR bytes are dropped, each line is cut to
// kMaxGroupLineLength bytes.
StringLines SplitGroupLines(std::string_view bytes);

// Replaces the address placeholders "[ALLURL]", "[ANYURL]", "[BOOLURL]", "[EXACTURL]" in
// the four addresses, in the fixed order All, Any, Bool, Exact; each address sees the
// resolved form of the ones before it and the raw form of the ones after it.
void ResolveAddresses(TWebBot &bot);

// A field's value as put into a link: percent-encoded, blanks as `blankAs` when given.
std::string EncodeLinkField(std::string_view value, std::string_view blankAs);

// The language code of [LANG] for a language file's name ("French" gives "fr"); "en" for
// any language without a code of its own.
std::string LanguageCode(std::string_view languageName);

// Fills `bot` from the block of `lines` that starts at the first line holding `tag` (e.g.
// "<%Foo>", ignoring case) and ends at the first later line holding the closing tag
// ("</%Foo>"); resolves the addresses and compiles both templates. A missing block leaves
// the definition empty (hasBlock false). Things left out go to `notes`.
void LoadEngineDefinition(const StringLines &lines, std::string_view tag, TWebBot &bot,
                          std::vector<std::string> *notes = nullptr);

// The definition table: the engines of one group file, in list order.
class TemplateEngineTable {
public:
    // Loads a group file. Returns whether at least one definition was loaded. A missing
    // file, no "<#FILES>" block or an empty one change nothing. A list of more than
    // kMaxEngineDefinitions names loads the first ones and notes the rest.
    bool LoadEngineGroup(const std::string &path);
    // The same over file contents already read.
    bool LoadEngineGroupText(std::string_view bytes);

    const std::vector<TWebBot> &Definitions() const { return defs_; }
    std::vector<TWebBot> &Definitions() { return defs_; }
    size_t Count() const { return defs_.size(); }

    // The definition whose engine name or listed name equals `name` ignoring ASCII
    // case; -1 when none.
    int Find(std::string_view name) const;

    // Sets the search mode of every definition (the web page's mode menu).
    void SetSearchMode(SearchMode mode);
    // Keeps the definitions of one kind only (a live file serves every page).
    void KeepKind(DefinitionKind kind);

    // What the last load left out or could not find, one line each (UTF-8).
    const std::vector<std::string> &Notes() const { return notes_; }

    void Clear() {
        defs_.clear();
        notes_.clear();
    }

private:
    std::vector<TWebBot> defs_;
    std::vector<std::string> notes_;
};

// The group file of a data root: <root>/Engines/WebSearch.grp, or the copy bundled with the
// program when the data root has none. Returns whether a definition was loaded.
bool LoadDataRootEngines(TemplateEngineTable &table, const std::string &root);
// The same for another group file of the data root ("Engines/Live.grp").
bool LoadDataRootGroup(TemplateEngineTable &table, const std::string &root, const std::string &relative);

}  // namespace qm

/*
 * Reads engine group files into TWebBot definitions and builds requests from them. Group text is
 * split into lines, and the <#FILES> block names the engines. Each engine's <%name> block is then
 * read line by line, its addresses are resolved against each other, and its link and next
 * templates are compiled. CompileTemplate turns template text with bracketed tokens into segments,
 * each a field kind with the landmark that ends it, and writes notes on cut-offs and mistakes.
 * Request fills an address and body for one result page. LoadDataRootGroup takes a file in the
 * data root first and the bundled copy otherwise.
 */
#include "engines/web/TemplateDefinition.h"
#include "toolkit/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>

#include "search/ExpandQuery.h"
#include "settings/DataRoot.h"
#include "settings/KeyValue.h"
#include "toolkit/JsonText.h"
#include "toolkit/Misc.h"

namespace qm {

namespace {

// The two tables run in parallel: the index from TokenIndex picks the kind, and "[TRASH]" maps to
// None, so it ends a landmark without adding a field.
constexpr const char *kTokenNames[] = {"[TRASH]", "[BASEURL]", "[URL]", "[TITLE]", "[TEXT]", "[LOCATION]"};
constexpr SegmentKind kTokenKinds[] = {SegmentKind::None, SegmentKind::BaseLink, SegmentKind::Link,
                                       SegmentKind::Title, SegmentKind::Text, SegmentKind::Location};

// Index into kTokenNames, or -1 for a bracketed word that is not a token. Blanks inside
// the brackets do not count: "[ URL ]" is "[URL]".
int TokenIndex(std::string_view token) {
    // The token includes both brackets; "[]" trims to an empty inside and matches nothing.
    if (token.size() < 2) return -1;
    // "[ url ]" becomes "[url]", which then matches "[URL]" because the comparison ignores case.
    std::string t = "[" + Trim(token.substr(1, token.size() - 2)) + "]";
    for (int i = 0; i < 6; ++i)
        if (SameTextNoCase(t, kTokenNames[i])) return i;
    return -1;
}

// Tab, CR and LF never take part in matching a page, so a landmark holding one could never
// be found: they are left out of literal text.
bool IsLineByte(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// Quotes text for notes, cut to max characters with "..." appended.
std::string Quoted(std::string_view text, size_t max = 40) {
    std::string out = "\"";
    if (text.size() > max) {
        out.append(text.substr(0, max));
        out += "...";
    } else {
        out.append(text);
    }
    out += "\"";
    return out;
}

}  // namespace

void PrintTo(const TemplateSegment &segment, std::ostream *os) {
    *os << "{" << int(segment.kind) << ", \"" << segment.text << "\"}";
}

TemplateSegments CompileTemplate(std::string_view text, std::vector<std::string> *notes, std::string_view what) {
    // Text past kMaxTemplateLength is dropped, and the note quotes the dropped part.
    if (text.size() > kMaxTemplateLength) {
        if (notes)
            notes->push_back(std::string(what) + " is longer than " + std::to_string(kMaxTemplateLength) +
                             " characters; the last " + std::to_string(text.size() - kMaxTemplateLength) +
                             " characters were left out: " + Quoted(text.substr(kMaxTemplateLength)));
        text = text.substr(0, kMaxTemplateLength);
    }

    TemplateSegments segs;
    SegmentKind lastKind = SegmentKind::None;
    std::string literal;  // literal text since the last token
    std::string token;    // the bracketed word being read, "[" included
    bool inToken = false;

    auto emit = [&](SegmentKind kind, std::string segText) {
        segs.push_back({kind, std::move(segText)});
        lastKind = kind;
    };

    for (char c : text) {
        if (!inToken) {
            if (c == '[') {
                inToken = true;
                token = "[";
            } else if (!IsLineByte(c)) {
                literal += c;
            }
            continue;
        }
        if (c == '[') {
            // A bracket inside a bracketed word: what came before is plain text.
            literal += token;
            token = "[";
            continue;
        }
        token += c;
        if (c != ']') continue;
        inToken = false;
        int idx = TokenIndex(token);
        if (idx < 0) {
            // Not a token: the bracketed word stays part of the literal text.
            for (char t : token)
                if (!IsLineByte(t)) literal += t;
            continue;
        }
        // The literal before a token becomes a Skip segment whose text is the landmark to seek.
        if (!literal.empty()) emit(SegmentKind::Skip, std::move(literal));
        literal.clear();
        // "[TRASH]" still closes the literal before it, so it splits one landmark into two.
        if (kTokenKinds[idx] != SegmentKind::None) emit(kTokenKinds[idx], {});
    }
    if (inToken) {
        // An unfinished bracketed word at the end is dropped; the literal before it is
        // still sought.
        if (!literal.empty()) emit(SegmentKind::Skip, std::move(literal));
    } else {
        // Worked case "<a>[URL]</a>[TITLE]</b>": the segments are Skip "<a>", Link "", Skip
        // "</a>", Title "" and then Title "</b>" from here; the merge below gives Skip "<a>", Link
        // "</a>", Title "</b>".
        emit(lastKind, std::move(literal));
    }

    // A segment without an end landmark takes the landmark of the segment after it, which
    // disappears; the last segment keeps whatever it has.
    for (size_t i = 0; i + 1 < segs.size(); ++i) {
        // The while loop handles runs of empty segments, each taking the text of the next one in
        // turn.
        while (i + 1 < segs.size() && segs[i].text.empty()) {
            segs[i].text = std::move(segs[i + 1].text);
            segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
    }
    // A template with nothing in it has nothing to match.
    if (segs.size() == 1 && segs[0].text.empty() && segs[0].kind == SegmentKind::None) segs.clear();

    // Segments past kMaxTemplateSegments are dropped, and the note quotes the landmark of the
    // first one dropped.
    if (segs.size() > kMaxTemplateSegments) {
        if (notes) {
            std::string rest;
            for (size_t i = kMaxTemplateSegments; i < segs.size(); ++i) rest += segs[i].text;
            notes->push_back(std::string(what) + " has " + std::to_string(segs.size()) + " parts, more than " +
                             std::to_string(kMaxTemplateSegments) + "; the parts from landmark " +
                             Quoted(segs[kMaxTemplateSegments].text) + " on were left out");
        }
        segs.resize(kMaxTemplateSegments);
    }
    return segs;
}

const std::string &TWebBot::AddressFor(SearchMode m) const {
    // A mode outside the four cases uses the ALLURL address.
    switch (m) {
        case SearchMode::Any: return anyUrl;
        case SearchMode::Exact: return exactUrl;
        case SearchMode::Bool: return boolUrl;
        case SearchMode::All:
        default: return allUrl;
    }
}

std::string TWebBot::RequestAddress(std::string_view expandedQuery) const {
    // Only the first "[QRY]" is replaced, by the query encoded for an address.
    return TMisc::ReplaceFirst(AddressFor(mode), "[QRY]", EncodeQueryForAddress(expandedQuery));
}

// CR bytes are dropped wherever they appear, LF ends a line, and bytes past kMaxGroupLineLength in
// a line are lost; "a\n" gives "a" and "", and empty input gives no lines.
StringLines SplitGroupLines(std::string_view bytes) {
    StringLines lines;
    std::string line;
    bool any = false;
    for (char c : bytes) {
        any = true;
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        if (line.size() < kMaxGroupLineLength) line += c;
    }
    if (any) lines.push_back(std::move(line));
    return lines;
}

// The order matters: allUrl is filled from the raw others, then anyUrl uses the already resolved
// allUrl, and so on. With ALLURL "h?q=[QRY]" and ANYURL "[ALLURL]&x", anyUrl becomes
// "h?q=[QRY]&x". Only the first reference of each kind is replaced.
void ResolveAddresses(TWebBot &bot) {
    bot.allUrl = TMisc::ReplaceFirst(bot.allUrl, "[ANYURL]", bot.anyUrl);
    bot.allUrl = TMisc::ReplaceFirst(bot.allUrl, "[BOOLURL]", bot.boolUrl);
    bot.allUrl = TMisc::ReplaceFirst(bot.allUrl, "[EXACTURL]", bot.exactUrl);

    bot.anyUrl = TMisc::ReplaceFirst(bot.anyUrl, "[ALLURL]", bot.allUrl);
    bot.anyUrl = TMisc::ReplaceFirst(bot.anyUrl, "[BOOLURL]", bot.boolUrl);
    bot.anyUrl = TMisc::ReplaceFirst(bot.anyUrl, "[EXACTURL]", bot.exactUrl);

    bot.boolUrl = TMisc::ReplaceFirst(bot.boolUrl, "[ALLURL]", bot.allUrl);
    bot.boolUrl = TMisc::ReplaceFirst(bot.boolUrl, "[ANYURL]", bot.anyUrl);
    bot.boolUrl = TMisc::ReplaceFirst(bot.boolUrl, "[EXACTURL]", bot.exactUrl);

    bot.exactUrl = TMisc::ReplaceFirst(bot.exactUrl, "[ALLURL]", bot.allUrl);
    bot.exactUrl = TMisc::ReplaceFirst(bot.exactUrl, "[ANYURL]", bot.anyUrl);
    bot.exactUrl = TMisc::ReplaceFirst(bot.exactUrl, "[BOOLURL]", bot.boolUrl);
}

namespace {
// An address value is a method word and the address: the second word. A lone word gives no
// address, which is worth telling whoever wrote the file. "POST" takes the rest of the value,
// after the address, as its body.
std::string AddressWord(const std::string &value, const char *key, const TWebBot &bot, std::vector<std::string> *notes,
                        bool *post = nullptr, std::string *body = nullptr) {
    std::string address = TMisc::NthWord(value, 2);
    if (address.empty() && !value.empty() && notes)
        notes->push_back(bot.listedName + ": " + key + " has one word; it needs two (\"GET\" and the address)");
    // The method and body are written only when both outputs are given; a GET clears any earlier
    // body.
    if (post && body) {
        *post = SameTextNoCase(TMisc::NthWord(value, 1), "POST");
        body->clear();
        int at = 0;
        if (*post && TMisc::FindNthWord(value, 3, at)) *body = Trim(std::string_view(value).substr(size_t(at)));
    }
    return address;
}

// Numbers of a value, separated by anything that is not a digit.
std::vector<int> Numbers(std::string_view value) {
    // "403, 429" gives {403, 429}; a minus sign is just a separator, and each number is capped at
    // 99999.
    std::vector<int> out;
    int n = -1;
    for (char c : value) {
        if (c >= '0' && c <= '9') {
            n = (n < 0 ? 0 : n * 10) + (c - '0');
            if (n > 99999) n = 99999;
        } else if (n >= 0) {
            out.push_back(n);
            n = -1;
        }
    }
    if (n >= 0) out.push_back(n);
    return out;
}

// A column already present has its path replaced, so a repeated TitleField keeps one entry holding
// the last value.
void SetColumn(TWebBot &bot, const char *column, const std::string &path) {
    for (auto &c : bot.columns)
        if (c.column == column) {
            c.path = path;
            return;
        }
    bot.columns.push_back({column, path});
}

bool Yes(std::string_view v) { return SameTextNoCase(v, "YES"); }

// The percent-encoding of a field put into a link: unreserved characters and those that
// read well in a path stay, blanks become `blankAs` when given.
std::string EncodeField(std::string_view value, std::string_view blankAs) {
    // "a b&c" with blankAs "+" gives "a+b%26c"; without blankAs a blank becomes "%20", and each
    // byte from 0x80 up is encoded on its own.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (c == ' ' && !blankAs.empty()) {
            out += blankAs;
        } else if (std::isalnum(b) || std::strchr("-._~:/(),!*'@", c) != nullptr) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

// Strips the surrounding quotes that AppendJsonString adds, leaving escaped text to put inside a
// JSON string that is already in a body.
std::string JsonStringContent(std::string_view text) {
    std::string quoted;
    AppendJsonString(quoted, text);
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::string EncodeLinkField(std::string_view value, std::string_view blankAs) { return EncodeField(value, blankAs); }

// An empty path means the column is not defined.
std::string TWebBot::ColumnPath(std::string_view column) const {
    for (const auto &c : columns)
        if (c.column == column) return c.path;
    return {};
}

// The definition is paged when the current mode's address or body holds a page placeholder, or
// when it has a PageURL at all.
bool TWebBot::PagedByNumber() const {
    const std::string &a = AddressFor(mode);
    const std::string &b = body[size_t(mode)];
    for (const char *p : {"[PAGE]", "[PAGE0]", "[OFFSET]"})
        if (TMisc::FindNoCasePos(a, p) != std::string::npos || TMisc::FindNoCasePos(b, p) != std::string::npos)
            return true;
    return !pageUrl.empty();
}

// Index 0 is the first page; later pages use PageURL and its body and method when one is set.
TBotRequest TWebBot::Request(std::string_view expandedQuery, std::string_view lang, int index) const {
    const bool further = index > 0 && !pageUrl.empty();
    std::string url = further ? pageUrl : AddressFor(mode);
    std::string form = further ? pageBody : body[size_t(mode)];
    TBotRequest r;
    r.options.post = further ? pagePost : post[size_t(mode)];
    const bool offset = TMisc::FindNoCasePos(url + form, "[OFFSET]") != std::string::npos;
    // A negative PageStart or PageStep counts as unset, because values loaded from a file are
    // clamped to 0 or more. By default an "[OFFSET]" address counts 0, 10, 20…, so index 2 gives
    // "20"; otherwise it counts 1, 2, 3…, so index 2 gives "3".
    const int start = pageStart >= 0 ? pageStart : offset ? 0 : 1;
    const int step = pageStep >= 0 ? pageStep : offset ? 10 : 1;
    const std::string number = std::to_string(start + step * std::max(index, 0));
    const std::string jsonQuery = JsonStringContent(expandedQuery);
    // A JSON content type makes the body receive the JSON-escaped query, while the address keeps
    // the percent-encoded form.
    const bool jsonBody = TMisc::FindNoCasePos(postContent, "json") != std::string::npos;
    for (std::string *t : {&url, &form}) {
        *t = TMisc::ReplaceFirst(*t, "[QRY]", t == &form && jsonBody ? jsonQuery : EncodeQueryForAddress(expandedQuery));
        for (const char *p : {"[PAGE]", "[OFFSET]"})
            while (TMisc::FindNoCasePos(*t, p) != std::string::npos) *t = TMisc::ReplaceFirst(*t, p, number);
        // [PAGE0]: the page counted from 0, whatever PageStart and PageStep say.
        while (TMisc::FindNoCasePos(*t, "[PAGE0]") != std::string::npos)
            *t = TMisc::ReplaceFirst(*t, "[PAGE0]", std::to_string(std::max(index, 0)));
        while (TMisc::FindNoCasePos(*t, "[LANG]") != std::string::npos) *t = TMisc::ReplaceFirst(*t, "[LANG]", lang);
    }
    r.url = std::move(url);
    if (r.options.post) {
        r.options.body = std::move(form);
        r.options.contentType = postContent;
    }
    r.options.headers = headers;
    // "BROWSER" picks the fixed browser agent; an empty agent stays empty, so the port sends the
    // program's own agent.
    r.options.userAgent = SameTextNoCase(userAgent, "BROWSER") ? std::string(kBrowserUserAgent) : userAgent;
    r.options.hostIntervalMs = hostInterval;
    return r;
}

const char *KindName(DefinitionKind kind) {
    // The array is indexed by the enum's value, so its order must match DefinitionKind.
    static const char *const kNames[kDefinitionKindCount] = {"web", "software", "forum", "mp3", "news"};
    return kNames[size_t(kind)];
}

bool ParseKind(std::string_view text, DefinitionKind &kind) {
    // Plural and alias words are accepted; any other word leaves kind untouched and returns false.
    static const std::pair<const char *, DefinitionKind> kWords[] = {
        {"web", DefinitionKind::Web},     {"software", DefinitionKind::Software}, {"forum", DefinitionKind::Forum},
        {"forums", DefinitionKind::Forum}, {"mp3", DefinitionKind::Mp3},         {"music", DefinitionKind::Mp3},
        {"news", DefinitionKind::News},   {"newsgroups", DefinitionKind::News}};
    const std::string t = Trim(text);
    for (const auto &[word, k] : kWords)
        if (SameTextNoCase(t, word)) {
            kind = k;
            return true;
        }
    return false;
}

std::string LanguageCode(std::string_view name) {
    static const std::pair<const char *, const char *> kCodes[] = {
        {"English", "en"}, {"French", "fr"}, {"German", "de"}, {"Spanish", "es"}, {"Dutch", "nl"},
        {"Francais", "fr"}, {"Deutsch", "de"}, {"Espanol", "es"}, {"Nederlands", "nl"}};
    // Names are tried before codes, so "de" gives "de" and an unlisted language such as "Italian"
    // gives "en".
    const std::string n = Trim(name);
    for (const auto &[lang, code] : kCodes)
        if (SameTextNoCase(n, lang)) return code;
    for (const auto &[lang, code] : kCodes)  // a code given as such
        if (SameTextNoCase(n, code)) return code;
    return "en";
}

void LoadEngineDefinition(const StringLines &lines, std::string_view tag, TWebBot &bot,
                          std::vector<std::string> *notes) {
    // The defaults are reset first, so a block without UsedByDefault is switched on.
    bot.included = 1;
    bot.typeMark = 0;

    StringLines block;
    // A missing block is only noted; the definition keeps its defaults and empty addresses.
    bot.hasBlock = TMisc::ReadBlockLines(lines, tag, block);
    if (!bot.hasBlock && notes)
        notes->push_back(std::string(bot.listedName.empty() ? std::string(tag) : bot.listedName) +
                         ": no definition block " + std::string(tag) + " in the group file");

    // Keys are tested in this order against every line; a key counts only when it stands
    // before the line's first "=", so a key name inside a value (a template holding
    // 'class="engine"') does not overwrite another setting.
    bool engineSet = false;
    for (const std::string &line : block) {
        std::string v;
        // "Column.<name> = template": the column's name may hold words that are keys of their
        // own ("Comments", "HomePage", "Type"), so such a line is nothing else.
        if (const std::string t = Trim(line); t.size() > 7 && SameTextNoCase(std::string_view(t).substr(0, 7), "Column.")) {
            const size_t eq = t.find('=');
            if (eq != std::string::npos) {
                std::string column = Trim(std::string_view(t).substr(7, eq - 7));
                if (!column.empty())
                    bot.kindColumns.push_back({std::move(column), Trim(std::string_view(t).substr(eq + 1))});
            }
            continue;
        }
        // An unknown Kind leaves the kind as it was.
        if (KeyValueBeforeEquals(line, "Kind", v) && !ParseKind(v, bot.kind) && notes)
            notes->push_back((bot.listedName.empty() ? std::string(tag) : bot.listedName) + ": unknown Kind " + v);
        if (KeyValueBeforeEquals(line, "BackoffField", v)) bot.backoffField = v;
        if (KeyValueBeforeEquals(line, "Engine", v)) { bot.engineName = v; engineSet = true; }
        if (KeyValueBeforeEquals(line, "Company", v)) bot.company = v;
        if (KeyValueBeforeEquals(line, "Homepage", v)) bot.homePage = v;
        if (KeyValueBeforeEquals(line, "BaseURL", v)) bot.baseUrl = v;
        if (KeyValueBeforeEquals(line, "Comments", v)) bot.comments = v;
        if (KeyValueBeforeEquals(line, "Category", v)) bot.category = v;
        // "BF" gives 0 and any other value gives 1.
        if (KeyValueBeforeEquals(line, "Type", v)) bot.typeMark = SameTextNoCase(v, "BF") ? 0 : 1;
        // Any value other than YES switches the engine off by default.
        if (KeyValueBeforeEquals(line, "UsedByDefault", v)) bot.included = SameTextNoCase(v, "YES") ? 1 : 0;
        auto address = [&](const char *key, std::string &url, SearchMode m) {
            if (KeyValueBeforeEquals(line, key, v))
                url = AddressWord(v, key, bot, notes, &bot.post[size_t(m)], &bot.body[size_t(m)]);
        };
        address("ALLURL", bot.allUrl, SearchMode::All);
        address("ANYURL", bot.anyUrl, SearchMode::Any);
        address("BOOLURL", bot.boolUrl, SearchMode::Bool);
        address("EXACTURL", bot.exactUrl, SearchMode::Exact);
        if (KeyValueBeforeEquals(line, "PageURL", v)) bot.pageUrl = AddressWord(v, "PageURL", bot, notes, &bot.pagePost, &bot.pageBody);
        if (KeyValueBeforeEquals(line, "PostContent", v)) bot.postContent = v;
        // Header lines without ':' are ignored, and repeated ones add up.
        if (KeyValueBeforeEquals(line, "Header", v) && v.find(':') != std::string::npos) bot.headers.push_back(v);
        if (KeyValueBeforeEquals(line, "UserAgent", v)) bot.userAgent = v;
        // Negative numbers become 0, so a value read here is never taken for an unset one.
        if (KeyValueBeforeEquals(line, "PageStart", v)) bot.pageStart = std::max(0, kv::ToInt(v));
        if (KeyValueBeforeEquals(line, "PageStep", v)) bot.pageStep = std::max(0, kv::ToInt(v));
        if (KeyValueBeforeEquals(line, "PageLimit", v)) bot.pageLimit = std::max(0, kv::ToInt(v));
        if (KeyValueBeforeEquals(line, "HostInterval", v)) bot.hostInterval = std::max(0, kv::ToInt(v));
        if (KeyValueBeforeEquals(line, "Format", v)) bot.format = SameTextNoCase(v, "JSON") ? AnswerFormat::Json : AnswerFormat::Html;
        if (KeyValueBeforeEquals(line, "ResultList", v)) bot.resultList = v;
        if (KeyValueBeforeEquals(line, "TitleField", v)) SetColumn(bot, "title", v);
        if (KeyValueBeforeEquals(line, "LinkField", v)) SetColumn(bot, "link", v);
        if (KeyValueBeforeEquals(line, "TextField", v)) SetColumn(bot, "text", v);
        if (KeyValueBeforeEquals(line, "LinkFrom", v)) bot.linkFrom = v;
        if (KeyValueBeforeEquals(line, "BlankAs", v)) bot.blankAs = v;
        if (KeyValueBeforeEquals(line, "PlainText", v)) bot.plainText = Yes(v);
        if (KeyValueBeforeEquals(line, "UnwrapParam", v)) bot.unwrap.param = v;
        if (KeyValueBeforeEquals(line, "UnwrapBase64", v)) {
            // "u=a1": the parameter, then the prefix before the encoded address
            const size_t eq = v.find('=');
            // "u=a1" gives the parameter "u" and the prefix "a1"; with no '=' the whole value is
            // the parameter and the prefix is empty.
            bot.unwrap.base64Param = Trim(std::string_view(v).substr(0, eq));
            bot.unwrap.base64Prefix = eq == std::string::npos ? "" : Trim(std::string_view(v).substr(eq + 1));
        }
        if (KeyValueBeforeEquals(line, "UnwrapPath", v)) bot.unwrap.pathMarker = v;
        if (KeyValueBeforeEquals(line, "UnwrapOnly", v)) bot.unwrap.only = Yes(v);
        // A later BlockStatus line replaces the earlier list, while each BlockMarker line adds one
        // more.
        if (KeyValueBeforeEquals(line, "BlockStatus", v)) bot.blockStatuses = Numbers(v);
        if (KeyValueBeforeEquals(line, "BlockMarker", v) && !v.empty()) bot.blockMarkers.push_back(v);
        if (KeyValueBeforeEquals(line, "LinkAreaStartAt", v)) bot.linkAreaStartAt = v;
        if (KeyValueBeforeEquals(line, "LinkAreaStopAt", v)) bot.linkAreaStopAt = v;
        if (KeyValueBeforeEquals(line, "LinkTemplate", v)) bot.linkTemplateText = v;
        if (KeyValueBeforeEquals(line, "NextAreaStartAt", v)) bot.nextAreaStartAt = v;
        if (KeyValueBeforeEquals(line, "NextAreaStopAt", v)) bot.nextAreaStopAt = v;
        if (KeyValueBeforeEquals(line, "NextTemplate", v)) bot.nextTemplateText = v;
    }
    // Without an "Engine" line the rows are marked with the name the list gives.
    if (!engineSet) bot.engineName = bot.listedName;

    // Addresses are resolved only after every line is read, so the order of keys in the block does
    // not matter; PageURL gets only "[ALLURL]", from the resolved value.
    ResolveAddresses(bot);
    bot.pageUrl = TMisc::ReplaceFirst(bot.pageUrl, "[ALLURL]", bot.allUrl);
    const std::string who = bot.listedName.empty() ? bot.engineName : bot.listedName;
    // Template notes are named by the listed name, or by the engine name when the list gave none.
    bot.linkTemplate = CompileTemplate(bot.linkTemplateText, notes, who + ": LinkTemplate");
    bot.nextTemplate = CompileTemplate(bot.nextTemplateText, notes, who + ": NextTemplate");
}

bool TemplateEngineTable::LoadEngineGroup(const std::string &path) {
    if (!TMisc::FileExists(path)) return false;
    std::string bytes;
    // A file that is missing or over kBundledFileLimit gives false before any parsing.
    if (!ReadWholeFile(path, bytes, kBundledFileLimit)) return false;
    return LoadEngineGroupText(bytes);
}

bool TemplateEngineTable::LoadEngineGroupText(std::string_view bytes) {
    const StringLines lines = SplitGroupLines(bytes);
    StringLines list;
    // Without a <#FILES> block, or with only blank names, this returns false and the table keeps
    // what it held.
    if (!TMisc::ReadBlockLines(lines, "<#FILES>", list)) return false;
    std::vector<std::string> names;
    for (const std::string &l : list) {
        std::string name = Trim(l);
        if (!name.empty()) names.push_back(std::move(name));
    }
    if (names.empty()) return false;

    std::vector<std::string> notes;
    if (names.size() > kMaxEngineDefinitions) {
        std::string left;
        for (size_t i = kMaxEngineDefinitions; i < names.size(); ++i) {
            if (!left.empty()) left += ", ";
            left += names[i];
        }
        notes.push_back("The group file lists " + std::to_string(names.size()) + " engines; only the first " +
                        std::to_string(kMaxEngineDefinitions) + " were loaded. Left out: " + left);
        // Names past kMaxEngineDefinitions are dropped and listed in a note.
        names.resize(kMaxEngineDefinitions);
    }

    std::vector<TWebBot> defs;
    defs.reserve(names.size());
    // Every name gets a definition read from the same lines, even when its block is missing; a
    // repeated name gives a repeated definition.
    for (const std::string &name : names) {
        TWebBot bot;
        bot.listedName = name;
        LoadEngineDefinition(lines, "<%" + name + ">", bot, &notes);
        defs.push_back(std::move(bot));
    }
    // Definitions and notes replace the earlier ones together, so notes from an earlier load are
    // gone.
    defs_ = std::move(defs);
    notes_ = std::move(notes);
    return !defs_.empty();
}

int TemplateEngineTable::Find(std::string_view name) const {
    // The trimmed name is compared without case against both the engine and listed names, and the
    // first match wins.
    std::string n = Trim(name);
    for (size_t i = 0; i < defs_.size(); ++i)
        if (SameTextNoCase(defs_[i].engineName, n) || SameTextNoCase(defs_[i].listedName, n))
            return static_cast<int>(i);
    return -1;
}

void TemplateEngineTable::SetSearchMode(SearchMode mode) {
    for (auto &d : defs_) d.mode = mode;
}

void TemplateEngineTable::KeepKind(DefinitionKind kind) {
    // Removing definitions shifts the indices of those left, so row numbers taken before a
    // KeepKind no longer hold.
    defs_.erase(std::remove_if(defs_.begin(), defs_.end(), [kind](const TWebBot &d) { return d.kind != kind; }),
                defs_.end());
}

bool LoadDataRootGroup(TemplateEngineTable &table, const std::string &root, const std::string &relative) {
    const std::string path = DataRoot(root).path(relative);
    // An existing data-root file wins even when it cannot be read; the bundled copy is used only
    // when no such file exists.
    if (TMisc::FileExists(path)) return table.LoadEngineGroup(path);
    for (const BundledFile &f : BundledResources())
        if (f.relativePath == relative) return table.LoadEngineGroupText(f.bytes);
    return false;
}

bool LoadDataRootEngines(TemplateEngineTable &table, const std::string &root) {
    // Reads the user's own group, Engines/WebSearch.grp, with the same data-root-then-bundled
    // order.
    return LoadDataRootGroup(table, root, "Engines/WebSearch.grp");
}

}  // namespace qm

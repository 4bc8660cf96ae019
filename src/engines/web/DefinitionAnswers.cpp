/*
 * Reads what a defined engine's service answered: JSON answers become TemplateRecords through
 * dotted paths, cells of another kind's list are filled from column templates with "||"
 * alternatives and modifiers, click-through links are turned back into real addresses, and
 * refusals are recognised with the time a retry is allowed. The anonymous-namespace helpers (At,
 * Text, FillAlternative, the column-name tests) feed the public functions. ReadJsonRecords hands
 * KindCells a FieldLookup over each JSON element, and FinishRecord runs UnwrapLink over a record's
 * link and location. No state is kept between calls; each function works only on its arguments.
 */
#include "engines/web/DefinitionAnswers.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "toolkit/Misc.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qm {

namespace {

// Gives -1 for any other character, so PercentDecode can test both digits before it decodes
// anything.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" becomes "A" and "+" becomes a blank. A "%" not followed by two hex digits, or too close to
// the end (as in "a%4"), is copied as it is.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits; the loop's ++i then moves past the last one.
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The raw value of query parameter `name` ("" when absent).
std::string_view ParamValue(std::string_view link, std::string_view name) {
    // Trace for "x?a=1&bb=3&b=2#c" with name "b": "a=1" fails, "bb=3" fails because pair[1] must
    // be '=', and "b=2" returns "2". An empty name never matches.
    const size_t query = link.find('?');
    if (query == std::string_view::npos || name.empty()) return {};
    size_t at = query + 1;
    while (at < link.size()) {
        size_t end = link.find_first_of("&#", at);
        if (end == std::string_view::npos) end = link.size();
        const std::string_view pair = link.substr(at, end - at);
        if (pair.size() > name.size() && pair[name.size()] == '=' && pair.substr(0, name.size()) == name)
            return pair.substr(name.size() + 1);
        // Parameters after a '#' belong to the fragment and are never read.
        if (end >= link.size() || link[end] == '#') break;
        at = end + 1;
    }
    return {};
}

std::string Base64UrlDecode(std::string_view text) {
    const QByteArray in(text.data(), qsizetype(text.size()));
    auto r = QByteArray::fromBase64Encoding(in, QByteArray::Base64UrlEncoding);
    // The URL-safe alphabet is tried first, then the standard one. If both fail, the result is "".
    if (!r) r = QByteArray::fromBase64Encoding(in, QByteArray::Base64Encoding);
    if (!r) return {};
    return r.decoded.toStdString();
}

bool IsWebAddress(std::string_view a) {
    // A bare scheme, or a scheme with a single character after it, does not count as an address.
    return a.size() > 8 && (a.substr(0, 7) == "http://" || a.substr(0, 8) == "https://");
}

// The value at a dotted path ("query.search", "items.0.title"); the value itself for "".
QJsonValue At(QJsonValue v, std::string_view path) {
    // "items.0.title" steps into key "items", then index 0, then key "title". A missing key or an
    // out-of-range index gives Undefined, and a step on anything that is neither object nor array
    // also ends in Undefined. An index counts only if it is all digits and shorter than 7, so
    // std::stoul cannot overflow.
    size_t at = 0;
    while (!path.empty() && at <= path.size()) {
        size_t dot = path.find('.', at);
        if (dot == std::string_view::npos) dot = path.size();
        const std::string key(path.substr(at, dot - at));
        if (v.isObject()) {
            v = v.toObject().value(QString::fromStdString(key));
        } else if (v.isArray() && !key.empty() && key.size() < 7 &&
                   key.find_first_not_of("0123456789") == std::string::npos) {
            v = v.toArray().at(qsizetype(std::stoul(key)));
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
        at = dot + 1;
    }
    return v;
}

// Numbers keep 15 significant digits, so 3 reads "3" and 1.5 reads "1.5". Null, undefined and a
// bare object read "".
std::string Text(const QJsonValue &v) {
    if (v.isArray()) {
        std::string out;
        for (const QJsonValue &part : v.toArray()) {
            if (!part.isObject()) {
                // A list of names ("creator": ["A", "B"]) reads "A, B".
                const std::string t = Text(part);
                // The separator goes only between non-empty strings. Nested arrays and numbers are
                // appended directly, and objects (below) are joined with no separator at all.
                out += (!out.empty() && !t.empty() && part.isString() ? ", " : "") + t;
                continue;
            }
            const QJsonObject o = part.toObject();
            out += Text(o.contains("value") ? o.value("value") : o.value("text"));
        }
        return out;
    }
    if (v.isString()) return v.toString().toStdString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15).toStdString();
    if (v.isBool()) return v.toBool() ? "true" : "false";
    return {};
}

std::string LinkOf(const TWebBot &bot, const QJsonValue &item, std::string_view lang) {
    std::string link;
    const std::string &t = bot.linkFrom;
    // A "[" with no closing "]" after it is copied literally, as is every character outside
    // brackets.
    for (size_t i = 0; i < t.size();) {
        const size_t close = t[i] == '[' ? t.find(']', i) : std::string::npos;
        if (close == std::string::npos) {
            link += t[i++];
            continue;
        }
        const std::string name = t.substr(i + 1, close - i - 1);
        if (SameTextNoCase(name, "LANG")) link += lang;
        else link += EncodeLinkField(Text(At(item, name)), bot.blankAs);
        i = close + 1;
    }
    return link;
}

// Columns compared by their letters and digits only, case ignored ("Forum / List" is
// "forumlist"); a name also fits a column whose first word it is ("Forum").
std::string Letters(std::string_view text) {
    // "Forum / List" reduces to "forumlist", so spacing, punctuation and case never stop a match.
    std::string out;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) out += TMisc::LowCaseChar(c);
    return out;
}

bool NamesColumn(std::string_view name, std::string_view column) {
    const std::string n = Letters(name);
    // A name with no letters or digits fits no column, even an equally empty one.
    if (n.empty()) return false;
    if (n == Letters(column)) return true;
    const size_t blank = column.find(' ');
    return blank != std::string_view::npos && n == Letters(column.substr(0, blank));
}

bool IsLinkColumn(std::string_view column) {
    // This decides whether FillAlternative percent-encodes placeholders inside a longer template.
    return NamesColumn("URL", column) || NamesColumn("Address", column) || NamesColumn("HomePage", column);
}

// "4.2 MB" for a number of bytes; the text as it is when it is no number.
std::string Megabytes(const std::string &bytes) {
    // Trace: "4404019" is 4404019 / 1048576 ≈ 4.2, giving "4.2 MB". "1000" gives about 0.00095,
    // which is raised to "0.1 MB" so a non-empty file never reads 0.0. "0" gives "0.0 MB".
    // Negative or non-numeric text is returned unchanged.
    bool ok = false;
    const double n = QString::fromStdString(Trim(bytes)).toDouble(&ok);
    if (!ok || n < 0) return bytes;
    const double mb = n / (1024.0 * 1024.0);
    return QString::number(mb < 0.1 && n > 0 ? 0.1 : mb, 'f', 1).toStdString() + " MB";
}

// At most about `limit` bytes: cut at the last blank before it, else before the UTF-8
// character it falls into, and "…" added.
std::string Shortened(const std::string &text, size_t limit) {
    // Trace with "hello world again" and limit 10: the last blank at or before 10 is at 5, and 5
    // is not below 10/2, so the result is "hello…".
    if (limit == 0 || text.size() <= limit) return text;
    size_t cut = text.rfind(' ', limit);
    // When no blank lies in the second half of the limit, the cut moves back over UTF-8
    // continuation bytes (10xxxxxx), so a multi-byte character is never split.
    if (cut == std::string::npos || cut < limit / 2) {
        cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    return Trim(std::string_view(text).substr(0, cut)) + "\u2026";
}

// One alternative of a column template; false when a placeholder has no value.
bool FillAlternative(std::string_view t, const FieldLookup &field, bool link, bool decode, const TWebBot &bot,
                     std::string_view lang, std::string &out) {
    out.clear();
    // This marks a template that is exactly one placeholder. In a link column its value is then
    // taken as a whole address and is not encoded.
    const bool whole = t.size() > 2 && t.front() == '[' && t.find(']') == t.size() - 1;
    for (size_t i = 0; i < t.size();) {
        const size_t close = t[i] == '[' ? t.find(']', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += t[i++];
            continue;
        }
        std::string name(t.substr(i + 1, close - i - 1));
        std::string modifier;
        // "[size:MB]" splits into the name "size" and the modifier "MB"; blanks around either part
        // are trimmed.
        if (const size_t colon = name.find(':'); colon != std::string::npos) {
            modifier = Trim(std::string_view(name).substr(colon + 1));
            name = Trim(std::string_view(name).substr(0, colon));
        }
        std::string v = SameTextNoCase(name, "LANG") ? std::string(lang) : field(name);
        // decode is true only for JSON definitions. Link columns keep their markup so addresses
        // are not altered.
        if (decode && !link) v = HtmlToPlainText(v);
        v = Trim(v);
        if (SameTextNoCase(modifier, "MB")) v = Megabytes(v);
        else if (!modifier.empty() && modifier.find_first_not_of("0123456789") == std::string::npos && modifier.size() < 6)
            v = Shortened(v, size_t(std::stoul(modifier)));
        // An empty value fails the whole alternative, and KindCells then moves on to the next one.
        if (v.empty()) return false;
        out += link && !whole ? EncodeLinkField(v, bot.blankAs) : v;
        i = close + 1;
    }
    return true;
}

}  // namespace

FieldLookup RecordFields(const TemplateRecord &r) {
    // The lambda holds the record by reference, so the record must outlive the lookup. Any name
    // other than the four listed gives "".
    return [&r](std::string_view name) -> std::string {
        if (name == "title") return r.title;
        if (name == "link") return r.link;
        if (name == "text") return r.text;
        if (name == "location") return r.location;
        return {};
    };
}

std::vector<std::string> KindCells(const TWebBot &bot, const std::vector<std::string> &columns,
                                   const FieldLookup &field, std::string_view engineName, std::string_view lang) {
    std::vector<std::string> cells;
    cells.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string &column = columns[i];
        // The Source column always receives the engine name, whatever template the definition
        // gives for it.
        if (NamesColumn("Source", column)) {
            cells.emplace_back(engineName);
            continue;
        }
        std::string templateText;
        bool given = false;
        // The definition's first matching column template wins.
        for (const KindColumn &c : bot.kindColumns)
            if (NamesColumn(c.column, column)) {
                templateText = c.templateText;
                given = true;
                break;
            }
        // The defaults apply only when the definition names no template. The first column takes
        // the title, whatever its name.
        if (!given) {
            if (i == 0) templateText = "[title]";
            else if (NamesColumn("URL", column) || NamesColumn("Address", column)) templateText = "[link]";
            else if (NamesColumn("Description", column)) templateText = "[text]";
        }
        const bool link = IsLinkColumn(column);
        std::string value;
        std::string_view rest = templateText;
        // Trace for "[a] [b] || [c]": if b is empty, the first alternative fails and "[c]" is
        // tried. If every alternative fails, the cell ends up empty. Alternatives that are blank
        // after trimming are skipped.
        while (true) {
            const size_t bar = rest.find("||");
            const std::string alternative = Trim(rest.substr(0, bar));
            if (!alternative.empty() &&
                FillAlternative(alternative, field, link, bot.format == AnswerFormat::Json, bot, lang, value))
                break;
            // Clearing here leaves the cell empty when the last alternative fails.
            value.clear();
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 2);
        }
        cells.push_back(Trim(value));
    }
    return cells;
}

std::string UnwrapLink(const LinkUnwrap &u, std::string_view link) {
    std::string found;
    // The lookups run in a fixed order: plain parameter, then base64 parameter, then path marker.
    // The first non-empty result stops the search.
    if (!u.param.empty()) {
        const std::string_view v = ParamValue(link, u.param);
        if (!v.empty()) found = PercentDecode(v);
    }
    if (found.empty() && !u.base64Param.empty()) {
        const std::string_view v = ParamValue(link, u.base64Param);
        // The parameter must start with the prefix and hold something after it. Percent-decoding
        // comes before base64 because the value is still URL-encoded.
        if (v.size() > u.base64Prefix.size() && v.substr(0, u.base64Prefix.size()) == u.base64Prefix)
            found = Base64UrlDecode(PercentDecode(v.substr(u.base64Prefix.size())));
    }
    if (found.empty() && !u.pathMarker.empty()) {
        const size_t at = link.find(u.pathMarker);
        if (at != std::string_view::npos) {
            const size_t from = at + u.pathMarker.size();
            // The value after the marker runs up to the next '/' or to the end of the link.
            size_t end = link.find('/', from);
            if (end == std::string_view::npos) end = link.size();
            found = PercentDecode(link.substr(from, end - from));
        }
    }
    // A result that is not an http(s) address, or holds blanks, quotes or angle brackets, is
    // discarded, and the original link is returned instead.
    if (IsWebAddress(found) && found.find_first_of(" \t\r\n\"<>") == std::string::npos) return found;
    return std::string(link);
}

std::vector<TemplateRecord> ReadJsonRecords(const TWebBot &bot, std::string_view answer, std::string_view lang,
                                            bool *readable, const KindRows *kind, std::string_view engineName) {
    std::vector<TemplateRecord> out;
    // readable stays false for any unparsable answer and becomes true only once an array is found
    // at the ResultList path.
    if (readable) *readable = false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(answer.data(), qsizetype(answer.size())), &error);
    if (error.error != QJsonParseError::NoError) return out;
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    // An empty ResultList path leaves At returning the root itself.
    const QJsonValue list = At(root, bot.resultList);
    if (!list.isArray()) return out;
    if (readable) *readable = true;
    const std::string titlePath = bot.ColumnPath("title"), linkPath = bot.ColumnPath("link"),
                      textPath = bot.ColumnPath("text");
    for (const QJsonValue &item : list.toArray()) {
        TemplateRecord r;
        if (!titlePath.empty()) r.title = HtmlToPlainText(Text(At(item, titlePath)));
        if (!textPath.empty()) r.text = HtmlToPlainText(Text(At(item, textPath)));
        if (!linkPath.empty()) r.link = Trim(Text(At(item, linkPath)));
        // LinkFrom is used only when LinkField gave no link.
        if (r.link.empty() && !bot.linkFrom.empty()) r.link = LinkOf(bot, item, lang);
        if (kind) {
            // Fields by name; title, link and text as the definition's TitleField, LinkField
            // (or LinkFrom) and TextField name them, else the element's fields of those names.
            const std::string link = r.link;
            // The lambda refers to item and link by reference, which is fine because KindCells
            // uses it only within this iteration.
            const FieldLookup field = [&](std::string_view name) -> std::string {
                const std::string path = bot.ColumnPath(name);
                // With no LinkField path, "link" returns the record's link, so a link built
                // through LinkFrom also reaches the kind's cells.
                if (name == "link" && path.empty() && !link.empty()) return link;
                return Text(At(item, path.empty() ? name : std::string_view(path)));
            };
            r.cells = KindCells(bot, kind->columns, field, engineName, lang);
        } else if (r.title.empty() || r.link.empty()) {
            continue;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string BlockedAnswer(const TWebBot &bot, int status, std::string_view page, const FieldLookup &header) {
    // Statuses listed in the definition are checked first, so they report as plain blocks even
    // when they are 429.
    for (int s : bot.blockStatuses)
        if (s == status) return "blocked: the service answered status " + std::to_string(status);
    // Without a header lookup, only a 429 status counts as a rate limit.
    const bool spent = header && (status == 403 || status == 429) && Trim(header("X-RateLimit-Remaining")) == "0";
    if (status == 429 || spent) return "blocked: rate limit (status " + std::to_string(status) + ")";
    // Markers are matched ignoring case anywhere in the page.
    for (const auto &marker : bot.blockMarkers)
        if (TMisc::FindNoCasePos(page, marker) != std::string_view::npos)
            return "blocked: the service answered a bot check (" + marker + ")";
    return {};
}

int64_t RetryTimeOf(const FieldLookup &header, std::string_view page, int64_t now) {
    constexpr int64_t kDay = 24 * 60 * 60;
    // Trace with now = 1000: Retry-After "120" gives 1120, while "999999" is capped at 1000 +
    // 86400 = 87400. A time at or before now gives 0.
    auto capped = [&](int64_t at) { return at > now ? std::min(at, now + kDay) : int64_t(0); };
    auto number = [](const std::string &t, int64_t &n) {
        const std::string v = Trim(t);
        // At most 12 digits are accepted, so std::stoll cannot overflow, and signs and blanks
        // inside the text are rejected.
        if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos) return false;
        n = std::stoll(v);
        return true;
    };
    int64_t n = 0;
    if (header) {
        const std::string retry = header("Retry-After");
        if (number(retry, n)) return capped(now + n);
        if (!retry.empty()) {
            // An HTTP date ends in "GMT", which Qt's RFC 2822 reading wants as "+0000".
            QString date = QString::fromStdString(Trim(retry));
            if (date.endsWith(" GMT")) date = date.chopped(4) + " +0000";
            const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
            if (at.isValid()) return capped(at.toSecsSinceEpoch());
        }
        // X-RateLimit-Reset is taken as an absolute time, not an offset from now.
        if (Trim(header("X-RateLimit-Remaining")) == "0" && number(header("X-RateLimit-Reset"), n)) return capped(n);
    }
    // "... in 3600 seconds" in the first few KB of the answer.
    const std::string_view head = page.substr(0, 4096);
    // Each " seconds" in the first 4096 bytes is tried in turn, walking back over the digits
    // before it. The first one preceded by a number wins, so "in 3600 seconds" gives now + 3600.
    for (size_t at = TMisc::FindNoCasePos(head, " seconds"); at != std::string_view::npos;
         at = TMisc::FindNoCasePos(head, " seconds", at + 1)) {
        size_t from = at;
        while (from > 0 && std::isdigit(static_cast<unsigned char>(head[from - 1]))) --from;
        if (from < at && number(std::string(head.substr(from, at - from)), n)) return capped(now + n);
    }
    return 0;
}

int64_t BackoffSeconds(const TWebBot &bot, std::string_view answer) {
    // The plain-text search skips the JSON parse when the field name does not occur anywhere in
    // the answer.
    if (bot.backoffField.empty() || answer.find(bot.backoffField) == std::string_view::npos) return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(answer.data(), qsizetype(answer.size())));
    const QJsonValue v = At(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), bot.backoffField);
    // A number is taken as it stands (no conversion of a huge one): at most a day.
    constexpr int64_t kDay = 24 * 60 * 60;
    const double seconds = v.isDouble() ? v.toDouble() : 0;
    // A missing or non-numeric field gives 0, and so do zero, negative values and NaN.
    if (!(seconds > 0)) return 0;
    // A fraction rounds up, so 2.3 waits 3 seconds.
    return seconds >= double(kDay) ? kDay : int64_t(std::ceil(seconds));
}

bool FinishRecord(const TWebBot &bot, TemplateRecord &r) {
    // Links are left untouched when the definition names no way to unwrap them.
    if (bot.unwrap.Any()) {
        std::string real = UnwrapLink(bot.unwrap, r.link);
        // With only set, a link that unwrapping leaves unchanged hides no address, so the record
        // is dropped.
        if (bot.unwrap.only && real == r.link) return false;
        r.link = std::move(real);
        // The location is unwrapped too, but it never causes the record to be dropped.
        if (!r.location.empty()) r.location = UnwrapLink(bot.unwrap, r.location);
    }
    // Markup is removed only after unwrapping, and only for PlainText definitions.
    if (bot.plainText) {
        r.title = HtmlToPlainText(r.title);
        r.text = HtmlToPlainText(r.text);
    }
    return true;
}

}  // namespace qm

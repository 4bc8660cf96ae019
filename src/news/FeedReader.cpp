/*
 * Turns the raw bytes of an RSS, RDF or Atom feed into a FeedRead of at most kMaxFeedItems items,
 * and parses and writes feed dates. ReadFeed decodes the bytes (byte-order mark, then XML
 * declaration, else DisplayText) and rewrites HTML-only entity names as numeric references. It
 * then walks the XML with QXmlStreamReader, keeping a stack of xml:base addresses so links
 * resolve. Each item's pieces gather in a Pending record, which finish turns into a FeedItem with
 * a chosen link and an ISO date. ParseFeedDate tries a fixed-width RFC 822 form, then RFC 3339,
 * then a loose token scan; IsoDate writes the result back.
 */
#include "news/FeedReader.h"

#include "toolkit/DisplayText.h"
#include "toolkit/HtmlEntities.h"
#include "toolkit/Misc.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <unordered_map>

namespace qm {

namespace {

// ---- Encodings ------------------------------------------------------------------------------

std::string DeclaredEncoding(std::string_view bytes) {
    // Only text opening with an XML declaration can name an encoding; otherwise the caller falls
    // back to its default decoding.
    if (bytes.substr(0, 5) != "<?xml") return {};
    const size_t end = bytes.find("?>");
    // An unterminated declaration is searched within its first 200 bytes at most.
    const std::string_view decl = bytes.substr(0, end == std::string_view::npos ? std::min<size_t>(bytes.size(), 200) : end);
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    const size_t open = decl.find_first_of("\"'", at);
    if (open == std::string_view::npos) return {};
    // The closing quote must match the opening one, so single and double quotes both work;
    // encoding="ISO-8859-1" gives ISO-8859-1.
    const size_t close = decl.find(decl[open], open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(open + 1, close - open - 1));
}

// The feed as text. Latin-1 and ASCII declarations are read as Windows-1252, which they
// nearly always are in practice.
QString DecodeFeed(std::string_view bytes) {
    // A three-byte leading mark is dropped and the rest goes to DisplayText.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return DisplayText(bytes.substr(3));
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFE\xFF" || bytes.substr(0, 2) == "\xFF\xFE")) {
        // The first byte decides the byte order (FE then FF is big-endian, FF then FE
        // little-endian), and the two mark bytes are skipped.
        QStringDecoder d(bytes[0] == '\xFE' ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        return d(QByteArrayView(bytes.data() + 2, qsizetype(bytes.size() - 2)));
    }
    std::string name = DeclaredEncoding(bytes);
    // Names are compared in lower case, so ISO-8859-1 and iso-8859-1 are the same name.
    for (char &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii" || name == "iso8859-1")
        name = "windows-1252";
    if (!name.empty() && name != "utf-8" && name != "utf8") {
        QStringDecoder d(name.c_str());
        // A name Qt does not know gives an invalid decoder and falls through to DisplayText, as do
        // UTF-8 and a missing declaration.
        if (d.isValid()) return d(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    return DisplayText(bytes);
}

// HTML's named references are not XML's: feeds use them anyway. Outside a document type
// declaration they become numeric references, so the reader does not stop at them.
// Whether `text` holds a named reference other than XML's own five ("&amp;" and the like).
bool HasHtmlOnlyName(const QString &text) {
    // At most six characters after each '&' are looked at, which covers the longest of XML's own
    // names, 'quot;' and 'apos;'.
    for (qsizetype amp = text.indexOf('&'); amp >= 0; amp = text.indexOf('&', amp + 1)) {
        const QStringView rest = QStringView(text).mid(amp + 1, 6);
        // A bare '&' or a numeric reference does not start with a letter and is passed over.
        if (rest.isEmpty() || !rest[0].isLetter()) continue;
        bool xml = false;
        for (const char *own : {"amp;", "lt;", "gt;", "quot;", "apos;"})
            xml = xml || rest.startsWith(QLatin1String(own));
        if (!xml) return true;
    }
    return false;
}

void NumberHtmlEntities(QString &text) {
    if (!text.contains('&') || text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)) return;
    if (!HasHtmlOnlyName(text)) return;  // the usual case: nothing to change
    // Built once on first use from every named HtmlEntities entry that has a character. Each key
    // is the entry's name without its first and last character; entries whose second character is
    // '#' are left out.
    static const std::unordered_map<std::string, char32_t> names = [] {
        std::unordered_map<std::string, char32_t> m;
        for (const HtmlEntity &e : HtmlEntities()) {
            const std::string n = e.name;
            if (e.character && n.size() > 2 && n[1] != '#') m.emplace(n.substr(1, n.size() - 2), e.character);
        }
        return m;
    }();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf('&', i);
        if (amp < 0) break;
        out += QStringView(text).mid(i, amp - i);
        qsizetype j = amp + 1;
        while (j < text.size() && j - amp <= 10 && text[j].isLetterOrNumber() && text[j].unicode() < 128) ++j;
        // It counts only when it is not empty and is closed by ';'; a name the table holds becomes
        // '&#', its decimal code point, then ';'.
        if (j < text.size() && text[j] == ';' && j > amp + 1) {
            const std::string name = text.mid(amp + 1, j - amp - 1).toStdString();
            auto it = names.find(name);
            // XML's five names stay as written because the XML reader resolves them itself.
            if (it != names.end() && name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
                out += "&#" + QString::number(uint(it->second)) + ';';
                i = j + 1;
                continue;
            }
        }
        // Anything else keeps its '&', and scanning resumes right after it, so the text that
        // follows is copied unchanged.
        out += '&';
        i = amp + 1;
    }
    out += QStringView(text).mid(i);
    text = std::move(out);
}

// ---- Texts ----------------------------------------------------------------------------------

std::string Collapsed(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            // A blank counts only after some text, so leading whitespace is dropped; a trailing
            // run is never written because no character follows it. For example, ' a  b ' gives 'a
            // b'.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string WithoutTags(const std::string &html) {
    std::string out;
    out.reserve(html.size());
    bool inTag = false;
    // Each tag becomes one space so the words on both sides stay apart; a '>' outside a tag is
    // kept, and an unclosed '<' drops everything after it.
    for (char c : html) {
        if (c == '<') inTag = true;
        else if (c == '>' && inTag) { inTag = false; out += ' '; }
        else if (!inTag) out += c;
    }
    return out;
}

// A text that may still hold markup or references of its own (escaped HTML in the XML).
std::string PlainText(const std::string &text, bool html) {
    // Markup is stripped only when the caller marks the text as HTML, while references are handled
    // in either case.
    std::string t = html ? WithoutTags(text) : text;
    if (t.find('&') != std::string::npos) t = CleanHtmlText(t);
    // Whitespace is collapsed last, so the spaces left by removed tags fold into one.
    return Collapsed(t);
}

// ---- Dates ----------------------------------------------------------------------------------

int MonthOf(const QString &word) {
    // Month-name prefixes in several languages, all lower case because callers pass lowercased
    // words; 'december' and 'dez' both give 12.
    static const std::pair<const char *, int> prefixes[] = {
        {"jan", 1},  {"jän", 1},  {"ene", 1},  {"feb", 2},  {"fév", 2},  {"fev", 2},  {"mar", 3},
        {"mär", 3},  {"mrz", 3},  {"mrt", 3},  {"maa", 3},  {"apr", 4},  {"avr", 4},  {"abr", 4},
        {"may", 5},  {"mai", 5},  {"mei", 5},  {"juin", 6}, {"jun", 6},  {"juil", 7}, {"jul", 7},
        {"aug", 8},  {"aoû", 8},  {"aou", 8},  {"ago", 8},  {"sep", 9},  {"set", 9},  {"oct", 10},
        {"okt", 10}, {"nov", 11}, {"dec", 12}, {"déc", 12}, {"dez", 12}, {"dic", 12},
    };
    // Converted once to QString so that non-ASCII prefixes such as 'mär' compare as characters
    // rather than UTF-8 bytes.
    static const std::vector<std::pair<QString, int>> words = [] {
        std::vector<std::pair<QString, int>> w;
        for (const auto &[prefix, month] : prefixes) w.emplace_back(QString::fromUtf8(prefix), month);
        return w;
    }();
    // The first matching prefix wins, and 0 means no month.
    for (const auto &[prefix, month] : words)
        if (word.startsWith(prefix)) return month;
    return 0;
}

bool ZoneOf(const QString &word, int &minutes) {
    // Offsets are in minutes east of UTC; 'est' gives -300, five hours behind.
    static const std::pair<const char *, int> zones[] = {
        {"gmt", 0},    {"ut", 0},     {"utc", 0},    {"z", 0},      {"est", -300}, {"edt", -240},
        {"cst", -360}, {"cdt", -300}, {"mst", -420}, {"mdt", -360}, {"pst", -480}, {"pdt", -420},
        {"cet", 60},   {"mez", 60},   {"cest", 120}, {"mesz", 120}, {"bst", 60},   {"wet", 0},
        {"west", 60},  {"eet", 120},  {"eest", 180},
    };
    // Only whole lower-case names match, so a word that merely starts with 'est' is not a zone.
    for (const auto &[name, m] : zones)
        if (word == QLatin1String(name)) {
            minutes = m;
            return true;
        }
    return false;
}

bool NumericZone(const QString &t, int &minutes) {
    // t[0] is the sign and colons are removed, so '+05:30' and '+0530' both give 330, and '-08'
    // gives -480.
    QString digits = t.mid(1);
    digits.remove(':');
    if (digits.size() != 4 && digits.size() != 2) return false;
    bool ok = false;
    const int v = digits.toInt(&ok);
    if (!ok) return false;
    const int m = digits.size() == 2 ? v * 60 : (v / 100) * 60 + v % 100;
    minutes = t[0] == '-' ? -m : m;
    // An offset of more than 18 hours is refused.
    return m <= 18 * 60;
}

bool Epoch(int y, int mo, int d, int h, int mi, int s, int offset, int64_t &when) {
    // Four-digit years only: a date is written back as YYYY-MM-DDThh:mm:ss+hh:mm.
    if (y < 1000 || y > 9998) return false;
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid()) return false;
    // The wall time is read as UTC and the offset is then taken off, so 10:00 at +01:00 is 09:00
    // UTC.
    when = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - int64_t(offset) * 60;
    return true;
}

bool Rfc3339(const QString &t, int64_t &when, int &offset) {
    // YYYY-MM-DD[(T| )hh:mm[:ss[.fff]]][Z|+hh:mm|-hhmm]
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return false;
    bool ok1, ok2, ok3;
    // The date part is fixed-width; a value holding only a date gives midnight UTC.
    const int y = t.left(4).toInt(&ok1), mo = t.mid(5, 2).toInt(&ok2), d = t.mid(8, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return false;
    int h = 0, mi = 0, s = 0;
    offset = 0;
    qsizetype i = 10;
    // T, t or a space introduces the time; anything else after the date fails unless the text ends
    // there.
    if (i < t.size() && (t[i] == 'T' || t[i] == 't' || t[i] == ' ')) {
        ++i;
        if (t.size() < i + 5 || t[i + 2] != ':') return false;
        h = t.mid(i, 2).toInt(&ok1);
        mi = t.mid(i + 3, 2).toInt(&ok2);
        if (!ok1 || !ok2) return false;
        i += 5;
        if (i < t.size() && t[i] == ':') {
            s = t.mid(i + 1, 2).toInt(&ok1);
            if (!ok1) return false;
            i += 3;
            // Fractions of a second, after '.' or ',', are skipped.
            if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
                ++i;
                while (i < t.size() && t[i].isDigit()) ++i;
            }
        }
        const QString zone = t.mid(i).trimmed();
        // No zone means UTC; otherwise the zone is a numeric offset or one of ZoneOf's names, so
        // 'T10:00:00.5+01:00' gives offset 60.
        if (zone.isEmpty() || zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
            offset = 0;
        } else if ((zone[0] == '+' || zone[0] == '-') && NumericZone(zone, offset)) {
        } else if (!ZoneOf(zone.toLower(), offset)) {
            return false;
        }
    } else if (i != t.size()) {
        return false;
    }
    return Epoch(y, mo, d, h, mi, s, offset, when);
}

}  // namespace

namespace {

// The form nearly every feed writes, "Sun, 13 Dec 2026 10:00:00 +0100", read without building
// texts; false for anything else (the general reading below takes it).
bool CommonRfc822(std::string_view t, int64_t &when, int &offsetMinutes) {
    // The month names run back to back at three letters each, so a match's position divided by 3
    // is the month index.
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // The text must be exactly 31 characters with separators in fixed places; a one-digit day, a
    // zone name or a missing weekday falls to the general reading.
    if (t.size() != 31 || t[3] != ',' || t[4] != ' ' || t[7] != ' ' || t[11] != ' ' || t[16] != ' ' || t[19] != ':' ||
        t[22] != ':' || t[25] != ' ' || (t[26] != '+' && t[26] != '-'))
        return false;
    auto number = [&t](size_t at, size_t n, int &v) {
        v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
        }
        return true;
    };
    int day, year, h, mi, s, zone;
    if (!number(5, 2, day) || !number(12, 4, year) || !number(17, 2, h) || !number(20, 2, mi) || !number(23, 2, s) ||
        !number(27, 4, zone))
        return false;
    // The length of 36 keeps the array's terminating NUL out of the view.
    const std::string_view names(kMonths, 36);
    const size_t m = names.find(t.substr(8, 3));
    // A match must start on a name boundary, so 'anF', found at position 1, is rejected by m % 3.
    if (m == std::string_view::npos || m % 3 != 0) return false;
    // The zone is read as hhmm: +0530 gives 5 * 60 + 30 = 330 minutes; 60 or more minutes in the
    // zone is refused.
    const int minutes = (zone / 100) * 60 + zone % 100;
    if (zone % 100 >= 60 || minutes > 18 * 60) return false;
    offsetMinutes = t[26] == '-' ? -minutes : minutes;
    return Epoch(year, int(m / 3) + 1, day, h, mi, s, offsetMinutes, when);
}

}  // namespace

bool ParseFeedDate(std::string_view text, int64_t &when, int &offsetMinutes) {
    // The fixed form is tried on the raw bytes before any QString is built.
    if (CommonRfc822(text, when, offsetMinutes)) return true;
    const QString t = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    if (t.isEmpty()) return false;
    if (Rfc3339(t, when, offsetMinutes)) return true;
    // RFC 822 and its relatives: tokens in any order that makes sense.
    int day = 0, month = 0, year = 0, h = 0, mi = 0, s = 0, offset = 0;
    // Tokens split at blanks, ',', '.' and '/', and before a '+' or '-' that follows text; take
    // then classifies each one.
    bool zone = false;
    QString token;
    const QString lower = t.toLower();
    auto take = [&](QChar after) {
        if (token.isEmpty()) return;
        const QString w = token;
        token.clear();
        if (w[0].isLetter()) {
            int m = 0;
            // Only the first zone name counts. A word directly before a comma, such as a weekday,
            // is never taken as a month.
            if (!zone && ZoneOf(w, offset)) zone = true;
            else if (after != ',' && (m = MonthOf(w)) != 0) month = m;
            return;
        }
        if ((w[0] == '+' || w[0] == '-') && w.size() > 1) {
            // A signed token is tried as a numeric zone, and a failed one does not undo an earlier
            // zone.
            zone = NumericZone(w, offset) || zone;
            return;
        }
        // h:m[:s] fills the time, and a missing part is 0.
        if (w.contains(':')) {
            const QStringList parts = w.split(':');
            h = parts.value(0).toInt();
            mi = parts.value(1).toInt();
            s = parts.value(2).toInt();
            return;
        }
        bool ok = false;
        const int v = w.toInt(&ok);
        if (!ok) return;
        // The first number of one or two digits in 1..31 is the day, and the next number is the
        // year. Two-digit years below 50 get 2000 added and the rest 1900, so '26' is 2026 and
        // '99' is 1999.
        if (!day && v >= 1 && v <= 31 && w.size() <= 2) day = v;
        else if (!year) year = w.size() <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v;
    };
    for (QChar c : lower) {
        if (c.isSpace() || c == ',' || c == '.' || c == '/') {
            take(c);
        } else if ((c == '+' || c == '-') && !token.isEmpty()) {
            take(c);
            token += c;
        } else {
            token += c;
        }
    }
    take(QChar(' '));
    // Day, month and year are required; the time defaults to midnight and the zone to UTC.
    if (!day || !month || !year) return false;
    offsetMinutes = offset;
    return Epoch(year, month, day, h, mi, s, offset, when);
}

std::string IsoDate(int64_t when, int offsetMinutes) {
    // The instant is shifted by the offset so the date and time read as that zone's wall clock;
    // the offset follows as +hh:mm or -hh:mm.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(when + int64_t(offsetMinutes) * 60, Qt::UTC);
    const QDate d = t.date();
    const QTime h = t.time();
    const int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char out[48];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", d.year(), d.month(), d.day(), h.hour(),
                  h.minute(), h.second(), offsetMinutes < 0 ? '-' : '+', a / 60 % 100, a % 60);
    return out;
}

std::string LocalIsoDate(int64_t when) {
    // The offset is the system zone's at that instant, so each date gets its own daylight-saving
    // offset.
    return IsoDate(when, QDateTime::fromSecsSinceEpoch(when).offsetFromUtc() / 60);
}

// ---- The reader -----------------------------------------------------------------------------

namespace {

const QLatin1String kAtomNs("http://www.w3.org/2005/Atom");
const QLatin1String kXmlNs("http://www.w3.org/XML/1998/namespace");

enum class Form { None, Rss, Rdf, Atom };

// The text of the element just started, read to its end (CDATA and nested markup included).
std::string ElementText(QXmlStreamReader &r) {
    // After readElementText the reader sits on the element's own end, so no separate EndElement
    // token arrives for it.
    return r.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
}

bool IsHttp(const QUrl &u) {
    const QString s = u.scheme().toLower();
    // A host is required, so 'http:' with no host is refused.
    return (s == QLatin1String("http") || s == QLatin1String("https")) && !u.host().isEmpty();
}

std::string ResolvedLink(const QString &raw, const QUrl &base) {
    const QString link = raw.trimmed();
    if (link.isEmpty()) return {};
    // A control character anywhere rejects the link outright.
    for (QChar c : link)
        if (c.unicode() < 32 || c.unicode() == 127) return {};
    const QUrl u(link);
    if (!u.isValid()) return {};
    // Absolute links must be http or https and are kept as written; relative ones are resolved
    // against the current base, so '/story/1' takes the base's scheme and host.
    if (!u.isRelative()) return IsHttp(u) ? link.toStdString() : std::string();
    const QUrl resolved = base.resolved(u);
    return IsHttp(resolved) ? resolved.toString().toStdString() : std::string();
}

// The raw pieces of the item being read, kept apart until finish chooses among them.
struct Pending {
    FeedItem item;
    std::string alternate, otherLink, guid;
    std::string published, updated;
};

}  // namespace

FeedRead ReadFeed(std::string_view bytes, std::string_view address) {
    FeedRead out;
    QString text = DecodeFeed(bytes);
    // The text is already decoded, so the declaration, which names the byte encoding, is removed
    // before the reader sees the text.
    if (text.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        if (end > 0) text.remove(0, end + 2);
    }
    NumberHtmlEntities(text);
    QXmlStreamReader r(text);
    r.setNamespaceProcessing(true);

    // The base stack starts with the document's address and gains one entry per open element.
    std::vector<QUrl> bases{QUrl(QString::fromUtf8(address.data(), qsizetype(address.size())))};
    Form form = Form::None;
    bool inItem = false;
    int itemDepth = 0;
    Pending p;
    auto push = [&] {
        const QStringView b = r.attributes().value(kXmlNs, QLatin1String("base"));
        // An xml:base attribute is resolved against the parent's base; without one, the parent's
        // base is inherited.
        bases.push_back(b.isEmpty() ? bases.back() : bases.back().resolved(QUrl(b.toString().trimmed())));
    };
    auto finish = [&] {
        FeedItem &it = p.item;
        // Links are chosen in this order: the Atom alternate, then any other link, then a
        // permalink guid or rdf:about. An item with none of these is dropped.
        it.link = !p.alternate.empty() ? p.alternate : !p.otherLink.empty() ? p.otherLink : p.guid;
        const std::string &date = !p.published.empty() ? p.published : p.updated;
        int offset = 0;
        // published wins over updated; a date that does not parse leaves the item's date text
        // empty.
        if (!date.empty() && ParseFeedDate(date, it.when, offset)) it.date = IsoDate(it.when, offset);
        if (!it.link.empty() && out.items.size() < kMaxFeedItems) out.items.push_back(std::move(it));
        p = Pending{};
    };

    while (!r.atEnd() && out.items.size() < kMaxFeedItems) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (bases.size() > 1) bases.pop_back();
            // The item ends when the stack is back to the depth recorded at its start: rss,
            // channel and item give 4 entries and itemDepth 3, and the item's end pops the stack
            // to 3.
            if (inItem && int(bases.size()) == itemDepth) {
                inItem = false;
                finish();
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = r.name();
        const QStringView ns = r.namespaceUri();
        // Only the first element decides the form: rss, an RDF element in any namespace, or Atom's
        // feed. Anything else stops the reading with no items.
        if (form == Form::None) {
            if (name == QLatin1String("rss")) form = Form::Rss;
            else if (name == QLatin1String("RDF")) form = Form::Rdf;
            else if (name == QLatin1String("feed") && ns == kAtomNs) form = Form::Atom;
            else break;
        }
        push();
        const QUrl base = bases.back();
        const bool atom = ns == kAtomNs;
        // Unprefixed, Atom, RSS 1.0 and RSS 0.9 elements count as plain, so a title or link in any
        // other namespace is not taken.
        const bool plainNs = ns.isEmpty() || atom || ns.startsWith(QLatin1String("http://purl.org/rss/1.0")) ||
                             ns.startsWith(QLatin1String("http://my.netscape.com/rdf/simple/0.9"));
        if (!inItem) {
            if (name == QLatin1String("item") || (atom && name == QLatin1String("entry"))) {
                inItem = true;
                itemDepth = int(bases.size()) - 1;  // the depth once the item's own end is read
                const QStringView about = r.attributes().value(QLatin1String("http://www.w3.org/1999/02/22-rdf-syntax-ns#"),
                                                               QLatin1String("about"));
                // rdf:about gives RSS 1.0 items a fallback link.
                if (!about.isEmpty()) p.guid = ResolvedLink(about.toString(), base);
            } else if (name == QLatin1String("title") && plainNs && out.title.empty()) {
                // The feed's title is the first plain-namespace title outside any item; later
                // titles outside items leave it unchanged.
                const bool html = atom && r.attributes().value(QLatin1String("type")) == QLatin1String("html");
                out.title = PlainText(ElementText(r), html);
                // ElementText consumed the end tag, so the element's base entry is popped here.
                bases.pop_back();
            }
            continue;
        }
        // Inside an item: the elements we read are consumed whole; others are walked through.
        bool consumed = true;
        if (name == QLatin1String("title") && plainNs) {
            const QStringView type = r.attributes().value(QLatin1String("type"));
            // Only Atom titles typed html or xhtml lose their tags; other titles still go through
            // PlainText's reference handling.
            const bool html = atom && (type == QLatin1String("html") || type == QLatin1String("xhtml"));
            p.item.title = PlainText(ElementText(r), html);
        } else if (name == QLatin1String("link") && atom) {
            const QStringView rel = r.attributes().value(QLatin1String("rel"));
            const std::string link = ResolvedLink(r.attributes().value(QLatin1String("href")).toString(), base);
            // The first link with no rel or rel alternate becomes the alternate, and the first
            // link with any other rel fills otherLink. The element carries only attributes, so it
            // is skipped to its end.
            if ((rel.isEmpty() || rel == QLatin1String("alternate")) && p.alternate.empty()) p.alternate = link;
            else if (p.otherLink.empty()) p.otherLink = link;
            r.skipCurrentElement();
        } else if (name == QLatin1String("link") && plainNs) {
            // An RSS link's text is the address, and a later link replaces an earlier one.
            p.otherLink = ResolvedLink(QString::fromStdString(ElementText(r)), base);
        } else if (name == QLatin1String("guid") && plainNs) {
            // Only a guid not marked isPermaLink="false" can serve as a link, and the first such
            // guid wins.
            const bool permalink = r.attributes().value(QLatin1String("isPermaLink")) != QLatin1String("false");
            const std::string g = ElementText(r);
            if (permalink && p.guid.empty()) p.guid = ResolvedLink(QString::fromStdString(g), base);
        } else if ((name == QLatin1String("description") || name == QLatin1String("summary") ||
                    name == QLatin1String("content")) &&
                   plainNs) {
            const std::string s = PlainText(ElementText(r), true);
            // description and summary always replace the summary, while content only fills an
            // empty one, so a summary is kept over full content.
            if (p.item.summary.empty() || name != QLatin1String("content")) p.item.summary = s;
        } else if ((name == QLatin1String("pubDate") && plainNs) || name == QLatin1String("published") ||
                   name == QLatin1String("issued") ||
                   (name == QLatin1String("date") && ns == QLatin1String("http://purl.org/dc/elements/1.1/"))) {
            const std::string d = ElementText(r);
            // The first of pubDate, published, issued or dc:date is kept.
            if (p.published.empty()) p.published = d;
        } else if (name == QLatin1String("updated") || name == QLatin1String("modified")) {
            // A later updated or modified value replaces an earlier one.
            p.updated = ElementText(r);
        } else {
            consumed = false;
        }
        // Consumed elements produce no EndElement, so their base entry is popped here;
        // walked-through elements are popped when their end arrives.
        if (consumed && bases.size() > 1) bases.pop_back();
    }
    // A parse error counts only while the item limit was not reached.
    if (r.hasError() && out.items.size() < kMaxFeedItems) {
        // A broken feed that already gave items keeps them and reports where it broke; otherwise
        // the generic no-headline reason is set.
        if (form != Form::None && !out.items.empty())
            out.error = "feed broken at line " + std::to_string(r.lineNumber()) + ": " + r.errorString().toStdString();
        else
            out.error = kNoHeadlineReason;
    } else if (form == Form::None) {
        out.error = kNoHeadlineReason;  // a well-formed feed without items is merely empty
    }
    return out;
}

}  // namespace qm

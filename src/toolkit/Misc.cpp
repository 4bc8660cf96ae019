/*
 * Implements the byte-text toolkit declared in Misc.h. The local Find, an ASCII-case-folding
 * substring search, underlies the searching, replacing, extracting, block-reading and
 * address-splitting methods. ReplaceAllImpl gives the result of replacing the first occurrence
 * over and over, computed in a single pass. File helpers wrap stat and mkdir, and ReadLine splits
 * bytes into the lines that LoadTextLines and SplitTextLines hand to ReadBlock. The process-wide
 * gGlobal pointer names the first live TMisc, while LastPos and UrlParts belong to each object and
 * are written by FindNoCase, FindChar and SplitUrl.
 */
#include "toolkit/Misc.h"
#include "toolkit/Outputs.h"

#include "toolkit/AtomicFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

namespace qm {

namespace {

// Set only by a constructor that finds it null and cleared only by that same object's destructor,
// so a TMisc created while another is alive never becomes Global, even after the first one is
// destroyed.
TMisc *gGlobal = nullptr;

// Folds ASCII letters only; bytes 128 to 255 pass unchanged, so UTF-8 sequences are compared
// exactly.
inline unsigned char Up(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The C "isspace" set in the "C" locale: space plus bytes 9 to 13 (tab, LF, VT, FF, CR).
bool IsCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Start of the first occurrence of `pattern` in `text` at or after `from`, comparing
// after ASCII upper-casing (exact when `fold` is false). The pattern is matched
// afresh at every start position, so partial matches never hide a later one.
size_t Find(std::string_view text, std::string_view pattern, size_t from, bool fold) {
    const size_t n = text.size(), m = pattern.size();
    // Besides rejecting empty or over-long patterns, this guard keeps n - m from wrapping; with n
    // = 5 and m = 3, `from` may be at most 2.
    if (m == 0 || m > n || from > n - m) return std::string_view::npos;
    if (!fold) return text.find(pattern, from);
    // The first byte is accepted in either case so most start positions are skipped after one
    // compare; for pattern "ab", first is 'A' and firstLow is 'a'.
    const unsigned char first = Up(static_cast<unsigned char>(pattern[0]));
    const unsigned char firstLow = (first >= 'A' && first <= 'Z') ? first + 32 : first;
    const char *t = text.data();
    for (size_t i = from; i + m <= n; ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c != first && c != firstLow) continue;
        size_t j = 1;
        while (j < m && Up(static_cast<unsigned char>(t[i + j])) ==
                            Up(static_cast<unsigned char>(pattern[j])))
            ++j;
        if (j == m) return i;
    }
    return std::string_view::npos;
}

std::string ReplaceAllImpl(std::string_view text, std::string_view pattern,
                           std::string_view replacement, bool fold) {
    // An empty pattern would match everywhere, so the text comes back unchanged instead of
    // looping.
    if (text.empty() || pattern.empty()) return std::string(text);
    const size_t m = pattern.size();
    // A replacement that holds the pattern would be found again for ever: replace
    // the occurrences of the original text in one pass instead.
    if (Find(replacement, pattern, 0, fold) != std::string_view::npos) {
        std::string out;
        size_t pos = 0;
        // Each search resumes after the replaced occurrence, so inserted bytes are never searched
        // again; "aXa" with pattern "a" and replacement "ba" gives "baXba".
        for (size_t hit; (hit = Find(text, pattern, pos, fold)) != std::string_view::npos; pos = hit + m) {
            out.append(text.substr(pos, hit - pos));
            out.append(replacement);
        }
        out.append(text.substr(pos));
        return out;
    }
    // Replacing the first occurrence of the current text again and again, done in one
    // pass: `out` is the part of the current text known to hold no occurrence, followed
    // by the replacement bytes still to be read (`pending`, last one first) and the
    // rest of the input. Feeding bytes to `out` through a KMP matcher finds the
    // occurrence that ends first, which is the first one (all have the same length); it
    // is taken off `out` and its replacement is read again, so occurrences formed by a
    // replacement are found in the same order as by searching from the beginning.
    const size_t n = text.size(), r = replacement.size();
    // The pattern is folded once here, so the matcher only has to fold input bytes, through key.
    std::string folded(pattern);
    if (fold)
        for (char &c : folded) c = static_cast<char>(Up(static_cast<unsigned char>(c)));
    // Example: for "ABAB", fail is 0, 0, 1, 2, so after a mismatch following "ABA" the matcher
    // falls back to the prefix "A".
    std::vector<uint32_t> fail(m, 0);  // longest proper border of folded[0..i]
    for (size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && folded[i] != folded[k]) k = fail[k - 1];
        if (folded[i] == folded[k]) ++k;
        fail[i] = static_cast<uint32_t>(k);
    }
    auto key = [fold](char c) {
        return fold ? static_cast<char>(Up(static_cast<unsigned char>(c))) : c;
    };
    const char first = folded[0];
    // firstOther equals first when the byte has no other case, and then the memchr fast path below
    // is used.
    const char firstOther = fold ? TMisc::LowCaseChar(first) : first;

    // The same stop rules as replacing in place: a match whose last byte lies at or
    // beyond the original length ends the work, and replacements that do not shrink
    // the text have their count and growth bounded.
    const size_t originalLength = n;
    // When the replacement is shorter than the pattern, each replacement shrinks the text, so the
    // loop ends without limits.
    const bool shrinking = r < m;
    size_t budget = size_t{1} << 22;
    // Growing replacements stop after 2^22 of them, or once the current text would exceed 64 times
    // the input plus 1 MiB; for a 1000-byte input that is 1,112,576 bytes.
    const size_t sizeLimit = originalLength * 64 + (size_t{1} << 20);

    std::string out;
    out.reserve(n);
    std::string pending;
    // pos is the next unread input byte; k is the length of the pattern prefix that ends at the
    // end of `out`.
    size_t pos = 0, k = 0;
    for (;;) {
        char c;
        // Pending bytes sit in front of the unread input and are stored reversed, so pop_back
        // yields them in reading order.
        if (!pending.empty()) {
            c = pending.back();
            pending.pop_back();
        } else {
            // With no partial match carried, bytes before the next possible first byte cannot
            // start an occurrence, so they are copied in bulk.
            if (k == 0) {  // nothing to carry: copy up to the next possible start
                size_t skip = pos;
                if (first == firstOther) {
                    const void *at = std::memchr(text.data() + pos, first, n - pos);
                    skip = at ? static_cast<size_t>(static_cast<const char *>(at) - text.data()) : n;
                } else {
                    while (skip < n && text[skip] != first && text[skip] != firstOther) ++skip;
                }
                out.append(text.substr(pos, skip - pos));
                pos = skip;
            }
            // Reached only with nothing pending; `out` then holds the whole result.
            if (pos == n) break;
            c = text[pos++];
        }
        out.push_back(c);
        const char f = key(c);
        while (k > 0 && folded[k] != f) k = fail[k - 1];
        if (folded[k] == f) ++k;
        if (k < m) continue;

        // The occurrence is the last m bytes of `out`; cutting them keeps the invariant that `out`
        // holds no occurrence.
        const size_t hit = out.size() - m;
        out.resize(hit);
        // The length the current text has after this replacement: the kept prefix, the
        // replacement, the pending bytes and the unread input.
        const size_t curSize = hit + r + pending.size() + (n - pos);
        // hit + m - 1 is the index of the match's last byte in the current text; with an original
        // length of 3 and m = 2, any match starting at 2 or later applies its replacement and then
        // copies the rest unsearched.
        if (hit + m - 1 >= originalLength ||
            (!shrinking && (--budget == 0 || curSize > sizeLimit))) {
            out.append(replacement);
            // Pending bytes are restored to reading order, ahead of the unread input.
            out.append(pending.rbegin(), pending.rend());
            out.append(text.substr(pos));
            return out;
        }
        // Rescanning the replacement lets an occurrence that spans the kept prefix and the new
        // bytes be found, as in "<<b>b>".
        pending.append(replacement.rbegin(), replacement.rend());
        // The matcher's state after `out`: no occurrence lies in it, so the longest
        // prefix of the pattern ending there lies within its last m - 1 bytes.
        k = 0;
        // Only the last m - 1 bytes of `out` can hold a prefix of a future match; with m = 4 and
        // hit = 10, bytes 7 to 9 are rescanned.
        for (size_t i = hit >= m - 1 ? hit - (m - 1) : 0; i < hit; ++i) {
            const char g = key(out[i]);
            while (k > 0 && folded[k] != g) k = fail[k - 1];
            if (folded[k] == g) ++k;
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Free helpers

long long Atol(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // A lone sign followed by no digits yields 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int d = text[i] - '0';
        // This rejects any step where value * 10 + d would pass LLONG_MAX; "-9223372036854775808"
        // overflows on its last digit and saturates to LLONG_MIN, which is its exact value.
        if (value > (LLONG_MAX - d) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        value = value * 10 + d;
    }
    // Negating cannot overflow here, because value never exceeds LLONG_MAX.
    return negative ? -value : value;
}

std::string TrimLeft(std::string_view text) {
    size_t b = 0;
    while (b < text.size() && static_cast<unsigned char>(text[b]) <= 32) ++b;
    return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
    size_t e = text.size();
    while (e > 0 && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return std::string(text.substr(b, e - b));
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Up(static_cast<unsigned char>(a[i]));
        unsigned char y = Up(static_cast<unsigned char>(b[i]));
        // Bytes are ordered after folding, so "a" sorts before "_" (65 against 95) even though 'a'
        // is 97.
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    // The size check settles most unequal pairs before any byte is compared.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// ---------------------------------------------------------------------------------
// Object

TMisc::TMisc() {
    if (!gGlobal) gGlobal = this;
}

TMisc::~TMisc() {
    if (gGlobal == this) gGlobal = nullptr;
}

TMisc *TMisc::Global() { return gGlobal; }

// ---------------------------------------------------------------------------------
// Search and position

bool TMisc::FindNoCase(std::string_view text, std::string_view pattern) {
    size_t hit = Find(text, pattern, 0, true);
    if (hit == std::string_view::npos) return false;
    // For text "xxABc" and pattern "ab", hit is 2 and LastPos is 3.
    LastPos = static_cast<int32_t>(hit + pattern.size() - 1);
    return true;
}

bool TMisc::FindChar(std::string_view text, char c) {
    size_t hit = text.find(c);
    if (hit == std::string_view::npos) {
        // Unlike FindNoCase, a miss overwrites LastPos, setting it to 0.
        LastPos = 0;
        return false;
    }
    LastPos = static_cast<int32_t>(hit);
    return true;
}

size_t TMisc::FindNoCasePos(std::string_view text, std::string_view pattern, size_t from) {
    return Find(text, pattern, from, true);
}

bool TMisc::FindNthChar(std::string_view text, char c, int n, int &index) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The counter moves only on matching bytes, so an n of 0 or less never succeeds.
        if (text[i] == c && ++count == n) {
            index = static_cast<int>(i);
            return true;
        }
    }
    index = text.empty() ? 0 : static_cast<int>(text.size() - 1);
    return false;
}

uint16_t TMisc::CountChar(std::string_view text, char c) {
    uint16_t count = 0;
    for (char x : text)
        if (x == c) ++count;
    return count;
}

bool TMisc::EndsWithChar(std::string_view text, char c) {
    return !text.empty() && text.back() == c;
}

// ---------------------------------------------------------------------------------
// Replacement and extraction

std::string TMisc::ReplaceChar(std::string_view text, char from, char to) {
    std::string out(text);
    for (char &x : out)
        if (x == from) x = to;
    return out;
}

std::string TMisc::ReplaceFirst(std::string_view text, std::string_view pattern,
                                std::string_view replacement) {
    size_t hit = Find(text, pattern, 0, true);
    if (text.empty() || hit == std::string_view::npos) return std::string(text);
    std::string out;
    // The size is exact; a hit guarantees the pattern is no longer than the text, so the
    // subtraction cannot wrap.
    out.reserve(text.size() - pattern.size() + replacement.size());
    out.append(text.substr(0, hit));
    out.append(replacement);
    out.append(text.substr(hit + pattern.size()));
    return out;
}

std::string TMisc::ReplaceAll(std::string_view text, std::string_view pattern,
                              std::string_view replacement) {
    return ReplaceAllImpl(text, pattern, replacement, true);
}

std::string TMisc::ReplaceAllExact(std::string_view text, std::string_view pattern,
                                   std::string_view replacement) {
    return ReplaceAllImpl(text, pattern, replacement, false);
}

std::string TMisc::TextBefore(std::string_view text, std::string_view pattern) {
    size_t hit = Find(text, pattern, 0, true);
    if (hit == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, hit));
}

bool TMisc::TextBetween(std::string_view text, std::string_view start, std::string_view end,
                        std::string &out) {
    if (text.empty()) return false;
    size_t s = Find(text, start, 0, true);
    if (s == std::string_view::npos) return false;
    // Searching `end` only from here keeps the landmarks apart: "<a>x</a>" with "<a>" and "</a>"
    // gives s = 0, from = 3, e = 4 and out = "x".
    size_t from = s + start.size();  // just after the start landmark's last byte
    size_t e = Find(text, end, from, true);
    if (e == std::string_view::npos) return false;
    out.assign(text.substr(from, e - from));
    return true;
}

std::string TMisc::RemoveBetween(std::string_view text, std::string_view start,
                                 std::string_view end) {
    size_t s = Find(text, start, 0, true);
    if (s == std::string_view::npos) return std::string(text);
    // Because `end` is searched from s, it may overlap `start`: in "<!-->" with "<!--" and "-->",
    // e = 2, last = 4, and all five bytes are removed.
    size_t e = Find(text, end, s, true);
    if (e == std::string_view::npos) return std::string(text);
    size_t last = e + end.size() - 1;
    // No earlier copy of the block can exist (it would hold an earlier start
    // landmark), so removing bytes s..last is removing its first occurrence.
    std::string out(text);
    out.erase(s, last - s + 1);
    return out;
}

// ---------------------------------------------------------------------------------
// Words

int TMisc::WordCount(std::string_view text) {
    int count = 0;
    bool inWord = false;
    for (char x : text) {
        bool w = IsWordByte(static_cast<unsigned char>(x));
        // A word is counted at each change from a separator byte to a word byte.
        if (w && !inWord) ++count;
        inWord = w;
    }
    return count;
}

bool TMisc::FindNthWord(std::string_view text, int n, int &index) {
    int count = 0;
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool w = IsWordByte(static_cast<unsigned char>(text[i]));
        // Uses the same change as WordCount, so FindNthWord(n) succeeds exactly for 1 <= n <=
        // WordCount.
        if (w && !inWord && ++count == n) {
            index = static_cast<int>(i);
            return true;
        }
        inWord = w;
    }
    index = text.empty() ? 0 : static_cast<int>(text.size() - 1);
    return false;
}

std::string TMisc::NthWord(std::string_view text, int n) {
    int start = 0;
    if (!FindNthWord(text, n, start)) return {};
    size_t e = static_cast<size_t>(start);
    while (e < text.size() && IsWordByte(static_cast<unsigned char>(text[e]))) ++e;
    return std::string(text.substr(static_cast<size_t>(start), e - static_cast<size_t>(start)));
}

int TMisc::FirstWordLength(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && !IsWordByte(static_cast<unsigned char>(text[i]))) ++i;
    size_t b = i;
    while (i < text.size() && IsWordByte(static_cast<unsigned char>(text[i]))) ++i;
    return static_cast<int>(i - b);
}

// ---------------------------------------------------------------------------------
// Numbers

bool TMisc::ParseHex(std::string_view text, uint32_t &value) {
    // Everything up to and including the first 'x' is dropped, so "0x1F" leaves "1F"; 'X' is
    // looked for only when no 'x' exists.
    size_t x = text.find('x');
    if (x == std::string_view::npos) x = text.find('X');
    if (x != std::string_view::npos) text.remove_prefix(x + 1);
    // Eight hex digits are exactly 32 bits, so the shifts below cannot lose bits.
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        uint32_t d = 0;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        // Each digit shifts in four bits: "1F" gives 1 and then 0x1F = 31.
        v = (v << 4) | d;
    }
    value = v;
    return true;
}

// ---------------------------------------------------------------------------------
// Files and folders

bool TMisc::FileExists(const std::string &name) {
    struct stat st {};
    // A name holding NUL is rejected because c_str would end the path at that byte and stat a
    // different file.
    return !name.empty() && name.find('\0') == std::string::npos &&
           ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

uint32_t TMisc::FileSize(const std::string &name) {
    struct stat st {};
    if (name.empty() || name.find('\0') != std::string::npos || ::stat(name.c_str(), &st) != 0)
        return 0;
    // Only the low 32 bits of the size are kept.
    return static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
}

bool TMisc::DirectoryExists(const std::string &path) {
    struct stat st {};
    return !path.empty() && path.find('\0') == std::string::npos &&
           ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TMisc::CreatePath(const std::string &path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    std::string p = path;
    // With a trailing '/', every component is followed by a slash, so find inside the loop always
    // succeeds.
    if (!EndsWithChar(p, '/')) p += '/';
    std::string prefix;
    size_t i = 0;
    // For an absolute path the root stays in prefix, so each mkdir gets the full path.
    if (p[0] == '/') {
        prefix = "/";
        i = 1;
    }
    int components = 0;
    while (i < p.size() && components < 127) {
        size_t slash = p.find('/', i);
        std::string part = p.substr(i, slash - i);
        i = slash + 1;
        if (part.empty()) continue;  // "a//b"
        ++components;
        prefix += part;
        if (!DirectoryExists(prefix)) {
            // Private: the data folders' file names are the user's queries.
            if (::mkdir(prefix.c_str(), 0700) != 0 && !(errno == EEXIST && DirectoryExists(prefix)))
                return false;
        }
        prefix += '/';
    }
    return true;
}

void TMisc::SlashesToBackslashes(std::string &text) {
    for (char &c : text)
        if (c == '/') c = '\\';
}

void TMisc::BackslashesToSlashes(std::string &text) {
    for (char &c : text)
        if (c == '\\') c = '/';
}

bool TMisc::ReadLine(std::FILE *file, std::string &line, size_t capacity) {
    line.clear();
    // The floor keeps capacity - 1 at 1 or more; with capacity 4, a line is cut after 3 bytes.
    if (capacity < 2) capacity = 2;
    for (;;) {
        int c = std::getc(file);
        // The bytes read before end of file stay in `line`, so callers must use them even on
        // false.
        if (c == EOF) return false;
        if (c == '\r') continue;
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
        if (line.size() >= capacity - 1) return true;
    }
}

bool TMisc::ReadLine(std::string_view bytes, size_t &pos, std::string &line, size_t capacity) {
    line.clear();
    if (capacity < 2) capacity = 2;
    while (pos < bytes.size()) {
        char c = bytes[pos++];
        if (c == '\r') continue;
        if (c == '\n') return true;
        line.push_back(c);
        if (line.size() >= capacity - 1) return true;
    }
    return false;
}

bool TMisc::LoadTextLines(const std::string &name, StringList &list) {
    list.clear();
    std::string bytes;
    if (!FileExists(name) || !ReadWholeFile(name, bytes)) return false;
    SplitTextLines(bytes, list);
    return true;
}

void TMisc::SplitTextLines(std::string_view bytes, StringList &list) {
    list.clear();
    size_t pos = 0;
    std::string line;
    while (ReadLine(bytes, pos, line, 4096)) list.push_back(line);
    // The tail is always stored: "a\nb" gives "a" and "b", "a\n" gives "a" and "", and empty bytes
    // give one empty line.
    list.push_back(line);
}

namespace {

// Index of the first line at or after `from` that holds `key` (ignoring case), or -1.
long FindLine(const StringList &list, std::string_view key, size_t from) {
    // The key may appear anywhere in a line and is matched ignoring case.
    for (size_t i = from; i < list.size(); ++i)
        if (Find(list[i], key, 0, true) != std::string_view::npos) return static_cast<long>(i);
    return -1;
}

std::string ClosingTag(std::string_view key) {
    std::string close(key);
    size_t lt = close.find('<');
    // "<#X>" becomes "</#X>"; a key with no '<' is its own closing tag, so the block ends at the
    // next line holding the key.
    if (lt != std::string::npos) close.replace(lt, 1, "</");
    return close;
}

}  // namespace

std::string TMisc::ReadBlock(const StringList *list, std::string_view key) {
    if (key.empty() || !list) return {};
    // Only the first line that holds the key starts a block.
    long at = FindLine(*list, key, 0);
    if (at < 0) return {};
    const std::string close = ClosingTag(key);
    std::string out;
    // The key line itself is skipped; with no closing line, the block runs to the end of the list.
    for (size_t i = static_cast<size_t>(at) + 1; i < list->size(); ++i) {
        if (Find((*list)[i], close, 0, true) != std::string_view::npos) break;
        out += (*list)[i];
        // CR LF follows every line, the last one included.
        out += "\r\n";
    }
    return out;
}

bool TMisc::ReadBlockLines(const StringList &list, std::string_view key, StringList &out) {
    if (key.empty()) return false;
    long at = FindLine(list, key, 0);
    if (at < 0) return false;
    const std::string close = ClosingTag(key);
    StringList block;
    for (size_t i = static_cast<size_t>(at) + 1; i < list.size(); ++i) {
        if (Find(list[i], close, 0, true) != std::string_view::npos) break;
        block.push_back(list[i]);
    }
    // Assigned only on success, so every false return leaves `out` as it was.
    out = std::move(block);
    return true;
}

// ---------------------------------------------------------------------------------
// Sound

void TMisc::PlaySoundFile(const std::string &name, const std::string &folder) {
    std::string file;
    if (FileExists(name)) {
        file = name;
    } else if (name.find(':') == std::string::npos) {
        std::string trimmed = Trim(name);
        std::string candidate = folder;
        // Avoids a doubled slash when the trimmed name already begins with '/'.
        if (!(trimmed.size() > 0 && trimmed[0] == '/')) candidate += '/';
        candidate += trimmed;
        if (FileExists(candidate)) file = candidate;
    }
    // A candidate is dropped unless IsReadablePlainFile accepts it with kBundledFileLimit.
    if (!file.empty() && !IsReadablePlainFile(file, kBundledFileLimit)) file.clear();
    // Written on every call, so a call that finds nothing leaves LastSoundFile empty.
    lastSound_ = file;
    if (!file.empty()) PlaySoundOutput(file);
}

// ---------------------------------------------------------------------------------
// Dates

std::string TMisc::FormatDate(int kind) {
    QDate d = QDate::currentDate();
    return FormatDate(kind, d.year(), d.month(), d.day());
}

std::string TMisc::FormatDate(int kind, int year, int month, int day) {
    static const char *const kAbbr[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const kEnglish[12] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
    static const char *const kFrench[12] = {"Janvier", "F\xC3\xA9vrier", "Mars",      "Avril",
                                            "Mai",     "Juin",           "Juillet",   "Ao\xC3\xBBt",
                                            "Septembre", "Octobre",      "Novembre",  "D\303\251cembre"};
    // Only the month is checked, because it indexes the tables; day and year are printed as given.
    if (month < 1 || month > 12) return {};
    unsigned y = static_cast<unsigned>(year), m = static_cast<unsigned>(month),
             dd = static_cast<unsigned>(day);
    char buf[96];
    switch (kind) {
    case 0: std::snprintf(buf, sizeof buf, "%u %s, %u", dd, kAbbr[m - 1], y); break;
    // For 2001, 1, 5 this gives "20010105".
    case 1: std::snprintf(buf, sizeof buf, "%u%02u%02u", y, m, dd); break;
    case 2: std::snprintf(buf, sizeof buf, "%s %u, %u", kEnglish[m - 1], dd, y); break;
    case 3: std::snprintf(buf, sizeof buf, "%u %s %u", dd, kFrench[m - 1], y); break;
    case 4: std::snprintf(buf, sizeof buf, "%u / %02u / %02u", y, m, dd); break;
    default: return {};
    }
    return buf;
}

// ---------------------------------------------------------------------------------
// Addresses

bool TMisc::SplitUrl(std::string_view text) {
    // Reset first, so every false return leaves Valid false and Host and Port empty.
    UrlParts.Host.clear();
    UrlParts.Port.clear();
    UrlParts.Valid = false;
    UrlParts.Scheme = 0;
    // Only the first word is examined, so leading blanks and anything after the first separator
    // are ignored.
    std::string word = NthWord(text, 1);
    if (word.size() < 4) return false;
    BackslashesToSlashes(word);

    struct SchemeInfo { const char *prefix; int scheme; long port; };
    static const SchemeInfo kSchemes[] = {
        {"ftp://", 1, 21}, {"http://", 2, 80}, {"pop3://", 3, 110}, {"smtp://", 4, 25}};
    const SchemeInfo *found = nullptr;
    size_t at = 0;
    for (const auto &s : kSchemes) {
        // The prefix may sit anywhere in the word and case is ignored; the first table entry found
        // wins.
        at = Find(word, s.prefix, 0, true);
        if (at != std::string_view::npos) {
            found = &s;
            break;
        }
    }
    if (!found) return false;
    std::string rest = word.substr(at + std::strlen(found->prefix));

    // Credentials (user and password themselves are not kept).
    std::string hostPart = rest;
    size_t atSign = rest.find('@');
    if (atSign != std::string::npos) {
        hostPart = rest.substr(atSign + 1);
        // A colon before the '@' marks "user:password"; an empty user or password rejects the
        // address.
        size_t colon = rest.find(':');
        if (colon != std::string::npos && colon < atSign) {
            bool userEmpty = colon == 0;
            bool passwordEmpty = atSign == colon + 1;
            if (userEmpty || passwordEmpty) return false;
        }
    }

    // Path.
    size_t slash = hostPart.find('/');
    bool hasPath = slash != std::string::npos;
    // A lone trailing slash is dropped: "host/" becomes "host", with no path.
    if (hasPath && hostPart.size() - slash == 1) {  // the path is just "/"
        hostPart.pop_back();
        hasPath = false;
    }

    // Port.
    long port = found->port;
    size_t colon = hostPart.find(':');
    // A colon counts as a port only when it comes before the path.
    bool hasPort = colon != std::string::npos && (!hasPath || colon < slash);
    if (hasPort) {
        size_t stop = hostPart.find('/', colon + 1);
        std::string digits = hostPart.substr(colon + 1, stop == std::string::npos ? std::string::npos
                                                                                 : stop - colon - 1);
        long long p = Atol(digits);
        // "host:" gives digits "" and Atol 0, so an empty port is rejected like an out-of-range
        // one.
        if (p < 1 || p > 65535) return false;
        port = static_cast<long>(p);
    }

    std::string host;
    if (hasPort) host = hostPart.substr(0, colon);
    else if (hasPath) host = hostPart.substr(0, slash);
    else host = hostPart;
    if (host.empty()) return false;

    UrlParts.Host = host;
    UrlParts.Port = std::to_string(port);
    UrlParts.Scheme = found->scheme;
    UrlParts.Valid = true;
    return true;
}

}  // namespace qm

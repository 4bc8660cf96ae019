/*
 * Turns queries and addresses into file names and converts list records to and from CR LF text
 * files. Loading goes from ListFilePath through an existence check and a whole-file read to
 * ReadableAsList, then ParseListFile. Saving goes through FormatListFile and an owner-only atomic
 * write. Both directions take the number of lines per record from RecordTexts, so a file written
 * for one kind parses back into the same records. RememberLongName reads the ".long-names" side
 * file through LongNames, adds or updates one entry and rewrites the whole file.
 */
#include "toolkit/ListFile.h"

#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

#include <QCryptographicHash>

#include <climits>
#include <cstdio>
#include <cstdint>

namespace qm {

int RecordTexts(RecordKind kind) {
    return kind == RecordKind::Software || kind == RecordKind::Catalogue ? 8 : 5;
}

const char *FavoritesFileName(RecordKind kind) {
    switch (kind) {
    case RecordKind::Web: return "Favorites_WEB.INI";
    case RecordKind::Newsgroup: return "Favorites_NEWS.INI";
    case RecordKind::Software: return "Favorites_PRG.INI";
    case RecordKind::DailyNews: return "Favorites_DAILY.INI";
    case RecordKind::Catalogue: return "";
    }
    return "";
}

std::string NormaliseListFileName(std::string_view name) {
    std::string out(name);
    size_t scheme = out.find("://");
    if (scheme != std::string::npos) out.replace(scheme, 3, "...");
    for (char &c : out) {
        switch (c) {
        case '/': case '"': case ':': case '*': case '?': case '\\': case '<': case '>': case '|':
        case '\0':
            c = '.';
            break;
        default: break;
        }
    }
    // Prefixing keeps such names out of the special directory entries: "" gives "_" and "." gives
    // "_.".
    if (out.empty() || out == "." || out == "..") out.insert(0, "_");
    if (out.size() <= kMaxListFileName) return out;
    // The hash is taken over the name as passed, not the normalised one, so two long names that
    // normalise alike still get different files.
    const QByteArray digest = QCryptographicHash::hash(QByteArrayView(name.data(), qsizetype(name.size())),
                                                       QCryptographicHash::Sha256);
    const std::string mark = "~" + digest.toHex().left(16).toStdString();
    size_t dot = out.rfind('.');
    // The extension is kept only when it is 16 bytes or fewer, dot included.
    std::string extension = dot != std::string::npos && out.size() - dot <= 16 ? out.substr(dot) : std::string();
    // The mark is always 17 bytes; with ".html" this gives 200 - 17 - 5 = 178 bytes of prefix, and
    // backing off a split UTF-8 sequence can make the result shorter than 200.
    size_t keep = kMaxListFileName - mark.size() - extension.size();
    // Not in the middle of a UTF-8 sequence.
    while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) --keep;
    return out.substr(0, keep) + mark + extension;
}

namespace {

constexpr const char *kLongNamesFile = ".long-names";

std::string LongNamesPath(std::string_view folder) { return std::string(folder) + "/" + kLongNamesFile; }

}  // namespace

std::map<std::string, std::string> LongNames(std::string_view folder) {
    std::map<std::string, std::string> names;
    std::string bytes;
    if (!TMisc::FileExists(LongNamesPath(folder)) || !ReadWholeFile(LongNamesPath(folder), bytes)) return names;
    size_t pos = 0;
    std::string line;
    while (TMisc::ReadLine(bytes, pos, line, SIZE_MAX)) {
        const size_t tab = line.find('\t');
        // Lines without a tab, or with an empty file name, are skipped; a later line for the same
        // file name wins.
        if (tab != std::string::npos && tab > 0) names[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return names;
}

bool RememberLongName(std::string_view folder, std::string_view name) {
    if (name.size() <= kMaxListFileName) return true;  // kept whole: the file name tells it
    const std::string file = NormaliseListFileName(name);
    std::string full(name);
    // Line breaks would split the entry across lines of the side file.
    for (char &c : full)
        if (c == '\r' || c == '\n') c = ' ';
    std::map<std::string, std::string> names = LongNames(folder);
    // An identical entry means nothing to write.
    if (auto it = names.find(file); it != names.end() && it->second == full) return true;
    names[file] = full;
    std::string out;
    for (const auto &[f, n] : names) {
        // The entry just added is kept even though its list file may not exist yet.
        if (f != file && !TMisc::FileExists(std::string(folder) + "/" + f)) continue;  // deleted since
        out += f + "\t" + n + "\r\n";
    }
    // The map orders entries by file name, so the rewritten file is sorted.
    return WriteFileAtomic(LongNamesPath(folder), out, /*ownerOnly=*/true);
}

std::string ListFilePath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += NormaliseListFileName(name);
    return path;
}

bool ReadableAsList(std::string_view bytes) {
    // An empty file counts as an empty list.
    return bytes.empty() || (bytes.find('\0') == std::string_view::npos && bytes.find('\n') != std::string_view::npos);
}

std::vector<ListRecord> ParseListFile(std::string_view bytes, RecordKind kind) {
    const size_t texts = static_cast<size_t>(RecordTexts(kind));
    std::vector<ListRecord> records;
    ListRecord current;
    size_t pos = 0;
    std::string line;
    // Lines are read whole: a long text cut in two would shift every later record.
    while (TMisc::ReadLine(bytes, pos, line, SIZE_MAX)) {
        if (current.texts.size() < texts) {
            current.texts.push_back(line);
            // A catalogue record ends with its last text; other kinds take one more line as the
            // image.
            if (current.texts.size() < texts || kind != RecordKind::Catalogue) continue;
            records.push_back(std::move(current));  // no image line
            current = ListRecord{};
            continue;
        }
        long long image = Atol(line);
        // Out-of-range numbers are clamped, so "99999999999" becomes INT_MAX.
        current.image = image < INT_MIN ? INT_MIN : image > INT_MAX ? INT_MAX : static_cast<int>(image);
        records.push_back(std::move(current));
        current = ListRecord{};
    }
    return records;
}

std::string FormatListFile(const std::vector<ListRecord> &records, RecordKind kind) {
    const size_t texts = static_cast<size_t>(RecordTexts(kind));
    std::string out;
    for (const auto &r : records) {
        // Skipping such records keeps every later record at its expected line offset.
        if (r.texts.size() != texts) continue;
        for (const auto &t : r.texts) {
            size_t at = out.size();
            out += t;
            // Only the bytes just appended are scanned.
            for (size_t i = at; i < out.size(); ++i)
                if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
            out += "\r\n";
        }
        if (kind == RecordKind::Catalogue) continue;
        out += std::to_string(r.image);
        out += "\r\n";
    }
    return out;
}

bool LoadListFile(std::string_view folder, std::string_view name, RecordKind kind,
                  std::vector<ListRecord> &records) {
    const std::string path = ListFilePath(folder, name);
    // A missing file returns false without a message; only unreadable content is reported.
    if (!TMisc::FileExists(path)) return false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (!ReadableAsList(bytes)) {
        std::fprintf(stderr, "Skipped %s: not a list file (NUL bytes or no line feed)\n", path.c_str());
        return false;
    }
    records = ParseListFile(bytes, kind);
    return true;
}

bool SaveListFile(std::string_view folder, std::string_view name, RecordKind kind,
                  const std::vector<ListRecord> &records) {
    return WriteFileAtomic(ListFilePath(folder, name), FormatListFile(records, kind), /*ownerOnly=*/true);
}

}  // namespace qm

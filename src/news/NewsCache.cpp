/*
 * Names, writes and reads a node's daily files: its headline list, its failures of the day and
 * each feed's saved answer. Each writer passes its texts through WithoutControlBytes, so a text
 * cannot break the line layout that the matching reader counts on. Each writer then goes through
 * WriteInFolder.
 */
#include "news/NewsCache.h"

#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

#include <cstdint>
#include <cstdio>

namespace qm {

std::string NewsCacheFile(const std::string &folder, const std::string &leadName, NewsDay day) {
    return folder + "/" + TMisc::FormatDate(1, day.year, day.month, day.day) + "_" + leadName + ".DailyNews";
}

namespace {

constexpr const char *kDatedMark = "#dated";
constexpr size_t kMaxFeedCopyBytes = size_t(16) << 20;

// Creates the folder part of the path first, since a new day's folder or the Feeds folder may not
// exist yet, then replaces the file atomically without syncing.
bool WriteInFolder(const std::string &path, const std::string &bytes) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) TMisc::CreatePath(path.substr(0, slash));
    return WriteFileAtomicUnsynced(path, bytes, true);
}

}  // namespace

bool WriteNewsCache(const std::string &path, const HeadlineList &list) {
    if (list.empty()) return false;
    std::string bytes = std::string(kDatedMark) + "\r\n";
    for (const HeadlineRow &r : list)
        for (const std::string *text : {&r.title, &r.url, &r.channel, &r.tag, &r.date}) {
            bytes += WithoutControlBytes(*text);
            bytes += "\r\n";
        }
    return WriteInFolder(path, bytes);
}

bool ReadNewsCache(const std::string &path, HeadlineList &list) {
    StringList lines;
    if (!TMisc::LoadTextLines(path, lines)) return false;
    list.clear();
    const bool dated = !lines.empty() && lines[0] == kDatedMark;
    const size_t per = dated ? 5 : 4;
    for (size_t i = dated ? 1 : 0; i + per <= lines.size(); i += per)
        list.push_back({lines[i], lines[i + 1], lines[i + 2], lines[i + 3], dated ? lines[i + 4] : std::string()});
    return true;
}

std::string NodeErrorsFile(const std::string &folder, const std::string &leadName, NewsDay day) {
    return folder + "/" + TMisc::FormatDate(1, day.year, day.month, day.day) + "_" + leadName + ".Errors";
}

bool WriteNodeErrors(const std::string &path, bool failed, const std::vector<NodeFailure> &errors) {
    // With no failures the file is removed instead, and the result is whether that removal
    // succeeded.
    if (errors.empty()) return std::remove(path.c_str()) == 0;
    std::string bytes = failed ? "failed\n" : "partly\n";
    for (const NodeFailure &e : errors) bytes += WithoutControlBytes(e.url) + "\t" + WithoutControlBytes(e.reason) + "\n";
    return WriteInFolder(path, bytes);
}

bool ReadNodeErrors(const std::string &path, bool &failed, std::vector<NodeFailure> &errors) {
    errors.clear();
    failed = false;
    StringList lines;
    if (!TMisc::LoadTextLines(path, lines) || lines.empty()) return false;
    // Any first line other than "failed" reads as a partial failure; later lines without a tab are
    // skipped.
    failed = lines[0] == "failed";
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t tab = lines[i].find('\t');
        if (tab != std::string::npos) errors.push_back({lines[i].substr(0, tab), lines[i].substr(tab + 1)});
    }
    return true;
}

std::string FeedCopyFile(const std::string &folder, std::string_view url) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : url) h = (h ^ c) * 1099511628211ull;
    char name[32];
    // The name is the 64-bit hash written as 16 hex digits, so one URL always maps to the same
    // file.
    std::snprintf(name, sizeof name, "%016llx.feed", static_cast<unsigned long long>(h));
    return folder + "/Feeds/" + name;
}

bool WriteFeedCopy(const std::string &path, const FeedCopy &copy) {
    return WriteInFolder(path, "ETag: " + WithoutControlBytes(copy.etag) + "\nLast-Modified: " +
                                   WithoutControlBytes(copy.lastModified) + "\n\n" + copy.body);
}

bool ReadFeedCopy(const std::string &path, FeedCopy &copy) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxFeedCopyBytes)) return false;
    // The header ends at the first blank line. The validators were flattened on write, so a blank
    // line inside the body cannot come first.
    const size_t end = bytes.find("\n\n");
    if (end == std::string::npos || bytes.rfind("ETag: ", 0) != 0) return false;
    const size_t line = bytes.find('\n');
    // The ETag runs from after its 6-byte prefix to the first newline; the second line counts as
    // Last-Modified only when it has its 15-byte prefix.
    copy.etag = bytes.substr(6, line - 6);
    const std::string second = bytes.substr(line + 1, end - line - 1);
    copy.lastModified = second.rfind("Last-Modified: ", 0) == 0 ? second.substr(15) : std::string();
    copy.body = bytes.substr(end + 2);
    return true;
}

}  // namespace qm

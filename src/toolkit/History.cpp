/*
 * Loads, formats and saves the history lists of the main window's search boxes, one text file per
 * box under the Options folder, and creates and clears the data folders. A file's first line is
 * the box's edit text, and each later non-blank line is an entry; FormatHistory writes them back
 * with CR LF. A file that exists but cannot be read as a history is recorded for the rest of the
 * run, and SaveHistory never writes over it. At the end of a run the edit texts are set up and
 * pushed into their lists before all the boxes are saved.
 */
#include "toolkit/History.h"

#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// History files that exist but could not be read as one (a FIFO, NUL bytes such as UTF-16
// text): none of them is written over in this run.
std::set<std::string> &RefusedHistoryFiles() {
    // A function-local static, so the set exists at first use whatever the order of static setup.
    static std::set<std::string> files;
    return files;
}

// Any byte up to 32 (space or a control character) counts as blank; bytes above 127 do not, since
// the cast is unsigned.
bool IsBlank(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 32) return false;
    return true;
}

// A line break inside an entry would turn it into two entries at the next load.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------
// One box

void TMisc::ParseHistory(std::string_view bytes, HistoryBox &box) {
    // Lines end at CR, LF or CR LF; a break at the very end starts no further line. The
    // first line is the edit text as stored; blank entries are dropped as they are met, so
    // a file of nothing but line breaks costs no more than reading it.
    box.editText.clear();
    StringList entries;
    bool first = true;
    auto take = [&](std::string_view line) {
        if (first) {
            box.editText.assign(line);
            first = false;
        } else if (!IsBlank(line)) {
            entries.emplace_back(line);
        }
    };
    // start marks the beginning of the current line, and CR followed by LF counts as one break.
    // For example "a\r\nb\n" gives the edit text "a" and the single entry "b".
    size_t i = 0, start = 0;
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            take(bytes.substr(start, i - start));
            ++i;
            if (c == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // A last line without a break is still taken.
    if (start < bytes.size()) take(bytes.substr(start));
    // Entries are replaced, not merged; a file of only one line leaves the list empty.
    box.entries = std::move(entries);
}

bool TMisc::LoadHistory(const std::string &name, HistoryBox &box) {
    // A missing file is not recorded as refused, so its box can still be saved later.
    if (!FileExists(name)) return false;
    std::string bytes;
    // A file with NUL bytes is refused like an unreadable one. The message appears only when bytes
    // were read, because a failed ReadWholeFile leaves them empty and has already reported its own
    // refusals.
    if (!ReadWholeFile(name, bytes) || bytes.find('\0') != std::string::npos) {
        if (!bytes.empty()) std::fprintf(stderr, "Skipped %s: not a history (NUL bytes); it is kept as it is\n", name.c_str());
        RefusedHistoryFiles().insert(name);
        return false;
    }
    ParseHistory(bytes, box);
    return true;
}

std::string TMisc::FormatHistory(const HistoryBox &box) {
    // The edit text is trimmed and kept on one line; an empty one is written as a single space.
    std::string first = OneLine(Trim(box.editText));
    if (first.empty()) first = " ";
    std::string out = first + "\r\n";
    // Entries are written untrimmed; only the line breaks inside them become spaces.
    for (const auto &e : box.entries) {
        out += OneLine(e);
        out += "\r\n";
    }
    return out;
}

bool TMisc::SaveHistory(const std::string &name, const HistoryBox &box) {
    // A file refused at load stays as it is for the whole run.
    if (RefusedHistoryFiles().count(name)) return false;
    // What the user searched for is private, like the caches and favorites.
    return WriteFileAtomic(name, FormatHistory(box), /*ownerOnly=*/true);
}

void TMisc::RemoveFromHistory(HistoryBox &box) {
    // Matching ignores case and compares untrimmed entries against the trimmed edit text.
    const std::string text = Trim(box.editText);
    std::erase_if(box.entries, [&](const std::string &e) { return SameTextNoCase(e, text); });
}

// Moves the trimmed text to the front; any entry equal to it in any case is removed first, so the
// list holds the text once.
void TMisc::PushHistory(HistoryBox &box) {
    std::string text = Trim(box.editText);
    RemoveFromHistory(box);
    box.entries.insert(box.entries.begin(), text);
    box.editText = text;
}

// ---------------------------------------------------------------------------------
// The boxes of the main window

const char *HistoryFileName(HistoryId id) {
    // An id outside the cases gives an empty name, and HistoryFile then yields the Options folder
    // followed by '/'.
    switch (id) {
    case HistoryId::Web: return "ComboBox_WEB.INI";
    case HistoryId::News: return "ComboBox_NEWS.INI";
    case HistoryId::NewsGroup: return "ComboBox_NEWSGRP.INI";
    case HistoryId::Software: return "ComboBox_FINDPRG.INI";
    case HistoryId::Forum: return "ComboBox_FINDFORUM.INI";
    case HistoryId::Mp3: return "ComboBox_MP3.INI";
    case HistoryId::Whois: return "ComboBox_WHOIS.INI";
    case HistoryId::Dns: return "ComboBox_DNS.INI";
    }
    return "";
}

HistoryBox &Histories::Box(HistoryId id) {
    switch (id) {
    case HistoryId::Web: return web;
    case HistoryId::News: return news;
    case HistoryId::NewsGroup: return newsGroup;
    case HistoryId::Software: return software;
    case HistoryId::Forum: return forum;
    case HistoryId::Mp3: return mp3;
    case HistoryId::Whois: return whois;
    case HistoryId::Dns: return dns;
    }
    // An id outside the cases falls back to the web box.
    return web;
}

std::string DataFolders::Options() const { return root + "/Options"; }
std::string DataFolders::Cache() const { return root + "/Cache"; }
std::string DataFolders::CacheSub(const char *sub) const { return Cache() + "/" + sub; }
std::string DataFolders::HistoryFile(HistoryId id) const {
    return Options() + "/" + HistoryFileName(id);
}

const char *const kCacheSubfolders[8] = {"WEBSearch", "NEWSSearch", "WHOSearch",   "Software",
                                         "SoftSearch", "DailyNews", "ForumSearch", "MP3Search"};

bool CreateDataFolders(const DataFolders &folders) {
    // Every path is tried even after one fails; the result is true only if all were made.
    bool ok = TMisc::CreatePath(folders.Options());
    ok = TMisc::CreatePath(folders.Cache()) && ok;
    for (const char *sub : kCacheSubfolders) ok = TMisc::CreatePath(folders.CacheSub(sub)) && ok;
    return ok;
}

void LoadHistoriesAtStart(const DataFolders &folders, Histories &h) {
    static const HistoryId kOrder[] = {HistoryId::Whois,     HistoryId::Web,      HistoryId::Dns,
                                       HistoryId::News,      HistoryId::NewsGroup, HistoryId::Software,
                                       HistoryId::Forum,     HistoryId::Mp3};
    // Each box loads on its own, and a failed file leaves its box as it was.
    for (HistoryId id : kOrder) TMisc::LoadHistory(folders.HistoryFile(id), h.Box(id));
}

bool SaveHistoriesAtEnd(const DataFolders &folders, Histories &h) {
    // The host box keeps its text; the others start the next run showing a blank.
    for (HistoryId id : {HistoryId::Web, HistoryId::News, HistoryId::Whois, HistoryId::NewsGroup,
                         HistoryId::Software, HistoryId::Forum, HistoryId::Mp3})
        h.Box(id).editText.clear();
    // Dns keeps its edit text; like the other three it is moved to the front of its list.
    for (HistoryId id : {HistoryId::Whois, HistoryId::Web, HistoryId::Dns, HistoryId::Software})
        TMisc::PushHistory(h.Box(id));
    bool ok = true;
    // Every box is saved even after an earlier save fails.
    for (HistoryId id : {HistoryId::Web, HistoryId::News, HistoryId::NewsGroup, HistoryId::Software,
                         HistoryId::Forum, HistoryId::Mp3, HistoryId::Whois, HistoryId::Dns})
        ok = TMisc::SaveHistory(folders.HistoryFile(id), h.Box(id)) && ok;
    return ok;
}

int DeleteFilesWithExtension(const std::string &folder, std::string_view extension) {
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> doomed;
    while (dirent *e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        // The extension is compared ignoring case, so ".WEBCACHE" also matches ".webcache".
        if (name.size() < extension.size() ||
            !SameTextNoCase(name.substr(name.size() - extension.size()), extension))
            continue;
        std::string path = folder + "/" + std::string(name);
        struct stat st {};
        // Only plain files are chosen, leaving links and folders alone, and unlinking waits until
        // the listing is closed.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) doomed.push_back(path);
    }
    ::closedir(dir);
    int deleted = 0;
    for (const auto &path : doomed)
        if (::unlink(path.c_str()) == 0) ++deleted;
    return deleted;
}

void DeleteSessionFiles(const DataFolders &folders, int webCacheMode, int newsCacheMode) {
    auto removePlain = [](const std::string &path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    };
    // Modes 1 and 2 both remove the box's history file and its cache files; any other mode keeps
    // them.
    if (webCacheMode == 1 || webCacheMode == 2) {
        removePlain(folders.HistoryFile(HistoryId::Web));
        DeleteFilesWithExtension(folders.CacheSub("WEBSearch"), ".webcache");
    }
    if (newsCacheMode == 1 || newsCacheMode == 2) {
        removePlain(folders.HistoryFile(HistoryId::News));
        DeleteFilesWithExtension(folders.CacheSub("NEWSSearch"), ".newssearch");
    }
}

}  // namespace qm

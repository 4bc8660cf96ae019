/*
 * Replaces files whole through a temporary file in the same folder, which is written, given its
 * mode, optionally flushed and then renamed over the target. Both writers share Replace; the
 * unsynced one leaves durability to SyncFilesLater. That function flushes the files and then each
 * of their folders once, on a detached thread. The readers refuse anything but regular files
 * within a size bound and report each refusal on stderr. The folder helpers walk folders, make
 * them private and clear out temporaries that an interrupted Replace left behind.
 */
#include "toolkit/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

namespace qm {

namespace {

// The folder part of a path: "a/b" gives "a", a bare name gives "." and a name directly under the
// root gives "/".
std::string FolderOf(const std::string &path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Loops until every byte is out, since write may take only part. An interrupted write is retried;
// any other error fails.
bool WriteAll(int fd, std::string_view bytes) {
    const char *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

// Best effort: failures to open or to fsync are ignored.
void SyncPath(const std::string &path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Replace(const std::string &path, std::string_view bytes, bool ownerOnly, bool sync) {
    // Refuses an empty path, an embedded NUL (the C calls would see a shorter name) and a trailing
    // '/', which names a folder.
    if (path.empty() || path.find('\0') != std::string::npos || path.back() == '/') return false;
    std::string tmpl = path + ".tmpXXXXXX";
    int fd = ::mkstemp(tmpl.data());  // created 0600
    if (fd < 0 && errno == ENAMETOOLONG) {
        // A name near the length limit: a short temporary name in the same folder.
        tmpl = FolderOf(path) + "/.tmpXXXXXX";
        fd = ::mkstemp(tmpl.data());
    }
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced; a new file gets the usual
    // mode unless it must stay private.
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    else {
        // The umask can only be read by setting it, so it is set to 0 and put straight back; a
        // mask of 022 gives 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // ownerOnly wins even over the mode of an existing file.
    if (ownerOnly) mode = 0600;
    // The steps stop at the first failure. The mode is set on the descriptor before the rename, so
    // the file never shows under its name with the 0600 of mkstemp unless that was asked for.
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && (!sync || ::fsync(fd) == 0);
    if (::close(fd) != 0) ok = false;
    // rename swaps the target in one step, so readers see either the old contents or the new,
    // never a mix.
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // Make the rename itself durable.
    if (sync) SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::string &path, std::string_view bytes, bool ownerOnly) {
    return Replace(path, bytes, ownerOnly, true);
}

bool WriteFileAtomicUnsynced(const std::string &path, std::string_view bytes, bool ownerOnly) {
    return Replace(path, bytes, ownerOnly, false);
}

// The paths are moved into the thread, and the caller neither waits nor gets a result. The set
// makes a folder shared by several files sync only once.
void SyncFilesLater(std::vector<std::string> paths) {
    if (paths.empty()) return;
    std::thread([paths = std::move(paths)] {
        std::set<std::string> folders;
        for (const std::string &p : paths) {
            SyncPath(p, O_RDONLY);
            folders.insert(FolderOf(p));
        }
        for (const std::string &f : folders) SyncPath(f, O_RDONLY | O_DIRECTORY);
    }).detach();
}

namespace {

void ReportSkipped(const std::string &path, const std::string &why) {
    std::fprintf(stderr, "Skipped %s: %s\n", path.c_str(), why.c_str());
}

// The reason a file of this status is not read, or "" when it may be.
std::string RefusalOf(const struct stat &st, size_t maxBytes) {
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return "larger than " + std::to_string(maxBytes) + " bytes";
    return {};
}

}  // namespace

// The type and size are checked on the open descriptor, so the file tested is the file read.
bool ReadWholeFile(const std::string &path, std::string &out, size_t maxBytes) {
    out.clear();
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        if (std::string why = RefusalOf(st, maxBytes); !why.empty()) {
            ReportSkipped(path, why);
            ok = false;
        }
    }
    if (ok) {
        // st_size only reserves space. The loop still runs to end of file and rechecks the bound
        // as bytes arrive.
        out.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            // Zero means end of file; a read error also ends the loop, with ok false.
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
            if (out.size() > maxBytes) {  // grew while read
                ReportSkipped(path, "larger than " + std::to_string(maxBytes) + " bytes");
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    // On any failure out is left empty, never half-filled.
    if (!ok) out.clear();
    return ok;
}

bool IsReadablePlainFile(const std::string &path, size_t maxBytes) {
    struct stat st {};
    // stat follows links here, unlike the folder functions below, which use lstat.
    if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return false;
    if (std::string why = RefusalOf(st, maxBytes); !why.empty()) {
        ReportSkipped(path, why);
        return false;
    }
    return true;
}

bool MakeFolderPrivate(const std::string &path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // A folder without group or other bits is left unchanged; 0755 has bits within 077 and becomes
    // 0700.
    return (st.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

void ForEachFolder(const std::string &path, bool below, const std::function<void(const std::string &)> &visit) {
    struct stat st {};
    // lstat means a link to a folder is neither visited nor entered.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    visit(path);
    if (!below) return;
    DIR *dir = ::opendir(path.c_str());
    if (!dir) return;
    std::vector<std::string> folders;
    while (dirent *e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // DT_UNKNOWN comes from file systems that report no type; the recursive call's lstat drops
        // the entries that are not folders. The names are collected first, so only one directory
        // is open at a time.
        if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN) folders.push_back(path + "/" + std::string(name));
    }
    ::closedir(dir);
    for (const auto &folder : folders) ForEachFolder(folder, true, visit);
}

int RemoveStrayTemporaries(const std::string &folder, long olderThanSeconds) {
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const time_t now = ::time(nullptr);
    std::vector<std::string> doomed;
    while (dirent *e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        // mkstemp's six characters after ".tmp", at the end of the name.
        const size_t at = name.rfind(".tmp");
        // The name must end with ".tmp" plus exactly six characters, as in "list.ini.tmpAb12Cd" or
        // ".tmpAb12Cd".
        if (at == std::string_view::npos || name.size() != at + 10) continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st {};
        // Only plain files whose modification time is older than the limit are chosen, so a save
        // still in progress is left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > olderThanSeconds)
            doomed.push_back(path);
    }
    ::closedir(dir);
    int removed = 0;
    for (const auto &path : doomed)
        if (::unlink(path.c_str()) == 0) ++removed;
    return removed;
}

}  // namespace qm

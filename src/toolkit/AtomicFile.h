#pragma once
// Whole-file replacement that never leaves a half-written or missing file behind.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and
// renames it over `path`. On any failure the old file (if any) is left untouched, the
// temporary file is removed and false is returned. `ownerOnly` creates the file with
// mode 0600 (for files that hold passwords or cookies).
bool WriteFileAtomic(const std::string &path, std::string_view bytes, bool ownerOnly = false);

// The same replacement without waiting for the disk: for files written many at a time on the
// event loop, made durable together afterwards by SyncFilesLater.
bool WriteFileAtomicUnsynced(const std::string &path, std::string_view bytes, bool ownerOnly = false);
// Flushes the files (and their folders) to disk on a thread of its own; returns at once.
void SyncFilesLater(std::vector<std::string> paths);

// Size bounds of the files the program reads whole: its bundled data (languages, sounds,
// pictures, engine definitions) and the lists it keeps (histories, favorites, caches,
// options, cookies).
inline constexpr size_t kBundledFileLimit = size_t(4) << 20;
inline constexpr size_t kListFileLimit = size_t(64) << 20;

// Reads a whole file as bytes. Returns false when it is missing or cannot be opened, and
// also, with a line on the error output naming it, when it is not a regular file (a
// FIFO, a device, a link to one) or holds more than `maxBytes`: such a file is skipped,
// never waited on or read without end.
bool ReadWholeFile(const std::string &path, std::string &out, size_t maxBytes = kListFileLimit);

// True when `path` names a regular file of at most `maxBytes` (links followed); else
// false, with the same line on the error output when something else is there.
bool IsReadablePlainFile(const std::string &path, size_t maxBytes);

// Sets the folder `path` to mode 0700 when others may read or enter it (a link is left
// alone). False when it is not a folder or could not be changed.
bool MakeFolderPrivate(const std::string &path);

// Calls `visit` with the folder `path` and, when `below`, with every folder under it
// (links are not followed).
void ForEachFolder(const std::string &path, bool below, const std::function<void(const std::string &)> &visit);

// Removes the temporary files a killed save left behind ("<name>.tmpXXXXXX" and
// ".tmpXXXXXX", plain files only) directly in `folder` that are older than
// `olderThanSeconds`. Returns how many were removed.
int RemoveStrayTemporaries(const std::string &folder, long olderThanSeconds = 3600);

}  // namespace qm

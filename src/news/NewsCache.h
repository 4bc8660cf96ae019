#pragma once
// The node cache files of the daily news: "Cache/DailyNews/<YYYYMMDD>_<lead name>.DailyNews",
// a node's headline list one text per line (CR LF): the line "#dated" and then five lines per
// row (title, URL, channel, tag, date); a file without that first line has four lines per row
// and no dates. Only today's file of a node is ever read.
//
// The feeds' own copies ("Cache/DailyNews/Feeds/<hash>.feed"): the validators of the last
// answer and its body, so that a feed answered "not modified" is read from there.
#include "news/HeadlineParsers.h"

#include <string>
#include <vector>

namespace qm {

inline constexpr const char *kDailyNewsCacheFolder = "DailyNews";

struct NewsDay {
    int year = 0, month = 0, day = 0;
};

// The file of the node led by the channel named `leadName` on `day`.
std::string NewsCacheFile(const std::string &folder, const std::string &leadName, NewsDay day);

// Replaces the file atomically with the list (control bytes in any text become blanks, so a
// text never spills into the next line). False, and nothing written, for an empty list.
// Unsynced: the caller makes the file durable later (SyncFilesLater).
bool WriteNewsCache(const std::string &path, const HeadlineList &list);
// Reads a file back; a last incomplete row is dropped. False when the file is missing.
bool ReadNewsCache(const std::string &path, HeadlineList &list);

// One failed feed or channel of a node in an update.
struct NodeFailure {
    std::string url, reason;
};
// Today's failures of a node, beside its file ("<YYYYMMDD>_<lead name>.Errors"): whether the
// whole node failed, then one failure a line. An update without failure removes the file.
std::string NodeErrorsFile(const std::string &folder, const std::string &leadName, NewsDay day);
bool WriteNodeErrors(const std::string &path, bool failed, const std::vector<NodeFailure> &errors);
bool ReadNodeErrors(const std::string &path, bool &failed, std::vector<NodeFailure> &errors);

struct FeedCopy {
    std::string etag, lastModified;  // validators of the answer, as the server wrote them
    std::string body;
};
std::string FeedCopyFile(const std::string &folder, std::string_view url);
// Unsynced, as WriteNewsCache.
bool WriteFeedCopy(const std::string &path, const FeedCopy &copy);
bool ReadFeedCopy(const std::string &path, FeedCopy &copy);

}  // namespace qm

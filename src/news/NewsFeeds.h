#pragma once
// The news feeds that fill the nodes of the section trees: today's feeds of the five groups
// (a bundled table, "News/Feeds.ini", that the data folder may override) and the user's own
// feeds ("News/MyFeeds.opml" in the data folder, never touched by an upgrade).
//
// Feeds.ini: a "[group]" line ("[english]" ... "[dutch]") starts a group; then one feed a
// line, "node | name | address [| tag]", the node by its caption in the group's tree or its
// number; "#" starts a comment line.
//
// OPML 2.0 exchange: group outline, node outline, then <outline type="rss" text="NAME"
// xmlUrl="URL"/>. Feeds without that nesting go to a given group and node.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct NewsFeed {
    std::string url;
    std::string name;
    int group = 0;
    int node = 1;          // child node of the group's tree, from 1
    std::string tag;       // country tag of its rows
    bool user = false;     // one of the user's own feeds
};

inline constexpr const char *kNewsFeedFolder = "News";
inline constexpr const char *kBundledFeedsFile = "News/Feeds.ini";
inline constexpr const char *kUserFeedsFile = "News/MyFeeds.opml";

// The country tag of a group's rows when a feed names none.
const char *DefaultNewsTag(int group);
// A child node of `group`'s tree by number or caption (case ignored); 0 when none.
int NewsNodeOf(int group, std::string_view text);

// Reads a Feeds.ini text; lines that name no known group, node or http(s) address are left out.
std::vector<NewsFeed> ParseFeedTable(std::string_view text);

// OPML 2.0 of the feeds, grouped by group and node in tree order.
std::string WriteOpml(const std::vector<NewsFeed> &feeds, std::string_view title = "Quillmar news feeds");
// Reads OPML. Feeds outside a group and node outline go to `group` and `node` (node 0: the
// group's first node). False, with a reason, when the text is not OPML.
bool ReadOpml(std::string_view bytes, int group, int node, std::vector<NewsFeed> &feeds, std::string &error);

// The bundled feeds and the user's, over one data root.
class NewsFeedList {
public:
    explicit NewsFeedList(std::string root);

    // The bundled table: the data folder's copy when present, else the one compiled in.
    const std::vector<NewsFeed> &Bundled() const { return bundled_; }
    const std::vector<NewsFeed> &User() const { return user_; }
    // Bundled then the user's, of one group (-1: every group), one node (0: every node).
    std::vector<NewsFeed> Feeds(int group = -1, int node = 0) const;
    // False when the reason is set: the user's file could not be read as OPML (it is then
    // never overwritten in this run).
    const std::string &LoadError() const { return loadError_; }

    // Adds a feed to the user's list (a feed already in that node is not added twice).
    bool Add(NewsFeed feed);
    // Removes the user's feed of that address from the node; false when none was there.
    bool Remove(int group, int node, std::string_view url);
    // Adds every feed of an OPML text; the number added, -1 (and `error`) when unreadable.
    int Import(std::string_view opml, int group, int node, std::string &error);
    // Writes the user's list; false when it could not (or must not) be written.
    bool Save() const;

private:
    std::string root_;
    std::vector<NewsFeed> bundled_, user_;
    std::string loadError_;
};

}  // namespace qm

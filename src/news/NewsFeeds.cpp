/*
 * Builds the feed lists of the news groups from a pipe-separated table and from the user's OPML
 * file, and only the OPML file is ever written. Both readers check each feed's group, node and
 * address and drop what fails. NewsFeedList loads both sources in its constructor. Add, Remove and
 * Import change only the user's list, and Save writes it back unless loading it failed.
 */
#include "news/NewsFeeds.h"

#include "news/NewsChannels.h"
#include "settings/DataRoot.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

#include <QXmlStreamReader>

#include <sys/stat.h>

namespace qm {

namespace {

bool IsHttpAddress(std::string_view url) {
    std::string lower(url.substr(0, 8));
    for (char &c : lower) c = TMisc::LowCaseChar(c);
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
    for (unsigned char c : url)
        if (c <= 32 || c == 127) return false;
    // A host must follow the scheme ("http://" alone, or "http:///x", names none).
    const size_t host = url.find("://") + 3;
    return host < url.size() && url[host] != '/' && url[host] != '?' && url[host] != '#';
}

bool SameFeed(const NewsFeed &a, int group, int node, std::string_view url) {
    return a.group == group && a.node == node && a.url == url;
}

}  // namespace

const char *DefaultNewsTag(int group) {
    static const char *const tags[kNewsGroupCount] = {"US", "FR", "DE", "ES", "NL"};
    return group >= 0 && group < kNewsGroupCount ? tags[group] : "";
}

int NewsNodeOf(int group, std::string_view text) {
    if (group < 0 || group >= kNewsGroupCount) return 0;
    const NewsTree &t = SectionTree(group);
    const std::string word = Trim(std::string(text));
    bool digits = !word.empty();
    for (char c : word) digits = digits && c >= '0' && c <= '9';
    // A word of digits only is a 1-based child number: with four children "3" gives 3, while "0"
    // or "7" give 0. Such a word is never compared with captions.
    if (digits) {
        const long n = std::atol(word.c_str());
        return n >= 1 && n <= long(t.children.size()) ? int(n) : 0;
    }
    for (size_t n = 0; n < t.children.size(); ++n)
        if (SameTextNoCase(t.children[n].caption, word)) return int(n) + 1;
    return 0;
}

std::vector<NewsFeed> ParseFeedTable(std::string_view text) {
    std::vector<NewsFeed> feeds;
    int group = -1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = Trim(std::string(text.substr(at, end - at)));
        at = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // A bracketed line switches the group. A name that ParseNewsGroup rejects leaves group
        // below zero, so the feed lines after it are skipped until the next header.
        if (line.front() == '[' && line.back() == ']') {
            group = ParseNewsGroup(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
            fields.push_back(Trim(line.substr(from, bar - from)));
        fields.push_back(Trim(line.substr(from)));
        if (group < 0 || fields.size() < 3) continue;
        NewsFeed f;
        f.group = group;
        f.node = NewsNodeOf(group, fields[0]);
        f.name = fields[1];
        f.url = fields[2];
        f.tag = fields.size() > 3 && !fields[3].empty() ? fields[3] : DefaultNewsTag(group);
        if (f.node && IsHttpAddress(f.url)) feeds.push_back(std::move(f));
    }
    return feeds;
}

std::string WriteOpml(const std::vector<NewsFeed> &feeds, std::string_view title) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n  <head>\n    <title>" +
                      HtmlEscape(title) + "</title>\n  </head>\n  <body>\n";
    // Walks groups and nodes in tree order and scans every feed for each pair. A feed whose group
    // or node lies outside the trees is never written, and empty nodes or groups get no outline.
    for (int g = 0; g < kNewsGroupCount; ++g) {
        std::string groupPart;
        const NewsTree &tree = SectionTree(g);
        for (int n = 1; n <= int(tree.children.size()); ++n) {
            std::string nodePart;
            for (const NewsFeed &f : feeds)
                if (f.group == g && f.node == n)
                    nodePart += "        <outline type=\"rss\" text=\"" + HtmlEscape(f.name) + "\" title=\"" +
                                HtmlEscape(f.name) + "\" xmlUrl=\"" + HtmlEscape(f.url) + "\"/>\n";
            if (!nodePart.empty())
                groupPart += "      <outline text=\"" + HtmlEscape(tree.children[size_t(n - 1)].caption) + "\">\n" +
                             nodePart + "      </outline>\n";
        }
        if (!groupPart.empty()) out += "    <outline text=\"" + std::string(NewsGroupName(g)) + "\">\n" + groupPart + "    </outline>\n";
    }
    return out + "  </body>\n</opml>\n";
}

bool ReadOpml(std::string_view bytes, int group, int node, std::vector<NewsFeed> &feeds, std::string &error) {
    QXmlStreamReader r(QByteArray(bytes.data(), qsizetype(bytes.size())));
    // The outlines that enclose the current one: the group and node they name, if any.
    struct Level {
        int group = -1, node = 0;
    };
    // One Level is pushed at every outline start, feed outlines included, and popped at its end. A
    // self-closing outline also yields an end element, so the stack stays in step with the
    // nesting.
    std::vector<Level> levels;
    bool opml = false;
    std::vector<NewsFeed> found;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("outline") && !levels.empty()) levels.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (!opml) {
            if (r.name() != QLatin1String("opml")) break;
            opml = true;
            continue;
        }
        if (r.name() != QLatin1String("outline")) continue;
        const auto attr = [&](const char *name) { return r.attributes().value(QLatin1String(name)).toString().toStdString(); };
        std::string text = attr("text");
        if (text.empty()) text = attr("title");
        const std::string url = Trim(attr("xmlUrl"));
        Level here = levels.empty() ? Level{} : levels.back();
        if (!url.empty()) {
            NewsFeed f;
            f.url = url;
            f.name = Trim(text.empty() ? url : text);
            f.group = here.group >= 0 ? here.group : group;
            // The enclosing node is used only under a known group; otherwise the caller's node is
            // taken. A node out of range, 0 included, becomes 1, and the tag is always the group's
            // default.
            f.node = here.group >= 0 && here.node ? here.node : node;
            if (f.group < 0 || f.group >= kNewsGroupCount) f.group = kEnglish;
            if (f.node <= 0 || f.node > int(SectionTree(f.group).children.size())) f.node = 1;
            f.tag = DefaultNewsTag(f.group);
            f.user = true;
            if (IsHttpAddress(f.url)) found.push_back(std::move(f));
        } else if (here.group < 0 && ParseNewsGroup(Trim(text)) >= 0) {
            here.group = ParseNewsGroup(Trim(text));
        } else if (here.group >= 0 && !here.node) {
            here.node = NewsNodeOf(here.group, text);
        }
        levels.push_back(here);
    }
    // A parse error still succeeds when feeds were read before it. Found feeds join the caller's
    // list only on success, so a failed read leaves that list as it was.
    if (!opml || (r.hasError() && found.empty())) {
        error = opml ? "unreadable OPML: " + r.errorString().toStdString() : "not an OPML file";
        return false;
    }
    for (NewsFeed &f : found) feeds.push_back(std::move(f));
    return true;
}

// ---- The list over a data root --------------------------------------------------------------

NewsFeedList::NewsFeedList(std::string root) : root_(std::move(root)) {
    const DataRoot data(root_);
    std::string bytes;
    // When the data folder's table cannot be read, the compiled-in resource with the same path is
    // used. With neither, the bundled list is empty.
    if (!ReadWholeFile(data.path(kBundledFeedsFile), bytes, kBundledFileLimit)) {
        bytes.clear();
        for (const BundledFile &f : BundledResources())
            if (f.relativePath == kBundledFeedsFile) bytes = f.bytes;
    }
    bundled_ = ParseFeedTable(bytes);
    const std::string userPath = data.path(kUserFeedsFile);
    struct stat st {};
    // A missing user file is no error: loadError_ stays empty, so Save may create the file.
    if (::stat(userPath.c_str(), &st) != 0) return;  // no list yet
    if (!ReadWholeFile(userPath, bytes, kBundledFileLimit)) {
        loadError_ = userPath + ": not a readable list of feeds";
        return;
    }
    // Any reason set here makes Save refuse for the life of this object.
    if (!ReadOpml(bytes, kEnglish, 1, user_, loadError_)) loadError_ = userPath + ": " + loadError_;
    for (NewsFeed &f : user_) f.user = true;
}

std::vector<NewsFeed> NewsFeedList::Feeds(int group, int node) const {
    std::vector<NewsFeed> out;
    for (const auto *list : {&bundled_, &user_})
        for (const NewsFeed &f : *list)
            if ((group < 0 || f.group == group) && (node == 0 || f.node == node)) out.push_back(f);
    return out;
}

bool NewsFeedList::Add(NewsFeed feed) {
    if (!IsHttpAddress(feed.url) || feed.group < 0 || feed.group >= kNewsGroupCount || feed.node <= 0 ||
        feed.node > int(SectionTree(feed.group).children.size()))
        return false;
    // An address already present in the same group and node, bundled or user, is refused. The
    // compare is exact, so an address differing only in case counts as new.
    for (const auto *list : {&bundled_, &user_})
        for (const NewsFeed &f : *list)
            if (SameFeed(f, feed.group, feed.node, feed.url)) return false;
    if (feed.name.empty()) feed.name = feed.url;
    if (feed.tag.empty()) feed.tag = DefaultNewsTag(feed.group);
    feed.user = true;
    user_.push_back(std::move(feed));
    return true;
}

bool NewsFeedList::Remove(int group, int node, std::string_view url) {
    const size_t before = user_.size();
    std::erase_if(user_, [&](const NewsFeed &f) { return SameFeed(f, group, node, url); });
    return user_.size() != before;
}

int NewsFeedList::Import(std::string_view opml, int group, int node, std::string &error) {
    std::vector<NewsFeed> read;
    if (!ReadOpml(opml, group, node, read, error)) return -1;
    int added = 0;
    // Each read feed goes through Add, so invalid feeds and duplicates, including duplicates
    // within the OPML itself, are not counted. Nothing is saved here.
    for (NewsFeed &f : read) added += Add(std::move(f)) ? 1 : 0;
    return added;
}

bool NewsFeedList::Save() const {
    if (!loadError_.empty()) return false;
    const DataRoot data(root_);
    TMisc::CreatePath(data.path(kNewsFeedFolder));
    return WriteFileAtomic(data.path(kUserFeedsFile), WriteOpml(user_, "My news feeds"), true);
}

}  // namespace qm

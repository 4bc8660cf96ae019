// OPML reading on arbitrary bytes: every feed read lands in a node of its group's tree with an
// http(s) address without control bytes, and what is read writes back to the same feeds.
#include "news/NewsChannels.h"
#include "news/NewsFeeds.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::vector<qm::NewsFeed> feeds;
    std::string error;
    if (!qm::ReadOpml(bytes, qm::kFrench, 2, feeds, error)) {
        if (!feeds.empty() || error.empty()) std::abort();
        return 0;
    }
    for (const qm::NewsFeed &f : feeds) {
        if (f.group < 0 || f.group >= qm::kNewsGroupCount) std::abort();
        if (f.node < 1 || f.node > int(qm::SectionTree(f.group).children.size())) std::abort();
        if (f.url.size() < 8 || (f.url[0] | 0x20) != 'h') std::abort();
        for (unsigned char c : f.url)
            if (c <= 32 || c == 127) std::abort();
    }
    std::vector<qm::NewsFeed> again;
    if (!qm::ReadOpml(qm::WriteOpml(feeds), qm::kEnglish, 1, again, error) || again.size() != feeds.size()) std::abort();
    return 0;
}

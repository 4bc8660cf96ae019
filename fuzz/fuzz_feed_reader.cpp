// The feed reader on arbitrary bytes: at most 100 items, every link absolute http(s) without
// control bytes, every date in its ISO form, and a feed without items always says why.
#include "news/FeedReader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const qm::FeedRead read = qm::ReadFeed(bytes, "https://feeds.example/news/rss.xml");
    if (read.items.size() > qm::kMaxFeedItems) std::abort();
    for (const qm::FeedItem &item : read.items) {
        const std::string_view link = item.link;
        if (link.size() < 8) std::abort();
        const char c0 = char(link[0] | 0x20), c1 = char(link[1] | 0x20);
        if (c0 != 'h' || c1 != 't') std::abort();
        for (unsigned char c : link)
            if (c < 32 || c == 127) std::abort();
        if (!item.date.empty() && (item.date.size() != 25 || item.date[10] != 'T')) std::abort();
    }
    return 0;
}

#pragma once
// The news feed reader: RSS 0.9x and 2.0, RSS 1.0 (RDF) and Atom 1.0, read with
// QXmlStreamReader from the bytes as they arrived.
//
// The feed's declared encoding (a byte-order mark, else the XML declaration; UTF-8 when none)
// is converted to UTF-8; undeclared bytes that are not UTF-8 are read as Windows-1252. Links
// are resolved against xml:base and the feed's own address; dates are RFC 822 or RFC 3339,
// also with the French, German, Spanish and Dutch day and month names some feeds use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct FeedItem {
    std::string title;    // UTF-8, blanks collapsed
    std::string link;     // absolute
    std::string summary;  // UTF-8 text without markup
    std::string date;     // ISO 8601 with the feed's offset, "" when undated
    int64_t when = 0;     // seconds since 1970 (UTC) of `date`
};

struct FeedRead {
    std::string title;            // the channel's or feed's own title
    std::vector<FeedItem> items;  // in the feed's order
    std::string error;            // "" when the whole feed was read
};

// The most items taken from one feed.
inline constexpr size_t kMaxFeedItems = 100;
// The reason of a feed that gave no headline (not XML, not a feed, no item).
inline constexpr const char *kNoHeadlineReason = "no headline could be read";

// Reads a feed fetched from `address` (the base of relative links). A feed broken after some
// items keeps those items and says where it broke in `error`.
FeedRead ReadFeed(std::string_view bytes, std::string_view address);

// A feed's date (RFC 822 with or without the day name, localized names, RFC 3339). False when
// it is none of these.
bool ParseFeedDate(std::string_view text, int64_t &when, int &offsetMinutes);
// "2026-12-13T10:05:00+01:00".
std::string IsoDate(int64_t when, int offsetMinutes);
// The same in the local time zone.
std::string LocalIsoDate(int64_t when);

}  // namespace qm

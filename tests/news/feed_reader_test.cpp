// The feed reader on a table of small feeds: each form, encodings, relative links, CDATA,
// entities, dates, broken and foreign documents.
#include "news/FeedReader.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// One feed and what reading it must give. A date is the ISO text written by IsoDate, or empty when
// the item has none. The error is compared by prefix, so "feed broken at line" matches any line
// number.
struct Case {
    const char *what;
    std::string feed;
    std::vector<std::string> items;  // "title|link|date"
    std::string error;               // "" or the start of the error
};

std::string Rss(const std::string &items, const char *decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>") {
    return std::string(decl) + "<rss version=\"2.0\"><channel><title>C</title><link>https://n.example/</link>" + items +
           "</channel></rss>";
}

}  // namespace

// The table expects several things. Entity and CDATA text come out decoded. A declared single-byte
// encoding is converted to UTF-8. With no declaration, a stray non-UTF-8 byte is converted while
// valid UTF-8 is kept. A cut-short feed keeps the items before the break. Documents that are not
// feeds give kNoHeadlineReason and no items.
TEST(FeedReader, ReadsEveryFormAndText) {
    const std::string atomNs = "xmlns=\"http://www.w3.org/2005/Atom\"";
    const std::vector<Case> cases = {
        {"rss 2.0 with CDATA, entities and an HTML reference",
         Rss("<item><title><![CDATA[Café & <co>]]></title><link>https://n.example/a</link>"
             "<pubDate>Sun, 13 Dec 2026 10:05:00 +0100</pubDate></item>"
             "<item><title>Rock &amp; Roll&nbsp;&eacute;t&#233; &amp;#8217;</title><link> https://n.example/b </link>"
             "<pubDate>Sun, 13 Dec 2026 09:00:00 GMT</pubDate></item>"),
         {"Café & <co>|https://n.example/a|2026-12-13T10:05:00+01:00",
          "Rock & Roll été '|https://n.example/b|2026-12-13T09:00:00+00:00"},
         ""},
        {"rss 0.91 undated, link from a permalink guid, relative link",
         "<rss version=\"0.91\"><channel><title>Old</title><item><title>One</title><link>/p/1?a=1&amp;b=2</link></item>"
         "<item><title>Two</title><guid>https://n.example/g2</guid></item>"
         "<item><title>Three</title><guid isPermaLink=\"false\">tag:x</guid></item></channel></rss>",
         {"One|https://feeds.example/p/1?a=1&b=2|", "Two|https://n.example/g2|"},
         ""},
        {"rss 1.0 (RDF) with dc:date",
         "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>R</title></channel>"
         "<item rdf:about=\"https://r.example/1\"><title>Eins</title><link>https://r.example/1</link>"
         "<dc:date>2026-12-13T08:30:00+01:00</dc:date></item></rdf:RDF>",
         {"Eins|https://r.example/1|2026-12-13T08:30:00+01:00"},
         ""},
        {"atom: alternate link first, xml:base, html title, published over updated",
         "<feed " + atomNs + " xml:base=\"https://a.example/news/\"><title>A</title>"
         "<entry><title type=\"html\">&lt;b&gt;Bold&lt;/b&gt; move</title><link rel=\"enclosure\" href=\"/x.mp3\"/>"
         "<link href=\"item/1\"/><updated>2026-12-13T11:00:00Z</updated><published>2026-12-13T10:00:00.5-05:00</published></entry>"
         "<entry xml:base=\"/other/\"><title>Second</title><link rel=\"alternate\" href=\"2\"/><updated>2026-12-12t23:00:00Z</updated></entry>"
         "</feed>",
         {"Bold move|https://a.example/news/item/1|2026-12-13T10:00:00-05:00",
          "Second|https://a.example/other/2|2026-12-12T23:00:00+00:00"},
         ""},
        {"windows-1252 declared",
         Rss("<item><title>\x93Gr\xfc\xdf\x65\x94 \x80</title><link>https://n.example/w</link></item>",
             "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"),
         {"\xE2\x80\x9CGr\xC3\xBC\xC3\x9F" "e\xE2\x80\x9D \xE2\x82\xAC|https://n.example/w|"},
         ""},
        {"ISO-8859-15 declared",
         Rss("<item><title>\xa4 \xe9</title><link>https://n.example/i</link></item>",
             "<?xml version='1.0' encoding='ISO-8859-15'?>"),
         {"\xE2\x82\xAC \xC3\xA9|https://n.example/i|"},
         ""},
        {"nothing declared, stray Latin bytes",
         Rss("<item><title>na\xefve caf\xc3\xa9</title><link>https://n.example/n</link></item>", ""),
         {"na\xC3\xAFve caf\xC3\xA9|https://n.example/n|"},
         ""},
        {"javascript and control bytes are no links",
         Rss("<item><title>J</title><link>javascript:alert(1)</link></item>"
             "<item><title>C</title><link>https://n.example/&#9;x</link></item><item><title>K</title><link>HTTPS://n.example/k</link></item>"),
         {"K|HTTPS://n.example/k|"},
         ""},
        {"cut short after one item", Rss("<item><title>Kept</title><link>https://n.example/k</link></item><item><title>Lo"),
         {"Kept|https://n.example/k|"}, "feed broken at line"},
        {"an HTML page", "<html><body><a href=\"/x\">x</a></body></html>", {}, kNoHeadlineReason},
        {"not XML at all", "{\"items\": []}", {}, kNoHeadlineReason},
        {"empty body", "", {}, kNoHeadlineReason},
        {"a well-formed feed without items", Rss(""), {}, ""},
    };
    for (const Case &c : cases) {
        // Every case is read against the same feed address, which is what relative links resolve
        // to.
        const FeedRead read = ReadFeed(c.feed, "https://feeds.example/rss.xml");
        std::vector<std::string> got;
        for (const FeedItem &i : read.items) got.push_back(i.title + "|" + i.link + "|" + i.date);
        EXPECT_EQ(got, c.items) << c.what;
        // With an expected error of "", this prefix check passes for any error. The next line
        // therefore also requires that an error exists exactly when one is expected.
        EXPECT_EQ(read.error.substr(0, c.error.size()), c.error) << c.what << ": " << read.error;
        EXPECT_EQ(read.error.empty(), c.error.empty()) << c.what << ": " << read.error;
    }
}

// Offers 130 items. The reader keeps the first kMaxFeedItems in document order, so the last kept
// is t99, and dropping the rest is not an error.
TEST(FeedReader, KeepsAtMostAHundredItems) {
    std::string items;
    for (int i = 0; i < 130; ++i) items += "<item><title>t" + std::to_string(i) + "</title><link>https://n.example/" + std::to_string(i) + "</link></item>";
    const FeedRead read = ReadFeed(Rss(items), "https://n.example/");
    ASSERT_EQ(read.items.size(), kMaxFeedItems);
    EXPECT_EQ(read.items.back().title, "t99");
    EXPECT_EQ(read.error, "");
}

// A two-digit year is read in the 2000s, so "26" gives 2026. Day and month names come in English,
// French, German, Spanish and Dutch. Zone names such as EST, PST, CET and MEZ map to fixed
// offsets. Impossible dates such as 31 February or hour 25 are refused, as is year 0026. Fractions
// of a second are dropped, and a bare date means midnight UTC.
TEST(FeedReader, DatesInTheirManyForms) {
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"Sun, 13 Dec 2026 10:05:33 +0100", "2026-12-13T10:05:33+01:00"},
        {"Wed, 01 Jul 2026 23:59:59 -0930", "2026-07-01T23:59:59-09:30"},
        {"Sun, 13 dec 2026 10:05:33 +0100", "2026-12-13T10:05:33+01:00"},
        {"Sun, 31 Feb 2026 10:00:00 +0000", ""},
        {"Sun, 13 Dec 2026 25:00:00 +0000", ""},
        {"13 Dec 26 10:05 EST", "2026-12-13T10:05:00-05:00"},
        {"Sun, 3 Jan 2027 00:00:00 Z", "2027-01-03T00:00:00+00:00"},
        {"Dim, 13 déc. 2026 10:05:00 +0100", "2026-12-13T10:05:00+01:00"},
        {"mardi 3 mars 2026 08:00:00 CET", "2026-03-03T08:00:00+01:00"},
        {"Mo, 14 Dez 2026 07:15:00 MEZ", "2026-12-14T07:15:00+01:00"},
        {"Do, 5 März 2026 12:00:00 +01:00", "2026-03-05T12:00:00+01:00"},
        {"mar, 15 dic 2026 18:30:00 +0100", "2026-12-15T18:30:00+01:00"},
        {"vr, 11 okt 2026 09:00:00 +0200", "2026-10-11T09:00:00+02:00"},
        {"Dec 13, 2026 10:05:00 PST", "2026-12-13T10:05:00-08:00"},
        {"2026-12-13T10:05:00.123+05:30", "2026-12-13T10:05:00+05:30"},
        {"2026-12-13", "2026-12-13T00:00:00+00:00"},
        {"yesterday", ""},
        {"Sun, 32 Dec 2026 10:00:00 GMT", ""},
        {"Sun, 13 Dec 20926 10:00:00 +0100", ""},  // written back with four digits only
        {"0026-12-13T10:00:00Z", ""},
    };
    // A failed parse is compared as an empty string. Otherwise the instant and offset are written
    // back through IsoDate.
    for (const auto &[text, iso] : cases) {
        int64_t when = 0;
        int offset = 0;
        const bool ok = ParseFeedDate(text, when, offset);
        EXPECT_EQ(ok ? IsoDate(when, offset) : std::string(), iso) << text;
    }
    // 10:00 at +0100 and 09:00Z are one instant. ParseFeedDate's first output is therefore equal
    // for both, and the offset is kept apart in its second output.
    int64_t a = 0, b = 0;
    int o = 0;
    ASSERT_TRUE(ParseFeedDate("Sun, 13 Dec 2026 10:00:00 +0100", a, o));
    ASSERT_TRUE(ParseFeedDate("2026-12-13T09:00:00Z", b, o));
    EXPECT_EQ(a, b);  // the same moment whatever the offset
}

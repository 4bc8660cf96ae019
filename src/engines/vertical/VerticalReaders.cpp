// The newsgroup and software readers: straight walks over the page with the landmark
// matcher of the web readers' frame. "Skip" searches forward for a landmark, "Expect" needs
// it at once, "Capture" takes the text up to the next one.
#include "engines/vertical/VerticalReaders.h"

#include "engines/web/WebReadersFrame.h"
#include "toolkit/Misc.h"

#include <cstdlib>

namespace qm {

using readers::Frame;
using readers::Landmark;

namespace {

// True when `pattern` occurs anywhere in `text`, ignoring case.
bool HasNoCase(std::string_view text, std::string_view pattern) {
    return TMisc::FindNoCasePos(text, pattern) != std::string_view::npos;
}
// The trim runs after cleaning, so blanks left behind by removed markup are trimmed as well.
std::string CleanTrim(std::string_view field) { return Trim(CleanHtmlText(field)); }

const Landmark kGt(">");
const Landmark kLt("<");
const Landmark kDQ("\"");
const Landmark kDQGt("\">");
const Landmark kAHrefDQ("<a href=\"");

// "<" then `rest` at once; a mismatch goes back to waiting for "<".
bool SkipTag(Frame &f, const Landmark &rest) {
    // Each Skip moves to the next "<". Expect then needs `rest` right after it; on a mismatch the
    // loop resumes after that "<". The result is false only when no "<" remains.
    while (f.Skip(kLt))
        if (f.Expect(rest)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- newsgroups

void FindNewsPageLinks(std::string_view page, ReaderSink &sink) {
    static const Landmark start("href=/groups?q=");
    Frame f(page, sink, true);
    const std::string host = sink.SearchHost();
    std::string link;
    while (f.Skip(start)) {
        const size_t from = f.MatchPos(5);  // the "/" of "/groups"
        if (f.Next() < 0) return;           // the character after the landmark is taken
        // The link runs from the "/" of "/groups" up to the next ">". It is a path that gets
        // appended to the search host.
        if (!f.CaptureFrom(from, kGt, link)) return;
        // Only paging links are queued. "/groups?q=x&start=10" is queued;
        // "/groups?q=x&seld=3&start=10" and "/groups?q=x" are passed over.
        if (HasNoCase(link, "&seld=") || !HasNoCase(link, "&start=")) continue;
        const std::string address = host + Trim(link);
        sink.Queue().AddPage(address, "");
    }
}

void ParseNewsResults(std::string_view page, ReaderSink &sink) {
    static const Landmark sorted("Sorted by "), link("<a href=/groups?q="), endA("</a"), br("<br>"), fo("<fo"),
        cls("class="), endATag("</a>");
    Frame f(page, sink, true);
    // Nothing before "Sorted by " is read, so a page without it gives no rows.
    if (!f.Skip(sorted)) return;
    const std::string host = sink.SearchHost(), name = sink.EngineName();
    std::string raw, title, desc, group;
    // Every ">" is tried as the end of a tag that must be followed at once by the article link;
    // any other tag end is simply passed.
    while (f.Skip(kGt)) {
        if (!f.Expect(link)) continue;
        // Offset 8 of "<a href=/groups?q=" is the "/".
        const size_t from = f.MatchPos(8);  // the "/" of "/groups"
        if (f.Next() < 0) return;
        if (!f.CaptureFrom(from, kGt, raw)) return;
        const std::string address = host + Trim(raw);
        // The duplicate check uses the address, the news identity. A duplicate goes back to
        // scanning for ">" without reading its title.
        if (sink.IsDuplicateUrl(address)) continue;
        if (!f.Capture(endA, raw)) return;
        // A link around a picture is not an article (the tag is looked for before cleaning,
        // which would remove it).
        if (HasNoCase(raw, "<img ")) continue;
        title = CleanTrim(raw);
        // The description lies between the next "<br>" and "<fo". The newsgroup is the text after
        // the ">" that follows "class=", up to "</a>".
        if (!f.Skip(br) || !f.Capture(fo, raw)) return;
        desc = "... " + CleanTrim(raw);
        if (!f.Skip(cls) || !f.Skip(kGt) || !f.Capture(endATag, raw)) return;
        group = Trim(raw);
        // The values follow the news column order: Title, Newsgroups, Source, Description,
        // Address. A false from Add ends the whole read.
        if (!f.Add({title, group, name, desc, address})) return;
    }
}

// ---------------------------------------------------------------- C|NET

void FindCnetPageLinks(std::string_view page, ReaderSink &sink) {
    static const Landmark start("<a href=/downloads/0,"), dash("-"), zeroDash("0-"), amp("&");
    Frame f(page, sink, true);
    const std::string host = sink.SearchHost();
    while (f.Skip(start)) {
        // Offset 8 of "<a href=/downloads/0," is the "/".
        const size_t from = f.MatchPos(8);  // the "/" of "/downloads"
        if (f.Next() < 0) return;
        bool found = false;
        while (!found && f.Skip(dash)) found = f.Expect(zeroDash);
        if (!found) return;
        size_t ampAt = 0;
        // The address is cut at the first "&" followed by ">" or a blank. An "&" followed by any
        // other character stays inside the address, and the loop looks for the next one.
        for (;;) {
            if (!f.Skip(amp)) return;
            ampAt = f.MatchPos(0);
            const int c = f.Next();
            if (c < 0) return;
            if (c == '>' || c == ' ') break;
        }
        sink.Queue().AddPage(host + f.Field(from, ampAt + 1), "");
    }
}

namespace {

// The C|NET record walk. The search list composes Comments; the catalogue list keeps the
// text between "<s" and "</sp" as the Date and gives Rated and #Downloads columns of their own.
void ReadCnetRecords(std::string_view page, ReaderSink &sink, bool catalogue) {
    static const Landmark record("\"f\"><a href=\"/downloads/0-"), endA("</a"), endSp("</sp"),
        typeEnd = Landmark::Classes({"<", "/a", " t", "dh"}), s("<s"), aHref("<a href"), sp("<sp"), endTd("</td");
    Frame f(page, sink, true);
    const std::string host = sink.SearchHost(), name = sink.EngineName();
    std::string raw, title, desc, type, rating, downloads, size, date;
    while (f.Skip(record)) {
        // Offset 13 of "\"f\"><a href=\"/downloads" is the "/".
        const size_t from = f.MatchPos(13);  // the "/" of "/downloads"
        if (f.Next() < 0) return;
        if (!f.CaptureFrom(from, kDQGt, raw)) return;
        const std::string url = host + Trim(raw);
        if (!f.Capture(endA, raw)) return;
        title = CleanTrim(raw);
        // The identity is the title, the Name column, not the address, so two records with the
        // same name and different links keep only the first.
        if (sink.IsDuplicateUrl(title)) continue;
        if (!f.Skip(kDQGt) || !f.Capture(endSp, raw)) return;
        desc = CleanTrim(raw);
        if (!f.Skip(kDQGt) || !f.Capture(typeEnd, raw)) return;
        type = CleanTrim(raw);
        // The text between "<s" and the next "</sp" becomes the Date. Only the catalogue rows keep
        // it.
        if (!f.Skip(s) || !f.Skip(kDQGt) || !f.Capture(endSp, raw)) return;
        date = Trim(raw);
        if (!f.Skip(aHref) || !f.Skip(kGt) || !f.Capture(endA, raw)) return;
        rating = CleanTrim(raw);
        // A rating without "%" counts as no rating. Search rows then show "---" in its place.
        if (rating.find('%') == std::string::npos) rating.clear();
        if (!f.Skip(sp) || !f.Skip(kDQGt) || !f.Capture(endSp, raw)) return;
        downloads.clear();
        // Thousands separators are dropped, so "12,345" becomes "12345".
        for (char c : Trim(raw))
            if (c != ',') downloads += c;
        if (!f.Skip(kDQGt) || !f.Capture(endTd, raw)) return;
        size = Trim(raw);
        if (catalogue) {
            // Catalogue rows have eight columns: Name, Type, Size, Rated, #Downloads, Date,
            // Description, URL.
            if (!f.Add({title, type, size, rating, downloads, date, desc, url})) return;
            continue;
        }
        // For example, rating "85%" and downloads "1234" give "85% / 1234  (rated/#downloads)". An
        // empty rating gives "--- / 1234  (rated/#downloads)".
        const std::string comments = (rating.empty() ? "---" : rating) + " / " + downloads + "  (rated/#downloads)";
        // The Source column gets the engine name and HomePage stays empty, so actions on such a
        // row use its URL.
        if (!f.Add({title, type, size, comments, name, desc, url, ""})) return;
    }
}

bool EndsPopularList(std::string_view address) {
    return HasNoCase(address, ".list.list") || HasNoCase(address, ".list.next") || HasNoCase(address, ".list.prev");
}

const Landmark kPopularLink("<a href=\"/downloads/0-");

}  // namespace

void ParseCnetResults(std::string_view page, ReaderSink &sink) { ReadCnetRecords(page, sink, false); }

void ParseCatalogueList(std::string_view page, ReaderSink &sink) { ReadCnetRecords(page, sink, true); }

void FindPopularPageLinks(std::string_view page, ReaderSink &sink) {
    Frame f(page, sink, true);
    const std::string host = sink.SearchHost();
    std::string raw;
    while (f.Skip(kPopularLink)) {
        // Offset 9 of "<a href=\"/downloads/0-" is the "/".
        const size_t from = f.MatchPos(9);  // the "/" of "/downloads"
        if (f.Next() < 0) return;
        if (!f.CaptureFrom(from, kDQGt, raw)) return;
        const std::string address = host + raw;
        // Only the list navigation links are queued. Links to single programs are left to
        // ParsePopularList.
        if (HasNoCase(address, "list.list") || HasNoCase(address, "list.next") || HasNoCase(address, "list.prev"))
            sink.Queue().AddPage(address, "");
    }
}

void ParsePopularList(std::string_view page, ReaderSink &sink) {
    static const Landmark buy(">buy<"), endA("</a"), br("<br>"), os(">os:</b>"), se("se:</b>"), two("2>");
    Frame f(page, sink, true);
    const std::string host = sink.SearchHost();
    std::string raw, name, desc, type, downloads;
    // The rows start after the first ">buy<". A page without it gives none.
    if (!f.Skip(buy)) return;  // once per page
    while (f.Skip(kPopularLink)) {
        const size_t from = f.MatchPos(9);
        if (f.Next() < 0) return;
        if (!f.CaptureFrom(from, kDQGt, raw)) return;
        const std::string url = host + Trim(raw);
        // The first navigation link marks the end of this page's list. Returning ends the whole
        // read, not just this record.
        if (EndsPopularList(url)) return;  // the list of this page is over
        if (!f.Capture(endA, raw)) return;
        name = CleanTrim(raw);
        if (sink.IsDuplicateUrl(name)) continue;
        if (!f.Skip(br) || !f.Capture(br, raw)) return;
        // The description ends with the character two before the next "<br>" (the one just
        // before it is not part of it).
        desc = CleanTrim(std::string_view(raw).substr(0, raw.empty() ? 0 : raw.size() - 1));
        if (!f.Skip(os) || !f.Capture(kLt, raw)) return;
        // The OS text is appended to the description after "  -  ".
        desc += "  -  " + CleanTrim(raw);
        if (!f.Skip(se) || !f.Capture(kLt, raw)) return;
        type = CleanTrim(raw);
        // The downloads count is the text after the third "2>" that follows, up to the next "<". A
        // missing "2>" ends the read.
        for (int i = 0; i < 3; ++i)
            if (!f.Skip(two)) return;
        if (!f.Capture(kLt, raw)) return;
        downloads.clear();
        for (char c : Trim(raw))
            if (c != ',') downloads += c;
        // Size, Rated and Date stay empty for popular rows.
        if (!f.Add({name, type, "", "", downloads, "", desc, url})) return;
    }
}

// The page-link reader runs before the row reader on the same sink. There is no empty-page check
// here, unlike RunVerticalReaders.
void RunCatalogueReaders(bool popular, std::string_view page, ReaderSink &sink) {
    if (popular) {
        FindPopularPageLinks(page, sink);
        ParsePopularList(page, sink);
    } else {
        FindCnetPageLinks(page, sink);
        ParseCatalogueList(page, sink);
    }
}

// ---------------------------------------------------------------- TuCows

void FindTuCowsPageLinks(std::string_view page, ReaderSink &sink) {
    Frame f(page, sink, true);
    // A page link must start with this absolute prefix, so it is queued as written, without the
    // host in front.
    const std::string prefix = sink.SearchHost() + "/perl/tucowsSearch";
    // Only ASCII A to Z is folded, and only for the prefix comparison.
    auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    std::string link;
    while (f.Skip(kAHrefDQ)) {
        const size_t from = f.Pos();
        bool same = true;
        for (char want : prefix) {
            const int c = f.Next();
            if (c < 0) return;
            // On a mismatch the characters already taken stay consumed. The next search for `<a
            // href="` starts from there.
            if (lower(c) != lower((unsigned char)want)) {
                same = false;
                break;
            }
        }
        if (!same) continue;
        // The link captured runs from just after `<a href="` to the closing quote, so it includes
        // the prefix it matched.
        if (!f.CaptureFrom(from, kDQ, link)) return;
        if (!link.empty()) sink.Queue().AddPage(link, "");
    }
}

void ParseTuCowsResults(std::string_view page, ReaderSink &sink, const std::string &rated) {
    static const Landmark anchor("<a name="), b("<b>"), endB("</b>"), form("form:"), li("<li"), number("mber:</b>"),
        license("ense:"), l("<l"), sizeMark("size:"), homeMark("page:"), endTag("</"), descMark("tion:"),
        brMark("<br"), alt("alt=\"");
    Frame f(page, sink, true);
    const std::string name = sink.EngineName();
    std::string raw, title, platform, version, type, size, home, desc, rating;
    // Each record starts at "<a name=". Its address is the next `<a href="` link.
    while (f.Skip(anchor)) {
        if (!f.Skip(kAHrefDQ)) return;
        const size_t from = f.Pos();
        if (!f.Skip(kDQGt)) return;
        const size_t quote = f.MatchPos(0);
        // The link's last character is not part of the address.
        const std::string url = quote > from ? Trim(f.Field(from, quote - 1)) : std::string();
        if (!f.Skip(b) || !f.Capture(endB, raw)) return;
        title = CleanTrim(raw);
        if (!f.Skip(form) || !f.Capture(li, raw)) return;
        platform = CleanTrim(raw);
        if (!f.Skip(number) || !f.Capture(kLt, raw)) return;
        version = Trim(raw);
        // For example, "Editor" with version "2.1" becomes "Editor  (2.1)". Since this is the
        // identity, two versions of one program both stay.
        title += "  (" + version + ")";
        if (sink.IsDuplicateUrl(title)) continue;
        if (!f.Skip(license) || !f.Capture(l, raw)) return;
        type = CleanTrim(raw);
        if (!f.Skip(sizeMark) || !f.Capture(l, raw)) return;
        // The size is read in bytes and shifted down to whole KB. "150000" gives "146 KB"; text
        // that is not a number gives "0 KB".
        const long long bytes = std::strtoll(CleanTrim(raw).c_str(), nullptr, 10);
        size = std::to_string(bytes >> 10) + " KB";
        if (!f.Skip(homeMark) || !f.Skip(kDQGt) || !f.Capture(endTag, raw)) return;
        home = Trim(raw);
        if (!f.Skip(descMark) || !f.Capture(brMark, raw)) return;
        desc = CleanTrim(raw);
        if (!f.Skip(alt) || !f.Capture(kDQ, raw)) return;
        rating = Trim(raw);
        // The comments read as the platform, then the caption passed in (by default "Rated"), then
        // the alt text of the rating picture.
        const std::string comments = platform + " / " + rated + "  " + rating;
        if (!f.Add({title, type, size, comments, name, desc, url, home})) return;
    }
}

void RunVerticalReaders(VerticalEngine engine, std::string_view page, ReaderSink &sink, const std::string &rated) {
    // An empty page runs no reader, and VerticalEngine::None runs none either.
    if (page.empty()) return;
    switch (engine) {
    case VerticalEngine::News:
        FindNewsPageLinks(page, sink);
        ParseNewsResults(page, sink);
        break;
    case VerticalEngine::Cnet:
        FindCnetPageLinks(page, sink);
        ParseCnetResults(page, sink);
        break;
    case VerticalEngine::TuCows:
        FindTuCowsPageLinks(page, sink);
        ParseTuCowsResults(page, sink, rated);
        break;
    case VerticalEngine::None: break;
    }
}

// ---------------------------------------------------------------- detail pages

namespace {

// A sink for detail pages. It has no host or name, refuses every row and reports no duplicates, so
// only its KeepReading answer matters.
class PumpSink : public ReaderSink {
public:
    explicit PumpSink(const std::function<bool()> &keep) : keep_(keep) {}
    std::string SearchHost() const override { return {}; }
    std::string EngineName() const override { return {}; }
    PageQueue &Queue() override { return queue_; }
    bool IsDuplicateUrl(std::string_view) const override { return false; }
    bool AddResult(ResultRow) override { return false; }
    // An empty function means reading goes on to the end.
    bool KeepReading() override { return !keep_ || keep_(); }

private:
    // This holds a reference to the caller's function, so it must outlive the sink. In
    // ReadSoftwareDetailPage it is the parameter, which does.
    const std::function<bool()> &keep_;
    PageQueue queue_;
};

}  // namespace

SoftwareDetail ReadSoftwareDetailPage(std::string_view page, const std::string &host,
                                      const std::function<bool()> &keepReading) {
    static const Landmark basic("dlhtmlbasic"), slashLink("a href=/"), sites("d sites</a"), hrefDQ("a href=\""),
        specs("specs</a"), opinionEnd("\">r"), description("description<"), br("<br>"), fo("</fo");
    SoftwareDetail d;
    if (page.empty()) return d;
    // The whole page is searched before the walk. This decides whether the opinions link is looked
    // for at all.
    d.mentionsOpinions = HasNoCase(page, "opinions");
    PumpSink sink(keepReading);
    Frame f(page, sink, true);
    std::string raw;
    if (!f.Skip(basic) || !SkipTag(f, slashLink)) return d;
    // After SkipTag the last match is "a href=/", whose offset 7 is the "/". The download link
    // runs from there to the next ">".
    if (!f.CaptureFrom(f.MatchPos(7), kGt, raw)) return d;
    d.download = host + Trim(raw);
    if (!f.Skip(sites) || !SkipTag(f, hrefDQ) || !f.Capture(kDQGt, raw)) return d;
    d.author = host + Trim(raw);
    // Without the word "opinions" anywhere, this link stays empty and the walk goes straight on to
    // the description.
    if (d.mentionsOpinions) {
        if (!f.Skip(specs) || !SkipTag(f, hrefDQ) || !f.Capture(opinionEnd, raw)) return d;
        d.opinions = host + Trim(raw);
    }
    // Each early return keeps the fields already found. The description capture stops after
    // kMaxDetailDescription characters even without "</fo".
    if (!f.Skip(description) || !f.Skip(br) || !f.CaptureFrom(f.Pos(), fo, raw, kMaxDetailDescription)) return d;
    std::string text = CleanHtmlText(Trim(raw));
    // After cleaning, whatever runs from "<FONT" to ">" and then from "<A HREF" to ">" is removed.
    text = TMisc::RemoveBetween(text, "<FONT", ">");
    d.description = TMisc::RemoveBetween(text, "<A HREF", ">");
    return d;
}

// ---------------------------------------------------------------- collecting

VerticalParsed ParseVerticalPage(VerticalEngine engine, const std::string &host, std::string_view page) {
    std::string h = host, name;
    const bool news = engine == VerticalEngine::News;
    // Any engine other than News and C|NET, None included, is named "TuCows".
    if (news) name = kNewsEngineName;
    else name = engine == VerticalEngine::Cnet ? "C|NET" : "TuCows";
    // An empty host falls back to the engine's own search host: slot 0 for C|NET, slot 1
    // otherwise.
    if (h.empty()) h = news ? NewsSearchHost() : SoftwareSearchHost(engine == VerticalEngine::Cnet ? 0 : 1);
    VerticalCollectingSink sink(h, name, news ? size_t(kNewsColumns) : size_t(kPrgColumns),
                                news ? size_t(kNewsAddress) : size_t(kPrgName));
    // The queue already holds a first page, as in a running search. Index 0 is therefore skipped
    // below, so `pages` lists only what the readers queued.
    sink.Queue().Append("http://unrelated.example/first-page", "ON");
    RunVerticalReaders(engine, page, sink);
    VerticalParsed out;
    out.rows = sink.Rows();
    for (size_t i = 1; i < sink.Queue().size(); ++i) out.pages.push_back(sink.Queue()[i].address);
    return out;
}

VerticalParsed ParseCataloguePage(bool popular, const std::string &host, std::string_view page) {
    // Eight catalogue columns, identity Name at 0. Unlike ParseVerticalPage, an empty host is used
    // as it is.
    VerticalCollectingSink sink(host, "C|NET", 8, 0);
    sink.Queue().Append("http://unrelated.example/first-page", "ON");
    RunCatalogueReaders(popular, page, sink);
    VerticalParsed out;
    out.rows = sink.Rows();
    for (size_t i = 1; i < sink.Queue().size(); ++i) out.pages.push_back(sink.Queue()[i].address);
    return out;
}

}  // namespace qm

#pragma once
// Applying a compiled template to a result page.
//
// The matcher walks the page once, forward, segment after segment: each segment's end
// landmark is sought (letters in either case; tab, CR and LF are passed over and read as
// blanks), and the text passed over is the segment's capture. After the last segment the
// record is complete and the walk starts again with the first segment.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/web/TemplateDefinition.h"
#include "engines/web/WebReaders.h"

namespace qm {

// The part of a page a template is applied to: positions [start, stop).
struct TemplateArea {
    size_t start = 0;
    size_t stop = 0;
};

// Start of an area: right after the first occurrence of `landmark` (ignoring case);
// 0 when the landmark is empty or absent.
size_t FindAreaStart(std::string_view page, std::string_view landmark);

// End of an area: the first character of the first occurrence of `landmark` at or after
// `from`; the page length when the landmark is empty or absent.
size_t FindAreaStop(std::string_view page, std::string_view landmark, size_t from = 0);

TemplateArea FindArea(std::string_view page, std::string_view startAt, std::string_view stopAt);

// The four values of one record, after cleaning.
struct TemplateRecord {
    std::string link, title, text, location;
    std::vector<std::string> cells;  // the row of another kind's list, once made (KindRows)
};

// Rows of another kind's list than the web list (software, forums, MP3, newsgroups): the
// list's columns by their English names, in order, and a row's identity as the list's
// duplicate test reads it (its name, URL or address).
struct KindRows {
    std::vector<std::string> columns;
    std::function<std::string(const ResultRow &)> identity;
    std::string lang = "en";  // [LANG] in column templates
};

// Walks `area` of `page` with `segments`, handing each complete record to `onRecord`
// (which returns false to stop). `keepReading` is called before positions 0, 512, 1024, ...
// of the area; false ends the walk at once. Captures are cut to kMaxField bytes, links and
// locations to `linkLimit` when that is more.
void WalkTemplate(std::string_view page, TemplateArea area, const TemplateSegments &segments,
                  std::string_view baseUrl, const std::function<bool()> &keepReading,
                  const std::function<bool(TemplateRecord &)> &onRecord, size_t linkLimit = kMaxField);

// Longest link a definition that unwraps click-through links captures (they carry the
// real address inside, often beyond kMaxField).
inline constexpr size_t kMaxWrappedLink = 4096;

// The row rule: a record with a title and a description makes a row when it has a link;
// any other record makes a row when it has a location.
bool RecordMakesRow(const TemplateRecord &record);

// The row of a record: Site = title, Location = link, Source = engine name,
// Description = description, URL = location.
ResultRow RecordRow(const TemplateRecord &record, const std::string &engineName);

// Offers one record of a definition to the list: unwrapped and cleaned as the definition
// says (FinishRecord), then added when it makes a row (a JSON record: a title and a link)
// whose address is new. With `kind`, the row is one of that kind's list (KindCells, unless the
// record has its cells already) and is added when its first column and its identity are
// not empty and the identity is new. Returns whether to read on; `added` counts the rows added.
bool OfferRecord(const TWebBot &bot, TemplateRecord &record, ReaderSink &sink, int &added,
                 const KindRows *kind = nullptr);

// Fills the result list from the link area of a page with the definition's link template.
// A row whose address is already listed is left out; the sink counts each row added and
// applies the result limit (AddResult false stops matching). Returns the rows added.
int MatchTemplate(const TWebBot &bot, std::string_view page, ReaderSink &sink, const KindRows *kind = nullptr);

// Follows further result pages: applies the next template to the next-page area and
// queues the address of every record found (the link, else the location), made absolute
// against `pageAddress`. A page on which a given NextAreaStartAt does not occur has no
// further pages. Returns the number of addresses newly queued.
int MatchNextTemplate(const TWebBot &bot, std::string_view page, std::string_view pageAddress,
                      ReaderSink &sink);

// `link` made absolute against the address of the page it was found on. Absolute
// addresses and anything the page address gives no base for come back unchanged.
std::string ResolveAgainst(std::string_view pageAddress, std::string_view link);

}  // namespace qm

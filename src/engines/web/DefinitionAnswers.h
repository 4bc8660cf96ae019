#pragma once
// Reading what a defined engine's service answered, beyond the templates: JSON answers by
// field names, click-through links made back into the real addresses, and answers that
// mean the service refused us.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/web/TemplateDefinition.h"
#include "engines/web/TemplateMatch.h"

namespace qm {

// A field's raw value by name (of a record, of a JSON element, or an answer's header); ""
// when absent.
using FieldLookup = std::function<std::string(std::string_view name)>;

// The real address behind a click-through link, as the definition's unwrapping says; the
// link itself when it is not one (or what it hides is no http(s) address).
std::string UnwrapLink(const LinkUnwrap &unwrap, std::string_view link);

// The results of a JSON answer: the array at the definition's ResultList path (the answer
// itself when the path is empty), each element read through its columns. Titles and texts
// lose their markup (HtmlToPlainText); a field that is an array is the text of its parts
// joined (each a string, or an object's "value" or "text"). A link is the LinkField's value,
// else the LinkFrom template with "[name]" replaced by the encoded field of that name and
// "[LANG]" by `lang`. An answer that is no JSON, or has no array there, gives nothing, and
// `readable` (when given) false.
//
// With `kind`, each record also gets the cells of that kind's row (KindCells over the
// element's fields, Source = `engineName`), and is kept whatever its title and link.
std::vector<TemplateRecord> ReadJsonRecords(const TWebBot &bot, std::string_view answer, std::string_view lang,
                                            bool *readable = nullptr, const KindRows *kind = nullptr,
                                            std::string_view engineName = {});

// The fields of a record matched on a page: "title", "link", "text", "location".
FieldLookup RecordFields(const TemplateRecord &record);

// The cells of a row of another kind's list, in the order of `columns` (the list's English
// column names). A column is filled by the definition's "Column.<name>" template whose name
// equals the column's or its first word (case and punctuation ignored), else: the first
// column by "[title]", URL and Address by "[link]", Description by "[text]". Source is
// always `engineName`.
//
// A template is text with "[field]" placeholders (dotted paths in JSON answers, "[LANG]" the
// language code), and alternatives separated by "||": the first whose every placeholder has
// a value is taken, else the cell stays empty. "[field:MB]" writes a number of bytes as
// megabytes ("4.2 MB"); "[field:N]" cuts the value to about N bytes at a blank ("…" added).
// JSON values lose their markup (HtmlToPlainText). In URL, Address and HomePage columns a
// placeholder inside a longer template is percent-encoded (EncodeLinkField with BlankAs).
std::vector<std::string> KindCells(const TWebBot &bot, const std::vector<std::string> &columns,
                                   const FieldLookup &field, std::string_view engineName, std::string_view lang);

// Why an answer of `status` with body `page` says the service blocked us ("" when it does
// not): a status among BlockStatus, or a page holding a BlockMarker. Ask only about answers
// that gave no row, since a query may hold a marker word.
// A 429 answer, and a 403 or 429 whose X-RateLimit-Remaining header is 0, are rate limits
// whatever the definition lists. `header` gives the answer's headers by name.
std::string BlockedAnswer(const TWebBot &bot, int status, std::string_view page, const FieldLookup &header = {});

// When a service that refused us says we may ask again, in seconds since the epoch (0 when
// it does not say): its Retry-After header (seconds or an HTTP date), its X-RateLimit-Reset
// when X-RateLimit-Remaining is 0 (seconds since the epoch), else a number of seconds its
// answer names ("more requests available in 3600 seconds"). At most a day from `now`.
int64_t RetryTimeOf(const FieldLookup &header, std::string_view page, int64_t now);

// The seconds a JSON answer asks us to wait before the next request, at the definition's
// BackoffField (0 when it has none or the answer does not say).
int64_t BackoffSeconds(const TWebBot &bot, std::string_view answer);

// A record of a defined engine made ready for the list: its link unwrapped and, for
// PlainText definitions, every tag gone from title and text. False when it is no result: a
// link that hides no address where the definition says only such links are results.
bool FinishRecord(const TWebBot &bot, TemplateRecord &record);

}  // namespace qm

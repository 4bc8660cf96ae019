#pragma once
// Reading what a defined engine's service answered, beyond the templates: JSON answers by
// field names, click-through links made back into the real addresses, and answers that
// mean the service refused us.
#include <string>
#include <string_view>
#include <vector>

#include "engines/web/TemplateDefinition.h"
#include "engines/web/TemplateMatch.h"

namespace qm {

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
std::vector<TemplateRecord> ReadJsonRecords(const TWebBot &bot, std::string_view answer, std::string_view lang,
                                            bool *readable = nullptr);

// Why an answer of `status` with body `page` says the service blocked us ("" when it does
// not): a status among BlockStatus, or a page holding a BlockMarker. Ask only about answers
// that gave no row, since a query may hold a marker word.
std::string BlockedAnswer(const TWebBot &bot, int status, std::string_view page);

// A record of a defined engine made ready for the list: its link unwrapped and, for
// PlainText definitions, every tag gone from title and text. False when it is no result: a
// link that hides no address where the definition says only such links are results.
bool FinishRecord(const TWebBot &bot, TemplateRecord &record);

}  // namespace qm

/*
 * Implements the in-memory sink and the path behind quillmar-cli parse. ParseEnginePage finds an
 * engine row, runs its readers over one page into a CollectingSink, and returns the rows together
 * with the page addresses queued during the read; FormatParseJson and FormatParseTsv then write
 * these with every field converted to UTF-8 through DisplayText.
 */
#include "engines/web/WebReadersSink.h"

#include <QString>

#include "engines/web/WebEngineTable.h"
#include "toolkit/DisplayText.h"
#include "toolkit/JsonText.h"

namespace qm {

namespace {

std::string Utf8(std::string_view bytes) { return DisplayText(bytes).toStdString(); }

void JsonString(std::string &out, std::string_view bytes) { AppendJsonString(out, Utf8(bytes)); }

// Escaping keeps tabs and line breaks out of a field, so they only ever separate fields and rows.
void TsvField(std::string &out, std::string_view bytes) {
    for (char c : Utf8(bytes)) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
}

// A row with fewer than five sub-items prints empty strings for the missing columns.
const std::string &SubItem(const ResultRow &row, size_t i) {
    static const std::string empty;
    return i < row.subItems.size() ? row.subItems[i] : empty;
}

}  // namespace

bool CollectingSink::IsDuplicateUrl(std::string_view url) const { return identities_.Contains(url); }

// The row is padded or cut to columns_ before its identity is read. A duplicate gets no caption
// and is not kept, but it still reaches the limit test: with limit 2 and two rows held, every call
// returns false. Captions number the kept rows from 1.
bool CollectingSink::AddResult(ResultRow row) {
    row.image = -1;
    row.subItems.resize(columns_);
    const std::string identity = identity_ == kAddressIdentity ? row.Address() : row.subItems[identity_];
    if (!identities_.Contains(identity)) {
        row.caption = std::to_string(rows_.size() + 1);
        identities_.Add(identity);
        rows_.push_back(std::move(row));
    }
    return limit == 0 || rows_.size() < limit;
}

// With stopAtPump 3, the calls at positions 0 and 512 return true and the one at 1024 returns
// false.
bool CollectingSink::KeepReading() {
    ++pumps;
    return stopAtPump == 0 || pumps < stopAtPump;
}

void CollectingSink::ClearRows() {
    rows_.clear();
    identities_.Clear();
}

// The name is tried first; only one to three digits are then read as a selector, so "7" finds
// selector 7 but "0007" does not.
bool ParseEnginePage(std::string_view engine, const std::string &host, std::string_view page, ParsedPage &out) {
    const auto table = BuildWebEngineTable();
    int row = FindWebEngineByName(table, std::string(engine));
    if (row < 0 && !engine.empty() && engine.size() <= 3 &&
        engine.find_first_not_of("0123456789") == std::string_view::npos)
        row = FindWebEngineBySelector(table, std::stoi(std::string(engine)));
    if (row < 0 || row >= kWebEngineCount) return false;

    // An empty host falls back to the service root of the host key at this table row.
    CollectingSink sink(host.empty() ? ServiceRoot(WebEngineHostKeys()[size_t(row)]) : host, table[size_t(row)].name);
    // One page already in the queue, as the engine's first page is during a search.
    sink.Queue().Append("http://unrelated.example/first-page", "ON");
    // Addresses the page-link reader queues come after this index, so the seeded page never
    // appears in out.pages.
    const size_t seeded = sink.Queue().size();
    RunReaders(table[size_t(row)].selector, page, sink);

    out.rows = sink.Rows();
    out.pages.clear();
    for (size_t i = seeded; i < sink.Queue().size(); ++i) out.pages.push_back(sink.Queue()[i].address);
    return true;
}

// Empty lists are written as "[]" on one line; otherwise each entry sits on its own indented line,
// with keys in column order.
std::string FormatParseJson(const std::vector<ResultRow> &rows, const std::vector<std::string> &pages) {
    static const char *keys[] = {"site", "location", "source", "description", "url"};
    std::string out = "{\"rows\": [";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",\n  {" : "\n  {";
        for (size_t i = 0; i < 5; ++i) {
            if (i) out += ", ";
            out += '"';
            out += keys[i];
            out += "\": ";
            JsonString(out, SubItem(rows[r], i));
        }
        out += '}';
    }
    out += rows.empty() ? "],\n \"pages\": [" : "\n ],\n \"pages\": [";
    for (size_t p = 0; p < pages.size(); ++p) {
        out += p ? ",\n  " : "\n  ";
        JsonString(out, pages[p]);
    }
    out += pages.empty() ? "]}\n" : "\n ]}\n";
    return out;
}

std::string FormatParseTsv(const std::vector<ResultRow> &rows, const std::vector<std::string> &pages) {
    std::string out;
    for (const auto &row : rows) {
        for (size_t i = 0; i < 5; ++i) {
            if (i) out += '\t';
            TsvField(out, SubItem(row, i));
        }
        out += '\n';
    }
    for (const auto &page : pages) {
        TsvField(out, page);
        out += '\n';
    }
    return out;
}

}  // namespace qm

#pragma once
// What the newsgroup and software subcommands share: the rows as JSON or TSV and the
// engines' outcome.
#include "cli/WebCli.h"
#include "engines/vertical/VerticalFeatures.h"
#include "engines/web/HttpClientAdapter.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <string>
#include <vector>

namespace qm::cli {

// "--rows 3,1,2" -> {3, 1, 2} as typed; false for anything but positive numbers. Rows chosen
// this way are a selection: they are taken in list order, once each.
inline bool ParseRows(const std::string &text, std::vector<int> &rows) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 9) return false;
        const int n = std::stoi(part);
        if (n < 1) return false;
        rows.push_back(n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !rows.empty();
}

inline const std::vector<const char *> &VerticalKeys(bool news) {
    static const std::vector<const char *> newsKeys = {"title", "newsgroups", "source", "description", "address"};
    static const std::vector<const char *> prgKeys = {"name",   "type",        "size", "comments",
                                                      "source", "description", "url",  "homepage"};
    return news ? newsKeys : prgKeys;
}

// {"rows": [...], then "pages" (when given) or "engines" (when given)} or TSV lines: the
// rows' fields, then one line per page. The "Nothing found for" notice (no caption) is no row.
inline std::string FormatVerticalRows(const std::vector<const char *> &keys, const std::vector<ResultRow> &rows,
                                      const std::vector<std::string> *pages, bool json,
                                      const std::vector<EngineReport> *engines = nullptr) {
    std::string out;
    if (!json) {
        for (const auto &r : rows) {
            if (r.caption.empty()) continue;
            for (size_t i = 0; i < keys.size(); ++i)
                out += (i ? "\t" : "") + TsvField(i < r.subItems.size() ? r.subItems[i] : std::string());
            out += "\n";
        }
        if (pages)
            for (const auto &p : *pages) out += TsvField(p) + "\n";
        return out;
    }
    out = "{\"rows\": [";
    bool first = true;
    for (const auto &r : rows) {
        if (r.caption.empty()) continue;
        out += first ? "\n  {" : ",\n  {";
        for (size_t i = 0; i < keys.size(); ++i)
            out += std::string(i ? ", " : "") + "\"" + keys[i] + "\": " +
                   JsonString(i < r.subItems.size() ? r.subItems[i] : std::string());
        out += "}";
        first = false;
    }
    out += first ? "]" : "\n ]";
    if (pages) {
        out += ",\n \"pages\": [";
        for (size_t i = 0; i < pages->size(); ++i) out += (i ? ",\n  " : "\n  ") + JsonString((*pages)[i]);
        out += pages->empty() ? "]" : "\n ]";
    }
    if (engines) {
        out += ",\n \"engines\": [";
        first = true;
        for (const auto &e : *engines) {
            out += std::string(first ? "\n" : ",\n") + "  {\"name\": " + JsonString(e.name) +
                   ", \"pages\": " + std::to_string(e.pages) + ", \"results\": " + std::to_string(e.results) +
                   ", \"status\": " + JsonString(e.status) + ", \"ms\": " +
                   (e.ms < 0 ? std::string("null") : std::to_string(e.ms)) + ", \"bytes\": " + std::to_string(e.bytes) +
                   ", \"duplicates\": " + std::to_string(e.duplicates) +
                   ", \"error\": " + (e.error.empty() ? std::string("null") : JsonString(e.error)) +
                   ", \"origin\": " + JsonString(e.origin.empty() ? "built-in" : e.origin) +
                   ", \"note\": " + (e.note.empty() ? std::string("null") : JsonString(e.note)) + "}";
            first = false;
        }
        out += first ? "]" : "\n ]";
    }
    return out + "}\n";
}

inline std::string FormatVerticalRows(bool news, const std::vector<ResultRow> &rows,
                                      const std::vector<std::string> *pages, bool json,
                                      const std::vector<EngineReport> *engines = nullptr) {
    return FormatVerticalRows(VerticalKeys(news), rows, pages, json, engines);
}

// The surroundings of a vertical search run from the command line: the session's data root,
// clients with the options' proxy and bounds, alerts on stderr, no sounds.
inline VerticalHost CliVerticalHost(const WebCliSession &session, const char *command) {
    VerticalHost h;
    const ProxySettings proxy = ProxyFrom(session.Opts());
    const HttpLimits limits = LimitsFrom(session.Opts());
    h.makeClient = MakeHttpClientFactory([proxy] { return proxy; }, [limits] { return limits; });
    const std::string root = session.Root();
    h.dataRoot = [root] { return root; };
    h.alert = [command](const std::string &m) { std::fprintf(stderr, "quillmar-cli %s: %s\n", command, m.c_str()); };
    h.mute = [] { return true; };
    h.liveEngines = true;
    return h;
}

// After a search: prints the rows and engines (the built-in rows, then the live engines of
// `live` when given), the notice on stderr. Exit status 0, or 3 when no engine answered or
// none could run (a retired row's note, such as "no public newsgroup search service", says why).
inline int FinishVerticalRun(const std::vector<const char *> &keys, VerticalSearchController &c,
                             const std::string &format, LiveKindEngines *live = nullptr) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto &rows = c.List().Rows();
    std::vector<EngineReport> engines = c.Report();
    if (live)
        for (const auto &r : live->Engines().Report()) engines.push_back(r);
    std::string failure = SearchFailure(c.Status());
    if (c.Status().Taking() == 0)
        for (const auto &e : engines)
            if (e.retired && !e.note.empty()) failure = e.note;
    std::string out = FormatVerticalRows(keys, rows, nullptr, format == "json", &engines);
    if (format == "json") out = WithJsonError(std::move(out), failure);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (rows.size() == 1 && rows[0].caption.empty())
        std::fprintf(stderr, "%s\n", Shown(rows[0].subItems[0]).c_str());
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", c.Status().Taking() == 0 ? failure.c_str()
                                                               : SearchStatusText(c.Status(), false, 0).c_str());
        return 3;
    }
    return 0;
}

inline int FinishVerticalRun(bool news, VerticalSearchController &c, const std::string &format,
                             LiveKindEngines *live = nullptr) {
    return FinishVerticalRun(VerticalKeys(news), c, format, live);
}

}  // namespace qm::cli

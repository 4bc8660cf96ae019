/*
 * Reads the central bank's reference-rate XML into dated days of rates per euro, then answers
 * questions on those days: the cross rate between two currencies, a date written out in words, and
 * the day in force on a given date. ParseEcbRates walks only the Cube elements and counts how deep
 * they nest, so a file cut short can lose just its unfinished day. The helpers in the anonymous
 * namespace check the shape of dates, rate texts and currency codes. EcbDayOn relies on YYYY-MM-DD
 * strings sorting in calendar order.
 */
#include "tools/EcbRates.h"

#include <QXmlStreamReader>

#include <charconv>
#include <cmath>

namespace qm {

namespace {

// Checks only the shape, four digits, dash, two digits, dash, two digits, so "2026-13-45" passes;
// EcbLongDate checks the month range itself.
bool IsIsoDate(std::string_view d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    return true;
}

// Blanks and tabs are trimmed first because from_chars accepts no leading white space; trailing
// text, infinities, NaN, zero and negatives give nothing, so "1.08x" and "0" are both rejected.
std::optional<double> ReadRate(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v <= 0) return std::nullopt;
    return v;
}

// Exactly three letters A to Z; the caller uppercases the code before this check.
bool IsCode(std::string_view c) {
    if (c.size() != 3) return false;
    for (char ch : c)
        if (ch < 'A' || ch > 'Z') return false;
    return true;
}

}  // namespace

std::vector<EcbDay> ParseEcbRates(std::string_view xml) {
    std::vector<EcbDay> days;
    QXmlStreamReader r(QByteArray(xml.data(), qsizetype(xml.size())));
    EcbDay *day = nullptr;
    int depth = 0, dayDepth = -1;  // Cube elements open; the open day's level (-1: none open)
    while (!r.atEnd()) {
        const auto token = r.readNext();
        // A self-closing Cube yields a start and an end token. Trace: outer Cube opens at depth 1,
        // the dated Cube at 2 sets dayDepth 1, a rate Cube goes to 3 and back to 2, and the dated
        // Cube's end brings depth to 1, equal to dayDepth, which marks the day complete.
        if (token == QXmlStreamReader::EndElement && r.name() == u"Cube" && --depth == dayDepth) dayDepth = -1;
        if (token != QXmlStreamReader::StartElement || r.name() != u"Cube") continue;
        ++depth;
        const auto attrs = r.attributes();
        if (attrs.hasAttribute("time")) {
            const std::string date = attrs.value("time").toString().trimmed().toStdString();
            // A day with a malformed date is still added, so its rate Cubes attach to it and not
            // to the previous day; the erase_if below removes it.
            days.push_back({IsIsoDate(date) ? date : std::string(), {}});
            day = &days.back();
            dayDepth = depth - 1;
        } else if (day && attrs.hasAttribute("currency") && attrs.hasAttribute("rate")) {
            const std::string code = attrs.value("currency").toString().trimmed().toUpper().toStdString();
            const auto rate = ReadRate(attrs.value("rate").toString().toStdString());
            // EUR is never stored because EcbCrossRate treats it as 1; a code repeated within one
            // day keeps its last rate.
            if (IsCode(code) && rate && code != "EUR") day->rates[code] = *rate;
        }
    }
    // A file cut short keeps the days read before the fault; the day it broke off in may lack
    // rates the bank published, so it goes.
    if (r.hasError() && dayDepth >= 0 && !days.empty()) days.pop_back();
    // Runs after the cut-short check so the day dropped there is not counted twice; a file with no
    // dated Cube ends up empty.
    std::erase_if(days, [](const EcbDay &d) { return d.date.empty() || d.rates.empty(); });
    return days;
}

std::optional<double> EcbCrossRate(const EcbDay &day, std::string_view from, std::string_view to) {
    auto perEuro = [&](std::string_view code) -> std::optional<double> {
        if (code == "EUR") return 1.0;
        const auto it = day.rates.find(std::string(code));
        if (it == day.rates.end()) return std::nullopt;
        return it->second;
    };
    const auto f = perEuro(from), t = perEuro(to);
    if (!f || !t) return std::nullopt;
    // Both rates are per euro, so dividing converts. With USD 1.08 and GBP 0.85, from USD to GBP
    // gives 0.85 / 1.08, about 0.787; EUR to EUR gives 1.
    return *t / *f;
}

std::string EcbLongDate(std::string_view d) {
    static const char *months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    if (!IsIsoDate(d)) return std::string(d);
    const int month = (d[5] - '0') * 10 + (d[6] - '0');
    const int dayOfMonth = (d[8] - '0') * 10 + (d[9] - '0');
    // A month outside 1 to 12 or day "00" returns the text as given, which keeps months[month - 1]
    // in range.
    if (month < 1 || month > 12 || dayOfMonth < 1) return std::string(d);
    // to_string drops the leading zero: "2026-03-05" becomes "5 March 2026".
    return std::to_string(dayOfMonth) + " " + months[month - 1] + " " + std::string(d.substr(0, 4));
}

const EcbDay *EcbDayOn(const std::vector<EcbDay> &days, std::string_view date) {
    const EcbDay *best = nullptr;
    for (const auto &d : days)
        if (d.date <= date && (!best || d.date > best->date)) best = &d;
    return best;
}

}  // namespace qm

#pragma once
// The European Central Bank's euro reference rates: the daily file (one day) and the 90-day
// file (one block per working day), both the same XML: a <Cube time="YYYY-MM-DD"> per day
// holding <Cube currency="USD" rate="1.0842"/> per currency, rates in units per euro.
// Attributes come single- or double-quoted; both read the same.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct EcbDay {
    std::string date;                      // "YYYY-MM-DD" as the file gives it
    std::map<std::string, double> rates;   // code -> units per euro (EUR itself not listed)
};

// Every day of a file, newest first as the files list them. A day without a valid date or
// without a rate is left out; an unreadable file gives none.
std::vector<EcbDay> ParseEcbRates(std::string_view xml);

// Units of `to` for one unit of `from`, through the euro; nothing when either is not
// published that day.
std::optional<double> EcbCrossRate(const EcbDay &day, std::string_view from, std::string_view to);

// "12 December 2026" for "2026-12-12"; the text itself when it is no such date.
std::string EcbLongDate(std::string_view isoDate);

// The day of `date` in a list (newest first), or the newest day before it when the bank
// published nothing that day (a week-end, a holiday); nothing when it is older than all.
const EcbDay *EcbDayOn(const std::vector<EcbDay> &days, std::string_view date);

}  // namespace qm

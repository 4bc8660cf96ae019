// Readers of today's tool services on any bytes: ECB rate files, the RDAP bootstrap file and
// answers, port-43 WHOIS text, Nominatim and OSRM answers and the plan rows made of them.
#include "tools/EcbRates.h"
#include "tools/OsmRoute.h"
#include "tools/Rdap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
void NoControlBytes(const std::string &s) {
    for (unsigned char c : s)
        if (c < 32) __builtin_trap();  // one memo line or list row each
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    for (const auto &day : qm::ParseEcbRates(in))
        for (const auto &[code, rate] : day.rates)
            if (code.size() != 3 || !std::isfinite(rate) || rate <= 0) __builtin_trap();
    if (const auto server = qm::RdapServerFor(in, "example.com"))
        if (server->empty() || server->back() != '/' || server->rfind("http", 0) != 0) __builtin_trap();
    qm::RdapAnswer a = qm::ParseRdapAnswer(in);
    qm::MergeRegistrarAnswer(a, a);
    for (const auto &line : qm::RdapMemoLines(a)) NoControlBytes(line);
    for (const auto &line : qm::WhoisTextLines(in))
        if (line.find('\n') != std::string::npos) __builtin_trap();
    qm::ParseWhoisText(in);
    qm::DomainToAscii(in);
    qm::ParseNominatimAnswer(in);
    for (const auto &route : qm::ParseOsrmAnswer(in).routes)
        for (const auto &row : qm::OsrmPlanRows(route, size % 2)) NoControlBytes(row.step), NoControlBytes(row.distance);
    return 0;
}

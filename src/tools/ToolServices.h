#pragma once
// Which service a tool asks: today's (ECB rates, RDAP/WHOIS, OpenStreetMap) or the classic
// one of the service-host table. "auto" takes the classic service when the run routes its
// host somewhere on purpose (the demo, --connect-to), otherwise today's; the demo shows
// today's services when they are chosen by name.
#include "search/HttpClientPort.h"

#include <string>
#include <string_view>

namespace qm {

class Options;

// Bounded clients with the proxy and idle time-out of the options, as every tool asks.
HttpClientFactory ToolClientFactory(const Options &opt);

enum class ToolService { Today, Classic };

// `choice`: "auto" (or empty), "classic", or a name of today's service ("ecb", "rdap",
// "whois", "osrm"). `classicHostKey`: the classic service's row in the host table.
ToolService ChooseToolService(std::string_view choice, std::string_view classicHostKey);

}  // namespace qm

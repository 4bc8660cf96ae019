/*
 * Makes the bounded HTTP clients the tools share and picks a tool's service: "classic" or any
 * other non-"auto" name decides directly, while "auto" or an empty choice asks whether the classic
 * host has a routed connection on port 80.
 */
#include "tools/ToolServices.h"

#include "engines/web/HttpClientAdapter.h"
#include "net/HttpClients.h"
#include "net/NetConfig.h"
#include "net/ServiceHosts.h"
#include "toolkit/Misc.h"

namespace qm {

HttpClientFactory ToolClientFactory(const Options &opt) {
    const ProxySettings proxy = ProxyFrom(opt);
    HttpLimits limits = kToolLimits;
    // Only the idle time-out comes from the options; the other limits stay those of kToolLimits.
    limits.idleTimeout = LimitsFrom(opt).idleTimeout;
    return MakeHttpClientFactory([proxy] { return proxy; }, [limits] { return limits; });
}

ToolService ChooseToolService(std::string_view choice, std::string_view classicHostKey) {
    if (SameTextNoCase(choice, "classic")) return ToolService::Classic;
    if (!choice.empty() && !SameTextNoCase(choice, "auto")) return ToolService::Today;
    return RoutedConnection(ServiceHostFor(classicHostKey), 80) ? ToolService::Classic : ToolService::Today;
}

}  // namespace qm

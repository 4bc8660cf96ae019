#pragma once
// The one place the program makes its HTTP clients. Every client leaves here with a size, an
// idle and a total bound fitting its use and with the proxy settings of the options applied.
// Only a caller that streams the body on purpose (fetch to standard output) asks for a client
// without those bounds, and names it so.
#include "net/HttpCli.h"
#include "net/Proxy.h"

#include <functional>
#include <memory>

class QObject;

namespace qm {

// Bounds fitting each kind of use.
inline constexpr HttpLimits kEnginePageLimits{8LL << 20, 20, 60000};  // a search engine's page
inline constexpr HttpLimits kToolLimits{1LL << 20, 20, 60000};        // WHOIS, currency, road planner
inline constexpr HttpLimits kHeadCheckLimits{64LL << 10, 20, 30000};  // a HEAD check of a site
inline constexpr HttpLimits kConfigLimits{1LL << 20, 20, 60000};      // the remote configuration
inline constexpr HttpLimits kBannerLimits{1LL << 20, 10, 10000};      // a banner picture

// A client with `limits` and `proxy` applied. A size or total bound given as 0 falls back to the
// engine pages' bound, so the result is always bounded; the idle bound may be off (the option
// says "never"), the total bound still ends the request.
std::unique_ptr<THttpCli> MakeHttpClient(const HttpLimits &limits, const ProxySettings &proxy = {},
                                         QObject *parent = nullptr);
// A client whose caller bounds the transfer itself (a stream with its own size and time).
std::unique_ptr<THttpCli> MakeStreamingHttpClient(const ProxySettings &proxy = {});

// Makes clients for one feature; the proxy settings are read again for every client.
using HttpCliFactory = std::function<std::unique_ptr<THttpCli>()>;
HttpCliFactory BoundedHttpClients(HttpLimits limits, std::function<ProxySettings()> proxy = {});

}  // namespace qm

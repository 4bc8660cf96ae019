/*
 * Makes the program's THttpCli clients. MakeHttpClient applies the proxy and then the limits, and
 * BoundedHttpClients wraps it in a factory that calls the proxy reader again for each client.
 */
#include "net/HttpClients.h"

namespace qm {

std::unique_ptr<THttpCli> MakeHttpClient(const HttpLimits &limits, const ProxySettings &proxy, QObject *parent) {
    HttpLimits bounded = limits;
    // A size or total bound of 0 or less takes the engine-page value. For example, {0, 20, 0}
    // becomes {8 MiB, 20, 60000}. The idle bound passes through as given.
    if (bounded.maxSize <= 0) bounded.maxSize = kEnginePageLimits.maxSize;
    if (bounded.timeout <= 0) bounded.timeout = kEnginePageLimits.timeout;
    auto client = std::make_unique<THttpCli>(parent);
    ApplyProxySettings(*client, proxy);
    ApplyHttpLimits(*client, bounded);
    return client;
}

std::unique_ptr<THttpCli> MakeStreamingHttpClient(const ProxySettings &proxy) {
    auto client = std::make_unique<THttpCli>();
    ApplyProxySettings(*client, proxy);
    return client;
}

HttpCliFactory BoundedHttpClients(HttpLimits limits, std::function<ProxySettings()> proxy) {
    // An empty proxy function yields default-constructed ProxySettings. A set one is called at
    // each client's creation, so a changed proxy option reaches the next client.
    return [limits, proxy] { return MakeHttpClient(limits, proxy ? proxy() : ProxySettings{}); };
}

}  // namespace qm

#pragma once
// The fake web of a test binary: started at the first use on any free loopback port (plain
// HTTP on port(), HTTPS for every host name on tlsPort(), WHOIS on whoisPort(HOST);
// fakeweb::RouteEverythingTo routes them all and trusts its authority), and stopped at exit
// (after the HTTP client closed its connections, before the statics go).
#include "fakeweb/Server.h"
#include "support/TestEnd.h"

#include <gtest/gtest.h>

namespace qm::test {

inline fakeweb::Server &SharedFakeWeb() {
    static fakeweb::Server server(fakeweb::Server::Everything());
    static const bool stopsAtEnd = (AtTestEnd([] { server.stop(); }), true);
    (void)stopsAtEnd;
    if (!server.running()) EXPECT_TRUE(server.start(0));
    return server;
}

}  // namespace qm::test

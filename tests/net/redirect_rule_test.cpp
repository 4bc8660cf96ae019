// A redirection that a public host answers with may not lead the client to a non-public
// address; a host the run routes on purpose counts as the user set it up, and a request the
// user aimed at a non-public host follows its own redirections.
#include "net/HttpClients.h"
#include "net/NetConfig.h"
#include "net/PublicAddress.h"
#include "support/SharedFakeWeb.h"
#include "NetTestUtil.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(RedirectRule, PublicHostsMayNotLeadToNonPublicOnes) {
    RouteServiceHostsTo(0);  // only the routes of each case
    const std::string web = "127.0.0.1:" + std::to_string(test::SharedFakeWeb().port());
    const std::string toLoopback = "/redirect?to=http://" + web + "/echo";
    struct Case {
        std::string url;
        std::string routes;  // --connect-to entries of the run
        int error;
        int hops;            // redirections followed
    };
    const Case cases[] = {
        {"http://public.quillmar.example" + toLoopback, "public.quillmar.example::" + web, HttpConnectionRefused, 1},
        {"http://public.quillmar.example" + toLoopback, "::" + web, HttpOk, 1},  // every host routed on purpose
        {"http://" + web + toLoopback, "", HttpOk, 1},                           // the user's own address
    };
    for (const Case &k : cases) {
        SetConnectTo(k.routes);
        auto client = MakeHttpClient(kToolLimits);
        test::Recorder r;
        r.attach(*client);
        client->URL = k.url;
        ASSERT_TRUE(client->GetASync());
        ASSERT_TRUE(r.waitDone()) << k.url;
        EXPECT_EQ(r.error, k.error) << k.url << " via " << k.routes;
        EXPECT_EQ(int(r.locations.size()), k.hops) << k.url;
        if (k.error != HttpOk) EXPECT_EQ(client->LastErrorText(), "redirection to a non-public address refused");
        else EXPECT_EQ(r.body.rfind("GET /echo", 0), 0u) << r.body;
    }
    SetConnectTo("");
}

// An address a remote party supplied (PublicOnly) must reach a public address as its name
// resolves, from the first connection on; a host the run routes on purpose is allowed.
TEST(RedirectRule, RemoteAddressesReachPublicHostsOnly) {
    RouteServiceHostsTo(0);
    const std::string port = std::to_string(test::SharedFakeWeb().port());
    struct Case {
        std::string routes;
        int error;
    };
    for (const Case &k : {Case{"", HttpConnectionRefused}, Case{"localhost::127.0.0.1:" + port, HttpOk}}) {
        SetConnectTo(k.routes);
        auto client = MakeHttpClient(kToolLimits);
        client->PublicOnly = true;
        test::Recorder r;
        r.attach(*client);
        client->URL = "http://localhost:" + port + "/echo";
        ASSERT_TRUE(client->GetASync());
        ASSERT_TRUE(r.waitDone());
        EXPECT_EQ(r.error, k.error) << k.routes;
        if (k.error != HttpOk) EXPECT_EQ(client->LastErrorText(), "non-public address refused");
    }
    SetConnectTo("");
}

// The test programs reach loopback addresses only: a public address is refused before any
// connection is made, with a reason of its own.
TEST(RedirectRule, TestsNeverLeaveTheMachine) {
    ASSERT_TRUE(LoopbackOnly());
    RouteServiceHostsTo(0);
    SetConnectTo("");
    for (const std::string url : {"http://192.0.2.1/", "https://[2001:db8::1]/"}) {
        auto client = MakeHttpClient(kToolLimits);
        test::Recorder r;
        r.attach(*client);
        client->URL = url;
        ASSERT_TRUE(client->GetASync());
        ASSERT_TRUE(r.waitDone()) << url;
        EXPECT_EQ(r.error, HttpConnectionRefused) << url;
        EXPECT_EQ(client->LastErrorText(), "connection outside this machine refused (loopback only)") << url;
    }
    struct Case {
        const char *host;
        bool loopback;
    };
    for (const Case &k : {Case{"127.0.0.1", true}, Case{"127.8.9.1", true}, Case{"[::1]", true}, Case{"LocalHost", true},
                          Case{"10.0.0.1", false}, Case{"::ffff:127.0.0.1", true}, Case{"a.localhost", false}})
        EXPECT_EQ(IsLoopbackHost(k.host), k.loopback) << k.host;
}

}  // namespace
}  // namespace qm

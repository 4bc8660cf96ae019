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

}  // namespace
}  // namespace qm

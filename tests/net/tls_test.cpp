// HTTPS at real host names through the fake web's TLS listener and its test authority,
// the run's extra authorities, POST and extra headers, and per-host pacing.
#include "NetTestUtil.h"
#include "fakeweb/Server.h"
#include "fakeweb/TestAuthority.h"
#include "net/HttpCli.h"
#include "net/NetConfig.h"
#include "support/SharedFakeWeb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using qm::THttpCli;
using qm::test::Recorder;

// Fixture shared by the TLS tests. The suite registers two services on the shared fake web once.
// Each test routes every host to that fake web, and tear-down drops the routing and the --cacert
// file, so no later test inherits either.
class TlsTest : public ::testing::Test {
protected:
    // Registered once per suite because the fake web is shared by the whole run. The probe returns
    // nullopt for any path but /who. For /who it reports whether the request came over TLS and
    // which Host it named, e.g. "secure tls-probe.quillmar.org".
    static void SetUpTestSuite() {
        auto &web = qm::test::SharedFakeWeb();
        web.addService("tls-probe.quillmar.org", [](const qm::fakeweb::Request &r) -> std::optional<qm::fakeweb::Response> {
            if (r.path != "/who") return std::nullopt;
            return qm::fakeweb::Response::Text(std::string(r.secure ? "secure " : "plain ") + r.host);
        });
        // Answers every path under any name below wiki.quillmar.org. The tests can therefore use a
        // fresh name per case, such as m0.wiki.quillmar.org, and still get "wildcard " followed by
        // that name.
        web.addService("*.wiki.quillmar.org", [](const qm::fakeweb::Request &r) -> std::optional<qm::fakeweb::Response> {
            return qm::fakeweb::Response::Text("wildcard " + r.host);
        });
    }
    void SetUp() override { qm::fakeweb::RouteEverythingTo(qm::test::SharedFakeWeb()); }
    void TearDown() override {
        qm::fakeweb::Unroute();
        qm::SetCaFile("");
    }

    // Attaches the recorder, sets the URL, starts the request and waits for the end. EXPECT is
    // used rather than ASSERT because gtest's ASSERT macros can only return from a void function.
    // A failure still marks the test, and the caller checks the recorded error.
    static Recorder Fetch(THttpCli &c, const std::string &url, bool post = false) {
        Recorder r;
        r.attach(c);
        c.URL = url;
        EXPECT_TRUE(post ? c.PostASync() : c.GetASync());
        EXPECT_TRUE(r.waitDone());
        return r;
    }
};

TEST_F(TlsTest, RealNamesAnswerOverHttpsWithTheTrustedTestAuthority) {
    struct Case {
        std::string url, body;
    } cases[] = {
        {"https://tls-probe.quillmar.org/who", "secure tls-probe.quillmar.org"},
        {"http://tls-probe.quillmar.org/who", "plain tls-probe.quillmar.org"},
        {"https://fr.wiki.quillmar.org/anything", "wildcard fr.wiki.quillmar.org"},
        {"https://de.wiki.quillmar.org:443/x", "wildcard de.wiki.quillmar.org"},
    };
    // A new client per case, so each URL is fetched without anything left by the previous client.
    for (const auto &c : cases) {
        THttpCli client;
        Recorder r = Fetch(client, c.url);
        EXPECT_EQ(r.error, qm::HttpOk) << c.url << ": " << client.LastErrorText();
        EXPECT_EQ(r.body, c.body) << c.url;
    }
}

TEST_F(TlsTest, TrustComesOnlyFromTheSystemAndTheRunsAuthorities) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string caFile = dir.filePath("ca.pem").toStdString();
    ASSERT_TRUE(qm::fakeweb::WriteTestAuthority(caFile));
    struct Case {
        const char *name;
        bool memoryAuthority;
        std::string file;
        int error;
    } cases[] = {
        {"authority in memory", true, "", qm::HttpOk},
        {"authority unknown", false, "", qm::HttpTlsFailed},
        {"authority from a --cacert file", false, caFile, qm::HttpOk},
        {"unreadable --cacert file", false, dir.filePath("missing.pem").toStdString(), qm::HttpTlsFailed},
    };
    // Each case starts with no in-memory authority, then sets the --cacert path, which is empty in
    // the first two cases. The host embeds the case index &c - cases: case 0 fetches
    // m0.wiki.quillmar.org and case 2 fetches f2.wiki.quillmar.org.
    for (const auto &c : cases) {
        qm::ClearTrustedAuthorityPems();
        if (c.memoryAuthority) qm::AddTrustedAuthorityPem(qm::fakeweb::TestAuthorityPem());
        qm::SetCaFile(c.file);
        THttpCli client;
        // A new name each time: no kept-alive connection carries an earlier trust over.
        Recorder r = Fetch(client, std::string("https://") + (c.memoryAuthority ? "m" : "f") +
                                       std::to_string(&c - cases) + ".wiki.quillmar.org/");
        // An unreadable --cacert file must end as HttpTlsFailed, exactly like having no authority
        // at all.
        EXPECT_EQ(r.error, c.error) << c.name << ": " << client.LastErrorText();
    }
}

TEST_F(TlsTest, PostSendsItsBodyAndExtraHeadersReplaceTheirFields) {
    THttpCli c;
    c.PostData = "q=caf%C3%A9&kl=wt-wt";
    // The third entry carries CR LF inside it. The test expects that entry dropped whole, so no
    // Injected field reaches the server.
    c.ExtraHeaders = {"Accept: application/json", "X-Probe: 1", "Bad\r\nInjected: 1"};
    Recorder r = Fetch(c, "https://tls-probe.quillmar.org/echo", true);
    ASSERT_EQ(r.error, qm::HttpOk) << c.LastErrorText();
    // The echo body starts with the method and path on one line, then lists the received headers
    // one per line, and ends with the request body; the finds below rely on that layout.
    EXPECT_EQ(r.body.rfind("POST /echo\n", 0), 0u) << r.body;
    EXPECT_NE(r.body.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("Accept: application/json\n"), std::string::npos) << r.body;
    // The built-in Accept value mentions image/gif. Its absence shows that the extra Accept
    // replaced the field instead of going out beside it.
    EXPECT_EQ(r.body.find("image/gif"), std::string::npos) << "the built-in Accept went out too";
    EXPECT_NE(r.body.find("X-Probe: 1\n"), std::string::npos);
    EXPECT_EQ(r.body.find("Injected"), std::string::npos);
    EXPECT_EQ(r.body.substr(r.body.size() - c.PostData.size()), c.PostData);

    // A 303 (and a 302) after a POST is followed with a GET; a 307 repeats the POST.
    for (int status : {302, 303, 307}) {
        // A fresh client per status. The status query picks the redirect code, and the first
        // echoed line shows which method reached /echo after the hop.
        THttpCli follow;
        follow.PostData = "a=1";
        Recorder f = Fetch(follow, "https://tls-probe.quillmar.org/redirect?status=" + std::to_string(status), true);
        ASSERT_EQ(f.error, qm::HttpOk) << status;
        EXPECT_EQ(f.body.rfind(status == 307 ? "POST /echo" : "GET /echo", 0), 0u) << status << ": " << f.body;
    }
}

// ReserveHostSlot returns how many milliseconds the caller waits for its turn at a host. With
// 60000, the first call gets 0. The next call for the same host, written in another case, gets
// just under 60000. A third waits past that by about another interval. A different host still gets
// 0.
TEST(HostPacing, ReservesTurnsPerHostWithoutHoldingOthers) {
    EXPECT_EQ(qm::ReserveHostSlot("paced.quillmar.org", 0), 0);  // no pacing: no reservation
    EXPECT_EQ(qm::ReserveHostSlot("paced.quillmar.org", 60000), 0);
    const long long second = qm::ReserveHostSlot("PACED.quillmar.org", 60000);
    EXPECT_GT(second, 50000);  // its turn comes a minute after the first
    EXPECT_LE(second, 60000);
    EXPECT_GT(qm::ReserveHostSlot("paced.quillmar.org", 60000), second + 50000);
    EXPECT_EQ(qm::ReserveHostSlot("other.quillmar.org", 60000), 0);
}

// Uses pace.wiki.quillmar.org, a host no other test reserves, since reservations last between
// calls within the run.
TEST_F(TlsTest, APacedRequestWaitsForItsTurnAndCanBeAborted) {
    THttpCli first, second;
    first.MinHostIntervalMs = second.MinHostIntervalMs = 60000;
    Recorder a = Fetch(first, "https://pace.wiki.quillmar.org/");
    EXPECT_EQ(a.error, qm::HttpOk);
    Recorder b;
    b.attach(second);
    second.URL = "https://pace.wiki.quillmar.org/";
    ASSERT_TRUE(second.GetASync());
    // The first fetch took the host's turn with a 60000 ms interval, so this request is still
    // waiting when Abort is called.
    second.Abort();  // still waiting for its turn: nothing was sent
    ASSERT_TRUE(b.waitDone());
    EXPECT_EQ(b.error, qm::HttpAborted);
    EXPECT_TRUE(b.body.empty());
}

}  // namespace

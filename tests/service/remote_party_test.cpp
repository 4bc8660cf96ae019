// What a remote party supplies reaches public hosts only, and its template blocks are text
// except for a small allowlist: the address rules, the configuration's refusals, and the
// blocks as applied.
#include "net/PublicAddress.h"
#include "service/RemoteConfig.h"
#include "service/TemplateBlocks.h"
#include "toolkit/Misc.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PublicAddress, LiteralAddressesAndNames) {
    struct Case {
        const char *host;
        bool literal, isPublic;
    };
    // From the cases: loopback, private, link-local, shared, unspecified, multicast and broadcast
    // addresses are not public, in IPv4, IPv6 and IPv4-mapped form. A name is non-public when it
    // is localhost or ends in .localhost, whatever its case.
    const Case cases[] = {
        {"93.184.216.34", true, true},   {"127.0.0.1", true, false},      {"10.1.2.3", true, false},
        {"172.16.0.1", true, false},     {"172.32.0.1", true, true},      {"192.168.1.1", true, false},
        {"169.254.169.254", true, false}, {"100.64.0.1", true, false},    {"0.0.0.0", true, false},
        {"224.0.0.1", true, false},      {"255.255.255.255", true, false}, {"[::1]", true, false},
        {"::", true, false},             {"fe80::1", true, false},        {"fd00::1", true, false},
        {"ff02::1", true, false},        {"::ffff:127.0.0.1", true, false}, {"2a01:4f8::1", true, true},
        {"localhost", false, false},     {"a.LOCALHOST", false, false},   {"mylocalhost.example", false, true},
        {"www.quillmar.example", false, true},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(IsLiteralIp(k.host), k.literal) << k.host;
        EXPECT_EQ(IsPublicHost(k.host), k.isPublic) << k.host;
    }
    // HostOfAddress drops user info, brackets, port, path and query, and keeps the host's case.
    EXPECT_EQ(HostOfAddress("http://user@[::1]:8080/x"), "::1");
    EXPECT_EQ(HostOfAddress("https://Example.COM:443?q"), "Example.COM");
}

TEST(RemoteParty, ConfigurationRefusesNonPublicLiteralAddresses) {
    const StringList lines = {
        "$WHOIS_URL = http://169.254.169.254/latest?<$DOMAIN>",
        "$BFGU_GOTO = http://localhost:8080/serve",
        "$HOMESITE = http://www.quillmar.example/",
        "$PUB_SET_CFG = 1",
        "$PUB[1].SET = Y x 3 x x http://127.0.0.1:6379/ad http://ads.quillmar.example/click x 5",
    };
    // Both non-public literal addresses and the localhost name are refused, in any key including a
    // slot's banner word, and refusals are listed in line order.
    const RemoteConfig c = ApplyConfig(lines);
    std::vector<std::string> refused;
    for (const auto &r : c.refused) refused.push_back(r.value);
    EXPECT_EQ(refused, (std::vector<std::string>{"http://169.254.169.254/latest?<$DOMAIN>",
                                                 "http://localhost:8080/serve", "http://127.0.0.1:6379/ad"}));
    // A public address in the same lines is applied as usual.
    EXPECT_EQ(c.homeSite, "http://www.quillmar.example/");
    EXPECT_TRUE(c.whoisUrl.empty());
    ASSERT_EQ(c.bannerSlots.size(), 1u);
    EXPECT_TRUE(c.bannerSlots[0].banner.empty());
}

TEST(RemoteParty, TemplateBlocksKeepOnlyTheAllowlist) {
    // Kept as written: b, i, br and p; a with an href of <$URL> or an https address; img with a
    // relative src; and placeholders such as <$SITENAME>. Anything else has its < turned into &lt;
    // while its > stays.
    const std::pair<const char *, const char *> cases[] = {
        {"<b>x</b><i>y</i><br><p>z</p>", "<b>x</b><i>y</i><br><p>z</p>"},
        {"<a href=\"<$URL>\"><$SITENAME></a>", "<a href=\"<$URL>\"><$SITENAME></a>"},
        {"<a href=\"https://q.example/\">q</a>", "<a href=\"https://q.example/\">q</a>"},
        {"<img src=\"logo.gif\">", "<img src=\"logo.gif\">"},
        {"<script>alert(1)</script>", "&lt;script>alert(1)&lt;/script>"},
        {"<a href=\"javascript:alert(1)\">x</a>", "&lt;a href=\"javascript:alert(1)\">x</a>"},
        {"<a href=\"http://x\" onclick=\"y\">", "&lt;a href=\"http://x\" onclick=\"y\">"},
        {"<img src=\"/etc/x.gif\"><img src=\"http://t.example/p.gif\">",
         "&lt;img src=\"/etc/x.gif\">&lt;img src=\"http://t.example/p.gif\">"},
        {"<td><$DESCRIPTION></td>", "&lt;td><$DESCRIPTION>&lt;/td>"},
        {"a < b", "a &lt; b"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(SafeTemplateBlock(in), out) << in;
    // A value put into either quoting of an attribute cannot end it.
    EXPECT_EQ(HtmlEscape("x' onmouseover='y\" <"), "x&#39; onmouseover=&#39;y&quot; &lt;");
    // Applied blocks are already safe, so what config apply shows is what the pages get.
    const RemoteConfig c = ApplyConfig({"<@WEB_LINE>", "<tr><$SITENAME><script>x</script>", "</@WEB_LINE>"});
    // The script tag is escaped, while the <$SITENAME> placeholder stays.
    EXPECT_EQ(c.webLine.find("<script>"), std::string::npos);
    EXPECT_NE(c.webLine.find("<$SITENAME>"), std::string::npos);
}

}  // namespace
}  // namespace qm

// The fake web's WHOIS servers on port 43: one listener per imitated server, each answering
// one query line in its own style and closing; any other host's listener knows no domain.
#include "fakeweb/Server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// Sends a query line and reads until the server closes.
std::string Ask(int port, const std::string &line) {
    // Connects over loopback; if connect or send fails the answer stays empty, and the descriptor
    // is closed on both paths.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string text;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::send(fd, line.data(), line.size(), 0) == ssize_t(line.size())) {
        char buf[4096];
        // recv returns 0 when the server closes and a negative value on error, and either ends the
        // read.
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) text.append(buf, size_t(n));
    }
    ::close(fd);
    return text;
}

// Starts a complete fake web, asks each imitated server one line, and checks for a telltale line
// in its answer and that its line endings are all CRLF or all bare LF.
TEST(FakeWhois, EachServerAnswersInItsOwnStyle) {
    qm::fakeweb::Server web(qm::fakeweb::Server::Everything());
    ASSERT_TRUE(web.start());
    EXPECT_EQ(web.whoisPorts().size(), 6u);
    // A host with no listener of its own gets the default port, and the upper-case name still
    // finds its own listener.
    EXPECT_EQ(web.whoisPort("nowhere.example"), web.whoisPort());
    EXPECT_NE(web.whoisPort("WHOIS.IANA.ORG"), web.whoisPort());
    const struct {
        const char *host, *query;
        const char *holds;  // nullptr: an empty answer
        // crlf true: every line feed must follow a carriage return; false: none may.
        bool crlf;
    } cases[] = {
        {"whois.iana.org", "example.de\r\n", "\r\nrefer:        whois.registry-three.example\r\n", true},
        {"whois.iana.org", "example.zz\r\n", "% This query returned 0 objects.\r\n", true},
        {"whois.registry-one.example", "EXAMPLE.COM\r\n", "Registrar WHOIS Server: whois.registrar-one.example\r\n", true},
        {"whois.registry-one.example", "free-x.com\r\n", "No match for \"FREE-X.COM\".\r\n", true},
        {"whois.registrar-one.example", "example.com\r\n", "Registrant Organization: Example Holdings Ltd\r\n", true},
        {"whois.registry-two.example", "example.net\r\n", "Domain not found.\r\n", true},  // not its TLD
        {"whois.registry-three.example", "example.ch\n", "\nStatus: connect\n", false},
        {"whois.registry-three.example", "free.at\r\n", "\nStatus: free\n", false},
        {"whois.nic.example", "example.com\r\n", "No entries found for \"example.com\".", true},
        {"whois.iana.org", "qmlimit.de\r\n", "access control limit reached", true},
        {"whois.iana.org", "qmbroken.de\r\n", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.query);
        const std::string text = Ask(web.whoisPort(c.host), c.query);
        if (!c.holds) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_NE(text.find(c.holds), std::string::npos) << text;
        // Every line ends the same way.
        size_t lf = 0, crlf = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') ++lf, crlf += i > 0 && text[i - 1] == '\r';
        EXPECT_EQ(crlf, c.crlf ? lf : 0u);
    }
    web.stop();
    // After stop there is no default listener, so its port reads 0.
    EXPECT_EQ(web.whoisPort(), 0);
}

}  // namespace

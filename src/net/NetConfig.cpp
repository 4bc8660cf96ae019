/*
 * Keeps the process-wide network settings in one Config and turns them into libcurl CONNECT_TO
 * entries. Explicit entries come from SetConnectTo, AddConnectTo and the environment.
 * RouteServiceHostsTo only stores a route, and ConnectToForRequest expands it against the
 * service-host table on every call, so later table changes take effect. RoutedConnection,
 * RoutesAddress and RoutesHost parse those same entries, in the same order, for checks and for
 * connections made outside libcurl. The file also keeps the extra trusted authorities, the user
 * agent and per-host pacing on a steady clock.
 */
#include "net/NetConfig.h"

#include "net/ServiceHosts.h"
#include "toolkit/Misc.h"

#include <algorithm>
#include <cctype>

#include <QElapsedTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace qm {

namespace {

// routePort 0 means no service-host routing. RouteServiceHostsTo keeps the TLS, port-43 and
// every-host parts only while routePort is positive.
struct Config {
    std::vector<std::string> connectTo;
    int routePort = 0;
    std::string routeAddress;
    bool routeEveryHost = false;
    int routeTlsPort = 0;
    std::vector<Port43Route> routePort43;
    std::string caFile;
    std::vector<std::string> authorityPems;
    // Nothing in this file removes an entry, so every host ever paced keeps its slot for the life
    // of the process.
    std::unordered_map<std::string, long long> nextSlot;  // host -> steady ms
    // Set in the environment of the test programs (and of the programs they start).
    bool loopbackOnly = [] {
        // Only the first character is checked: "1" or "10" turn it on, and an unset or empty
        // variable leaves it off. It is read when Config is first built, and SetLoopbackOnly may
        // change it later.
        const char *env = std::getenv("QUILLMAR_LOOPBACK_ONLY");
        return env && *env == '1';
    }();
};

// As a function-local static, the Config is built on the first call to any setting, not at program
// start.
Config &Cfg() {
    static Config config;
    return config;
}

// Drops leading and trailing bytes at or below space (controls, tab, newline). The cast keeps
// bytes above 127 from comparing as negative and being trimmed.
std::string Trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (unsigned char)s[b] <= ' ') ++b;
    while (e > b && (unsigned char)s[e - 1] <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// The port field is left empty, so the entry matches any port. For example, Route("a.example",
// 8080, "::1") gives "a.example::[::1]:8080". The brackets keep the IPv6 colons from splitting
// fields.
std::string Route(const std::string &host, int port, std::string_view address) {
    std::string target(address);
    if (target.find(':') != std::string::npos) target = "[" + target + "]";  // IPv6
    return host + "::" + target + ":" + std::to_string(port);
}

}  // namespace

// Clears the entries first, so an empty string leaves no explicit entries at all.
void SetConnectTo(std::string_view entries) {
    Cfg().connectTo.clear();
    AddConnectTo(entries);
}

// Splits on commas and trims each piece, skipping empty ones, so "a::b:1,, c::d:2" adds two
// entries. The loop runs while pos <= size so the text after the last comma is read. pos ends at
// size + 1.
void AddConnectTo(std::string_view entries) {
    size_t pos = 0;
    while (pos <= entries.size()) {
        size_t comma = entries.find(',', pos);
        if (comma == std::string_view::npos) comma = entries.size();
        std::string entry = Trimmed(entries.substr(pos, comma - pos));
        if (!entry.empty()) Cfg().connectTo.push_back(entry);
        pos = comma + 1;
    }
}

const std::vector<std::string> &ConnectTo() { return Cfg().connectTo; }

void AddConnectToFromEnvironment() {
    if (const char *env = std::getenv("QUILLMAR_CONNECT_TO")) AddConnectTo(env);
}

// A snapshot of the table as it is now, unlike RouteServiceHostsTo. Rows without a host are
// skipped, and an empty table gives "".
std::string ServiceHostsConnectTo(int port, std::string_view address) {
    std::string out;
    for (const auto &row : ServiceHosts()) {
        if (row.host.empty()) continue;
        if (!out.empty()) out += ",";
        out += Route(row.host, port, address);
    }
    return out;
}

void RouteServiceHostsTo(int port, std::string_view address, bool everyHost, int tlsPort,
                         std::vector<Port43Route> port43) {
    Cfg().routePort = port;
    Cfg().routeAddress = std::string(address);
    // A port of 0 or less turns the whole route off, so the every-host, TLS and port-43 parts are
    // dropped with it.
    Cfg().routeEveryHost = port > 0 && everyHost;
    Cfg().routeTlsPort = port > 0 ? tlsPort : 0;
    // The named hosts first: libcurl's rule, and ours, is that the first entry that matches wins.
    std::stable_partition(port43.begin(), port43.end(), [](const Port43Route &r) { return !r.host.empty(); });
    Cfg().routePort43 = port > 0 ? std::move(port43) : std::vector<Port43Route>{};
}

std::vector<std::string> ConnectToForRequest() {
    const Config &c = Cfg();
    std::vector<std::string> out = c.connectTo;
    const std::string target = c.routeAddress.find(':') != std::string::npos ? "[" + c.routeAddress + "]" : c.routeAddress;
    // Port 43 before the entries for any port of a host.
    for (const auto &r : c.routePort43) out.push_back(r.host + ":43:" + target + ":" + std::to_string(r.port));
    auto add = [&](const std::string &host) {
        // libcurl takes the first entry that matches: port 443 first, then any port.
        if (c.routeTlsPort > 0) out.push_back(host + ":443:" + target + ":" + std::to_string(c.routeTlsPort));
        out.push_back(Route(host, c.routePort, c.routeAddress));
    };
    if (c.routePort > 0)
        for (const auto &row : ServiceHosts())
            if (!row.host.empty()) add(row.host);
    // An empty host field matches any host, so this adds ":443:..." (with tlsPort) and
    // "::address:port" after every named host.
    if (c.routePort > 0 && c.routeEveryHost) add("");  // any host, any port
    return out;
}

namespace {

// The next field of a CONNECT_TO entry; a field in brackets (an IPv6 address) may hold ":".
std::string_view NextField(std::string_view &rest) {
    // Advances rest past the field and its colon. An unbracketed field runs to the next colon.
    // With no colon, it takes all of rest and leaves rest empty, so later calls return empty
    // fields. For example, "[::1]:80" gives "::1" and then "80".
    std::string_view field;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close != std::string_view::npos) {
            field = rest.substr(1, close - 1);
            rest.remove_prefix(close + 1);
            if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
            return field;
        }
    }
    const size_t colon = rest.find(':');
    field = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    return field;
}

}  // namespace

// Returns the first entry that matches, in the order libcurl receives them. The host compare
// ignores case, and the port is compared as decimal text. An empty target host keeps the asked
// host.
std::optional<ConnectTarget> RoutedConnection(std::string_view host, int port) {
    for (const std::string &entry : ConnectToForRequest()) {
        std::string_view rest = entry;
        const std::string_view h = NextField(rest), p = NextField(rest);
        const std::string_view toHost = NextField(rest), toPort = NextField(rest);
        if (!h.empty() && !SameTextNoCase(h, host)) continue;
        if (!p.empty() && p != std::to_string(port)) continue;
        ConnectTarget t{toHost.empty() ? std::string(host) : std::string(toHost), port};
        // atoi turns a non-numeric target port into 0.
        if (!toPort.empty()) t.port = std::atoi(std::string(toPort).c_str());
        return t;
    }
    return std::nullopt;
}

bool RoutesAddress(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.find('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    int port = SameTextNoCase(url.substr(0, scheme), "https") ? 443 : 80;
    const size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
        port = std::atoi(std::string(rest.substr(colon + 1)).c_str());
        rest = rest.substr(0, colon);
    }
    if (rest.size() > 1 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
    return RoutedConnection(rest, port).has_value();
}

// Only the host field is checked, and the port is ignored. Any entry with an empty host, such as
// the every-host catch-all, makes this true for every host.
bool RoutesHost(std::string_view host) {
    for (const std::string &entry : ConnectToForRequest()) {
        std::string_view rest = entry;
        const std::string_view h = NextField(rest);
        if (h.empty() || SameTextNoCase(h, host)) return true;
    }
    return false;
}

void SetLoopbackOnly(bool on) { Cfg().loopbackOnly = on; }
bool LoopbackOnly() { return Cfg().loopbackOnly; }

void SetCaFile(std::string path) { Cfg().caFile = std::move(path); }

const std::string &CaFile() { return Cfg().caFile; }

// Empty text and exact duplicates are ignored, so adding the same authority twice keeps one copy.
void AddTrustedAuthorityPem(std::string pem) {
    auto &pems = Cfg().authorityPems;
    if (!pem.empty() && std::find(pems.begin(), pems.end(), pem) == pems.end()) pems.push_back(std::move(pem));
}

void ClearTrustedAuthorityPems() { Cfg().authorityPems.clear(); }

// The file is read again on every call. Each piece ends with a newline so that concatenated PEM
// blocks stay apart.
std::string ExtraAuthoritiesPem(std::string *error) {
    std::string out;
    if (!Cfg().caFile.empty()) {
        std::ifstream in(Cfg().caFile, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        // A trust file is a few certificates: anything past 4 MB is not one.
        if (!in || text.str().find("-----BEGIN CERTIFICATE-----") == std::string::npos || text.str().size() > (4u << 20)) {
            if (error) *error = "cannot read the certificate authorities of " + Cfg().caFile;
            // The in-memory authorities are not returned either when the file fails.
            return {};
        }
        out = text.str();
        if (!out.empty() && out.back() != '\n') out += '\n';
    }
    for (const auto &pem : Cfg().authorityPems) {
        out += pem;
        if (!out.empty() && out.back() != '\n') out += '\n';
    }
    return out;
}

// Built once on the first call, so a later change of the "home" host does not change it. A fixed
// host is used when the table has none.
const std::string &ProgramUserAgent() {
    static const std::string agent = [] {
        std::string home = ServiceHostFor("home");
        if (home.empty()) home = "www.quillmar.example";
        return "Quillmar/1.22 (+https://" + home + "/)";
    }();
    return agent;
}

// The clock starts at the first paced call, and times are ms since then. With an interval of 1000:
// a call at t=0 returns 0 and sets next to 1000. A call at t=200 returns 800 and sets next to
// 2000. A call at t=5000 returns 0 and sets next to 6000.
long long ReserveHostSlot(std::string_view host, int intervalMs) {
    if (intervalMs <= 0) return 0;
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    std::string key(host);
    // Lower-casing lets "Example.org" and "example.org" share one slot.
    for (char &ch : key) ch = char(std::tolower((unsigned char)ch));
    const long long now = clock.elapsed();
    long long &next = Cfg().nextSlot[key];
    const long long at = std::max(now, next);
    next = at + intervalMs;
    return at - now;
}

}  // namespace qm

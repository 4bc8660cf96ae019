/*
 * Decides whether a host or socket address is public or loopback. It parses literal addresses with
 * inet_pton and tests fixed IPv4 prefixes and IPv6 byte patterns. Names are never resolved; only
 * "localhost" forms are treated as names of this machine. IPv4-mapped IPv6 addresses are judged by
 * their IPv4 part, and HostOfAddress pulls the host out of a URL for these checks.
 */
#include "net/PublicAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

namespace qm {

namespace {

bool PublicV4(uint32_t a) {  // host byte order
    const auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return !(in(0x00000000, 8)       // "this network", the unspecified address
             || in(0x0A000000, 8)    // private
             || in(0x64400000, 10)   // shared (carrier-grade NAT)
             || in(0x7F000000, 8)    // loopback
             || in(0xA9FE0000, 16)   // link-local
             || in(0xAC100000, 12)   // private
             || in(0xC0000000, 24)   // protocol assignments
             || in(0xC0A80000, 16)   // private
             || in(0xC6120000, 15)   // benchmarking
             || in(0xE0000000, 4)    // multicast
             || in(0xF0000000, 4));  // reserved, broadcast
}

bool PublicV6(const unsigned char *b) {
    static const unsigned char zero[16] = {};
    // The first 15 bytes being zero with a last byte of 0 or 1 covers :: and ::1.
    if (std::memcmp(b, zero, 15) == 0 && (b[15] == 0 || b[15] == 1)) return false;  // ::, ::1
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // A ::ffff:a.b.c.d address is rebuilt in host byte order and judged as IPv4.
    if (std::memcmp(b, mapped, 12) == 0)
        return PublicV4(uint32_t(b[12]) << 24 | uint32_t(b[13]) << 16 | uint32_t(b[14]) << 8 | b[15]);
    if (b[0] == 0xff) return false;                          // multicast
    // Masking the low bit covers both fc and fd as the first byte.
    if ((b[0] & 0xfe) == 0xfc) return false;                 // unique local
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false; // link-local
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false; // site-local (deprecated)
    return true;
}

// Only ::1 and mapped addresses whose first IPv4 byte is 127 count; :: does not.
bool LoopbackV6(const unsigned char *b) {  // ::1, or 127/8 mapped
    static const unsigned char loop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(b, loop, 16) == 0 || (std::memcmp(b, mapped, 12) == 0 && b[12] == 127);
}

std::string Unbracketed(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return std::string(host);
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = s[s.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != tail[i]) return false;
    }
    return true;
}

}  // namespace

// The 16-byte buffer holds the result of either family.
bool IsLiteralIp(std::string_view host) {
    const std::string h = Unbracketed(host);
    unsigned char buf[16];
    return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

// Trailing dots are stripped, so "127.0.0.1." and "localhost." are judged like their plain forms.
// An empty host is not public. A name is non-public only when it is exactly "localhost" or ends in
// ".localhost", so "a.localhost" is not public while "mylocalhost" is.
bool IsPublicHost(std::string_view host) {
    std::string h = Unbracketed(host);
    while (!h.empty() && h.back() == '.') h.pop_back();
    unsigned char buf[16];
    if (inet_pton(AF_INET, h.c_str(), buf) == 1)
        return PublicV4(uint32_t(buf[0]) << 24 | uint32_t(buf[1]) << 16 | uint32_t(buf[2]) << 8 | buf[3]);
    if (inet_pton(AF_INET6, h.c_str(), buf) == 1) return PublicV6(buf);
    if (h.empty()) return false;
    // When the name is longer than 9, index size-10 is the character just before "localhost".
    return !(EndsWithNoCase(h, "localhost") && (h.size() == 9 || h[h.size() - 10] == '.'));
}

bool IsPublicSocketAddress(const sockaddr *address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        return PublicV4(ntohl(v4->sin_addr.s_addr));
    }
    if (address->sa_family == AF_INET6)
        return PublicV6(reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr.s6_addr);
    return false;
}

// Unlike IsPublicHost, trailing dots are kept here, and only the exact name "localhost" (any case)
// counts as a loopback name. "a.localhost" gives false.
bool IsLoopbackHost(std::string_view host) {
    const std::string h = Unbracketed(host);
    unsigned char buf[16];
    if (inet_pton(AF_INET, h.c_str(), buf) == 1) return buf[0] == 127;
    if (inet_pton(AF_INET6, h.c_str(), buf) == 1) return LoopbackV6(buf);
    return h.size() == 9 && EndsWithNoCase(h, "localhost");
}

bool IsLoopbackSocketAddress(const sockaddr *address) {
    if (!address) return false;
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family != AF_INET6) return false;
    return LoopbackV6(reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr.s6_addr);
}

std::string HostOfAddress(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const size_t at = rest.rfind('@');
    if (at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(1, rest.find(']') - 1));
    return std::string(rest.substr(0, rest.find(':')));
}

}  // namespace qm

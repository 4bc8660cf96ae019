#pragma once
// Whether an address is a public one: what a remote party (the home site's configuration, a
// redirection) may send the program to. Loopback, private, shared, link-local, multicast,
// reserved and unspecified addresses are not, in IPv4 and IPv6 (IPv4-mapped ones as IPv4).
#include <string>
#include <string_view>

struct sockaddr;

namespace qm {

// A literal IPv4 or IPv6 address (brackets allowed); false for anything else, names included.
bool IsLiteralIp(std::string_view host);
// For a literal address: whether it is public. Names are not resolved: "localhost" and names
// under ".localhost" count as non-public, every other name as public.
bool IsPublicHost(std::string_view host);
// For a socket address of family AF_INET or AF_INET6; false for other families.
bool IsPublicSocketAddress(const sockaddr *address);
// Whether a host is "localhost" or a literal loopback address (no name is resolved).
bool IsLoopbackHost(std::string_view host);
// Whether a socket address is a loopback one (127/8, ::1, IPv4-mapped 127/8).
bool IsLoopbackSocketAddress(const sockaddr *address);

// The host of an "http(s)://" address ("" when there is none), without port or brackets.
std::string HostOfAddress(std::string_view url);

}  // namespace qm

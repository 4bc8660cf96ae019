#pragma once
// Process-wide network settings applied to every THttpCli request.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Routing in libcurl's CONNECT_TO syntax, "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" (an
// empty field matches any host or port, or keeps it). The request keeps its URL and Host
// header; only the connection goes elsewhere. Several entries are separated by commas.
void SetConnectTo(std::string_view entries);  // replaces every entry
void AddConnectTo(std::string_view entries);  // appends
const std::vector<std::string> &ConnectTo();
// Appends $QUILLMAR_CONNECT_TO when it is set.
void AddConnectToFromEnvironment();

// The entries that send every host of the service-host table, on any port, to
// address:port ("www.x.example::127.0.0.1:PORT,..."), for the table as it is now.
std::string ServiceHostsConnectTo(int port, std::string_view address = "127.0.0.1");
// Routes every service host to address:port on every request, following later changes of
// the table (port 0 turns this off). With everyHost, any other host goes there too, after
// the table's entries (the demo: result sites are imitated as well, nothing leaves the
// machine).
// With tlsPort, port 443 of the same hosts goes to address:tlsPort instead (a server that
// speaks HTTPS there, like the fake web's TLS listener).
// With port43, port 43 (WHOIS) of each named host goes to address:port, and of every other
// host to the route whose host is "" (the fake web's WHOIS servers).
struct Port43Route {
    std::string host;  // "": every host not named
    int port = 0;
};
void RouteServiceHostsTo(int port, std::string_view address = "127.0.0.1", bool everyHost = false,
                         int tlsPort = 0, std::vector<Port43Route> port43 = {});

// Every entry that applies to the next request, explicit entries first.
std::vector<std::string> ConnectToForRequest();
// Whether an entry sends the connection of this address (its host and port) elsewhere.
bool RoutesAddress(std::string_view url);
// Whether an entry names this host (case ignored) or routes every host, on any port.
bool RoutesHost(std::string_view host);

// With this on, a connection may only go to a loopback address; any other is refused before
// it is made ($QUILLMAR_LOOPBACK_ONLY=1 turns it on at start). The test programs turn it on, so no test can reach a real service by accident.
void SetLoopbackOnly(bool on);
bool LoopbackOnly();

// Where the run sends a connection to host:port, by the first entry that matches (curl's
// rules: an empty HOST or PORT matches any, an empty CONNECT-TO field keeps the host's own);
// nothing when no entry routes it. For connections libcurl does not make (port-43 WHOIS).
struct ConnectTarget {
    std::string host;
    int port = 0;
};
std::optional<ConnectTarget> RoutedConnection(std::string_view host, int port);

// Extra certificate authorities trusted for HTTPS besides the system's own (which always stay
// trusted, and checking never goes off). SetCaFile names a PEM file of the run (--cacert,
// $QUILLMAR_CACERT; empty: none); it is read when a connection is made, so an unreadable file
// fails the TLS requests with a TLS reason. AddTrustedAuthorityPem adds certificates held in
// memory (the fake web's own test authority in --demo and the tests).
void SetCaFile(std::string path);
const std::string &CaFile();
void AddTrustedAuthorityPem(std::string pem);
void ClearTrustedAuthorityPems();
// Every extra authority, the file's text first; "" when there is none. Empty when the file
// cannot be read (error says why).
std::string ExtraAuthoritiesPem(std::string *error = nullptr);

// The program's own user agent, honest as the terms of public APIs ask: its name, version
// and where its makers can be found.
const std::string &ProgramUserAgent();

// Program-wide pacing of requests to one host: reserves the next moment at least intervalMs
// after the last reservation for host (case ignored) and returns how many ms from now that
// is (0: at once). intervalMs <= 0 reserves nothing.
long long ReserveHostSlot(std::string_view host, int intervalMs);

}  // namespace qm

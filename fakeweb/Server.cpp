/*
 * A loopback fake web server. Each HTTP or HTTPS request the cpp-httplib servers accept becomes a
 * Request, and its host is looked up in exact-host and suffix tables built from the Registry. The
 * Response that comes back is sent with the configured latency, optional gzip or deflate,
 * chunking, delays between pieces or a planned cut-off. A browser view maps "/_host/<host>/<path>"
 * on the loopback address to that host and rewrites the page's links so that they come back
 * through it. Optional WHOIS listeners, one per imitated server plus a catch-all, run an accept
 * thread and a thread per connection. start() builds the tables and listens; stop() sets a shared
 * stopping flag that wakes every pause, then ends the servers and the WHOIS threads.
 */
#include "fakeweb/Server.h"

#include <chrono>

#include "fakeweb/TestAuthority.h"
#include "net/NetConfig.h"
#include "net/ServiceHosts.h"

#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <sys/socket.h>

namespace qm::fakeweb {

namespace {

// ASCII-only lowering that ignores the locale: bytes outside A–Z, including UTF-8 bytes, pass
// through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Case-insensitive ASCII comparison, used for header names: "Host" equals "host", but "Host " does
// not, because the lengths differ.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Host tables and comparisons expect every host lowered this way, so each lookup key goes through
// this first.
std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char &c : out) c = Lower(c);
    return out;
}

// The browser view: "/_host/www.x.example/path?q" on the loopback address stands for
// "http://www.x.example/path?q". Returns the Host header the request came with (to point
// the page's links back at it) and rewrites the request, or "" for any other request.
std::string TakeBrowserViewHost(Request &request) {
    // rfind at position 0 is a starts-with test, so only paths that begin with the prefix are
    // rewritten.
    if (request.path.rfind(kBrowserViewPrefix, 0) != 0) return {};
    const std::string rest = request.path.substr(std::strlen(kBrowserViewPrefix));
    const size_t slash = rest.find('/');
    const std::string host = LowerCopy(rest.substr(0, slash));
    // A prefix followed directly by "/" or by nothing gives an empty host, and the request is left
    // as it came.
    if (host.empty()) return {};
    std::string came;
    // When the Host header appears more than once, the last one wins.
    for (const auto &[k, v] : request.headers)
        if (LowerCopy(k) == "host") came = v;
    request.host = host;
    // The query is kept as parsed. The target is rebuilt so that handlers reading it see the
    // viewed path, not the prefixed one.
    request.path = slash == std::string::npos ? "/" : rest.substr(slash);
    request.target = request.path + (request.query.empty() ? "" : "?" + request.query);
    return came;
}

// Whether the browser view stands for an address: "http://" and a fake host (a name under
// ".example"), or any scheme ("http:", "https:" or none: "//host") and a host that a service
// binds by its real name ("www.x.com", or a name under the domain of a "*.x.org" key).
bool ViewedHost(std::string_view scheme, std::string_view host) {
    // Built once, on first call, from a separate registry of all services, so services given to a
    // Server through addService are not in this list. Keys without a dot are skipped.
    static const std::vector<std::string> literal = [] {
        Registry registry;
        RegisterAllServices(registry);
        std::vector<std::string> hosts;  // "*.x.org" kept as ".x.org"
        for (const auto &e : registry.entries())
            if (e.hostKey.find('.') != std::string::npos)
                hosts.push_back(LowerCopy(e.hostKey.rfind("*.", 0) == 0 ? e.hostKey.substr(1) : e.hostKey));
        return hosts;
    }();
    const std::string name = LowerCopy(host), how = LowerCopy(scheme);
    // A scheme other than "http:", "https:" or none (for example "ftp:") never counts.
    if (how != "http:" && how != "https:" && !how.empty()) return false;
    auto under = [&](std::string_view domain) {
        return name.size() > domain.size() && name.compare(name.size() - domain.size(), domain.size(), domain) == 0;
    };
    if (how == "http:" && under(".example")) return true;
    // Entries that begin with '.' came from "*." keys and match as suffixes; the others must equal
    // the name exactly.
    return std::any_of(literal.begin(), literal.end(),
                       [&](const std::string &h) { return h[0] == '.' ? under(h) : name == h; });
}

// The text with every address of a viewed host ("http://www.x.example/p", "//www.x.com/p")
// turned into its browser view address (viewRoot + host + "/p").
std::string ViewedAddresses(const std::string &text, const std::string &viewRoot) {
    // Group 1 is the optional scheme and group 2 the host. The lookahead requires a path, quote,
    // query, fragment, port colon, space, '>' or the end after the host without consuming it, so a
    // path or port stays in the text.
    static const std::regex link(R"(((?:https?:)?)//([A-Za-z0-9.-]+)(?=[/"'?#:\s>]|$))", std::regex::icase);
    std::string out;
    size_t done = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
        const auto &m = *it;
        if (!ViewedHost(m[1].str(), m[2].str())) continue;
        // `done` marks how far the text has been copied; this copies the unmatched stretch before
        // the match.
        out.append(text, done, size_t(m.position(0)) - done);
        out += viewRoot + m[2].str();
        done = size_t(m.position(0) + m.length(0));
    }
    // Appends whatever follows the last match, or the whole text when nothing matched.
    return out.append(text, done);
}

// Links of an HTML page to the fake hosts and to its own host ("/path") through the browser
// view.
void ThroughBrowserView(Response &r, const std::string &viewRoot, const std::string &host) {
    // Matches an href, src or action value that starts with a single "/", a root-relative link. A
    // "//" value is left to ViewedAddresses.
    static const std::regex local(R"(((?:href|src|action)\s*=\s*["']?)/(?!/))", std::regex::icase);
    for (auto &[k, v] : r.headers)
        if (LowerCopy(k) == "location") {
            // Absolute addresses to viewed hosts are rewritten first. A remaining root-relative
            // "/p" then becomes prefix + host + "/p", so the redirect stays on the same viewed
            // host. Values already under the prefix are left alone.
            v = ViewedAddresses(v, viewRoot);
            if (!v.empty() && v[0] == '/' && v.rfind(kBrowserViewPrefix, 0) != 0)
                v = kBrowserViewPrefix + host + v;
        }
    // Streamed and non-HTML bodies pass unchanged; only their Location headers were rewritten.
    if (r.stream || r.contentType.find("html") == std::string::npos) return;
    // Absolute links go first. After that they start with "http", so the root-relative replacement
    // below cannot touch them a second time.
    r.body = ViewedAddresses(r.body, viewRoot);
    r.body = std::regex_replace(r.body, local, "$1" + std::string(kBrowserViewPrefix) + host + "/");
}

// "Host: www.x.example:8080" -> "www.x.example"; "[::1]:80" -> "::1".
std::string HostWithoutPort(std::string_view host) {
    // Bracketed IPv6 literal: the text inside the brackets is taken, or everything after '[' when
    // ']' is missing.
    if (!host.empty() && host.front() == '[') {
        auto end = host.find(']');
        return LowerCopy(host.substr(1, end == std::string_view::npos ? host.npos : end - 1));
    }
    // Without a colon, substr(0, npos) keeps the whole name.
    auto colon = host.find(':');
    return LowerCopy(host.substr(0, colon));
}

// One-shot deflate at level 6. windowBits 31 adds a gzip wrapper and 15 a zlib wrapper. The output
// buffer is deflateBound plus slack, so a single Z_FINISH call can finish. If init fails, the body
// is returned uncompressed.
std::string Compress(const std::string &body, bool gzip) {
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return body;
    std::string out(deflateBound(&zs, uLong(body.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.data()));
    zs.avail_in = uInt(body.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // total_out is the compressed length; the rest of the buffer is cut off.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

// ---- Request, Response, Registry ------------------------------------------------------

std::string FormEncode(std::string_view text, std::string_view keep) {
    // A space becomes '+', ASCII letters and digits and any byte in keep are copied, and every
    // other byte becomes %XX in upper-case hex. "a b/é" with an empty keep gives "a+b%2F%C3%A9".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // The unsigned cast makes bytes above 127 shift to their real high nibble rather than a
        // negative value.
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += '+';
        } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                   keep.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A '%' followed by two hex digits of either case becomes that byte; otherwise the '%' is copied
// as is. '+' becomes a space only when plusIsBlank, so "a%2Fb+c" decodes to "a/b c".
std::string PercentDecode(std::string_view text, bool plusIsBlank) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = Lower(c);
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out.push_back(char(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            // Skips the two hex digits just consumed.
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Returns the first header whose name matches case-insensitively, or "" when none does, so an
// absent header and an empty one look the same.
std::string Request::header(std::string_view name) const {
    for (const auto &[k, v] : headers)
        if (SameText(k, name)) return v;
    return {};
}

namespace {

// Every value of a field of "a=1&b=2" text (a query or a posted form), decoded, in order.
std::vector<std::string> FormValues(std::string_view query, std::string_view name) {
    std::vector<std::string> out;
    size_t pos = 0;
    // `<=` visits the last pair after the final '&' once; pos = amp + 1 then passes the size and
    // ends the loop. For "a=1&b=2&a" with name "a", the result is {"1", ""}.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        if (amp == std::string::npos) amp = query.size();
        std::string_view pair(query.data() + pos, amp - pos);
        size_t eq = pair.find('=');
        // Keys are decoded before they are compared, so "%61=1" matches "a".
        std::string key = PercentDecode(pair.substr(0, eq));
        // Empty pairs from "&&" or a trailing '&' are skipped. A key without '=' gives an empty
        // value.
        if (!pair.empty() && key == name)
            out.push_back(eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1)));
        pos = amp + 1;
    }
    return out;
}

}  // namespace

// Reads only the query string; posted fields come through field().
std::vector<std::string> Request::params(std::string_view name) const { return FormValues(query, name); }

// Reads the body as "a=1&b=2" text whatever its content type, and returns the first value of the
// field.
std::string Request::field(std::string_view name) const {
    auto all = FormValues(body, name);
    return all.empty() ? std::string() : all.front();
}

std::string Request::param(std::string_view name) const {
    auto all = params(name);
    return all.empty() ? std::string() : all.front();
}

bool Request::hasParam(std::string_view name) const { return !params(name).empty(); }

// The first query value is parsed in base 10. A missing or empty value, or one with no leading
// number, gives the fallback. Trailing text is ignored ("12abc" gives 12), and strtoll clamps
// overflow to the long long limits.
long long Request::number(std::string_view name, long long fallback) const {
    std::string v = param(name);
    if (v.empty()) return fallback;
    char *end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    return end == v.c_str() ? fallback : n;
}

// Only status and body are set; the content type and every other field keep Response's defaults.
Response Response::Html(std::string body, int status) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Response Response::Text(std::string body, int status) {
    Response r = Html(std::move(body), status);
    r.contentType = "text/plain";
    return r;
}

// A small HTML body plus a Location header. The browser view rewrites that header in
// ThroughBrowserView.
Response Response::Redirect(std::string location, int status) {
    Response r = Html("<html><body>Moved</body></html>", status);
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

Response Response::NotFound() { return Html("<html><body>Not Found</body></html>", 404); }

// There is no duplicate check: the same key added twice keeps both handlers, and answer tries them
// in registration order.
void Registry::add(std::string hostKey, Handler handler) {
    entries_.push_back({std::move(hostKey), std::move(handler)});
}

// Hosts are stored lowered so that whoisPort, which lowers its argument too, matches
// case-insensitively.
void Registry::addWhois(std::string host, WhoisHandler handler) {
    whois_.push_back({LowerCopy(host), std::move(handler)});
}

// Status codes not listed here get "Unknown".
const char *ReasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
    }
}

// ---- Server -----------------------------------------------------------------------------

struct Server::Impl {
    Options options;
    Registry registry;
    // http is plain or TLS, depending on the certificate options; https is the extra
    // test-authority TLS server. A non-null http is what running() and port() test.
    std::unique_ptr<httplib::Server> http, https;
    std::thread thread, tlsThread;
    int port = 0, tlsPort = 0;
    // Atomic because handler threads read it while setLatencyMs writes it.
    std::atomic<int> latencyMs{0};
    // Counts HTTP requests and WHOIS connections together.
    std::atomic<size_t> count{0};

    std::mutex stopMutex;
    std::condition_variable stopCv;
    // Guarded by stopMutex. stopCv wakes pause and waitForStop when stop() sets it.
    bool stopping = false;

    // WHOIS on port 43: a listening socket per imitated server, one accept loop, a thread per
    // connection (each answers one query and closes).
    struct WhoisListener {
        std::string host;  // "" for every other host
        WhoisHandler handler;
        // port is the free port the system chose when binding to port 0.
        int fd = -1, port = 0;
    };
    std::vector<WhoisListener> whois;
    std::thread whoisThread;
    // Self-pipe: a byte written to wake[1] wakes the poll in acceptWhois so it can return.
    int wake[2] = {-1, -1};
    std::mutex connectionMutex;
    struct Connection {
        std::thread thread;
        // Set by the connection thread when it finishes, so acceptWhois can join finished threads
        // without blocking.
        std::shared_ptr<std::atomic<bool>> over;
    };
    std::vector<Connection> connections;
    // Descriptors still being answered, guarded by connectionMutex, so stopWhois can shut them
    // down to end a waiting read.
    std::vector<int> openConnections;

    bool startWhois();
    void acceptWhois();
    void answerWhois(int fd, const WhoisHandler &handler);
    void stopWhois();

    std::shared_mutex hostMutex;
    // Exact lowered host to handlers, kept in registration order. The pointers point into the
    // registry's entries.
    std::map<std::string, std::vector<const Handler *>> byHost;
    std::vector<std::pair<std::string, const Handler *>> bySuffix;  // "*.x.org" as ".x.org"

    // Sleeps up to ms; false when the server is stopping.
    bool pause(int ms) {
        std::unique_lock lock(stopMutex);
        if (ms <= 0) return !stopping;
        // wait_for with a predicate returns true once stopping is set, so the result is true only
        // when the full time passed. A zero or negative ms only reports the flag.
        return !stopCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }
    void waitForStop() {
        std::unique_lock lock(stopMutex);
        // Blocks until stop() sets the flag; used to hold a silent answer open.
        stopCv.wait(lock, [&] { return stopping; });
    }

    // Each key maps to the host ServiceHostFor gives. A key with a dot and no such host is taken
    // as a literal host. "*.x.org" becomes the suffix ".x.org", and a key that yields no host is
    // never reached. The tables are built unlocked and swapped under the exclusive lock, so
    // readers wait only for the swap.
    void refresh() {
        std::map<std::string, std::vector<const Handler *>> map;
        std::vector<std::pair<std::string, const Handler *>> suffixes;
        for (const auto &e : registry.entries()) {
            std::string host = LowerCopy(ServiceHostFor(e.hostKey));
            if (host.empty() && e.hostKey.find('.') != std::string::npos) host = LowerCopy(e.hostKey);
            if (host.rfind("*.", 0) == 0) suffixes.emplace_back(host.substr(1), &e.handler);
            else if (!host.empty()) map[host].push_back(&e.handler);
        }
        std::unique_lock lock(hostMutex);
        byHost = std::move(map);
        bySuffix = std::move(suffixes);
    }

    Response answer(const Request &request) {
        // A configured misbehaviour answers before any handler is consulted.
        if (auto r = MisbehaviourResponse(options.misbehave)) return *r;
        std::vector<const Handler *> handlers;
        {
            std::shared_lock lock(hostMutex);
            auto it = byHost.find(request.host);
            // Exact handlers come first, then every suffix handler that matches. They are copied
            // out so the shared lock is not held while handlers run.
            if (it != byHost.end()) handlers = it->second;
            for (const auto &[suffix, h] : bySuffix)
                if (request.host.size() > suffix.size() &&
                    request.host.compare(request.host.size() - suffix.size(), suffix.size(), suffix) == 0)
                    handlers.push_back(h);
        }
        try {
            // The first handler that returns a response wins; one returning nothing passes the
            // request to the next.
            for (const Handler *h : handlers)
                if (auto r = (*h)(request)) return *r;
            // An unclaimed host's home page is a result site, not the generic root page.
            const bool unclaimedRoot = handlers.empty() && request.path == "/";
            // Claimed host, unanswered "/x": GenericResponse, then Not Found. Unclaimed "/x":
            // GenericResponse, then ResultSiteResponse. Unclaimed "/": ResultSiteResponse first,
            // then GenericResponse.
            if (!unclaimedRoot)
                if (auto r = GenericResponse(request)) return *r;
            if (handlers.empty())
                if (auto r = ResultSiteResponse(request)) return *r;
            if (unclaimedRoot)
                if (auto r = GenericResponse(request)) return *r;
        } catch (const std::exception &e) {
            // A handler that throws becomes a 500 carrying the exception message as plain text.
            return Response::Text(std::string("fake web service failed: ") + e.what(), 500);
        }
        return Response::NotFound();
    }

    void handle(const httplib::Request &hreq, httplib::Response &hres, bool secure) {
        ++count;
        Request request;
        request.secure = secure;
        request.method = hreq.method;
        request.target = hreq.target;
        request.body = hreq.body;
        // The target is split at the first '?'. Neither the path nor the query is percent-decoded
        // here.
        auto q = hreq.target.find('?');
        request.path = hreq.target.substr(0, q);
        request.query = q == std::string::npos ? std::string() : hreq.target.substr(q + 1);
        for (const auto &[k, v] : hreq.headers)
            if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" && k != "LOCAL_PORT")
                request.headers.emplace_back(k, v);  // the library's own notes are not headers
        // The lowered Host header without its port; an absent header gives "" and matches no exact
        // host.
        request.host = HostWithoutPort(hreq.get_header_value("Host"));
        // A browser cannot be routed like the program's own client: it asks the loopback
        // address for "/_host/<host>/<path>", and the page's links to other fake hosts are
        // turned the same way.
        const std::string browserView = TakeBrowserViewHost(request);
        // Compression is decided by the service alone, never by the library on its own.
        const_cast<httplib::Request &>(hreq).headers.erase("Accept-Encoding");

        Response r = answer(request);
        if (!browserView.empty()) ThroughBrowserView(r, "http://" + browserView + kBrowserViewPrefix, request.host);
        // The global latency and the response's own delay add up; pause returns early when stop()
        // is called.
        pause(latencyMs.load() + r.delayMs);
        // A silent response holds its thread until stop(), then falls into the 503 below.
        if (r.silent) waitForStop();
        if (r.silent || !pause(0)) {
            // Stopping: announce a body that never comes, so no client takes this for an answer.
            hres.status = 503;
            // Declares one byte of content with a provider that fails at once, so the connection
            // ends without a body.
            hres.set_content_provider(1, "text/plain", [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }

        // Service headers are set first, so a service that sets its own Server header keeps it.
        hres.status = r.status;
        for (const auto &[k, v] : r.headers) hres.set_header(k, v);
        // Like every real web server, it names its software (the domain name search reads it).
        if (!hres.has_header("Server")) hres.set_header("Server", "QuillmarFakeWeb/1.0 (Unix)");
        // Shared because the content-provider lambdas below are copied and run after this call
        // returns.
        auto body = std::make_shared<std::string>(std::move(r.body));
        // Compression happens before any slicing, so pieceSize and dropAfter count compressed
        // bytes. Other encoding values are ignored.
        if (r.encoding == "gzip" || r.encoding == "deflate") {
            *body = Compress(*body, r.encoding == "gzip");
            hres.set_header("Content-Encoding", r.encoding);
        }
        // stream(offset, piece) yields the next piece and returns false when done. An empty piece
        // writes nothing and the provider is called again. The piece delay comes between pieces,
        // not before the first. HEAD skips this and gets the plain path.
        if (r.stream && request.method != "HEAD") {
            auto stream = r.stream;
            const int pieceDelay = r.pieceDelayMs;
            hres.set_chunked_content_provider(r.contentType, [this, stream, pieceDelay](size_t offset,
                                                                                       httplib::DataSink &sink) {
                if (!pause(offset > 0 ? pieceDelay : 0)) return false;  // stopping: cut it short
                std::string piece;
                if (!stream(offset, piece)) {
                    sink.done();
                    return true;
                }
                return piece.empty() || sink.write(piece.data(), piece.size());
            });
            return;
        }
        // Without chunking, piece delays or a drop, the whole body goes at once; HEAD always takes
        // this path.
        const bool plain = !r.chunked && r.pieceDelayMs == 0 && !r.dropAfter;
        if (plain || request.method == "HEAD") {
            hres.set_content(*body, r.contentType);
            return;
        }
        size_t piece = r.pieceSize ? r.pieceSize : 16384;
        // A 50000-byte body with dropAfter 20000 and pieces of 16384 sends 16384, then 3616 bytes.
        // At offset 20000 the provider returns false and the connection ends short.
        size_t limit = r.dropAfter ? std::min(*r.dropAfter, body->size()) : body->size();
        bool drop = r.dropAfter.has_value();
        int pieceDelay = r.pieceDelayMs;
        auto writePiece = [this, body, piece, limit, drop, pieceDelay](size_t offset, httplib::DataSink &sink) {
            if (offset >= limit) return !drop;  // a planned drop ends the connection here
            if (offset > 0 && !pause(pieceDelay)) return false;
            size_t n = std::min(piece, limit - offset);
            return sink.write(body->data() + offset, n);
        };
        // Without a drop, reaching the limit sends the closing chunk through sink.done(). With a
        // drop, writePiece returns false there, so no closing chunk is sent.
        if (r.chunked) {
            hres.set_chunked_content_provider(r.contentType,
                                              [writePiece, limit, drop](size_t offset, httplib::DataSink &sink) {
                                                  if (offset >= limit && !drop) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  return writePiece(offset, sink);
                                              });
        } else {
            // The declared length is the full body size even when dropAfter cuts it shorter.
            hres.set_content_provider(body->size(), r.contentType,
                                      [writePiece](size_t offset, size_t, httplib::DataSink &sink) {
                                          return writePiece(offset, sink);
                                      });
        }
    }
};

// One listener per registered WHOIS entry, then the catch-all with host "" last; whoisPort relies
// on that last position. Each binds a free loopback port with a backlog of 64. On a failure it
// returns false and leaves the opened sockets for stopWhois, which start() calls.
bool Server::Impl::startWhois() {
    for (const auto &e : registry.whoisEntries()) whois.push_back({e.host, e.handler});
    whois.push_back({"", [](const std::string &query) {
                         // The query is cut to 200 characters before it is echoed back.
                         return WhoisAnswer{"% No WHOIS server is imitated at this name.\r\n%\r\nNo entries found for \"" +
                                            query.substr(0, 200) + "\".\r\n"};
                     }});
    for (auto &l : whois) {
        l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (l.fd < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(l.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(l.fd, 64) != 0 ||
            ::getsockname(l.fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return false;
        l.port = ntohs(addr.sin_port);
    }
    // The pipe and the accept thread come last, after every listener has its port.
    if (::pipe2(wake, O_CLOEXEC) != 0) return false;
    whoisThread = std::thread([this] { acceptWhois(); });
    return true;
}

void Server::Impl::acceptWhois() {
    std::vector<pollfd> fds;
    // The pollfd order matches whois, so fds[i] belongs to whois[i]; the wake pipe is the last
    // entry.
    for (const auto &l : whois) fds.push_back({l.fd, POLLIN, 0});
    fds.push_back({wake[0], POLLIN, 0});
    for (;;) {
        // An interrupted poll loops again; any other poll failure ends the loop.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (fds.back().revents) return;  // stopping
        for (size_t i = 0; i + 1 < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            const int c = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::lock_guard lock(connectionMutex);
            // The threads of answered connections are joined as new ones come.
            std::erase_if(connections, [](Connection &done) {
                if (!*done.over) return false;
                done.thread.join();
                return true;
            });
            openConnections.push_back(c);
            auto over = std::make_shared<std::atomic<bool>>(false);
            // The handler is taken by reference into whois. That is only cleared in stopWhois,
            // after every connection thread has been joined.
            connections.push_back({std::thread([this, c, over, &handler = whois[i].handler] {
                                       answerWhois(c, handler);
                                       *over = true;
                                   }),
                                   over});
        }
    }
}

// Reads until a newline or 1024 bytes, waiting up to 5 s for each piece, and answers with the
// first line. A handler that throws leaves a default answer. A stopped server sends nothing.
// MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE.
void Server::Impl::answerWhois(int fd, const WhoisHandler &handler) {
    ++count;
    // One query line, CR LF ended; a client that sends nothing for a while gets nothing.
    std::string line;
    char buf[512];
    while (line.find('\n') == std::string::npos && line.size() < 1024) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        line.append(buf, size_t(n));
    }
    // With no CR or LF, find_first_of gives npos and the whole text is kept.
    line = line.substr(0, line.find_first_of("\r\n"));
    WhoisAnswer answer;
    try {
        answer = handler(line);
    } catch (const std::exception &) {
    }
    if (pause(latencyMs.load() + answer.delayMs))
        for (size_t sent = 0; sent < answer.text.size();) {
            const ssize_t n = ::send(fd, answer.text.data() + sent, answer.text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
    // Closing and unlisting under the lock keeps stopWhois from shutting down a descriptor number
    // the system has already reused.
    std::lock_guard lock(connectionMutex);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    std::erase(openConnections, fd);
}

// The accept loop is woken and joined first, so no new connections appear. Open connections are
// then shut down to end their reads, and their threads are joined outside the lock that
// answerWhois takes at its end. Listeners and the pipe close last. When WHOIS never started, every
// step finds nothing to do.
void Server::Impl::stopWhois() {
    if (wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
    }
    if (whoisThread.joinable()) whoisThread.join();
    std::vector<Connection> threads;
    {
        std::lock_guard lock(connectionMutex);
        for (int fd : openConnections) ::shutdown(fd, SHUT_RDWR);  // ends a read that waits
        threads = std::move(connections);
        connections.clear();
    }
    for (auto &t : threads) t.thread.join();
    for (auto &l : whois)
        if (l.fd >= 0) ::close(l.fd);
    whois.clear();
    for (int &fd : wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

Server::Server() : Server(Options{}) {}

// The options are kept for the server's life; latencyMs starts from them and can be changed later
// with setLatencyMs.
Server::Server(Options options) : d(std::make_unique<Impl>()) {
    d->options = std::move(options);
    d->latencyMs = d->options.latencyMs;
    if (d->options.withServices) RegisterAllServices(d->registry);
}

// Stops a running server so that no thread outlives the Impl it uses.
Server::~Server() { stop(); }

// On a running server the host tables are rebuilt at once; before start(), the refresh in start()
// picks the service up.
void Server::addService(std::string hostKey, Handler handler) {
    d->registry.add(std::move(hostKey), std::move(handler));
    if (d->http) d->refresh();
}

namespace {

// Listens on 127.0.0.1:port (0: any free port) with a long backlog; the port, or 0.
int Listen(httplib::Server &http, int port) {
    // The library listens with a backlog of 5: the connections of a whole search, opened at
    // once, overflow it, and the dropped ones only come back when their SYN is retried a
    // second later. The listening socket is kept here and given a longer backlog.
    auto listening = std::make_shared<int>(-1);
    // The callback receives the listening socket that bind creates; it is remembered so the
    // backlog can be raised after binding.
    http.set_socket_options([listening](socket_t sock) {
        httplib::default_socket_options(sock);
        *listening = int(sock);
    });
    if (port == 0) {
        // Port 0 lets the system choose; bind_to_any_port returns the chosen port, or a value of 0
        // or less on failure.
        port = http.bind_to_any_port("127.0.0.1");
        if (port <= 0) return 0;
    } else if (!http.bind_to_port("127.0.0.1", port)) {
        return 0;
    }
    if (*listening >= 0) ::listen(*listening, 1024);
    return port;
}

}  // namespace

bool Server::start(int port) {
    // Already running: returns true and changes nothing.
    if (d->http) return true;
    {
        std::lock_guard lock(d->stopMutex);
        // Cleared so that a server stopped before can be started again.
        d->stopping = false;
    }
    Impl *impl = d.get();
    auto prepare = [impl](httplib::Server &http, bool secure) {
        // Enough threads for many clients on kept-alive connections plus a few silent answers.
        http.new_task_queue = [] { return new httplib::ThreadPool(96); };
        http.set_keep_alive_max_count(1000000);
        // An idle kept-alive connection holds its thread until this time-out, also when the
        // server stops: keep it short so that stop() is quick while clients keep connections.
        http.set_keep_alive_timeout(1);
        http.set_tcp_nodelay(true);
        auto handler = [impl, secure](const httplib::Request &req, httplib::Response &res) {
            impl->handle(req, res, secure);
        };
        http.Get(".*", handler);
        http.Post(".*", handler);
        http.Options(".*", handler);
    };
    std::unique_ptr<httplib::Server> http;
    // With both a certificate and a key, the main server is TLS, and its requests are marked
    // secure.
    const bool primaryTls = !d->options.certFile.empty() && !d->options.keyFile.empty();
    if (primaryTls) {
        auto tls = std::make_unique<httplib::SSLServer>(d->options.certFile.c_str(), d->options.keyFile.c_str());
        if (!tls->is_valid()) return false;
        http = std::move(tls);
    } else {
        http = std::make_unique<httplib::Server>();
    }
    prepare(*http, primaryTls);
    std::unique_ptr<httplib::Server> https;
    // options.tls adds a second TLS server, with a test-authority certificate, on its own free
    // port.
    if (d->options.tls) {
        https = std::make_unique<httplib::SSLServer>(
            [](SSL_CTX &context) { return SetUpTestAuthorityContext(context); });
        if (!https->is_valid()) return false;
        prepare(*https, true);
    }
    // The tables are built before listening, so the first request finds its handlers.
    d->refresh();
    port = Listen(*http, port);
    if (port == 0) return false;
    const int tlsPort = https ? Listen(*https, 0) : 0;
    if (https && tlsPort == 0) return false;
    d->port = port;
    d->tlsPort = tlsPort;
    d->http = std::move(http);
    d->https = std::move(https);
    if (d->options.whois && !d->startWhois()) {
        d->stopWhois();
        return false;
    }
    // listen_after_bind runs the accept loop on the socket that Listen already bound.
    d->thread = std::thread([impl] { impl->http->listen_after_bind(); });
    if (d->https) d->tlsThread = std::thread([impl] { impl->https->listen_after_bind(); });
    // A stop() before the accept loop runs would be lost (and its join would hang).
    for (int i = 0; i < 2000 && !(d->http->is_running() && (!d->https || d->https->is_running())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// 0 whenever the server is not running.
int Server::port() const { return d->http ? d->port : 0; }

int Server::tlsPort() const { return d->https ? d->tlsPort : 0; }

// Exact lowered match first, otherwise the catch-all, which is last. 0 when not running or when
// WHOIS is off.
int Server::whoisPort(std::string_view host) const {
    if (!d->http || d->whois.empty()) return 0;
    const std::string name = LowerCopy(host);
    for (const auto &l : d->whois)
        if (l.host == name) return l.port;
    return d->whois.back().port;
}

std::vector<std::pair<std::string, int>> Server::whoisPorts() const {
    std::vector<std::pair<std::string, int>> out;
    if (d->http)
        for (const auto &l : d->whois) out.emplace_back(l.host, l.port);
    return out;
}

std::string Server::address() const { return "127.0.0.1:" + std::to_string(port()); }

bool Server::running() const { return d->http != nullptr; }

// The flag is set and waiters notified first, so paused handlers and silent answers finish with a
// 503. Then the library servers stop and their threads are joined, then WHOIS stops, and the
// servers are released.
void Server::stop() {
    if (!d->http) return;
    {
        std::lock_guard lock(d->stopMutex);
        d->stopping = true;
    }
    d->stopCv.notify_all();
    d->http->stop();
    if (d->https) d->https->stop();
    if (d->thread.joinable()) d->thread.join();
    if (d->tlsThread.joinable()) d->tlsThread.join();
    d->stopWhois();
    d->http.reset();
    d->https.reset();
    d->port = 0;
    d->tlsPort = 0;
}

// Takes effect at the next pause of any handler or WHOIS answer.
void Server::setLatencyMs(int ms) { d->latencyMs = ms; }

// Rebuilds the host tables, for when the hosts ServiceHostFor reports have changed.
void Server::refreshHosts() { d->refresh(); }

size_t Server::requestCount() const { return d->count.load(); }

// Expects a started server, since its ports are read here. Passes the HTTP port, the TLS port and
// every WHOIS host and port to RouteServiceHostsTo with everyHost true, and trusts the test
// authority only when a TLS server runs.
void RouteEverythingTo(const Server &server) {
    std::vector<Port43Route> whois;
    for (const auto &[host, port] : server.whoisPorts()) whois.push_back({host, port});
    RouteServiceHostsTo(server.port(), "127.0.0.1", /*everyHost=*/true, server.tlsPort(), std::move(whois));
    if (server.tlsPort() > 0) AddTrustedAuthorityPem(TestAuthorityPem());
}

// Port 0 turns the routing off, and the added authorities are cleared.
void Unroute() {
    RouteServiceHostsTo(0);
    ClearTrustedAuthorityPems();
}

std::string BrowserViewAddress(const std::string &address, int port) {
    const size_t colon = address.find("://");
    if (colon == std::string::npos) return address;
    const std::string scheme = address.substr(0, colon + 1);
    const size_t end = address.find_first_of("/?#", colon + 3);
    const std::string authority =
        address.substr(colon + 3, end == std::string::npos ? std::string::npos : end - colon - 3);
    const std::string host = HostWithoutPort(authority);
    // Addresses with user information ('@') or a host that is not viewed are returned unchanged.
    if (authority.find('@') != std::string::npos || !ViewedHost(scheme, host)) return address;
    std::string rest = end == std::string::npos ? "/" : address.substr(end);
    if (rest[0] != '/') rest = "/" + rest;
    return "http://127.0.0.1:" + std::to_string(port) + kBrowserViewPrefix + host + rest;
}

}  // namespace qm::fakeweb

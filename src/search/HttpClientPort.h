#pragma once
// What a request object needs of its HTTP client. The program's client (src/net) is bound
// to it by an adapter; tests may script one. All events come from the event loop of the one
// thread, never from inside the call that started the request.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// What a request sends beyond its address: a form or JSON body (POST), headers and the
// user agent. Empty members leave the client's own settings.
struct RequestOptions {
    bool post = false;
    std::string body;
    std::string contentType;           // of the body; empty: a form
    std::vector<std::string> headers;  // "Name: value"
    std::string userAgent;             // empty: the program's own
    int hostIntervalMs = 0;            // smallest interval between two requests to the host
    bool operator==(const RequestOptions &) const = default;
};

class HttpClientPort {
public:
    virtual ~HttpClientPort() = default;

    virtual void SetUrl(const std::string &url) = 0;
    virtual std::string Url() const = 0;
    virtual void SetTag(int tag) = 0;
    virtual int Tag() const = 0;
    virtual void SetCookie(const std::string &cookie) = 0;      // Cookie request header
    virtual void SetReference(const std::string &referer) = 0;  // Referer request header
    // User-Agent and Accept request headers, for services that ask for them (a scripted
    // client may ignore them).
    virtual void SetAgent(const std::string &) {}
    virtual void SetAccept(const std::string &) {}
    // The validators of a conditional GET (If-None-Match, If-Modified-Since as the server
    // gave them); empty: none. A client that cannot send them ignores them.
    virtual void SetConditions(const std::string &etag, const std::string &modifiedSince) {
        (void)etag;
        (void)modifiedSince;
    }
    // The smallest time between two requests to the URL's host, program-wide (a service's
    // rate limit); 0: none.
    virtual void SetMinHostInterval(int) {}

    // Options of the next requests (a client that cannot send them keeps GET).
    virtual void SetOptions(const RequestOptions &options) { options_ = options; }
    const RequestOptions &Options() const { return options_; }
    // The address's answer: GET, or POST when the options say so.
    virtual void SendAsync() { GetAsync(); }

    virtual void GetAsync() = 0;
    virtual void HeadAsync() = 0;
    // Cancels the request in progress; no data event of it arrives afterwards, its done
    // event does (with a non-zero error).
    virtual void Abort() = 0;
    virtual bool Busy() const = 0;

    virtual int ResponseStatus() const = 0;
    // The address reached after following redirections (the request's own address when
    // there were none).
    virtual std::string ResponseLocation() const = 0;
    // The value of an answer header (case ignored); "" when absent.
    virtual std::string ResponseHeader(std::string_view name) const {
        (void)name;
        return {};
    }

    // Events. onDone's error is 0 when the exchange completed.
    std::function<void(std::string_view bytes)> onData;
    std::function<void(int error)> onDone;
    std::function<void(const std::string &setCookie)> onCookie;

protected:
    RequestOptions options_;
};

// Makes a client with the proxy settings of the options applied.
using HttpClientFactory = std::function<std::unique_ptr<HttpClientPort>()>;

}  // namespace qm

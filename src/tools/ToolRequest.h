#pragma once
// One GET at a time for the tools that ask today's services (exchange rates, RDAP, places and
// routes): a bounded client from the program's factory, the honest user agent, the whole body
// collected, and the answer handed over from the event loop.
#include "search/HttpClientPort.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace qm {

struct FetchAnswer {
    int error = 0;   // HttpError: 0 when the exchange completed
    int status = 0;  // the HTTP status then
    std::string body;
    std::string url;
};
// Why an answer is no answer, in a few words ("connection refused", "HTTP status 503",
// "rate limit (HTTP 429)"); "" for a 2xx answer.
std::string FetchFailure(const FetchAnswer &answer);

class ToolRequest : public QObject {
    Q_OBJECT
public:
    explicit ToolRequest(HttpClientFactory make, QObject *parent = nullptr);
    ~ToolRequest() override;

    using Done = std::function<void(const FetchAnswer &)>;
    // Starts a GET of `url`; a request still running is dropped without a word.
    // `minHostIntervalMs` paces requests to the host program-wide (a service's usage policy).
    void Get(const std::string &url, const std::string &accept, Done done, int minHostIntervalMs = 0);
    // Drops the running request: its `done` never runs.
    void Cancel();
    bool Busy() const { return bool(port_); }

private:
    HttpClientFactory make_;
    std::unique_ptr<HttpClientPort> port_;
    std::string body_;
    unsigned generation_ = 0;
};

}  // namespace qm

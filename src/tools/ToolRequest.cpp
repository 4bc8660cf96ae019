/*
 * Runs one GET at a time through a client made by the factory. Each request is tagged with a
 * generation number, so data and completion events of a dropped request are ignored. The answer
 * (error, status, body, url) reaches the caller's callback from a zero-delay timer, after the
 * client's own event has returned.
 */
#include "tools/ToolRequest.h"

#include "net/HttpCli.h"
#include "net/NetConfig.h"

#include <QTimer>

namespace qm {

// Transport errors are checked first, then the status. Example: error HttpOk with status 503 gives
// "HTTP status 503", and any 2xx gives "".
std::string FetchFailure(const FetchAnswer &a) {
    if (a.error != HttpOk) return HttpErrorText(a.error);
    if (a.status / 100 == 2) return "";
    if (a.status == 429) return "rate limit (HTTP 429)";
    if (a.status == 403) return "blocked (HTTP 403)";
    return "HTTP status " + std::to_string(a.status);
}

ToolRequest::ToolRequest(HttpClientFactory make, QObject *parent) : QObject(parent), make_(std::move(make)) {}

ToolRequest::~ToolRequest() = default;

void ToolRequest::Cancel() {
    // Bumping the generation makes every callback still pending for the old request see a mismatch
    // and return.
    ++generation_;
    port_.reset();  // a client destroyed drops its request without events
    body_.clear();
}

void ToolRequest::Get(const std::string &url, const std::string &accept, Done done, int minHostIntervalMs) {
    Cancel();
    // Each callback below captures this value, so it acts only for this request.
    const unsigned generation = generation_;
    port_ = make_();
    port_->SetAgent(ProgramUserAgent());
    port_->SetMinHostInterval(minHostIntervalMs);
    if (!accept.empty()) port_->SetAccept(accept);
    port_->SetUrl(url);
    port_->onData = [this, generation](std::string_view bytes) {
        if (generation == generation_) body_.append(bytes);
    };
    port_->onDone = [this, generation, url, done = std::move(done)](int error) {
        if (generation != generation_) return;
        FetchAnswer answer{error, port_ ? port_->ResponseStatus() : 0, std::move(body_), url};
        body_.clear();
        // The client is let go after its own event has returned.
        QTimer::singleShot(0, this, [this, generation, answer = std::move(answer), done]() {
            if (generation != generation_) return;
            port_.reset();
            done(answer);
        });
    };
    port_->GetAsync();
}

}  // namespace qm

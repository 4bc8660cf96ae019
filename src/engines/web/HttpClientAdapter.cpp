/*
 * Wraps a THttpCli as an HttpClientPort. The constructor relays the client's signals to the port's
 * onData, onDone and onCookie callbacks. Most setters write straight into the client's fields,
 * while SetOptions also keeps the options so that SendAsync can choose between POST and GET. A
 * factory makes such ports, reading the proxy and limits at the moment each client is made. Other
 * functions turn the program Options into web search settings, proxy settings and limits.
 */
#include "engines/web/HttpClientAdapter.h"

#include "engines/web/TemplateDefinition.h"
#include "engines/web/WebEngineTable.h"
#include "net/HttpCli.h"
#include "net/NetConfig.h"
#include "settings/Opt.h"

#include <algorithm>

namespace qm {

THttpCliPort::THttpCliPort(std::unique_ptr<THttpCli> client) : cli_(std::move(client)) {
    // Each relay checks its callback on every signal, so callbacks may be set after construction;
    // the lambdas capture this, tying them to the port's lifetime.
    QObject::connect(cli_.get(), &THttpCli::OnDocData, [this](THttpCli *, const char *buffer, qsizetype count) {
        if (onData) onData(std::string_view(buffer, size_t(count)));
    });
    QObject::connect(cli_.get(), &THttpCli::OnRequestDone, [this](THttpCli *, HttpRequest, int error) {
        if (onDone) onDone(error);
    });
    // The cookie signal's bool out-parameter is left as the client set it.
    QObject::connect(cli_.get(), &THttpCli::OnCookie, [this](THttpCli *, const std::string &cookie, bool &) {
        if (onCookie) onCookie(cookie);
    });
    // A socket error aborts the request at once rather than waiting for the client to finish.
    QObject::connect(cli_.get(), &THttpCli::OnSocketError, [this](THttpCli *, int) { cli_->Abort(); });
}

THttpCliPort::~THttpCliPort() = default;

void THttpCliPort::SetUrl(const std::string &url) { cli_->URL = url; }
std::string THttpCliPort::Url() const { return cli_->URL; }
void THttpCliPort::SetTag(int tag) { cli_->Tag = tag; }
int THttpCliPort::Tag() const { return cli_->Tag; }
void THttpCliPort::SetCookie(const std::string &cookie) { cli_->Cookie = cookie; }
void THttpCliPort::SetReference(const std::string &referer) { cli_->Reference = referer; }
void THttpCliPort::SetAgent(const std::string &agent) { cli_->Agent = agent; }
void THttpCliPort::SetAccept(const std::string &accept) { cli_->Accept = accept; }
void THttpCliPort::SetMinHostInterval(int ms) { cli_->MinHostIntervalMs = ms; }
void THttpCliPort::GetAsync() { cli_->GetASync(); }

void THttpCliPort::SetOptions(const RequestOptions &options) {
    options_ = options;
    // A definition's engine sends the program's honest agent unless it names another.
    cli_->Agent = options.userAgent.empty() ? ProgramUserAgent() : options.userAgent;
    cli_->ExtraHeaders = options.headers;
    // A request that is not a POST gets an empty body, so a reused port does not resend the body
    // of an earlier POST.
    cli_->PostData = options.post ? options.body : std::string();
    // An empty content type becomes form encoding.
    cli_->ContentTypePost = options.contentType.empty() ? "application/x-www-form-urlencoded" : options.contentType;
    cli_->MinHostIntervalMs = options.hostIntervalMs;
}

void THttpCliPort::SendAsync() {
    // Chooses the method from the post flag kept by the last SetOptions call.
    if (options_.post) cli_->PostASync();
    else cli_->GetASync();
}

void THttpCliPort::HeadAsync() { cli_->HeadASync(); }
void THttpCliPort::Abort() { cli_->Abort(); }
bool THttpCliPort::Busy() const { return cli_->Busy(); }
int THttpCliPort::ResponseStatus() const { return cli_->ResponseStatus(); }

std::string THttpCliPort::ResponseLocation() const {
    // When the response has no Location, the request URL is reported, so callers always get an
    // address.
    return cli_->ResponseLocation().empty() ? cli_->URL : cli_->ResponseLocation();
}

void THttpCliPort::SetConditions(const std::string &etag, const std::string &modifiedSince) {
    cli_->IfNoneMatch = etag;
    cli_->IfModifiedSince = modifiedSince;
}

std::string THttpCliPort::ResponseHeader(std::string_view name) const { return cli_->ResponseHeader(name); }

HttpClientFactory MakeHttpClientFactory(std::function<ProxySettings()> proxy, std::function<HttpLimits()> limits) {
    // The proxy and limits functions are copied into the factory and called for each new client,
    // so later option changes reach the next client made.
    return [proxy, limits]() -> std::unique_ptr<HttpClientPort> {
        return std::make_unique<THttpCliPort>(
            MakeHttpClient(limits ? limits() : kEnginePageLimits, proxy ? proxy() : ProxySettings{}));
    };
}

WebSearchSettings WebSettingsFrom(const Options &opt) {
    WebSearchSettings s;
    s.maxResults = std::to_string(opt.web.maxResults);
    // Any result mode other than 1 becomes 0.
    s.resultMode = opt.web.resultMode == 1 ? 1 : 0;
    s.cacheMode = opt.web.cacheMode;
    s.muteSounds = opt.muteWav;
    s.mergeSameSite = opt.mergeSameSite;
    s.languageCode = LanguageCode(opt.language);
    const auto table = BuildWebEngineTable();
    // Every row starts enabled, and the loop below then sets each one from a switch or from its
    // default.
    s.engineEnabled.resize(table.size(), true);
    for (size_t i = 0; i < table.size(); ++i) {
        bool known = false;
        // The first switch whose name maps to this row wins, and switches naming no row are
        // ignored; a row with no switch takes the table's defaultEnabled.
        for (const auto &sw : opt.webEngines)
            if (FindWebEngineByName(table, sw.name) == int(i)) {
                s.engineEnabled[i] = sw.enabled;
                known = true;
                break;
            }
        if (!known) s.engineEnabled[i] = table[i].defaultEnabled;
    }
    return s;
}

ProxySettings ProxyFrom(const Options &opt) {
    ProxySettings p;
    p.mode = opt.proxy.mode;
    p.socksLevel = opt.proxy.socksLevel;
    p.usePassword = opt.proxy.usePassword;
    p.address = opt.proxy.address;
    p.port = opt.proxy.port;
    p.user = opt.proxy.user;
    p.password = opt.proxy.password;
    return p;
}

HttpLimits LimitsFrom(const Options &opt) {
    HttpLimits l;
    // A negative idle timeout becomes 0; the other HttpLimits fields keep their defaults.
    l.idleTimeout = std::max(0, opt.idleTimeout);
    return l;
}

}  // namespace qm

/*
 * Runs the configuration download and the front picture download for one run, and applies the
 * configuration they bring. ServiceLink builds a ConfigDownload whose fetch callback starts
 * configFetch_. configFetch_ is a WholeBodyFetch: it buffers one GET and reports whether the body
 * matched its Content-Length. When the download hands over lines, Apply publishes the
 * configuration, raises the events and may start pictureFetch_. Each finished fetch calls
 * MaybeFinished, which raises `finished` only once the download has started and neither fetch
 * holds a client. Abort sets aborted_, after which Start and Apply do nothing.
 */
#include "service/ServiceLink.h"

#include "net/ServiceHosts.h"
#include "search/EngineStatusModel.h"
#include "settings/DataRoot.h"
#include "settings/Opt.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qm {

// Used only when the settings leave the address empty.
std::string DefaultConfigAddress() { return "http://" + ServiceHostFor("home") + "/ini/qm_config.ini"; }

ServiceLinkSettings ServiceLinkSettingsFrom(const Options &options, std::string dataRoot) {
    ServiceLinkSettings s;
    s.dataRoot = std::move(dataRoot);
    s.proxy = ToProxySettings(options.proxy);
    // A negative idle time-out from the options is clamped to 0, so -5 gives 0.
    s.limits.idleTimeout = std::max(0, options.idleTimeout);
    return s;
}

// ---------------------------------------------------------------- WholeBodyFetch

WholeBodyFetch::~WholeBodyFetch() { Abort(); }

void WholeBodyFetch::Abort() {
    if (!client_) return;
    // client_ is cleared before the teardown, so Busy() is already false; disconnect removes both
    // lambdas, which is why an aborted request's `done` never runs.
    THttpCli *c = std::exchange(client_, nullptr);
    c->disconnect();
    c->Abort();
    c->deleteLater();
}

void WholeBodyFetch::Start(const std::string &url, const ProxySettings &proxy, const HttpLimits &limits, Done done,
                           bool publicOnly) {
    // A running request is dropped first, so each WholeBodyFetch holds at most one client at a
    // time.
    Abort();
    body_.clear();
    // The unique_ptr gives up the client here; it is later freed by deleteLater, either in Abort
    // or in the done handler.
    client_ = MakeHttpClient(limits, proxy, owner_).release();
    client_->URL = url;
    client_->PublicOnly = publicOnly;
    // The client is the connection context, so both lambdas go away with it.
    QObject::connect(client_, &THttpCli::OnDocData, client_,
                     [this](THttpCli *, const char *data, qsizetype n) { body_.append(data, size_t(n)); });
    QObject::connect(client_, &THttpCli::OnRequestDone, client_, [this, done](THttpCli *c, HttpRequest, int error) {
        // c->disconnect() below destroys this lambda together with its captured `done`, so the
        // callback is copied into a local first.
        const Done finish = done;  // the connection goes below
        ConfigFetchResult r;
        r.ok = error == HttpOk;
        r.status = c->ResponseStatus();
        if (error != HttpOk) r.failure = FailureReason(error, 0);
        // A body shorter (or longer) than announced is cut; a compressed one is checked by
        // the client itself.
        const std::string length = c->ResponseHeader("Content-Length");
        const std::string coding = c->ResponseHeader("Content-Encoding");
        // Complete when no length is announced, or when the body is encoded (the length then
        // counts encoded bytes), or when the length equals the bytes received. For example, "1024"
        // with 1000 bytes received gives false, and a non-numeric length parses as 0.
        r.complete = length.empty() || !(coding.empty() || SameTextNoCase(coding, "identity")) ||
                     std::strtoull(length.c_str(), nullptr, 10) == body_.size();
        // After the move, clear() puts body_ back into a known empty state for the next Start.
        r.body = std::move(body_);
        body_.clear();
        // Reset before finish runs, so MaybeFinished inside it sees the fetch as not busy, and a
        // new Start from it begins from a clean state.
        client_ = nullptr;
        c->disconnect();
        c->deleteLater();
        finish(std::move(r));
    });
    // If the request cannot even start, the client is torn down and `done` is called with
    // HttpBadUrl before Start returns.
    if (!client_->GetASync()) {
        Abort();
        ConfigFetchResult r;
        r.failure = FailureReason(HttpBadUrl, 0);
        done(r);
    }
}

// ---------------------------------------------------------------- ServiceLink

ServiceLink::ServiceLink(ServiceLinkSettings settings, QObject *parent)
    : QObject(parent), settings_(std::move(settings)), configFetch_(this), pictureFetch_(this) {
    // Created at construction so that Idle() and Download() always have an object to read.
    download_ = MakeDownload();
}

std::unique_ptr<ConfigDownload> ServiceLink::MakeDownload() {
    return std::make_unique<ConfigDownload>(
        DataRoot(settings_.dataRoot).optionsDir() + "/qm_config.ini",
        [this](std::function<void(ConfigFetchResult)> done) {
            // Read at fetch time, so address changes made after construction still count.
            const std::string url = settings_.address.empty() ? DefaultConfigAddress() : settings_.address;
            configFetch_.Start(url, settings_.proxy, settings_.limits, [this, done](ConfigFetchResult r) {
                // `done` runs first so that whatever ConfigDownload does with the result,
                // including starting a new fetch, is in place when MaybeFinished checks Idle.
                done(std::move(r));
                MaybeFinished();
            });
        },
        [this](const StringList &lines) { Apply(lines); });
}

ServiceLink::~ServiceLink() {
    configFetch_.Abort();
    pictureFetch_.Abort();
}

void ServiceLink::Start() {
    if (aborted_) return;
    // The settings may have changed since construction (the window fills them in when the
    // download starts): the local copy lies in the data root they name now.
    if (download_->phase() == ConfigDownload::Phase::NotStarted) download_ = MakeDownload();
    download_->Start();
    MaybeFinished();  // a download that could not even start
}

void ServiceLink::Abort() {
    aborted_ = true;
    configFetch_.Abort();
    pictureFetch_.Abort();
    // Only an interrupted picture download changes state, to Failed; every other front state stays
    // as it was.
    if (front_ == Front::Downloading) front_ = Front::Failed;
}

bool ServiceLink::Idle() const {
    // Requiring a started download keeps `finished` from firing before Start.
    return download_->phase() != ConfigDownload::Phase::NotStarted && !configFetch_.Busy() && !pictureFetch_.Busy();
}

void ServiceLink::MaybeFinished() {
    if (Idle() && finished) finished();
}

void ServiceLink::Apply(const StringList &lines) {
    // Guards against a second application and against applying after the window closed.
    if (applied_ || aborted_) return;
    // The received lines are merged onto the configuration currently in force, and the result is
    // then published.
    RemoteConfig config = ApplyConfig(lines, CurrentServiceConfig());
    SetServiceConfig(config);
    for (const RefusedValue &r : config.refused)
        if (refused) refused(r);
    if (configured) configured(config);
    StartFrontPicture(config);
    if (config.notice.kind != ConfigNotice::Kind::None && notice) notice(config.notice);
    // Set only after every event has been raised, so a handler that asks Applied() during them
    // still gets false.
    applied_ = true;
    if (bannerStep) bannerStep();
}

void ServiceLink::StartFrontPicture(const RemoteConfig &config) {
    pictureFetch_.Abort();
    const FrontPicturePlan plan = PlanFrontPicture(settings_.dataRoot, config);
    frontPath_ = plan.path;
    auto refusedKey = [&](const char *key) {
        return std::any_of(config.refused.begin(), config.refused.end(),
                           [key](const RefusedValue &r) { return r.key == key; });
    };
    switch (plan.action) {
        case FrontPicturePlan::Action::None:
            // Refused is reported when either front key was refused, so a listener can tell a
            // refusal apart from there being no picture.
            front_ = refusedKey("$FRONT_GIF") || refusedKey("$FRONT_URL") ? Front::Refused : Front::None;
            return;
        case FrontPicturePlan::Action::Show:
            front_ = Front::Kept;
            if (showFrontPicture) showFrontPicture(plan.path);
            return;
        case FrontPicturePlan::Action::Download: break;
    }
    front_ = Front::Downloading;
    // The path is captured by value because a later StartFrontPicture may change frontPath_.
    // publicOnly is true because the URL comes from the configuration.
    pictureFetch_.Start(plan.url, settings_.proxy, settings_.limits, [this, path = plan.path](ConfigFetchResult r) {
        // Written beside the target and renamed into place only when it arrived whole.
        const bool stored = StoreFrontPicture(path, r);
        front_ = stored ? Front::Downloaded : Front::Failed;
        if (stored && showFrontPicture) showFrontPicture(path);
        MaybeFinished();
    }, /*publicOnly=*/true);
}

}  // namespace qm

/*
 * Looks up a domain name through RDAP or WHOIS and hands one DomainResult to a callback.
 * Port43Query sends a single WHOIS query over TCP, gathers the reply under idle, total and size
 * limits and reports once. DomainLookup converts the name to ASCII, takes IANA's RDAP bootstrap
 * list from a kept file or the network, asks the registry's RDAP server and then its linked
 * registrar, or walks a WHOIS chain of up to three hops. Cancel bumps a generation counter that
 * makes deferred steps of an abandoned lookup do nothing.
 */
#include "tools/DomainLookup.h"

#include "net/CookieStore.h"
#include "net/NetConfig.h"
#include "net/PublicAddress.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"
#include "tools/ToolRequest.h"
#include "tools/Whois.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <sys/stat.h>

namespace qm {

// ---- Port43Query ------------------------------------------------------------------------

Port43Query::Port43Query(QObject *parent) : QObject(parent) {
    idle_.setSingleShot(true);
    total_.setSingleShot(true);
    // Both timers are single-shot: idle restarts on connect and on every read, total runs once
    // from Start.
    connect(&idle_, &QTimer::timeout, this, [this] { Finish("no data for too long"); });
    connect(&total_, &QTimer::timeout, this, [this] { Finish("timed out"); });
}

Port43Query::~Port43Query() { Cancel(); }

void Port43Query::Cancel() {
    idle_.stop();
    total_.stop();
    // Clearing done_ makes any later Finish, including an already queued one, return at once.
    done_ = nullptr;
    if (socket_) {
        // Disconnecting first keeps the socket's pending signals from reaching Finish; deleteLater
        // avoids deleting it inside one of its own signal handlers.
        socket_->disconnect(this);
        socket_.release()->deleteLater();
    }
}

void Port43Query::Start(const std::string &server, const std::string &query, const ProxySettings &proxy,
                        std::function<void(const std::string &, const std::string &)> done) {
    Cancel();
    text_.clear();
    done_ = std::move(done);
    socket_ = std::make_unique<QTcpSocket>();
    QTcpSocket *s = socket_.get();
    if (proxy.mode == ProxySettings::Socks && !proxy.address.empty()) {
        // Only SOCKS level 2 is used, with port 1080 when none is set; other levels fail through a
        // zero-delay timer, so done never runs inside Start.
        if (proxy.socksLevel != 2) {
            QTimer::singleShot(0, this, [this] { Finish("WHOIS goes through a SOCKS 5 proxy only"); });
            return;
        }
        QNetworkProxy p(QNetworkProxy::Socks5Proxy, QString::fromStdString(proxy.address),
                        quint16(std::atoi(proxy.port.empty() ? "1080" : proxy.port.c_str())));
        if (proxy.usePassword) {
            p.setUser(QString::fromStdString(proxy.user));
            p.setPassword(QString::fromStdString(proxy.password));
        }
        s->setProxy(p);
    } else {
        s->setProxy(QNetworkProxy::NoProxy);
    }
    std::string host = server;
    int port = 43;
    // A routing override for this server and port 43 replaces both host and port.
    if (const auto routed = RoutedConnection(server, 43)) host = routed->host, port = routed->port;
    const QByteArray line = QByteArray::fromStdString(query) + "\r\n";
    connect(s, &QTcpSocket::connected, this, [this, s, line] {
        idle_.start(kIdleMs);
        s->write(line);
    });
    connect(s, &QTcpSocket::readyRead, this, [this, s] {
        idle_.start(kIdleMs);
        const QByteArray bytes = s->readAll();
        text_.append(bytes.constData(), size_t(bytes.size()));
        // More than 1 MiB in total ends the query with a failure and the partial text.
        if (qint64(text_.size()) > kMaxBytes) Finish("answer too large");
    });
    connect(s, &QTcpSocket::disconnected, this, [this] { Finish(""); });
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        switch (e) {
        case QAbstractSocket::RemoteHostClosedError: Finish(""); break;
        case QAbstractSocket::ConnectionRefusedError: Finish("connection refused"); break;
        case QAbstractSocket::HostNotFoundError: Finish("name not resolved"); break;
        case QAbstractSocket::SocketTimeoutError: Finish("timed out"); break;
        case QAbstractSocket::ProxyConnectionRefusedError:
        case QAbstractSocket::ProxyConnectionClosedError:
        case QAbstractSocket::ProxyNotFoundError:
        case QAbstractSocket::ProxyProtocolError:
        case QAbstractSocket::ProxyAuthenticationRequiredError: Finish("proxy failed"); break;
        default: Finish(s->errorString().toStdString());
        }
    });
    idle_.start(kIdleMs);
    total_.start(kTotalMs);
    if (LoopbackOnly() && !IsLoopbackHost(host)) {
        QTimer::singleShot(0, this, [this] { Finish("connection outside this machine refused (loopback only)"); });
        return;
    }
    s->connectToHost(QString::fromStdString(host), quint16(port));
}

void Port43Query::Finish(const std::string &failure) {
    // Runs once: done_ is empty after the first Finish or a Cancel.
    if (!done_) return;
    if (socket_ && failure.empty()) {
        const QByteArray rest = socket_->readAll();
        text_.append(rest.constData(), size_t(rest.size()));
    }
    // Callback and text are moved out before Cancel clears them, so done may start another query
    // on this object.
    auto done = std::move(done_);
    std::string text = std::move(text_);
    Cancel();
    // A clean close with no bytes still counts as a failure, "empty answer".
    if (failure.empty() && text.empty()) done("empty answer", text);
    else done(failure, text);
}

// ---- DomainLookup -----------------------------------------------------------------------

DomainLookup::DomainLookup(HttpClientFactory make, DomainSettings settings, QObject *parent)
    : QObject(parent), request_(new ToolRequest(std::move(make), this)), port43_(new Port43Query(this)),
      settings_(std::move(settings)) {}

DomainLookup::~DomainLookup() = default;

void DomainLookup::Cancel() {
    // Bumping the generation makes queued single-shot steps of the old lookup skip themselves.
    ++generation_;
    request_->Cancel();
    port43_->Cancel();
    done_ = nullptr;
}

void DomainLookup::Start(const std::string &domain, DomainService service,
                         std::function<void(const DomainResult &)> done) {
    Cancel();
    done_ = std::move(done);
    result_ = DomainResult{};
    registryText_.clear();
    const auto ascii = DomainToAscii(Trim(domain));
    if (!ascii) {
        result_.domain = Trim(domain);
        result_.failure = "not a valid domain name";
        // Even an invalid name reports through a zero-delay timer, so done never runs inside
        // Start.
        QTimer::singleShot(0, this, [this, g = generation_] {
            if (g == generation_) Finish();
        });
        return;
    }
    result_.domain = *ascii;
    if (service == DomainService::Whois) {
        QTimer::singleShot(0, this, [this, g = generation_] {
            if (g == generation_) AskWhois(settings_.whoisServer, 0);
        });
        return;
    }
    WithBootstrap([this](const std::string &json, const std::string &failure) {
        // A kept older list may still name a server even when its refresh failed.
        const auto server = RdapServerFor(json, result_.domain);
        if (server) AskRdap(*server);
        else if (!failure.empty() && json.empty()) {
            result_.service = "rdap";
            result_.failure = "RDAP server list: " + failure;
            Finish();
        } else {
            AskWhois(settings_.whoisServer, 0);  // no RDAP server for this name
        }
    });
}

void DomainLookup::WithBootstrap(std::function<void(const std::string &, const std::string &)> next) {
    const std::string path = settings_.folder + "/" + kRdapBootstrapFile;
    std::string kept;
    struct stat st {};
    // The kept file counts only when the folder is set and the file is regular, under 8 MiB and
    // readable.
    const bool have = !settings_.folder.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      st.st_size < (8 << 20) && ReadWholeFile(path, kept);
    // Fresh for seven days (604800 s) and not dated in the future: a file written three days ago,
    // 259200 s, is used with no request.
    if (have && now() - st.st_mtime < 7 * 24 * 3600 && now() >= st.st_mtime) {
        const unsigned g = generation_;
        QTimer::singleShot(0, this, [this, g, kept, next] {
            if (g == generation_) next(kept, "");
        });
        return;
    }
    request_->Get(settings_.bootstrapUrl, "application/json", [this, path, kept, next](const FetchAnswer &a) {
        std::string failure = FetchFailure(a);
        // An answer counts as a list if it names a server for a.com or at least contains a
        // "services" key.
        if (failure.empty() && !RdapServerFor(a.body, "a.com") && a.body.find("\"services\"") == std::string::npos)
            failure = "the RDAP server list could not be read";
        if (!failure.empty()) {
            next(kept, failure);  // an older list still serves
            return;
        }
        if (!settings_.folder.empty()) {
            TMisc::CreatePath(settings_.folder);
            WriteFileAtomic(path, a.body, true);
        }
        next(a.body, "");
    });
}

void DomainLookup::AskRdap(const std::string &server) {
    result_.service = "rdap";
    request_->Get(server + "domain/" + result_.domain, "application/rdap+json", [this](const FetchAnswer &a) {
        result_.server = CookieStore::HostOf(a.url);
        // A 404 status with no transport error means the name is not registered.
        if (a.error == 0 && a.status == 404) {
            result_.facts.name = result_.domain;
            result_.facts.registered = false;
            Finish();
            return;
        }
        result_.failure = FetchFailure(a);
        RdapAnswer answer;
        if (result_.failure.empty()) {
            answer = ParseRdapAnswer(a.body);
            if (!answer.readable) result_.failure = "the RDAP answer could not be read";
            else if (answer.errorCode == 404) answer.facts.registered = false;
            else if (answer.errorCode) result_.failure = "RDAP error " + std::to_string(answer.errorCode);
        }
        // Failures and unregistered names end here; Finish then clears the lines of an
        // unregistered one.
        if (!result_.failure.empty() || answer.facts.registered == false) {
            result_.facts = answer.facts;
            Finish();
            return;
        }
        if (answer.relatedLink.empty()) {
            result_.facts = answer.facts;
            result_.lines = RdapMemoLines(answer);
            Finish();
            return;
        }
        // The registry answer sits in a shared pointer so the nested callback carries it without
        // copying it.
        auto registry = std::make_shared<RdapAnswer>(std::move(answer));
        request_->Get(registry->relatedLink, "application/rdap+json", [this, registry](const FetchAnswer &r) {
            // The registrar's answer only adds: without it the registry's stands.
            if (FetchFailure(r).empty()) {
                const RdapAnswer registrar = ParseRdapAnswer(r.body);
                if (registrar.readable && !registrar.errorCode) {
                    MergeRegistrarAnswer(*registry, registrar);
                    result_.server = CookieStore::HostOf(r.url);
                }
            }
            result_.facts = registry->facts;
            result_.lines = RdapMemoLines(*registry);
            Finish();
        });
    });
}

void DomainLookup::AskWhois(const std::string &server, int hop) {
    // Hops: 0 is the configured server, 1 the registry it refers to, 2 the registrar a registry
    // names.
    result_.service = "whois";
    port43_->Start(server, result_.domain, settings_.proxy,
                   [this, server, hop](const std::string &failure, const std::string &text) {
        if (!failure.empty()) {
            // A registrar that does not answer leaves the registry's text.
            if (hop < 2 || registryText_.empty()) result_.failure = failure + " (" + server + ")";
            Finish();
            return;
        }
        const WhoisTextFacts facts = ParseWhoisText(text);
        auto referral = [&](const std::string &next) {
            // A referral must be a plain host name differing, ignoring case, from the server just
            // asked, so a server cannot refer to itself.
            return !next.empty() && IsPlainHostName(next) && !SameTextNoCase(next, server) ? next : std::string();
        };
        // Only the first hop follows a refer line; without one, its own answer serves as the
        // registry's.
        if (hop == 0) {
            const std::string next = referral(facts.refer);
            if (!next.empty()) return AskWhois(next, 1);
        }
        result_.server = server;
        const auto lines = WhoisTextLines(text);
        // Registrar text follows an empty line; its events add only keys not yet present, and
        // registrar and name servers fill only empty fields.
        if (hop == 2) {
            result_.lines.emplace_back();
            result_.lines.insert(result_.lines.end(), lines.begin(), lines.end());
            DomainFacts &f = result_.facts;
            for (const auto &[k, v] : facts.facts.events) f.events.emplace(k, v);
            if (f.registrar.empty()) f.registrar = facts.facts.registrar;
            if (f.nameservers.empty()) f.nameservers = facts.facts.nameservers;
            return Finish();
        }
        result_.lines = lines;
        result_.facts = facts.facts;
        registryText_ = text;
        const std::string next = hop == 1 ? referral(facts.registrarServer) : std::string();
        // The registrar is asked only from hop 1, and not for a name the registry reports as
        // unregistered.
        if (!next.empty() && result_.facts.registered != false) return AskWhois(next, 2);
        Finish();
    });
}

void DomainLookup::Finish() {
    if (result_.failure.empty() && result_.facts.registered == false) result_.lines.clear();
    // Moving done_ out makes Finish report once per lookup.
    if (auto done = std::move(done_)) done(result_);
}

}  // namespace qm

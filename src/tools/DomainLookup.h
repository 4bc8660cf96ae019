#pragma once
// The domain lookup on today's services: RDAP (the registry's server found in IANA's
// bootstrap file, then the registrar's answer it links to) and WHOIS over TCP port 43 (IANA,
// the registry it refers to, a thin registry's registrar) where no RDAP server exists.
#include "net/Proxy.h"
#include "search/HttpClientPort.h"
#include "tools/Rdap.h"

#include "settings/Opt.h"

#include <QObject>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

namespace qm {

class ToolRequest;

inline constexpr const char *kRdapBootstrapFile = "dns.json";

// One question to a WHOIS server on port 43: the query and CR LF out, everything until the
// server closes in, bounded in size and time. The connection follows the run's routing
// (--connect-to) and goes through the SOCKS 5 proxy of the settings when there is one.
class Port43Query : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 1 << 20;
    static constexpr int kIdleMs = 20000, kTotalMs = 60000;

    explicit Port43Query(QObject *parent = nullptr);
    ~Port43Query() override;
    // `done(failure, text)`: failure "" when the server answered and closed.
    void Start(const std::string &server, const std::string &query, const ProxySettings &proxy,
               std::function<void(const std::string &failure, const std::string &text)> done);
    void Cancel();

private:
    void Finish(const std::string &failure);

    std::unique_ptr<QTcpSocket> socket_;
    QTimer idle_, total_;
    std::string text_;
    std::function<void(const std::string &, const std::string &)> done_;
};

enum class DomainService { Rdap, Whois };

struct DomainResult {
    std::string domain;   // the ASCII form asked for
    std::string service;  // "rdap" or "whois": the service that answered
    std::string server;   // the host that gave the answer
    std::string failure;  // why there is no answer ("" when there is one)
    DomainFacts facts;
    std::vector<std::string> lines;  // the memo's text (empty for a name not registered)
};

struct DomainSettings {
    std::string bootstrapUrl = kDefaultRdapBootstrap;
    std::string whoisServer = kDefaultWhoisServer;
    std::string folder;  // where the bootstrap file is kept
    ProxySettings proxy;
};

class DomainLookup : public QObject {
    Q_OBJECT
public:
    DomainLookup(HttpClientFactory make, DomainSettings settings, QObject *parent = nullptr);
    ~DomainLookup() override;

    std::function<std::time_t()> now = [] { return std::time(nullptr); };

    // RDAP falls back to WHOIS when no RDAP server serves the name.
    void Start(const std::string &domain, DomainService service, std::function<void(const DomainResult &)> done);
    void Cancel();

private:
    void WithBootstrap(std::function<void(const std::string &json, const std::string &failure)> next);
    void AskRdap(const std::string &server);
    void AskWhois(const std::string &server, int hop);
    void Finish();

    ToolRequest *request_;
    Port43Query *port43_;
    DomainSettings settings_;
    DomainResult result_;
    std::string registryText_;
    std::function<void(const DomainResult &)> done_;
    unsigned generation_ = 0;
};

}  // namespace qm

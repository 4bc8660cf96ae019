/*
 * Runs the domain lookup of the "WHO" tab: plain helpers clean the box text, build the gateway and
 * registration addresses, filter the gateway's HTML reply into memo lines, word the server-check
 * line and keep one CR LF cache file per query. WhoisLookup::Lookup resets any earlier lookup and
 * starts one of two routes. One route is a DomainLookup from today's services. The other is an
 * HTTP GET to the gateway whose body gathers in buffer_, and after a shown record a HEAD request
 * to the domain's own web server. Each handler fills lines_ and last_, saves the cache and emits
 * gatewayDone, then finished once no request is left; running_ is already false while the server
 * check is pending.
 */
#include "tools/Whois.h"

#include "net/HttpClients.h"
#include "net/ServiceHosts.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/DisplayText.h"
#include "toolkit/ListFile.h"
#include "toolkit/Misc.h"
#include "tools/ToolServices.h"

#include <QFileInfo>

#include <unistd.h>

namespace qm {

std::string CleanDomainText(std::string_view boxText) {
    std::string d = Trim(boxText);
    for (const char *p : {"http://", "ftp://", "news://", "nntp://", "https://", "smtp://", "pop3://", "/"})
        d = TMisc::ReplaceAll(d, p, "");
    return d;
}

bool IsValidDomainDots(std::string_view domain) {
    // "example" (0 dots) and "a.b.c.d" (3 dots) are both rejected.
    const int dots = TMisc::CountChar(domain, '.');
    return dots == 1 || dots == 2;
}

// Only spaces become "+", so "a b" and "a+b" give the same query and share one cache file.
std::string WhoisQueryOf(std::string_view boxText) { return TMisc::ReplaceChar(Trim(boxText), ' ', '+'); }

std::string PercentEncodeDomain(std::string_view domain) {
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so each byte of a multibyte character gets its own escape, high nibble
    // first: byte 0xC3 gives "%C3".
    for (unsigned char c : domain) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsPlainHostName(std::string_view domain) {
    if (domain.empty()) return false;
    for (unsigned char c : domain)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    return true;
}

std::string WhoisGatewayAddress(std::string_view domain, std::string_view gateway) {
    // A given gateway replaces the whole prefix, so it must end where the encoded domain is to be
    // appended.
    std::string base = gateway.empty()
                           ? "http://" + ServiceHostFor("whois") + "/cgi-bin/proxy.cgi?targetnic=auto&query="
                           : std::string(gateway);
    return base + PercentEncodeDomain(domain);
}

std::optional<std::string> WhoisRegisterAddress(std::string_view domain, std::string_view page) {
    std::string address = page.empty() ? "http://" + ServiceHostFor("home") + "/" : std::string(page);
    const size_t at = address.find("<$DOMAIN>");
    // 9 is the length of "<$DOMAIN>"; only its first occurrence is replaced.
    if (at != std::string::npos) address.replace(at, 9, PercentEncodeDomain(domain));
    // A page that is not http or https gives no address, so ShowFree then never opens a browser.
    if (TMisc::FindNoCasePos(address, "http://") == 0 || TMisc::FindNoCasePos(address, "https://") == 0)
        return address;
    return std::nullopt;
}

std::vector<std::string> FilterWhoisText(std::string_view text) {
    enum class State { Text, Tag, InTag, Link, CloseByte };
    static constexpr std::string_view kOpen = "<a hr", kClose = "</a";
    std::vector<std::string> lines;
    std::string line;
    State state = State::Text;
    size_t matched = 0;  // bytes of kOpen (Tag) or kClose (Link) matched so far
    for (unsigned char c : text) {
        // A line feed ends the line in every state, but the state carries over, so a link's text
        // may span lines.
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        // CR, tab and bytes above 127 are dropped before matching, so they neither break a match
        // nor reach the memo; 127 itself passes.
        if (c < 32 || c > 127) continue;
        switch (state) {
        case State::Text:
            if (c == '<') {
                state = State::Tag;
                // Starts at 1 because the "<" is kOpen[0]; "<a href=...>" matches "<a hr" and then
                // skips to ">".
                matched = 1;
            } else {
                line += char(c);
            }
            break;
        case State::Tag:
            if (c == kOpen[matched]) {
                if (++matched == kOpen.size()) state = State::InTag;
            } else {
                // For "<b>bold", "<b" is dropped but ">" is back in Text, giving ">bold".
                state = State::Text;  // "<", the partial match and this byte are dropped
            }
            break;
        case State::InTag:
            if (c == '>') {
                state = State::Link;
                matched = 0;
            }
            break;
        case State::Link:
            if (c == kClose[matched]) {
                if (++matched == kClose.size()) state = State::CloseByte;
                break;
            }
            // Not the end of the link: what looked like it is text.
            line.append(kClose.substr(0, matched));
            matched = 0;
            // A mismatching "<" may itself begin "</a", as in "<</a".
            if (c == kClose[0]) {
                matched = 1;
            } else {
                line += char(c);
            }
            break;
        case State::CloseByte:
            // The byte after "</a", usually ">", is dropped.
            state = State::Text;
            break;
        }
    }
    if (state == State::Link) line.append(kClose.substr(0, matched));
    // The last piece is always pushed: empty text gives one empty line, and text ending in a line
    // feed gives a trailing empty line.
    lines.push_back(std::move(line));
    return lines;
}

WhoisRecord ParseWhoisReply(std::string_view body) {
    WhoisRecord r;
    const size_t first = TMisc::FindNoCasePos(body, "<pre>");
    if (first == std::string_view::npos) return r;
    // The text after the first "<pre>" is skipped; only the second one starts the record.
    const size_t second = TMisc::FindNoCasePos(body, "<pre>", first + 5);
    if (second == std::string_view::npos) return r;
    const size_t start = second + 5;
    const size_t end = TMisc::FindNoCasePos(body, "</pre>", start);
    r.shown = true;
    r.lines = FilterWhoisText(body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    for (const auto &l : r.lines)
        if (TMisc::FindNoCasePos(l, "unable") != std::string_view::npos) r.free = true;
    return r;
}

std::string ServerCheckLine(int error, int status, const std::string &reason, const std::vector<std::string> &headers,
                            const MessageFn &message) {
    std::string line;
    // A transport error wins over any status and header.
    if (error != 0) {
        line.append("\t").append(Say(message, "Error")).append(" - ");
        line.append(Say(message, "Error - can't detect module(s) used"));
    } else if (status >= 200 && status <= 399) {
        for (const auto &h : headers) {
            const size_t at = TMisc::FindNoCasePos(h, "Server:");
            // The first header holding "Server:" anywhere is used, copied from just after it, with
            // no tab: "Server: nginx" gives " :  nginx".
            if (at != std::string::npos) return line.append(" : ").append(h, at + 7);
        }
        line.append("\t").append(Say(message, "No known module detect"));
    } else {
        // Status 0 and 400 and above land here with the reply's reason text.
        line.append("\t").append(Say(message, "Error")).append(" - ").append(reason);
    }
    return line;
}

std::string WhoisCachePath(const std::string &cacheFolder, std::string_view boxText) {
    return ListFilePath(cacheFolder, WhoisQueryOf(boxText) + kWhoisCacheExtension);
}

bool SaveWhoisCache(const std::string &cacheFolder, std::string_view boxText, const std::vector<std::string> &lines) {
    std::string bytes;
    // Every line, the last included, ends with CR LF, which LoadWhoisCache then trims.
    for (const auto &l : lines) bytes += l + "\r\n";
    return WriteFileAtomic(WhoisCachePath(cacheFolder, boxText), bytes, /*ownerOnly=*/true);
}

bool LoadWhoisCache(const std::string &cacheFolder, std::string_view boxText, std::vector<std::string> &lines) {
    const std::string path = WhoisCachePath(cacheFolder, boxText);
    // An empty query points at the file named only ".whosearch"; it is removed rather than read.
    if (WhoisQueryOf(boxText).empty()) {
        if (TMisc::FileExists(path)) ::unlink(path.c_str());
        return false;
    }
    std::string bytes;
    if (!TMisc::FileExists(path) || !ReadWholeFile(path, bytes)) return false;
    StringList list;
    TMisc::SplitTextLines(bytes, list);
    // The line break after the last line is no line of its own.
    if (!list.empty() && list.back().empty() && !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        list.pop_back();
    lines = std::move(list);
    return true;
}

std::string LookupFailedLine(const std::string &reason) { return "Lookup failed: " + reason; }

// ---- WhoisLookup -------------------------------------------------------------------------

WhoisLookup::WhoisLookup(WhoisEnvironment env, QObject *parent) : QObject(parent), env_(std::move(env)) {}

WhoisLookup::~WhoisLookup() = default;

// True only while a server-check client exists and reports itself busy.
bool WhoisLookup::Checking() const { return check_ && check_->Busy(); }

void WhoisLookup::Shutdown() {
    gateway_.reset();  // a client destroyed drops its request without events
    check_.reset();
    today_.reset();
    // This emits runningChanged but not finished.
    SetRunning(false);
}

WhoisLookup::Start WhoisLookup::Lookup(const std::string &boxText) {
    const std::string domain = CleanDomainText(boxText);
    // The box shows the cleaned text even when it is then rejected.
    if (env_.setBoxText) env_.setBoxText(domain);
    if (!IsValidDomainDots(domain)) {
        if (env_.alert)
            env_.alert(Say(env_.message, "You must specify a valid domain name\n\n  Example :      mysite.example\n"));
        return Start::Invalid;
    }
    // History is pushed only for an accepted domain.
    if (env_.pushHistory) env_.pushHistory();
    // A new lookup replaces the old one, its server check included: its answer would land in
    // this lookup's memo and cache.
    gateway_.reset();
    check_.reset();
    today_.reset();
    boxText_ = domain;
    buffer_.clear();
    SetLines({});
    last_ = Outcome{};
    last_.domain = Trim(domain);
    last_.query = WhoisQueryOf(domain);
    // Set to the gateway address first and replaced below when today's services answer instead.
    last_.request = WhoisGatewayAddress(last_.domain, env_.gatewayAddress ? env_.gatewayAddress() : std::string());
    SetRunning(true);

    const std::string choice = env_.service ? env_.service() : "classic";
    const DomainSettings settings = env_.domainSettings ? env_.domainSettings() : DomainSettings{};
    // The "whois" choice asks port 43; any other choice that resolves to today's services asks
    // RDAP.
    const bool port43 = SameTextNoCase(choice, "whois");
    if (env_.makeClient &&
        ChooseToolService(choice, "whois") == ToolService::Today) {
        last_.request = port43 ? "whois://" + settings.whoisServer : settings.bootstrapUrl;
        today_ = std::make_unique<DomainLookup>(env_.makeClient, settings);
        today_->Start(last_.domain, port43 ? DomainService::Whois : DomainService::Rdap,
                      [this](const DomainResult &r) { OnTodayDone(r); });
        return Start::Started;
    }

    // The proxy is read again for each request.
    gateway_ = MakeHttpClient(kToolLimits, env_.proxy ? env_.proxy() : ProxySettings{});
    THttpCli *c = gateway_.get();
    c->PublicOnly = env_.gatewayFromConfiguration && env_.gatewayFromConfiguration();
    // The body gathers in buffer_ until OnGatewayDone reads it.
    connect(c, &THttpCli::OnDocData, this, [this](THttpCli *, const char *data, qsizetype n) {
        buffer_.append(data, size_t(n));
    });
    connect(c, &THttpCli::OnRequestDone, this, [this](THttpCli *, HttpRequest, int error) { OnGatewayDone(error); });
    c->URL = last_.request;
    // A request that cannot start is handled at once, so Lookup returns Started with the lookup
    // already over.
    if (!c->GetASync()) OnGatewayDone(HttpBadUrl);
    return Start::Started;
}

void WhoisLookup::OnTodayDone(const DomainResult &r) {
    if (today_) today_.release()->deleteLater();  // this runs inside its answer
    last_.today = r;
    last_.failure = r.failure;
    if (!r.failure.empty()) {
        SetLines({LookupFailedLine(r.failure)});  // the kept file stays as it was
    } else if (r.facts.registered == false) {
        last_.record.free = true;
        ShowFree();
    } else {
        SetLines(r.lines);
        SaveCache();
    }
    SetRunning(false);
    emit gatewayDone();
    emit finished();
}

void WhoisLookup::ShowFree() {
    SetLines({T("This domain does not appear to be registered...")});
    last_.registerAddress = WhoisRegisterAddress(last_.domain, env_.registerPage ? env_.registerPage() : std::string());
    // The free notice is cached before the question, so it stays saved even when the user
    // declines.
    SaveCache();
    const bool ask = !(env_.disableQuestion && env_.disableQuestion());
    if (ask && env_.ask &&
        env_.ask(T("This domain does not appear to be registered\n\n  Do you want to go ahead and register it?")) &&
        last_.registerAddress && env_.openInBrowser)
        env_.openInBrowser(*last_.registerAddress);
}

void WhoisLookup::OnGatewayDone(int error) {
    // The status must be read before the client is released below.
    const int status = gateway_ ? gateway_->ResponseStatus() : 0;
    const bool ok = error == HttpOk && gateway_ && status / 100 == 2 && !buffer_.empty();
    // Only the first fault is kept: transport error, then non-2xx status, then empty body.
    if (error != HttpOk) last_.failure = HttpErrorText(error);
    else if (status / 100 != 2) last_.failure = "HTTP status " + std::to_string(status);
    else if (buffer_.empty()) last_.failure = "empty answer";
    if (gateway_) gateway_.release()->deleteLater();  // this runs inside its signal
    last_.record = ok ? ParseWhoisReply(buffer_) : WhoisRecord{};
    buffer_.clear();
    const WhoisRecord &record = last_.record;
    bool checking = false;
    if (ok && !record.shown) last_.failure = "the answer holds no record";
    if (!last_.failure.empty()) SetLines({LookupFailedLine(last_.failure)});  // nothing saved
    if (record.shown && record.free) {
        ShowFree();
    } else if (record.shown) {
        // Four more lines follow, but linesChanged is emitted once for all of them.
        SetLines(record.lines);
        lines_.emplace_back();
        lines_.emplace_back();
        lines_.push_back(T("Finding modules for : ") + " : " + last_.domain + " ...");
        lines_.emplace_back();
        emit linesChanged();
        if (IsPlainHostName(last_.domain)) {
            check_ = MakeHttpClient(kHeadCheckLimits, env_.proxy ? env_.proxy() : ProxySettings{});
            THttpCli *c = check_.get();
            connect(c, &THttpCli::OnRequestDone, this, [this](THttpCli *, HttpRequest, int e) { OnCheckDone(e); });
            c->URL = "http://" + last_.domain;
            checking = c->HeadASync();
            if (!checking) check_.reset();
        }
        // At this point running_ is still true, so OnCheckDone does not emit finished; the emit
        // below does it once.
        if (!checking) OnCheckDone(HttpBadUrl);  // never sent: reported as a transport error
    }
    // A transport error or a reply without two "<pre>" leaves only the reason in the memo.
    SetRunning(false);
    emit gatewayDone();
    if (!checking) emit finished();
}

void WhoisLookup::OnCheckDone(int error) {
    int status = 0;
    std::string reason;
    std::vector<std::string> headers;
    if (check_) {
        status = check_->ResponseStatus();
        reason = check_->ResponseReason();
        headers = check_->ResponseHeaders();
        // The response is copied out before the client is handed to deleteLater.
        check_.release()->deleteLater();
    }
    const std::string line = ServerCheckLine(error, status, reason, headers, env_.message);
    last_.serverLine = line;
    Append(line);
    Append("");
    // Rewrites the cache saved earlier, now with the server line.
    SaveCache();
    if (!running_) emit finished();
}

bool WhoisLookup::ShowCached(const std::string &boxText) {
    if (!env_.cacheFolder) return false;
    std::vector<std::string> lines;
    // Loading comes before the running test, so an empty box deletes its file even during a
    // lookup.
    if (!LoadWhoisCache(env_.cacheFolder(), boxText, lines)) return false;
    if (running_) return false;
    SetLines(std::move(lines));
    return true;
}

void WhoisLookup::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    emit linesChanged();
}

void WhoisLookup::Append(const std::string &line) {
    lines_.push_back(line);
    emit linesChanged();
}

void WhoisLookup::SaveCache() {
    if (!env_.cacheFolder) return;
    const std::string folder = env_.cacheFolder();
    // Named by the cleaned domain in boxText_, not the raw box text; the path is recorded only
    // when the write succeeds.
    if (SaveWhoisCache(folder, boxText_, lines_)) last_.cacheFile = WhoisCachePath(folder, boxText_);
}

void WhoisLookup::SetRunning(bool on) {
    // Emits only on a real change, so repeated calls with the same value stay silent.
    if (running_ == on) return;
    running_ = on;
    emit runningChanged(on);
}

}  // namespace qm

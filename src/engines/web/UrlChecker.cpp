/*
 * Checks whether the addresses of selected result rows still answer. A pool of checkers each sends
 * a HEAD request for one row and sets that row's image from the outcome. Start fills a queue of
 * persistent row indexes, and Dispatch hands queued rows to free checkers. Each client's done
 * signal reaches OnDone, which retries once, sets the image and calls Dispatch again. When the
 * queue is exhausted but answers are outstanding, a timer counts ticks until Finish ends the run
 * and releases the clients.
 */
#include "engines/web/UrlChecker.h"

#include "search/Export.h"
#include "search/ResultListModel.h"


#include <array>

namespace qm {

// Set as the agent of every check request by PrepareCheck.
const char *const kCheckBotAgent = "Quillmar CheckBot";
const char *const kVerifyAlreadyRunning = "Verification process already running";
const char *const kSearchWhileVerifying = "You can't perform a search while the verification still running";

// ---- request settings ----

bool PrepareCheck(const std::string &address, CheckRequest &request) {
    if (!IsSafeToOpen(address)) return false;
    std::string url = LinkableAddress(address);  // adds "http://" to a plain host address
    std::string scheme = AddressScheme(url);
    if (scheme != "http" && scheme != "https") return false;
    // scheme "://" [user[:password]@] host [":" port] ...
    size_t start = url.find("://");
    if (start == std::string::npos) return false;
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    // The authority runs from after "://" to the first '/', '?' or '#', or to the end; only the
    // part after the last '@' is kept, so any user and password are dropped.
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority, port = scheme == "https" ? "443" : "80";
    if (!authority.empty() && authority[0] == '[') {  // [v6 address]:port
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') port = authority.substr(close + 2);
    } else if (size_t colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return false;
    // An authority ending in a bare ':' leaves the port empty, and it falls back to the scheme's
    // default.
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    for (char c : port)
        if (c < '0' || c > '9') return false;
    // The length test comes first, so std::stol never sees more than five digits; port 0 and ports
    // above 65535 are refused.
    if (port.size() > 5 || std::stol(port) < 1 || std::stol(port) > 65535) return false;
    request.url = url;
    request.referrer = scheme + "://" + host + ":" + port;
    request.agent = kCheckBotAgent;
    request.noCache = true;
    return true;
}

// ---- the verification ----

UrlVerification::UrlVerification(ResultListModel &list, CheckClientFactory clients, QObject *parent)
    : QObject(parent), list_(list), clients_(std::move(clients)) {
    // Ticks only count during the final wait; with this interval and the default 900 ticks, that
    // wait lasts at most 15 minutes.
    tickTimer_.setInterval(1000);
    connect(&tickTimer_, &QTimer::timeout, this, &UrlVerification::Tick);
}

UrlVerification::~UrlVerification() { ReleaseCheckers(); }

int UrlVerification::BusyCheckers() const {
    int n = 0;
    for (const auto &c : checkers_) n += c.busy ? 1 : 0;
    return n;
}

UrlVerification::StartResult UrlVerification::Start() {
    if (running_) return StartResult::AlreadyRunning;
    std::vector<int> selected = list_.SelectedRows();
    if (selected.empty()) return StartResult::NothingSelected;
    running_ = true;
    finalWait_ = false;
    ticks_ = 0;
    emit runningChanged(true);

    ReleaseCheckers();
    // A count of zero or less still makes one checker. Each lambda captures its checker's index,
    // so OnDone knows which checker answered.
    checkers_.resize(size_t(std::max(1, checkerCount_)));
    for (size_t i = 0; i < checkers_.size(); ++i) {
        checkers_[i].client = clients_();
        connect(checkers_[i].client.get(), &CheckClient::done, this,
                [this, i](int error) { OnDone(int(i), error); });
    }

    // The selected rows become the only checked ones; unchecking a box later drops that row before
    // its turn.
    std::vector<char> isSelected(size_t(list_.Count()), 0);
    for (int r : selected) isSelected[size_t(r)] = 1;
    for (int r = 0; r < list_.Count(); ++r) list_.SetChecked(r, isSelected[size_t(r)] != 0);
    list_.SetCheckBoxesShown(true);
    pending_.clear();
    // Persistent indexes follow rows that move during the run and become invalid when a row is
    // removed.
    for (int r : selected) pending_.emplace_back(list_.index(r, 0));
    next_ = 0;
    Dispatch();
    return StartResult::Started;
}

void UrlVerification::Dispatch() {
    while (running_ && next_ < pending_.size()) {
        int free = -1;
        for (size_t i = 0; i < checkers_.size(); ++i)
            if (!checkers_[i].busy) {
                free = int(i);
                break;
            }
        if (free < 0) return;  // the next completion hands out the next row
        QPersistentModelIndex row = pending_[next_++];
        // A row removed meanwhile, or whose box was unchecked before its turn, is skipped.
        if (!row.isValid() || !list_.IsChecked(row.row())) continue;
        HandOut(free, row);
    }
    if (!running_) return;
    // With no checker busy, for example because every remaining row failed in HandOut, the run
    // ends at once.
    if (BusyCheckers() == 0) {
        Finish();
        return;
    }
    if (!finalWait_) {  // every row is handed out: wait for the last answers, at most 900 ticks
        finalWait_ = true;
        ticks_ = 0;
        tickTimer_.start();
    }
}

void UrlVerification::HandOut(int index, const QPersistentModelIndex &row) {
    TURLChecker &c = checkers_[size_t(index)];
    const int r = row.row();
    c.row = row;
    c.retries = 0;
    // Kept so Finish can restore the image of a row whose check never ended.
    c.previousImage = list_.Row(r).image;
    c.busy = true;
    list_.SetImage(r, kVerifyChecking);
    if (!PrepareCheck(list_.AddressOf(r), c.request) || !c.client->Head(c.request)) {
        // Not an address that can be asked over HTTP: it cannot be said to answer.
        c.busy = false;
        c.row = QPersistentModelIndex();
        list_.SetImage(r, kVerifyFailed);
    }
}

void UrlVerification::OnDone(int index, int error) {
    if (!running_ || index < 0 || size_t(index) >= checkers_.size()) return;
    TURLChecker &c = checkers_[size_t(index)];
    if (!c.busy) return;
    // A timeout or refused connection is retried once with the same request. Any other error, a
    // second failure or a retry that cannot start ends the check.
    if ((error == CheckClient::kTimedOut || error == CheckClient::kRefused) && c.retries == 0) {
        ++c.retries;
        if (c.client->Head(c.request)) return;
    }
    if (c.row.isValid()) {
        const int status = error == CheckClient::kOk ? c.client->Status() : 0;
        // Only 200 counts as answered, and only 400 and 500 as server errors. A failed exchange
        // has status 0 and, like 404 or a redirect, shows the failed image.
        int image = kVerifyFailed;
        if (status == 200) image = kVerifyAnswered;
        else if (status == 400 || status == 500) image = kVerifyServerError;
        list_.SetImage(c.row.row(), image);
    }
    c.busy = false;
    c.row = QPersistentModelIndex();
    // Freeing the checker first lets Dispatch give it the next pending row, or finish the run if
    // it was the last busy one.
    Dispatch();
}

void UrlVerification::Tick() {
    if (!running_ || !finalWait_) return;
    if (++ticks_ >= finalWaitTicks_) Finish();
}

void UrlVerification::Stop() {
    if (running_) Finish();
}

void UrlVerification::Finish() {
    if (!running_) return;
    running_ = false;
    tickTimer_.stop();
    for (auto &c : checkers_) {
        // Only rows still showing the checking image are restored, so a row whose result was
        // already set keeps it.
        if (c.busy && c.row.isValid() && list_.Row(c.row.row()).image == kVerifyChecking)
            list_.SetImage(c.row.row(), c.previousImage);
        c.busy = false;
        c.row = QPersistentModelIndex();
    }
    ReleaseCheckers();
    pending_.clear();
    next_ = 0;
    list_.SetCheckBoxesShown(false);
    emit runningChanged(false);
    emit finished();
}

void UrlVerification::ReleaseCheckers() {
    for (auto &c : checkers_) {
        if (!c.client) continue;
        // The client may be the sender of the signal being handled: disconnect now, abort
        // what it still has, delete it from the event loop.
        c.client->disconnect(this);
        c.client->Abort();
        c.client.release()->deleteLater();
    }
    checkers_.clear();
}

}  // namespace qm

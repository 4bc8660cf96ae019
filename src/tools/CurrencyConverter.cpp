/*
 * Runs one currency conversion at a time, either as a classic quote request over the HTTP client
 * or through the ECB reference-rate source when the service choice resolves to today's rates.
 * Start picks the route and marks the converter busy; OnData gathers the body and OnDone scans it,
 * while the ECB route answers in a callback. Both routes multiply the rate by the amount, set the
 * shown text and failure, clear busy and emit finished. A generation counter, bumped on each start
 * and cancel, makes answers from an abandoned conversion do nothing.
 */
#include "tools/CurrencyConverter.h"

#include "net/HttpClients.h"
#include "net/ServiceHosts.h"
#include "toolkit/Misc.h"
#include "tools/Currency.h"
#include "tools/EcbSource.h"
#include "tools/NumberText.h"
#include "tools/ToolServices.h"

#include <QPointer>

namespace qm {

CurrencyConverter::CurrencyConverter(CurrencyEnvironment env, QObject *parent)
    : QObject(parent),
      env_(std::move(env)),
      client_(MakeHttpClient(kToolLimits, env_.proxy ? env_.proxy() : ProxySettings{}, this).release()),
      from_(kDefaultCurrencyFrom),
      to_(kDefaultCurrencyTo) {
    client_->setObjectName("HTPDOL");
    connect(client_, &THttpCli::OnDocData, this,
            [this](THttpCli *, const char *data, qsizetype n) { OnData(data, n); });
    connect(client_, &THttpCli::OnRequestDone, this, [this](THttpCli *, HttpRequest, int error) { OnDone(error); });
}

CurrencyConverter::~CurrencyConverter() = default;

void CurrencyConverter::SetBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    emit busyChanged(on);
}

void CurrencyConverter::SetShown(std::string text) {
    if (shown_ == text) return;
    shown_ = std::move(text);
    emit shownChanged();
}

void CurrencyConverter::SetFrom(int row) {
    // Any row outside 0..kCurrencyCount-1 becomes -1, so repeating an out-of-range value changes
    // nothing; a real change cancels first, so no running answer lands under the new pair.
    if (row < 0 || row >= kCurrencyCount) row = -1;
    if (row == from_) return;
    Cancel();
    from_ = row;
    emit selectionChanged();
}

void CurrencyConverter::SetTo(int row) {
    if (row < 0 || row >= kCurrencyCount) row = -1;
    if (row == to_) return;
    Cancel();
    to_ = row;
    emit selectionChanged();
}

void CurrencyConverter::Cancel() {
    // Idle means nothing to abort; bumping the generation makes a pending ECB callback or a scan
    // in OnDone give up.
    if (!busy_) return;
    ++generation_;
    if (client_->Busy()) client_->Abort();
    if (ecb_) ecb_->Cancel();
    body_.clear();
    SetBusy(false);
}

void CurrencyConverter::SetNote(std::string note) {
    if (note_ == note) return;
    note_ = std::move(note);
    emit noteChanged();
}

bool CurrencyConverter::StartEcb() {
    if (from_ < 0 || to_ < 0) return false;
    if (!ecb_) ecb_ = new EcbSource(env_.makeClient, env_.ecbFolder ? env_.ecbFolder() : std::string(),
                                    env_.ecbUrl ? env_.ecbUrl() : std::string(kDefaultEcbUrl), this);
    ++generation_;
    const unsigned generation = generation_;
    lastRequest_ = std::string("ECB ") + CurrencyTable()[size_t(from_)].code + " " + CurrencyTable()[size_t(to_)].code;
    SetBusy(true);
    if (env_.startSound) env_.startSound();
    ecb_->Load(false, [this, generation](const EcbResult &r) {
        // Drops answers for a conversion cancelled or restarted since this Load began.
        if (generation != generation_ || !busy_) return;
        std::optional<double> rate;
        if (r.days.empty()) {
            failure_ = r.failure.empty() ? "no rate yet" : r.failure;
            SetNote(failure_);
        } else {
            const EcbDay &day = r.days.front();
            rate = EcbCrossRate(day, CurrencyTable()[size_t(from_)].code, CurrencyTable()[size_t(to_)].code);
            failure_ = rate ? "" : kNoReferenceRate;
            // Kept rates shown offline say their date, and why they are not fresher.
            SetNote(EcbRateCaption(day) + (r.failure.empty() ? "" : " (" + r.failure + ")"));
        }
        if (rate) {
            lastRate_ = *rate;
            SetShown(FormatGeneral(*rate * ReadDecimal(Trim(amount_)),
                                   env_.separator ? env_.separator() : RegionalDecimalSeparator()));
        } else if (!r.days.empty()) {
            SetShown(kNoReferenceRate);
        }
        SetBusy(false);
        // A failure message goes out only when no rate was read and the window is not closing.
        if (!rate && env_.message && !(env_.closing && env_.closing())) env_.message(failure_);
        emit finished(bool(rate));
    });
    return true;
}

bool CurrencyConverter::Start() {
    // The ECB route needs a client factory and a service choice resolving to today's rates; a
    // classic request still running is aborted first.
    if (env_.makeClient && ChooseToolService(env_.service ? env_.service() : "classic", kQuoteHostKey) == ToolService::Today) {
        if (client_->Busy()) client_->Abort();
        return StartEcb();
    }
    const std::string path = QuoteRequestPath(from_, to_);
    if (path.empty()) return false;
    if (client_->Busy()) client_->Abort();
    ++generation_;
    body_.clear();
    lastRequest_ = path;
    client_->URL = "http://" + ServiceHostFor(kQuoteHostKey) + path;
    if (env_.proxy) ApplyProxySettings(*client_, env_.proxy());
    if (!client_->GetASync()) return false;
    // Counted only once the request is under way, so OnDone can tell this request's end from that
    // of an aborted one.
    ++outstanding_;
    SetBusy(true);
    if (env_.startSound) env_.startSound();
    return true;
}

void CurrencyConverter::OnData(const char *data, qsizetype n) {
    // Body bytes are kept only while exactly one request awaits its done event and the converter
    // is busy.
    if (outstanding_ == 1 && busy_) body_.append(data, size_t(n));
}

void CurrencyConverter::OnDone(int error) {
    if (--outstanding_ > 0) return;  // an aborted request; a newer one is on its way
    outstanding_ = 0;
    if (!busy_) return;              // cancelled: nothing to show, nothing to say
    const unsigned generation = generation_;
    // The pump can run other events, including ones that delete this object or restart the
    // conversion, so both are checked after the scan.
    QPointer<CurrencyConverter> self(this);
    std::optional<double> rate;
    if (error == HttpOk && !body_.empty()) {
        std::string work = std::move(body_);
        body_.clear();
        auto keepGoing = [&](size_t p) {
            if (!self || generation != generation_ || !busy_) return false;
            if (env_.closing && env_.closing()) return false;
            // Events are pumped at scan positions that are multiples of 512, e.g. 0, 512, 1024, so
            // a long body does not freeze the window.
            if (p % 512 == 0 && env_.pump) env_.pump();
            return bool(self);
        };
        if (auto value = ScanQuoteAnswer(work, keepGoing)) rate = RateFromValue(*value);
        if (!self || generation != generation_) return;  // cancelled or restarted meanwhile
    }
    // Empty with a rate, the HTTP error's text after a transport error, otherwise the generic
    // no-rate message.
    failure_ = rate ? "" : error != HttpOk ? HttpErrorText(error) : kNoRateMessage;
    if (rate) {
        lastRate_ = *rate;
        const double amount = ReadDecimal(Trim(amount_));
        SetShown(FormatGeneral(*rate * amount, env_.separator ? env_.separator() : RegionalDecimalSeparator()));
    }
    body_.clear();
    SetBusy(false);
    if (!rate && env_.message && !(env_.closing && env_.closing())) env_.message(failure_);
    emit finished(bool(rate));
}

void CurrencyConverter::Flip() {
    Cancel();
    std::swap(from_, to_);
    emit selectionChanged();
    // Reverses with the last rate: rate 0.8 and amount 10 show 12.5 and the rate becomes 1.25; a
    // zero rate shows 0.
    const double amount = ReadDecimal(amount_);
    double result = 0;
    if (lastRate_ != 0) {
        result = (1 / lastRate_) * amount;
        lastRate_ = 1 / lastRate_;
    }
    SetShown(FormatFlipped(result));
}

}  // namespace qm

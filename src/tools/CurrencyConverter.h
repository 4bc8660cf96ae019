#pragma once
// The currency converter: the two chosen currencies, the amount, the panel's text, the last
// rate and one request at a time to the quote service through the main window's kind of
// HTTP client. The currency page and quillmar-cli both drive it.
//
// A conversion runs from Start() to `finished`. Changing a currency or flipping while it
// runs aborts it, so that an answer is never shown under a pair it was not asked for.
#include "net/Proxy.h"
#include "search/HttpClientPort.h"

#include <QObject>

#include <functional>
#include <string>

namespace qm {

class THttpCli;

struct CurrencyEnvironment {
    std::function<ProxySettings()> proxy;             // read again before every request
    std::function<void()> startSound;                 // unless audio alerts are off
    std::function<void(const std::string &)> message; // a conversion that read no rate
    std::function<void()> pump;                       // lets pending events run
    std::function<bool()> closing;                    // the window is closing
    std::function<std::string()> separator;           // the regional decimal separator
    // Today's reference rates: the choice ("auto", "classic", "ecb"), their clients, the
    // server's folder of rate files and the data folder that keeps them. Without clients the
    // classic quote service answers.
    std::function<std::string()> service;
    HttpClientFactory makeClient;
    std::function<std::string()> ecbUrl, ecbFolder;
};

class EcbSource;

inline constexpr const char *kNoRateMessage = "No exchange rate could be read.";

class CurrencyConverter : public QObject {
    Q_OBJECT
public:
    explicit CurrencyConverter(CurrencyEnvironment env, QObject *parent = nullptr);
    ~CurrencyConverter() override;

    int From() const { return from_; }
    int To() const { return to_; }
    // A change while a conversion runs aborts it. -1 (or a row out of range) selects nothing.
    void SetFrom(int row);
    void SetTo(int row);
    const std::string &Amount() const { return amount_; }
    void SetAmount(std::string text) { amount_ = std::move(text); }
    // The result panel's text.
    const std::string &Shown() const { return shown_; }
    void SetShown(std::string text);
    double LastRate() const { return lastRate_; }
    bool Busy() const { return busy_; }
    // Path and query of the last request sent.
    const std::string &LastRequest() const { return lastRequest_; }
    // The line under the result: the reference rate's date, or why there is none.
    const std::string &Note() const { return note_; }
    // Why the last conversion read no rate ("" after one that did).
    const std::string &Failure() const { return failure_; }
    THttpCli &Client() { return *client_; }

    // The convert button: aborts a request still running, sends the new one. False (and
    // nothing sent) when a currency is not selected.
    bool Start();
    // Exchanges the currencies and shows the reverse conversion with the last rate.
    void Flip();
    // Aborts a running conversion without a word.
    void Cancel();

signals:
    void busyChanged(bool busy);
    void shownChanged();
    void selectionChanged();
    // A conversion ended (not after Cancel): found tells whether a rate was read.
    void finished(bool found);
    void noteChanged();

private:
    void OnData(const char *data, qsizetype n);
    void OnDone(int error);
    void SetBusy(bool on);
    bool StartEcb();
    void SetNote(std::string note);

    CurrencyEnvironment env_;
    THttpCli *client_;
    int from_;
    int to_;
    std::string amount_ = "1.0";
    std::string shown_ = "0.00";
    double lastRate_ = 1.0;
    bool busy_ = false;
    std::string body_;
    std::string lastRequest_;
    std::string failure_;
    std::string note_;
    EcbSource *ecb_ = nullptr;
    int outstanding_ = 0;      // requests whose request-done event is still to come
    unsigned generation_ = 0;  // changes with every start and cancel
};

}  // namespace qm

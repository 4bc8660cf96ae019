#pragma once
// The euro reference rates as the currency converter uses them: the daily file (or the
// 90-day file) kept in the data folder and reused on the local day it was fetched; else
// fetched again, and when that fails the kept file is used with the reason of the failure.
#include "search/HttpClientPort.h"
#include "tools/EcbRates.h"

#include "settings/Opt.h"

#include <QObject>

#include <ctime>
#include <functional>
#include <string>

namespace qm {

class ToolRequest;

inline constexpr const char *kEcbDailyFile = "eurofxref-daily.xml";
inline constexpr const char *kEcbHistoryFile = "eurofxref-hist-90d.xml";
inline constexpr const char *kNoReferenceRate = "No reference rate for this currency";

struct EcbResult {
    std::vector<EcbDay> days;  // newest first; empty when nothing could be read
    std::string failure;       // why the network gave no fresh file ("" when it did or was not asked)
    bool kept = false;         // the days come from the data folder's copy
};

// "ECB reference rate of 12 December 2026".
std::string EcbRateCaption(const EcbDay &day);

class EcbSource : public QObject {
    Q_OBJECT
public:
    // `folder`: where the files are kept; `baseUrl`: the folder of both files on the server.
    EcbSource(HttpClientFactory make, std::string folder, std::string baseUrl, QObject *parent = nullptr);
    ~EcbSource() override;

    // `now` decides whether a kept file is from today (tests give their own clock).
    std::function<std::time_t()> now = [] { return std::time(nullptr); };

    void Load(bool history, std::function<void(const EcbResult &)> done);
    void Cancel();

private:
    ToolRequest *request_;
    std::string folder_, baseUrl_;
};

}  // namespace qm

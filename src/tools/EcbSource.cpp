/*
 * Supplies the rate files: a copy in the data folder is reused when it was written on the current
 * local day, otherwise the file is fetched through ToolRequest, saved atomically and passed to the
 * callback. When the fetch fails or its body has no rates, the kept copy's days are returned along
 * with the reason. The `now` clock decides what "today" means.
 */
#include "tools/EcbSource.h"

#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"
#include "tools/ToolRequest.h"

#include <sys/stat.h>

namespace qm {

namespace {

// Compares the calendar year and day of year in local time, so 23:59 and 00:01 on the next day are
// different days.
bool SameLocalDay(std::time_t a, std::time_t b) {
    std::tm x{}, y{};
    localtime_r(&a, &x);
    localtime_r(&b, &y);
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

}  // namespace

std::string EcbRateCaption(const EcbDay &day) { return "ECB reference rate of " + EcbLongDate(day.date); }

EcbSource::EcbSource(HttpClientFactory make, std::string folder, std::string baseUrl, QObject *parent)
    : QObject(parent), request_(new ToolRequest(std::move(make), this)), folder_(std::move(folder)),
      baseUrl_(std::move(baseUrl)) {
    // A trailing slash is ensured so baseUrl_ + name forms a path inside the server folder.
    if (!baseUrl_.empty() && baseUrl_.back() != '/') baseUrl_ += '/';
}

EcbSource::~EcbSource() = default;

void EcbSource::Cancel() { request_->Cancel(); }

void EcbSource::Load(bool history, std::function<void(const EcbResult &)> done) {
    const std::string name = history ? kEcbHistoryFile : kEcbDailyFile;
    const std::string path = folder_ + "/" + name;
    EcbResult kept;
    std::string bytes;
    struct stat st {};
    // Only a regular file under 16 MiB is read; anything else leaves `kept` empty with kept false.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (16 << 20) && ReadWholeFile(path, bytes)) {
        kept.days = ParseEcbRates(bytes);
        kept.kept = true;
        // A copy that is stale or has no rates stays in `kept` as the fallback for a failed fetch.
        if (!kept.days.empty() && SameLocalDay(st.st_mtime, now())) {
            done(kept);
            return;
        }
    }
    // `kept` is captured by value so the fallback outlives this call.
    request_->Get(baseUrl_ + name, "application/xml, text/xml", [this, path, kept, done](const FetchAnswer &a) {
        EcbResult fresh;
        fresh.failure = FetchFailure(a);
        if (fresh.failure.empty()) {
            fresh.days = ParseEcbRates(a.body);
            if (fresh.days.empty()) fresh.failure = "no exchange rate could be read from the answer";
        }
        if (!fresh.failure.empty()) {
            // The kept copy stays as it was; its rates are shown with their date.
            EcbResult old = kept;
            old.failure = fresh.failure;
            done(old);
            return;
        }
        // Writing happens only after the body parsed to at least one day, so a bad answer never
        // replaces the kept copy.
        TMisc::CreatePath(folder_);
        WriteFileAtomic(path, a.body, true);
        done(fresh);
    });
}

}  // namespace qm

/*
 * Keeps, for each engine, the end of its rest and how many blocks in a row it had, in a map keyed
 * by the trimmed, lower-cased name. The map is read from the tab-separated file when the object is
 * built and written back in full after each change. Blocked doubles the rest on each repeat,
 * RestUntil takes a time the service named without counting a block, and Clear drops the entry.
 * RestingUntil checks entries against the clock, which can be injected.
 */
#include "search/EngineRest.h"

#include <QDateTime>
#include <algorithm>

#include "toolkit/AtomicFile.h"
#include "toolkit/Misc.h"

namespace qm {

EngineRest::EngineRest(std::string path, std::function<int64_t()> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {
    Load();
}

// Without an injected clock, the wall clock in seconds since the epoch is used.
int64_t EngineRest::Now() const { return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch(); }

std::string EngineRest::Key(std::string_view engine) {
    std::string k = Trim(engine);
    for (char &c : k) c = TMisc::LowCaseChar(c);
    return k;
}

void EngineRest::Load() {
    entries_.clear();
    std::string bytes;
    if (path_.empty() || !ReadWholeFile(path_, bytes)) return;
    StringList lines;
    TMisc::SplitTextLines(bytes, lines);
    for (const auto &line : lines) {
        const size_t a = line.find('\t');
        // When there is no first tab, b stays npos, so the next check skips the line.
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        Entry e;
        e.until = Atol(std::string_view(line).substr(a + 1, b - a - 1));
        // The count is capped at 30, as in Blocked; negative counts are dropped by the check
        // below.
        e.repeats = int(std::min<long long>(Atol(std::string_view(line).substr(b + 1)), 30));
        const std::string name = Key(std::string_view(line).substr(0, a));
        // Lines with an empty name or a non-positive end are skipped; when a name appears twice,
        // its last line wins.
        if (!name.empty() && e.until > 0 && e.repeats >= 0) entries_[name] = e;
    }
}

void EngineRest::Save() const {
    if (path_.empty()) return;
    std::string out;
    for (const auto &[name, e] : entries_)
        out += name + "\t" + std::to_string(e.until) + "\t" + std::to_string(e.repeats) + "\n";
    // The parent folder is created first, so a first save into a new data folder can succeed.
    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos) TMisc::CreatePath(path_.substr(0, slash));
    WriteFileAtomic(path_, out);
}

int64_t EngineRest::RestingUntil(std::string_view engine) const {
    const auto it = entries_.find(Key(engine));
    // An expired entry stays in the map with its count, so the next block still doubles from that
    // count.
    if (it == entries_.end() || it->second.until <= Now()) return 0;
    return it->second.until;
}

int64_t EngineRest::Blocked(std::string_view engine, int64_t until) {
    Entry &e = entries_[Key(engine)];
    e.repeats = std::min(e.repeats + 1, 30);
    const int64_t now = Now();
    if (until > now) {
        // A time the service named is capped at a day from now, but it still counts as a block.
        e.until = std::min(until, now + kLongestRestSeconds);
    } else {
        int64_t rest = kFirstRestSeconds;
        // Examples: count 1 gives 1800 s and count 3 gives 7200 s. At count 7 the sixth doubling
        // reaches 115200 s, the loop stops, and the min caps the rest at 86400 s.
        for (int i = 1; i < e.repeats && rest < kLongestRestSeconds; ++i) rest *= 2;
        e.until = now + std::min(rest, kLongestRestSeconds);
    }
    Save();
    return e.until;
}

void EngineRest::RestUntil(std::string_view engine, int64_t until) {
    const int64_t now = Now();
    if (until <= now) return;
    Entry &e = entries_[Key(engine)];
    // An existing rest is never shortened. A new entry keeps count 0, which the file reads as a
    // pause.
    e.until = std::max(e.until, std::min(until, now + kLongestRestSeconds));
    Save();
}

void EngineRest::Clear(std::string_view engine) {
    // The file is only rewritten when an entry was actually removed.
    if (entries_.erase(Key(engine)) > 0) Save();
}

std::string EngineRest::RestingText(int64_t until) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(until);
    return "blocked, resting until " + t.toString("HH:mm").toStdString();
}

std::string EngineRest::PauseText(int64_t until) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(until);
    return "asked to wait, resting until " + t.toString("HH:mm").toStdString();
}

std::string EngineRest::IsoTime(int64_t until) {
    return QDateTime::fromSecsSinceEpoch(until, Qt::UTC).toString(Qt::ISODate).toStdString();
}

}  // namespace qm

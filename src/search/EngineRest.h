#pragma once
// Engines that a service blocked rest before they are asked again: 30 minutes after the
// first block, twice as long after each block that follows (at most a day), and the rest is
// kept in a file of the data folder so that it lasts across runs. An engine that answers
// again, or that the user tries again at once, starts over from 30 minutes.
//
// The file holds one line per resting engine: its name, the end of its rest (seconds since
// the epoch, UTC) and how many blocks in a row it had (0: a pause it was asked for), separated
// by tabs.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qm {

class EngineRest {
public:
    static constexpr int64_t kFirstRestSeconds = 30 * 60;
    static constexpr int64_t kLongestRestSeconds = 24 * 60 * 60;

    // `path` empty: nothing is kept on disk. The clock gives seconds since the epoch.
    explicit EngineRest(std::string path = {}, std::function<int64_t()> clock = {});

    // Reads the file again (a missing file: nobody rests).
    void Load();

    // When the engine's rest ends (seconds since the epoch); 0 when it does not rest now.
    int64_t RestingUntil(std::string_view engine) const;
    bool Resting(std::string_view engine) const { return RestingUntil(engine) != 0; }
    // The engine was blocked: it rests, longer on each block in a row, or until `until` when
    // the service named that time (seconds since the epoch; at most a day). Returns the end.
    int64_t Blocked(std::string_view engine, int64_t until = 0);
    // The engine answered but asked for a pause: it rests until then, without counting a block.
    void RestUntil(std::string_view engine, int64_t until);
    // The engine answered, or the user tries it again now: its rest and count are gone.
    void Clear(std::string_view engine);

    int64_t Now() const;
    // "blocked, resting until 14:20" (local time) for an end of rest.
    static std::string RestingText(int64_t until);
    // "asked to wait, resting until 14:20" for a pause the service asked for.
    static std::string PauseText(int64_t until);
    // An end of rest as ISO 8601 UTC ("2026-12-13T14:20:00Z").
    static std::string IsoTime(int64_t until);

private:
    struct Entry {
        int64_t until = 0;
        int repeats = 0;
    };
    void Save() const;
    static std::string Key(std::string_view engine);

    std::string path_;
    std::function<int64_t()> clock_;
    std::map<std::string, Entry> entries_;  // by name in lower case
};

}  // namespace qm

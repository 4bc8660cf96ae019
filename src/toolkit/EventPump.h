#pragma once
// Letting the event loop run from inside a long handler (a reader walking a page).
//
// The readers look at the time every 512 characters of a page and let the loop run only
// when kPumpGapMs have passed since it last ran from here: a page then costs a few pumps
// instead of one per 512 characters, and an attached view repaints a few times per page
// rather than for every row just added, while no stall grows past the gap. The callers test
// their own flags (their search still runs, the window is not closing) after every call,
// whether the loop ran or not.
#include <cstdint>
#include <functional>

namespace qm {

class EventPump {
public:
    static constexpr int64_t kPumpGapMs = 4;

    // Lets the event loop run when kPumpGapMs have passed since the last pump made here
    // (the first call always pumps). Returns true when it ran.
    static bool PumpIfDue();

    // The steady clock in ms and the pump itself (tests script both); empty: the system's
    // monotonic clock and QCoreApplication::processEvents.
    static void SetClock(std::function<int64_t()> now);
    static void SetPump(std::function<void()> pump);
    // Forgets the last pump, so the next call pumps.
    static void Reset();
};

}  // namespace qm

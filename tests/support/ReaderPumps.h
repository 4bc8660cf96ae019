#pragma once
// For tests that post an event and expect a reader to meet it at its next step (Stop, a new
// search or closing while a page is read): a scripted clock for the readers' pump gate on
// which every step takes the whole gap, so every step lets the loop run. Restores the
// system's clock when it goes.
#include "toolkit/EventPump.h"

namespace qm::test {

class EveryReaderStepPumps {
public:
    EveryReaderStepPumps() {
        EventPump::SetClock([this] { return now_ += EventPump::kPumpGapMs; });
        EventPump::Reset();
    }
    ~EveryReaderStepPumps() {
        EventPump::SetClock({});
        EventPump::Reset();
    }
    EveryReaderStepPumps(const EveryReaderStepPumps &) = delete;
    EveryReaderStepPumps &operator=(const EveryReaderStepPumps &) = delete;

private:
    int64_t now_ = 0;
};

}  // namespace qm::test

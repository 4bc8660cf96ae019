#pragma once
// A steady clock in milliseconds that tests can script: time-based rules (deadlines, the
// readers' pump gate) read it instead of waiting on wall time in tests.
#include <cstdint>
#include <functional>

namespace qm {

class SteadyClock {
public:
    // The scripted time when set, else the system's monotonic clock (ms since first use).
    int64_t NowMs() const;
    // Empty: the system's clock again.
    void Script(std::function<int64_t()> now) { scripted_ = std::move(now); }

private:
    std::function<int64_t()> scripted_;
};

}  // namespace qm

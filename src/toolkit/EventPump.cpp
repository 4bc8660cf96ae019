#include "toolkit/EventPump.h"

#include "toolkit/SteadyClock.h"

#include <QCoreApplication>

#include <limits>

namespace qm {

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::min() / 2;

SteadyClock g_clock;
std::function<void()> g_pump;
int64_t g_lastPump = kNever;

int64_t NowMs() { return g_clock.NowMs(); }

}  // namespace

bool EventPump::PumpIfDue() {
    if (NowMs() - g_lastPump < kPumpGapMs) return false;
    // Stamped before the loop runs: a handler it calls that reads may not pump again at once.
    g_lastPump = NowMs();
    if (g_pump)
        g_pump();
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The gap is counted from the end of this pump, so the reader gets its share of the time.
    g_lastPump = NowMs();
    return true;
}

void EventPump::SetClock(std::function<int64_t()> now) { g_clock.Script(std::move(now)); }
void EventPump::SetPump(std::function<void()> pump) { g_pump = std::move(pump); }
void EventPump::Reset() { g_lastPump = kNever; }

}  // namespace qm

/*
 * Scripted time when set; otherwise milliseconds from one shared timer started on the first
 * unscripted call.
 */
#include "toolkit/SteadyClock.h"

#include <QElapsedTimer>

namespace qm {

int64_t SteadyClock::NowMs() const {
    if (scripted_) return scripted_();
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

}  // namespace qm

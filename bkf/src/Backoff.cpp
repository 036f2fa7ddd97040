#include "bkf/Backoff.h"

#include <sched.h>
#include <time.h>

namespace bkf {

void Backoff::WaitLonger() {
    if (m_round < kSpinRounds + kYieldRounds) {
        ++m_round;
        sched_yield();
        return;
    }
    // A long wait: the holder is descheduled or doing real work. Sleep the shortest time the kernel grants.
    timespec nap{0, 1000};
    nanosleep(&nap, nullptr);
}

} // namespace bkf

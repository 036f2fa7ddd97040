#include "bkf/Thread.h"

#include <cerrno>
#include <sched.h>
#include <time.h>

namespace bkf {

void Thread::SleepMs(unsigned int milliseconds) {
    timespec duration{};
    if (milliseconds == 0) {
        duration.tv_nsec = 1000;
    } else {
        duration.tv_sec = milliseconds / 1000;
        duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    }
    // Resume after a signal with the time that remains.
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR) {
    }
}

void Thread::Yield() { sched_yield(); }

} // namespace bkf

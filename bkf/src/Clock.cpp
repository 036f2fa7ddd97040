#include "bkf/Clock.h"

#include "platform/app/RunLoopClock.h"

#include <cmath>
#include <time.h>

namespace bkf {

uint64_t GetMicroseconds() {
    // The run's calendar: under virtual time a fixed date plus the run's time, so that the times stamped
    // on input events are the same in every run.
    const double microseconds = platform::app::RunLoopClock::calendarNow() * 1e6;
    return microseconds > 0.0 ? static_cast<uint64_t>(std::llround(microseconds)) : 0;
}

uint64_t GetMilliseconds() {
    return GetMicroseconds() / 1000u;
}

uint64_t GetMonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

} // namespace bkf

#include "bkf/Clock.h"

#include <sys/time.h>
#include <time.h>

namespace bkf {

uint64_t GetMicroseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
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

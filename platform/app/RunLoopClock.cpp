#include "platform/app/RunLoopClock.h"

#include <ctime>

namespace platform::app {

std::atomic<bool> RunLoopClock::s_virtual{false};
std::atomic<double> RunLoopClock::s_virtualNow{0.0};

double RunLoopClock::now() {
    if (isVirtual()) {
        return s_virtualNow.load(std::memory_order_acquire);
    }
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

void RunLoopClock::useSystemTime() {
    s_virtual.store(false, std::memory_order_release);
}

void RunLoopClock::useVirtualTime(double start) {
    s_virtualNow.store(start, std::memory_order_release);
    s_virtual.store(true, std::memory_order_release);
}

void RunLoopClock::advance(double seconds) {
    if (seconds > 0.0) {
        s_virtualNow.fetch_add(seconds, std::memory_order_acq_rel);
    }
}

void RunLoopClock::advanceTo(double date) {
    double current = s_virtualNow.load(std::memory_order_acquire);
    while (date > current && !s_virtualNow.compare_exchange_weak(current, date, std::memory_order_acq_rel)) {
    }
}

} // namespace platform::app

#pragma once

#include <atomic>

namespace platform::app {

// The time source of every run loop and timer, in seconds. System time is the monotonic clock.
// Virtual time stands still until a test steps it or a waiting run loop jumps it to the next timer,
// so a headless run or a test goes through timed work at once and in a repeatable order.
class RunLoopClock {
public:
    static double now();

    static void useSystemTime();
    static void useVirtualTime(double start = 0.0);
    static bool isVirtual() { return s_virtual.load(std::memory_order_acquire); }

    // Virtual time only; a step into the past is ignored.
    static void advance(double seconds);
    static void advanceTo(double date);

private:
    static std::atomic<bool> s_virtual;
    static std::atomic<double> s_virtualNow;
};

} // namespace platform::app

/*
 * Converts the run-loop clock's seconds to the integer times the game uses; only the millisecond
 * clock keeps state, its first second.
 */
#include "GameThread/GameTime.h"

#include "platform/app/RunLoopClock.h"

#include <atomic>
#include <cmath>

namespace {

constexpr int64_t kNoSecond = -1;
std::atomic<int64_t> s_firstSecond{kNoSecond};

} // namespace

int32_t GetTimeMs() {
    const auto microseconds = static_cast<int64_t>(std::llround(platform::app::RunLoopClock::now() * 1e6));
    const int64_t second = microseconds / 1000000;
    int64_t first = s_firstSecond.load(std::memory_order_acquire);
    if (first == kNoSecond) {
        // The first caller's second wins when two threads start the clock at once.
        s_firstSecond.compare_exchange_strong(first, second, std::memory_order_acq_rel);
        first = s_firstSecond.load(std::memory_order_acquire);
    }
    // Only whole seconds are subtracted, so the first answer is rarely 0: a first call at 12.75 s
    // stores 12 and gives 750, and a call at 14.2 s gives 2 * 1000 + 200 = 2200.
    return static_cast<int32_t>((second - first) * 1000 + (microseconds % 1000000) / 1000);
}

void ResetTimeMs() {
    s_firstSecond.store(kNoSecond, std::memory_order_release);
}

uint64_t GetClockMicroseconds() {
    const double microseconds = platform::app::RunLoopClock::now() * 1e6;
    return microseconds > 0.0 ? static_cast<uint64_t>(std::llround(microseconds)) : 0;
}

int64_t GetCalendarTimeMs() {
    return static_cast<int64_t>(std::llround(platform::app::RunLoopClock::calendarNow() * 1e3));
}

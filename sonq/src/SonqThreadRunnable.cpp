#include "sonq/src/SonqThreadRunnable.h"

#include "sonq/src/SonqTime.h"

#include <cmath>

namespace sonq {
namespace {

// Whole milliseconds of a span, truncated; a nanosecond of slack keeps a span of exactly n ms from
// reading n - 1 through the clock's rounding.
int64_t WholeMilliseconds(double seconds) {
    return static_cast<int64_t>(std::floor(seconds * 1000.0 + 1e-6));
}

} // namespace

SonqThreadRunnable::SonqThreadRunnable(ThreadCallback callback, void* callerData, void* argument, const char* name)
    : m_callback(callback), m_callerData(callerData), m_argument(argument), m_name(name),
      // As if a pass had started one interval ago: the first pause is the interval less the first pass's work.
      m_lastStart(GetTime() - kTargetIntervalMs / 1000.0) {}

void SonqThreadRunnable::Run() {
    while (m_run.load(std::memory_order_acquire)) {
        const int64_t pause = RunPass();
        m_sleep(static_cast<unsigned int>(pause));
    }
}

int64_t SonqThreadRunnable::RunPass() {
    const double start = GetTime();
    m_callback(m_callerData, m_argument);
    const double end = GetTime();
    const int64_t since = WholeMilliseconds(start - m_lastStart);
    const int64_t work = WholeMilliseconds(end - start);
    m_lastStart = start;
    return PauseAfter(since, work);
}

int64_t SonqThreadRunnable::PauseAfter(int64_t sinceMs, int64_t workMs) {
    int64_t pause = 2 * kTargetIntervalMs - sinceMs;
    if (pause > kTargetIntervalMs) {
        pause = kTargetIntervalMs;
    }
    pause -= workMs;
    return pause < 1 ? 1 : pause;
}

} // namespace sonq

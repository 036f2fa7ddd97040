/*
 * Reads the engine clock from an installed source, or the run-loop clock without one; the atomic
 * pointer lets threads read while another replaces it.
 */
#include "sonq/src/SonqTime.h"

#include "platform/app/RunLoopClock.h"

#include <atomic>

namespace sonq {
namespace {

std::atomic<TimeSource> s_timeSource{nullptr};

} // namespace

double GetTime() {
    const TimeSource source = s_timeSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : platform::app::RunLoopClock::now();
}

void SetTimeSource(TimeSource source) {
    s_timeSource.store(source, std::memory_order_release);
}

} // namespace sonq

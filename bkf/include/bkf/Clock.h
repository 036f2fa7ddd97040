#pragma once

#include <cstdint>

namespace bkf {

// Calendar time since 1970 (UTC): the wall clock, or under virtual time the run's fixed date plus its
// time (platform::app::RunLoopClock::calendarNow).
uint64_t GetMicroseconds();
uint64_t GetMilliseconds();

// Time since an arbitrary start that only ever moves forward, whatever is done to the wall clock: the
// clock for measuring how much time passed (the engine's real time, budgets, time-outs).
uint64_t GetMonotonicMicroseconds();

} // namespace bkf

#pragma once

#include <cstdint>

namespace bkf {

// Wall-clock time since the platform's epoch.
uint64_t GetMicroseconds();
uint64_t GetMilliseconds();

// Time since an arbitrary start that only ever moves forward, whatever is done to the wall clock: the
// clock for measuring how much time passed (the engine's real time, budgets, time-outs).
uint64_t GetMonotonicMicroseconds();

} // namespace bkf

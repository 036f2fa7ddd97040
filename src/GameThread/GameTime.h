#pragma once

#include <cstdint>

// The game's only clock: integer milliseconds since the first call. The first call stores the current
// second; every answer is (seconds - stored second) * 1000 + microseconds / 1000. It reads the
// platform's run-loop clock, which is the monotonic clock, or the virtual time that a headless run or
// a test steps.
int32_t GetTimeMs();

// Forgets the stored second, so that the next call starts counting again (tests).
void ResetTimeMs();

// Milliseconds rounded up to whole seconds, as the tracking reports count play time; 0 for none.
inline int32_t SecondsRoundedUp(int32_t milliseconds) {
    return milliseconds <= 0 ? 0 : (milliseconds + 999) / 1000;
}

#pragma once

#include <cstdint>

// The game's only clock: integer milliseconds since the first call. The first call stores the current
// second; every answer is (seconds - stored second) * 1000 + microseconds / 1000. It reads the
// platform's run-loop clock, which is the monotonic clock, or the virtual time that a headless run or
// a test steps.
int32_t GetTimeMs();

// Forgets the stored second, so that the next call starts counting again (tests).
void ResetTimeMs();

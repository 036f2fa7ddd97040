#pragma once

#include <cstdint>

// The game's only clock: integer milliseconds since the first call. The first call stores the current
// second; every answer is (seconds - stored second) * 1000 + microseconds / 1000. It reads the
// platform's run-loop clock, which is the monotonic clock, or the virtual time that a headless run or
// a test steps.
int32_t GetTimeMs();

// Forgets the stored second, so that the next call starts counting again (tests).
void ResetTimeMs();

// The same clock in microseconds since an arbitrary start: the engine's timer reads it, so that the
// engine's time and the scene's animation are the run's virtual time under --virtual-time.
uint64_t GetClockMicroseconds();

// The calendar time in milliseconds since 1970 (UTC), for dates kept in saves and settings: the wall clock,
// or under virtual time a fixed date plus the virtual time (RunLoopClock::calendarNow), so that such a run
// writes the same bytes in every run.
int64_t GetCalendarTimeMs();

// Milliseconds rounded up to whole seconds, as the tracking reports count play time; 0 for none.
inline int32_t SecondsRoundedUp(int32_t milliseconds) {
    return milliseconds <= 0 ? 0 : (milliseconds + 999) / 1000;
}

#pragma once

#include <cstdint>
#include <string>

// The match's clock on every device: waiting (neither flag), counting down to the start, running, over.
// The countdown end is session time; the last update is CurrentTimeMs, the real time of the last step of the
// elapsed match time.
struct SMatchClock {
    static constexpr int32_t kCountdownMs = 10000;

    bool countdownRunning = false;
    // A cooperative match's start said on this device (its line and sound): the host's clock may already
    // say the match runs when the first frame in the level comes.
    bool cooperativeStartSaid = false;
    int32_t countdownEnd = 0;
    // The countdown left at the last frame, which tells the frame that crosses a whole second.
    int32_t previousRemaining = kCountdownMs;
    int32_t lastUpdate = 0;
    int32_t elapsed = 0;
    // The minute mark last warned of (ms left).
    int32_t lastWarning = -1;
    // The level's start counter and time, set when its level initialises.
    int32_t levelStartCounter = 0;
    int32_t levelStartTime = 0;
    // The match-message line: the countdown or the waiting text, empty while the match runs.
    std::string text;
    int32_t textId = -1;
};

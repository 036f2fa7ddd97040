#pragma once

#include <cstdint>

// What the session keeps about the end of a match and its rewards.
struct SMatchResultState {
    // Slot 0 of the team score table: -1 until the server detects a match end, then the ends detected.
    int32_t endsDetected = -1;
    // The match clock's elapsed running time, ms.
    int32_t elapsedMatchTimeMs = 0;
    // Set when the end is decided (message 38 sent or received).
    bool matchOver = false;
    // The online progress report: the time of the last one (0 before the first) and the experience plus
    // match points it reported.
    uint32_t lastReportTimeMs = 0;
    int32_t reportedTotal = 0;
    // The team the results screen found the winner (1 or 2), 0 for none or before the results.
    int32_t winningTeam = 0;
    // The coin reward last computed for this match.
    int32_t coinReward = 0;
    // The player whose avatar is being fetched, -1 none.
    int32_t avatarPlayer = -1;
};

#pragma once

#include <cstdint>

// A client's watch of the others' positions: whether the last second brought too few, the 30 s countdown to
// leaving (-1 off) with the time of its last step, when the last check and the last connection-loss check ran,
// and the message popup a loss asks the front end for (-1 none).
struct SConnectivityWatch {
    static constexpr int32_t kLeaveCountdownSeconds = 30;

    bool clientBad = false;
    int32_t clientCountdown = -1;
    int32_t countdownStepTime = 0;
    int32_t lastClientCheck = 0;
    int32_t lastLossCheck = 0;
    int32_t pendingPopup = -1;
    // A popup was shown: it takes the player out of the match, so no second one follows it.
    bool popupShown = false;
};

#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the match keeps for the HUD's texts: the server's text, the join and leave notices and the start
// countdown. The message handlers write them; the overlay reads them, counts the countdown down and frees
// notices as they expire.
struct SMatchHudData {
    static constexpr int32_t kNoticeSlots = 32;
    static constexpr int32_t kFreeNotice = -1;

    struct SNotice {
        std::string name;
        int32_t kind = kFreeNotice;
        int32_t stampMs = 0;
        int32_t playerIndex = -1;
    };

    std::string serverText;
    bool serverTextNew = false;
    int32_t serverTextStampMs = 0;
    std::array<SNotice, kNoticeSlots> notices;
    bool countdownShown = false;
    int32_t countdown = 0;
    int32_t countdownDecrementMs = 0;

    // Frees a notice slot: name cleared, kind free, stamp 0, no player.
    void ClearNotice(int32_t slot) {
        if (slot >= 0 && slot < kNoticeSlots) {
            notices[static_cast<size_t>(slot)] = SNotice();
        }
    }
};

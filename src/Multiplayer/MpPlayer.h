#pragma once

#include <cstdint>

class CGameObject;

// One player slot of a multiplayer session: the participant's game object and the match state that
// the statistics, the accuracy report and the consumables read and change. So far the fields those
// need; the rest of the player record comes with the multiplayer subsystem.
struct MpPlayer {
    // Consumable kinds 3 to 8 run a timer each.
    static constexpr int kFirstTimedConsumable = 3;
    static constexpr int kTimedConsumableCount = 6;

    CGameObject* gameObject = nullptr;
    // The slot holds a player taking part in the match.
    bool active = false;
    int32_t team = 0;
    // Set when the player dies, cleared on respawn.
    bool dead = false;
    int32_t score = 0;

    // Shot accuracy, counted by the host: trigger pulls, those that hit something, and the percentage.
    int32_t volleyCount = 0;
    int32_t hitCount = 0;
    float accuracy = 0.0f;
    // The last accuracy the host reported (message 110), and when (GetTimeMs).
    float reportedAccuracy = 0.0f;
    int32_t accuracyReportTime = 0;

    // Milliseconds left of the consumable effects of kinds 3 to 8.
    int32_t consumableTimers[kTimedConsumableCount] = {};
    // The value consumable kind 1 gives, and the two values of kind 7.
    float kind1Value = 0.0f;
    float kind7Values[2] = {};
};

#pragma once

#include "vantor/core/stringc.h"

#include <cstdint>

// One level of the catalogue: what the menus, the loading screen and the multiplayer code show or load
// about it. A new record has empty texts, -1 in every string id and frame, and 0 in the two words.
struct LevelInfo {
    // Progress flags: bit 0 locked; bit 1 a designer flag that keeps the level out of the unlock order.
    static constexpr uint32_t kLocked = 0x1;
    static constexpr uint32_t kOutOfOrder = 0x2;

    // The level container, ending ".lvc".
    vantor::core::stringc file;
    // The menu picture, ending ".bsprite".
    vantor::core::stringc sprite;
    // Stem of the loading picture: the loading screen opens "LOADING_" + stem + ".bsprite".
    vantor::core::stringc loadingName;
    int32_t nameId = -1;
    int32_t climateId = -1;
    int32_t imageFrames[3] = {-1, -1, -1};
    int32_t allianceId = -1;
    int32_t locationId = -1;
    // The progress word, saved and restored whole.
    uint32_t flags = 0;
    int32_t keyId = -1;
    // The loading screen forms names from it followed by "_" and a number.
    vantor::core::stringc key;
    // A multiplayer map's properties, one bit each (0 for campaign levels).
    uint32_t multiplayerMask = 0;
};

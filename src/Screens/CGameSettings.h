#pragma once

#include <cstdint>

// The player's settings. So far the values the application object and its frame read; the
// settings file comes with the front end.
class CGameSettings {
public:
    // Orientation value handed to the video driver (1, or 3 when flipped).
    int32_t orientation = 1;
    // Multiplies every measured frame interval.
    float timeScale = 1.0f;
    float firstVolume = 1.0f;
    float secondVolume = 1.0f;
    float masterVolume = 1.0f;
    uint8_t soundOn = 1;
    int32_t controlsSide = 0;
};

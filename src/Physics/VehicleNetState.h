#pragma once

#include "Multiplayer/PlayerPositionHistory.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

// What a vehicle keeps of the state messages another device sends for it: the timed positions (oldest first, at
// most 63), the time the remote placement shows, and the received rotation, wheel spin and gun.
struct SVehicleNetState {
    PlayerPositionHistory history;
    // The time of the history the vehicle is shown at; -1 before the first placement.
    int32_t shownTime = -1;
    // Degrees.
    vantor::core::vector3df rotation;
    float wheelSpin = 0.0f;
    vantor::core::quaternion gunRotation;
    vantor::core::vector3df gunRotationAngles;
    vantor::core::vector3df gunAngles;
    bool gunReceived = false;
    // The frame time of the last local update (s), which the written wheel spin divides by.
    float frameSeconds = 0.0f;
};

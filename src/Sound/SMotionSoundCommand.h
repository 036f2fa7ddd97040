#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

// What a vehicle tells its engine sound each frame: stop, pause, or play at this engine speed and place.
struct SMotionSoundCommand {
    enum EKind : int32_t { kStop = 0, kPause = 1, kUpdate = 2 };

    int32_t kind = kStop;
    int32_t rpm = 0;
    int32_t gear = 0;
    float gain = 1.0f; // the whole engine sound's gain
    vantor::core::vector3df position;
    vantor::core::vector3df direction;
    vantor::core::vector3df velocity;
};

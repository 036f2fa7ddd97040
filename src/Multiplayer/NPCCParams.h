#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

// The parameters of one NPC command for the peers; which of them a command carries, and what they mean, depends
// on its kind (GameMpManager::WriteNPCCommand).
struct NPCCParams {
    int32_t i1 = 0;
    int32_t i2 = 0;
    int32_t i3 = 0;
    float f1 = 0.0f;
    float f2 = 0.0f;
    // Positions or directions.
    vantor::core::vector3df A;
    vantor::core::vector3df B;
    vantor::core::vector3df C;
    vantor::core::quaternion Q;
};

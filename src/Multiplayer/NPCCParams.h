#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

// One NPC command for the peers: its parameters (which of them a command carries, and what they mean, depends on
// its kind: GameMpManager::WriteNPCCommand), its kind, and on a client the host's session time it was sent at and
// whether it was replayed.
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
    // 0 to 29.
    int32_t kind = 0;
    // The host's session time in ms (message 117); 0 on the host.
    int32_t time = 0;
    uint8_t applied = 0;
    vantor::core::quaternion Q;
};

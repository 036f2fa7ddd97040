#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

// A kill's score shown over its victim in the cooperative mode: the victim, when it died (GetTimeMs), the
// points, where it stood and how tall it was, so the score floats above it until the victim is reset.
struct DeathScore {
    ObjectHandle victim;
    int32_t time = 0;
    int32_t points = 0;
    vantor::core::vector3df position;
    float collisionHeight = 0.0f;
};

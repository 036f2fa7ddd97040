#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

// A portal's record: the base header (id, position, rotation in degrees, scale, open at start, a second
// flag), the two zone ids with the link flag, and the opening's plane (width, height, a value and four
// bytes that are kept). Level records carry it; a door builds one in memory for its doorway.
struct CTemplatePortal {
    int32_t id = 0;
    vantor::core::vector3df position;
    vantor::core::vector3df rotation;
    vantor::core::vector3df scale{1.0f, 1.0f, 1.0f};
    bool openAtStart = false;
    bool secondFlag = false;
    int32_t zoneAId = -1;
    int32_t zoneBId = -1;
    bool linkFlag = false;
    float width = 0.0f;
    float height = 0.0f;
    int32_t planeValue = 0;
    uint8_t planeBytes[4] = {};
};

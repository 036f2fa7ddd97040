#pragma once

#include "vantor/video/SColor.h"

#include <cstdint>

// What the HUD draws of a vehicle gun's aim: the crosshair (screen pixels) in its colour, and the aim
// rectangle (left, top, right, bottom, screen pixels) the gun picks its targets in.
struct SHudVehicleAim {
    int32_t crosshairX = 0;
    int32_t crosshairY = 0;
    vantor::video::SColor crosshairColor{255, 255, 255, 255};
    int32_t rect[4] = {};
};

#pragma once

#include <cstdint>

// The device screen in landscape pixels: width the longer side, height the shorter. -1 until the
// game view records its drawing surface.
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;

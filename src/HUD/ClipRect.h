#pragma once

#include <cstdint>

// The 2-D clip rectangle that HUD drawing is limited to, in screen pixels.
struct SClipRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The rectangle in force.
const SClipRect& GetClipRect();
void SetClipRect(const SClipRect& rect);
// The whole screen (ScreenWidth x ScreenHeight).
void ResetClipRect();

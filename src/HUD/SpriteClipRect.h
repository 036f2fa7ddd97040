#pragma once

#include <cstdint>

// A 2-D rectangle in screen pixels, right and bottom excluded.
struct SClipRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The clip rectangle every sprite module draw is limited to; the whole screen from start-up on.
extern SClipRect SpriteClipRect;

// Sets SpriteClipRect to the whole screen (ScreenWidth x ScreenHeight) and returns it.
const SClipRect& ResetClipRect();
// Sets SpriteClipRect to {x, y, x + width, y + height}.
void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
// Copies the rectangle into SpriteClipRect.
void SetClipRectFrom(const SClipRect& rect);

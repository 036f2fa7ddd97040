/*
 * Keeps one shared clip rectangle that each setter replaces whole; there is no stack, so a
 * temporary clip needs a saved copy to restore.
 */
#include "HUD/SpriteClipRect.h"

#include "Device/ScreenSize.h"

SClipRect SpriteClipRect;

const SClipRect& ResetClipRect() {
    SpriteClipRect = SClipRect{0, 0, ScreenWidth, ScreenHeight};
    return SpriteClipRect;
}

void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    SpriteClipRect = SClipRect{x, y, x + width, y + height};
}

void SetClipRectFrom(const SClipRect& rect) {
    SpriteClipRect = rect;
}

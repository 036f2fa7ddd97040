/*
 * Holds one rectangle shared by all callers, all zeros until first set or reset.
 */
#include "HUD/ClipRect.h"

#include "Device/ScreenSize.h"

namespace {
SClipRect s_clipRect;
}

const SClipRect& GetClipRect() {
    return s_clipRect;
}

void SetClipRect(const SClipRect& rect) {
    s_clipRect = rect;
}

void ResetClipRect() {
    s_clipRect = SClipRect{0, 0, ScreenWidth, ScreenHeight};
}

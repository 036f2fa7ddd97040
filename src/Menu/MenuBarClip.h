#pragma once

#include "HUD/SpriteClipRect.h"

#include <cstdint>

// The clip the bar widgets paint a revealed stretch with: from left to right across the whole height of
// the current clip, kept inside it. The current clip is restored when this goes out of scope.
class MenuBarClip {
public:
    MenuBarClip(int32_t left, int32_t right);
    ~MenuBarClip();
    MenuBarClip(const MenuBarClip&) = delete;
    MenuBarClip& operator=(const MenuBarClip&) = delete;

private:
    SClipRect m_saved;
};

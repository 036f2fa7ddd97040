/*
 * Narrows the global sprite clip to a horizontal stretch for the length of a scope.
 */
#include "Menu/MenuBarClip.h"

#include <algorithm>

MenuBarClip::MenuBarClip(int32_t left, int32_t right) : m_saved(SpriteClipRect) {
    const SClipRect& clip = m_saved;
    SClipRect bar;
    bar.left = std::max(clip.left, std::min(left, clip.right));
    bar.right = std::max(clip.left, std::min(right, clip.right));
    bar.top = std::max(0, clip.top);
    bar.bottom = std::min(clip.bottom - clip.top, clip.bottom);
    // A reversed stretch becomes empty: 80 to 50 within 0 to 100 gives 80 to 80.
    bar.right = std::max(bar.right, bar.left);
    bar.bottom = std::max(bar.bottom, bar.top);
    SetClipRectFrom(bar);
}

MenuBarClip::~MenuBarClip() {
    SetClipRectFrom(m_saved);
}

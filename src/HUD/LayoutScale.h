#pragma once

#include <cstdint>

// The layout units of the on-screen controls: the current viewport (the screen while no driver draws) against
// the 480 x 320 screen the controls were placed on. 1 while the size is not known yet.
float GetLayoutScaleX();
float GetLayoutScaleY();
// A point of the 480 x 320 design screen on the current viewport, scaled evenly (by the smaller of the two
// scales) and centred along the side left over. Unchanged while the size is not known yet.
int32_t LayoutToScreenX(int32_t x);
int32_t LayoutToScreenY(int32_t y);
// 2 while a second display is attached to the video driver, else 1 (also while no driver exists).
int32_t GetVideoDriverTier();
// The current viewport's size; the screen's while no driver draws.
void GetLayoutViewportSize(int32_t& width, int32_t& height);

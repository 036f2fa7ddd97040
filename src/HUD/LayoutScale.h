#pragma once

// The layout units of the on-screen controls: the current viewport against the 480 x 320 screen the
// controls were placed on. 1 while the screen size is not known yet.
float GetLayoutScaleX();
float GetLayoutScaleY();

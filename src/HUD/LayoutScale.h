#pragma once

// The layout units of the on-screen controls: the current viewport (the screen while no driver draws) against
// the 480 x 320 screen the controls were placed on. 1 while the size is not known yet.
float GetLayoutScaleX();
float GetLayoutScaleY();

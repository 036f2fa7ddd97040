#pragma once

#include <cstdint>
#include <vector>

namespace platform::gl {

// A frame of the screen's buffer (RGBA, bottom row first, the device's pixels in portrait) turned as the user sees
// it when the interface stands in that orientation: 1 portrait (as the buffer holds it), 2 upside down, 3 and 4
// the two landscapes (width and height swap); anything else as 1. The result's rows come top first when asked,
// else bottom first like the source. A source smaller than its size gives a picture of zeros.
std::vector<uint8_t> TurnFrame(const std::vector<uint8_t>& bottomUpRgba, int width, int height, int orientation,
                               bool topRowFirst, int& turnedWidth, int& turnedHeight);

// Sets every pixel's alpha of an RGBA frame to 255 (an opaque layer shows its colours whatever alpha the drawing
// left).
void MakeOpaque(std::vector<uint8_t>& rgba);

} // namespace platform::gl

#include "platform/gl/FrameTurn.h"

#include <cstddef>

namespace platform::gl {

std::vector<uint8_t> TurnFrame(const std::vector<uint8_t>& bottomUpRgba, int width, int height, int orientation,
                               bool topRowFirst, int& turnedWidth, int& turnedHeight) {
    const bool landscape = orientation == 3 || orientation == 4;
    turnedWidth = landscape ? height : width;
    turnedHeight = landscape ? width : height;
    std::vector<uint8_t> turned(static_cast<std::size_t>(turnedWidth) * static_cast<std::size_t>(turnedHeight) * 4);
    if (bottomUpRgba.size() < turned.size()) {
        return turned;
    }
    // Through plain pointers: the test build runs this for every frame a run writes, unoptimised and checked,
    // where an indexing call per byte took a fifth of a whole-program test.
    const uint8_t* const source = bottomUpRgba.data();
    uint8_t* const target = turned.data();
    for (int row = 0; row < turnedHeight; ++row) {
        const int line = topRowFirst ? row : turnedHeight - 1 - row;
        uint8_t* to = target + static_cast<std::size_t>(line) * turnedWidth * 4;
        for (int column = 0; column < turnedWidth; ++column, to += 4) {
            // The screen pixel (x, y, top row first) shown at this pixel of the turned picture (top row first).
            int x = column;
            int y = row;
            if (orientation == 3) {
                x = width - 1 - row;
                y = column;
            } else if (orientation == 4) {
                x = row;
                y = height - 1 - column;
            } else if (orientation == 2) {
                x = width - 1 - column;
                y = height - 1 - row;
            }
            const uint8_t* const from = source + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = from[3];
        }
    }
    return turned;
}

void MakeOpaque(std::vector<uint8_t>& rgba) {
    // Here rather than beside its caller: this file is optimised in the test build, where the loop runs over every
    // frame a run writes.
    uint8_t* const pixels = rgba.data();
    const size_t size = rgba.size();
    for (size_t alpha = 3; alpha < size; alpha += 4) {
        pixels[alpha] = 255;
    }
}

} // namespace platform::gl

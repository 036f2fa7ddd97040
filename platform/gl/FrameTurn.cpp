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
    for (int row = 0; row < turnedHeight; ++row) {
        for (int column = 0; column < turnedWidth; ++column) {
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
            const std::size_t from = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            const int line = topRowFirst ? row : turnedHeight - 1 - row;
            const std::size_t to = (static_cast<std::size_t>(line) * turnedWidth + column) * 4;
            for (int channel = 0; channel < 4; ++channel) {
                turned[to + channel] = bottomUpRgba[from + channel];
            }
        }
    }
    return turned;
}

} // namespace platform::gl

#include "platform/app/DesktopInput.h"

namespace platform::app {

CGSize DesktopInput::windowSize(int orientation) const {
    const float factor = m_scale * m_windowScale;
    const CGSize portrait{m_points.width * factor, m_points.height * factor};
    return isLandscape(orientation) ? CGSize{portrait.height, portrait.width} : portrait;
}

CGPoint DesktopInput::screenPoint(CGPoint windowPixel, int orientation) const {
    const float factor = m_scale * m_windowScale;
    const float u = windowPixel.x / factor;
    const float v = windowPixel.y / factor;
    switch (orientation) {
    case 3: // the screen's top edge on the left
        return CGPoint{m_points.width - v, u};
    case 4: // the screen's top edge on the right
        return CGPoint{v, m_points.height - u};
    case 2:
        return CGPoint{m_points.width - u, m_points.height - v};
    default:
        return CGPoint{u, v};
    }
}

CGPoint DesktopInput::mirroredPoint(CGPoint screenPoint) const {
    return CGPoint{m_points.width - screenPoint.x, m_points.height - screenPoint.y};
}

std::vector<uint8_t> DesktopInput::TurnPicture(const std::vector<uint8_t>& bottomUpRgba, int width, int height,
                                               int orientation, int& turnedWidth, int& turnedHeight) {
    const bool landscape = orientation == 3 || orientation == 4;
    turnedWidth = landscape ? height : width;
    turnedHeight = landscape ? width : height;
    std::vector<uint8_t> turned(static_cast<std::size_t>(turnedWidth) * static_cast<std::size_t>(turnedHeight) * 4);
    if (bottomUpRgba.size() < turned.size()) {
        return turned;
    }
    for (int row = 0; row < turnedHeight; ++row) {
        for (int column = 0; column < turnedWidth; ++column) {
            // The screen pixel (x, y, top row first) shown at this window pixel.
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
            const std::size_t to = (static_cast<std::size_t>(row) * turnedWidth + column) * 4;
            for (int channel = 0; channel < 4; ++channel) {
                turned[to + channel] = bottomUpRgba[from + channel];
            }
        }
    }
    return turned;
}

} // namespace platform::app

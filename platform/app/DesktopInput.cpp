/*
 * Converts between the pixels of a desktop window and the portrait points of the device's screen,
 * and turns finished frames to match, according to the interface orientation.
 */
#include "platform/app/DesktopInput.h"

#include "platform/gl/FrameTurn.h"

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
    // u and v are in points but still along the window's axes. On a 320 by 480 screen at factor 1,
    // pixel (100, 20) in orientation 3 becomes (320 - 20, 100) = (300, 100). A value other than 2,
    // 3 or 4 counts as portrait.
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
    return gl::TurnFrame(bottomUpRgba, width, height, orientation, true, turnedWidth, turnedHeight);
}

} // namespace platform::app

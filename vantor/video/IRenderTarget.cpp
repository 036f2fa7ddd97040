/*
 * Stores a clamped viewport, passing it on to the driver when this target is the current one, and
 * refuses attachments by default.
 */
#include "vantor/video/IRenderTarget.h"

#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::video {

void IRenderTarget::setViewport(const core::rect<int>& viewport) {
    core::rect<int> clamped = viewport;
    clamped.LowerRightCorner.X = std::min(clamped.LowerRightCorner.X, m_size.Width);
    clamped.LowerRightCorner.Y = std::min(clamped.LowerRightCorner.Y, m_size.Height);
    clamped.UpperLeftCorner.X = std::max(clamped.UpperLeftCorner.X, 0);
    clamped.UpperLeftCorner.Y = std::max(clamped.UpperLeftCorner.Y, 0);
    // This comes last so that a viewport outside the target ends up empty, not inverted: on a
    // width of 100, X from 120 to 150 becomes 100 to 100.
    clamped.UpperLeftCorner.Y = std::min(clamped.UpperLeftCorner.Y, clamped.LowerRightCorner.Y);
    clamped.UpperLeftCorner.X = std::min(clamped.UpperLeftCorner.X, clamped.LowerRightCorner.X);
    m_viewport = clamped;
    if (m_driver != nullptr && m_driver->getCurrentRenderTarget() == this) {
        m_driver->setViewportImpl(m_viewport);
    }
}

bool IRenderTarget::setTarget(E_RENDER_TARGET_ATTACHMENT /*point*/, const Ptr<ITexture>& /*texture*/) {
    return false;
}

} // namespace vantor::video

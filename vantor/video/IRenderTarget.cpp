#include "vantor/video/IRenderTarget.h"

#include <algorithm>

namespace vantor::video {

void IRenderTarget::setViewport(const SRenderRect& viewport) {
    m_viewport.x0 = std::clamp(viewport.x0, 0, m_width);
    m_viewport.y0 = std::clamp(viewport.y0, 0, m_height);
    m_viewport.x1 = std::clamp(viewport.x1, m_viewport.x0, m_width);
    m_viewport.y1 = std::clamp(viewport.y1, m_viewport.y0, m_height);
}

} // namespace vantor::video

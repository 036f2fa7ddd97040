#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::video {

// A rectangle in corner form: left, top, right, bottom.
struct SRenderRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    int32_t getWidth() const { return x1 - x0; }
    int32_t getHeight() const { return y1 - y0; }
};

// Everything the driver draws into: a screen's framebuffer or an off-screen target. It has a size and
// a viewport, (0, 0, width, height) at construction.
class IRenderTarget : public virtual IReferenceCounted {
public:
    IRenderTarget(int32_t width, int32_t height) : m_width(width), m_height(height), m_viewport{0, 0, width, height} {}

    // The viewport, clamped to the target's size.
    virtual void setViewport(const SRenderRect& viewport);
    virtual void bind() = 0;
    virtual void unbind() = 0;

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    const SRenderRect& getViewport() const { return m_viewport; }

protected:
    int32_t m_width;
    int32_t m_height;
    SRenderRect m_viewport;
};

} // namespace vantor::video

#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/dimension2d.h"
#include "vantor/core/rect.h"
#include "vantor/video/E_ANTIALIASING_SETTING.h"
#include "vantor/video/E_RENDER_TARGET_ATTACHMENT.h"

#include <cstdint>

namespace vantor::video {

class ITexture;
class IVideoDriver;

// Everything the driver draws into: a screen's framebuffer or an off-screen target. It has a size and a
// viewport, (0, 0, width, height) at construction.
class IRenderTarget : public virtual IReferenceCounted {
public:
    // The viewport, clamped to the target's size; when this target is the top of its driver's render-target
    // stack, the driver applies it at once.
    virtual void setViewport(const core::rect<int>& viewport);
    virtual void bind() = 0;
    virtual void unbind() = 0;
    // Attaches the texture at the point (colour, depth, or packed depth and stencil), replacing what is attached
    // there; an off-screen target takes the size of its first attachment. False, the target unchanged, where the
    // target takes no such attachment (a screen's framebuffer takes none).
    virtual bool setTarget(E_RENDER_TARGET_ATTACHMENT point, const Ptr<ITexture>& texture);
    // The stored size; the attachments must have it (a target is resized by setting its size, then attaching
    // textures of that size again).
    void setSize(const core::dimension2d<int>& size) { m_size = size; }

    // A target whose picture is read only within the frame it is drawn in (an intermediate image of that
    // frame's post-processing, cleared or drawn over whole before it is read again) may go undrawn in a frame
    // that no output shows. Off by default: a target that keeps its picture for later frames is always drawn.
    // Takes effect at the target's next bind.
    void setReadWithinFrameOnly(bool withinFrame) { m_readWithinFrameOnly = withinFrame; }
    bool isReadWithinFrameOnly() const { return m_readWithinFrameOnly; }

    IVideoDriver* getDriver() const { return m_driver; }
    int32_t getWidth() const { return m_size.Width; }
    int32_t getHeight() const { return m_size.Height; }
    const core::dimension2d<int>& getSize() const { return m_size; }
    const core::rect<int>& getViewport() const { return m_viewport; }
    E_ANTIALIASING_SETTING getAntialiasing() const { return m_antialiasing; }

protected:
    IRenderTarget(IVideoDriver* driver, const core::dimension2d<int>& size,
                  E_ANTIALIASING_SETTING antialiasing = EAAS_NONE)
        : m_driver(driver), m_size(size), m_viewport(0, 0, size.Width, size.Height), m_antialiasing(antialiasing) {}

    IVideoDriver* m_driver; // not counted: the driver outlives its targets' use
    core::dimension2d<int> m_size;
    core::rect<int> m_viewport;
    E_ANTIALIASING_SETTING m_antialiasing;
    bool m_readWithinFrameOnly = false;
};

} // namespace vantor::video

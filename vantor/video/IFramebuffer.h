#pragma once

#include "vantor/video/IRenderTarget.h"

namespace vantor::video {

// The window framebuffer of a screen, placed on the device surface. Width and height are the logical size;
// the surface measures (width + margin width) by (height + margin height) device pixels, the logical area
// begins at the offset, and the orientation (0 to 3, quarter turns) maps logical to device coordinates.
class IFramebuffer : public IRenderTarget {
public:
    // Turns the framebuffer to the orientation, keeping the same device pixels in use (a quarter turn
    // exchanges width and height) and the viewport on the same device pixels.
    virtual void setOrientation(int orientation);

    // The surface now measures size, given unturned: an odd orientation exchanges its width and height.
    // The logical area and the margin follow; a viewport that covered the whole target keeps covering it.
    void resize(const core::dimension2d<int>& size, int orientation);

    // Maps a rectangle between logical and device coordinates; nothing changes while the margin is empty
    // and the orientation is 0.
    void logicalToDevice(core::rect<int>& rectangle) const;
    void deviceToLogical(core::rect<int>& rectangle) const;

    const core::vector2d<int>& getOffset() const { return m_offset; }
    const core::dimension2d<int>& getMargin() const { return m_margin; }
    int getOrientation() const { return m_orientation; }

protected:
    IFramebuffer(IVideoDriver* driver, const core::dimension2d<int>& size) : IRenderTarget(driver, size) {}

    bool isPlain() const { return m_margin.Width == 0 && m_margin.Height == 0 && m_orientation == 0; }
    int32_t getSurfaceWidth() const { return m_size.Width + m_margin.Width; }
    int32_t getSurfaceHeight() const { return m_size.Height + m_margin.Height; }

    core::vector2d<int> m_offset;
    core::dimension2d<int> m_margin;
    int m_orientation = 0;
};

} // namespace vantor::video

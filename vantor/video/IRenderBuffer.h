#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/dimension2d.h"
#include "vantor/video/E_PIXEL_FORMAT.h"

namespace vantor::video {

// Counted storage for one attachment of an off-screen render target: a pixel format and a size. The device
// storage is made when a target using it is first bound; unbind gives it back until the next bind.
class IRenderBuffer : public virtual IReferenceCounted {
public:
    E_PIXEL_FORMAT getPixelFormat() const { return m_format; }
    const core::dimension2d<int>& getSize() const { return m_size; }

    // Releases the device storage.
    virtual void unbind() = 0;

protected:
    IRenderBuffer(E_PIXEL_FORMAT format, const core::dimension2d<int>& size) : m_format(format), m_size(size) {}

private:
    E_PIXEL_FORMAT m_format;
    core::dimension2d<int> m_size;
};

} // namespace vantor::video

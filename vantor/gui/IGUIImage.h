#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::video {
class ITexture;
}

namespace vantor::gui {

// An image (element type "image"): a texture drawn unscaled at the element's corner or stretched over it, tinted.
class IGUIImage : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual void setImage(const Ptr<video::ITexture>& image) = 0;
    virtual void setColor(video::SColor color) = 0;
    virtual void setScaleImage(bool scale) = 0;
    virtual void setUseAlphaChannel(bool use) = 0;
    virtual bool isImageScaled() const = 0;
    virtual bool isAlphaChannelUsed() const = 0;
};

} // namespace vantor::gui

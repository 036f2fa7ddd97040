/*
 * Draws one texture inside the element's rectangle, either stretched or at its own size, and saves
 * or restores the settings that decide this. The setters in the header fill the fields, draw reads
 * them afresh at each call, and the two attribute methods carry them under matching names.
 */
#include "vantor/gui/CGUIImage.h"

#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/IAttributes.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::gui {

CGUIImage::CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                     const core::rect<int32_t>& rectangle)
    : IGUIImage(EGUIET_IMAGE, environment, parent, id, rectangle) {}

void CGUIImage::draw() {
    if (!Visible) {
        return;
    }
    video::IVideoDriver* driver = Environment->getDriver();
    if (Texture != nullptr && driver != nullptr) {
        // The source is the whole texture, from 0, 0 to its full size in pixels.
        const core::rect<int32_t> whole(0, 0, static_cast<int32_t>(Texture->getWidth()),
                                        static_cast<int32_t>(Texture->getHeight()));
        if (ScaleImage) {
            // One tint for the four corners gives an even colour over the stretched image.
            const video::SColor colors[4] = {Color, Color, Color, Color};
            driver->draw2DImageRect(Texture.get(), AbsoluteRect, whole, &ClipRect, colors, UseAlphaChannel);
        } else {
            driver->draw2DImagePart(Texture.get(), AbsoluteRect.UpperLeftCorner, whole, &ClipRect, Color,
                                    UseAlphaChannel);
        }
    } else if (Texture == nullptr) {
        // This branch needs a missing texture; a texture without a driver draws nothing here.
        if (const Ptr<IGUISkin> skin = Environment->getSkin(); skin != nullptr) {
            skin->drawFilledRect(this, skin->getColor(EGDC_3D_DARK_SHADOW), AbsoluteRect, &ClipRect);
        }
    }
    IGUIElement::draw();
}

void CGUIImage::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addTexture("Texture", Texture);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
    out->addColor("Color", Color);
    out->addBool("ScaleImage", ScaleImage);
}

void CGUIImage::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    // Names read here must match those serializeAttributes writes.
    IGUIElement::deserializeAttributes(in, options);
    setImage(in->getTexture("Texture"));
    setUseAlphaChannel(in->getBool("UseAlphaChannel"));
    setColor(in->getColor("Color"));
    setScaleImage(in->getBool("ScaleImage"));
}

} // namespace vantor::gui

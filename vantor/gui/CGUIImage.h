/*
 * Declares the image widget, whose setters only store what the next draw will use, so they may be
 * called in any sequence.
 */
#pragma once

#include "vantor/gui/IGUIImage.h"
#include "vantor/video/ITexture.h"

namespace vantor::gui {

// The image widget; without a texture it shows a dark filled rectangle.
class CGUIImage : public IGUIImage {
public:
    CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle);

    // Null is accepted and brings back the filled rectangle.
    void setImage(const Ptr<video::ITexture>& image) override { Texture = image; }
    void setColor(video::SColor color) override { Color = color; }
    void setScaleImage(bool scale) override { ScaleImage = scale; }
    void setUseAlphaChannel(bool use) override { UseAlphaChannel = use; }
    bool isImageScaled() const override { return ScaleImage; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    // White at full alpha until setColor is called.
    video::SColor Color{255, 255, 255, 255};
    Ptr<video::ITexture> Texture;
    // With both flags off, a new widget draws its texture unscaled and without the alpha channel.
    bool UseAlphaChannel = false;
    bool ScaleImage = false;
};

} // namespace vantor::gui

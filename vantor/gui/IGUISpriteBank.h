#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/rect.h"
#include "vantor/video/SColor.h"

#include <cstdint>
#include <vector>

namespace vantor::video {
class ITexture;
}

namespace vantor::gui {

// One frame of a sprite: a texture of the bank and a source rectangle of the bank.
struct SGUISpriteFrame {
    uint32_t TextureNumber = 0;
    uint32_t RectNumber = 0;
};

// A sprite: its frames in playing order, each shown FrameTime ms (0: always the first frame).
struct SGUISprite {
    std::vector<SGUISpriteFrame> Frames;
    uint32_t FrameTime = 0;
};

// Small images for the GUI: textures, source rectangles on them, and timed sprites over both.
class IGUISpriteBank : public virtual IReferenceCounted {
public:
    // The lists, for the owner to fill.
    virtual std::vector<core::rect<int32_t>>& getRects() = 0;
    virtual std::vector<SGUISprite>& getSprites() = 0;
    virtual uint32_t getTextureCount() const = 0;
    // Null when the index is not below the count.
    virtual Ptr<video::ITexture> getTexture(uint32_t index) const = 0;
    virtual void addTexture(const Ptr<video::ITexture>& texture) = 0;
    // Pads the list with null entries up to the index, then replaces that entry.
    virtual void setTexture(uint32_t index, const Ptr<video::ITexture>& texture) = 0;
    // Draws the sprite's frame for the time elapsed since startTime, at pos (its centre with center set),
    // clipped and tinted; nothing for a sprite, texture or rectangle that does not exist.
    virtual void drawSprite(uint32_t index, const core::vector2d<int32_t>& pos, const core::rect<int32_t>* clip,
                            const video::SColor& color, uint32_t startTime, uint32_t currentTime, bool loop,
                            bool center) = 0;
};

} // namespace vantor::gui

/*
 * Holds textures, source rectangles and sprites, and draws one animation frame of a sprite at a
 * time. drawSprite asks frameAt for the frame, whose two numbers select a texture and a rectangle;
 * an index that leads nowhere makes it draw nothing.
 */
#include "vantor/gui/CGUISpriteBank.h"

#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/video/ITexture.h"

#include <algorithm>

namespace vantor::gui {

CGUISpriteBank::CGUISpriteBank(IGUIEnvironment* environment)
    : Environment(environment), Driver(environment != nullptr ? environment->getDriver() : nullptr) {}

Ptr<video::ITexture> CGUISpriteBank::getTexture(uint32_t index) const {
    return index < Textures.size() ? Textures[index] : nullptr;
}

void CGUISpriteBank::setTexture(uint32_t index, const Ptr<video::ITexture>& texture) {
    if (Textures.size() <= index) {
        // Slots skipped by the growth stay null, and drawSprite passes over them. The index is
        // widened before the addition so that the largest one does not wrap to 0 where size_t has
        // 64 bits.
        Textures.resize(static_cast<std::size_t>(index) + 1);
    }
    Textures[index] = texture;
}

uint32_t CGUISpriteBank::frameAt(const SGUISprite& sprite, uint32_t startTime, uint32_t currentTime, bool loop) {
    const auto count = static_cast<uint32_t>(sprite.Frames.size());
    if (sprite.FrameTime == 0 || count == 0) {
        return 0;
    }
    // With 4 frames of 100 each and 650 elapsed this is 6: looping shows frame 2, otherwise the
    // last frame, 3, stays.
    const uint32_t elapsedFrames = (currentTime - startTime) / sprite.FrameTime;
    return loop ? elapsedFrames % count : std::min(elapsedFrames, count - 1);
}

void CGUISpriteBank::drawSprite(uint32_t index, const core::vector2d<int32_t>& pos, const core::rect<int32_t>* clip,
                                const video::SColor& color, uint32_t startTime, uint32_t currentTime, bool loop,
                                bool center) {
    if (index >= Sprites.size() || Sprites[index].Frames.empty() || Driver == nullptr) {
        return;
    }
    const SGUISprite& sprite = Sprites[index];
    const SGUISpriteFrame& frame = sprite.Frames[frameAt(sprite, startTime, currentTime, loop)];
    if (frame.TextureNumber >= Textures.size() || Textures[frame.TextureNumber] == nullptr ||
        frame.RectNumber >= Rects.size()) {
        return;
    }
    const core::rect<int32_t>& source = Rects[frame.RectNumber];
    core::vector2d<int32_t> at = pos;
    if (center) {
        // Halves are whole numbers, so a 15 wide frame moves left by 7.
        at.X -= source.getWidth() / 2;
        at.Y -= source.getHeight() / 2;
    }
    Driver->draw2DImagePart(Textures[frame.TextureNumber].get(), at, source, clip, color, true);
}

} // namespace vantor::gui

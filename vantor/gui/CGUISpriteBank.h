#pragma once

#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::gui {

class IGUIEnvironment;

// A sprite bank drawing through the environment's video driver.
class CGUISpriteBank : public IGUISpriteBank {
public:
    explicit CGUISpriteBank(IGUIEnvironment* environment);

    std::vector<core::rect<int32_t>>& getRects() override { return Rects; }
    std::vector<SGUISprite>& getSprites() override { return Sprites; }
    uint32_t getTextureCount() const override { return static_cast<uint32_t>(Textures.size()); }
    Ptr<video::ITexture> getTexture(uint32_t index) const override;
    void addTexture(const Ptr<video::ITexture>& texture) override { Textures.push_back(texture); }
    void setTexture(uint32_t index, const Ptr<video::ITexture>& texture) override;
    void drawSprite(uint32_t index, const core::vector2d<int32_t>& pos, const core::rect<int32_t>* clip,
                    const video::SColor& color, uint32_t startTime, uint32_t currentTime, bool loop,
                    bool center) override;

    // The frame of the sprite shown at the time; 0 for a sprite without a frame time.
    static uint32_t frameAt(const SGUISprite& sprite, uint32_t startTime, uint32_t currentTime, bool loop);

private:
    std::vector<SGUISprite> Sprites;
    std::vector<core::rect<int32_t>> Rects;
    std::vector<Ptr<video::ITexture>> Textures;
    IGUIEnvironment* Environment;
    Ptr<video::IVideoDriver> Driver;
};

} // namespace vantor::gui

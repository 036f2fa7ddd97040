/*
 * Checks which frame of a sprite is shown at a given time and what reaches the driver when it is
 * drawn. A sprite's frames are pairs of texture and rectangle numbers that index lists in the
 * bank, so drawing resolves sprite, frame, texture and rectangle and paints nothing when one of
 * them is missing. The drawing tests start from a bank with one texture and one four-frame sprite
 * over a recording driver.
 */
#include "vantor/gui/CGUISpriteBank.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

SGUISprite fourFrames() {
    SGUISprite sprite;
    for (uint32_t frame = 0; frame < 4; ++frame) {
        sprite.Frames.push_back({0, frame});
    }
    // One round of the four frames takes 400 time units.
    sprite.FrameTime = 100;
    return sprite;
}

TEST(CGUISpriteBank, TheFrameFollowsTheTimeLoopingOrHoldingTheLast) {
    const SGUISprite sprite = fourFrames();
    // The frame is elapsed time over frame time: 250 / 100 is 2, and 500 / 100 is 5, which wraps
    // to 1 when looping. Without looping, 8000 / 100 is 80 and is held at the last frame, 3.
    const struct {
        uint32_t now;
        bool loop;
        uint32_t frame;
    } cases[] = {{1000, true, 0}, {1250, true, 2}, {1500, true, 1}, {1300, false, 3}, {9000, false, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(CGUISpriteBank::frameAt(sprite, 1000, c.now, c.loop), c.frame) << c.now << " loop " << c.loop;
    }
    SGUISprite still = sprite;
    // A frame time of zero means a still sprite; it must be caught before the division.
    still.FrameTime = 0;
    EXPECT_EQ(CGUISpriteBank::frameAt(still, 1000, 5000, true), 0u);
}

class CGUISpriteBankDrawing : public ::testing::Test {
protected:
    CGUISpriteBankDrawing() : bank(new CGUISpriteBank(gui.environment.get())) {
        texture =
            gui.device->getVideoDriver()
                ->getTextureManager()
                ->addTexture("sprites", vantor::core::dimension2d<int>(64, 64), vantor::video::EPF_A8R8G8B8, false)
                .texture;
        bank->addTexture(texture);
        // The odd height of 9 makes the centring test show its rounding: 100 - 9 / 2 is 96 in
        // whole numbers, so the sprite spans 96 to 105.
        bank->getRects() = {{0, 0, 16, 9}, {16, 0, 32, 16}, {32, 0, 48, 16}, {48, 0, 64, 16}};
        bank->getSprites().push_back(fourFrames());
    }
    std::vector<tests::Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }

    tests::gui::GUITestEnvironment gui;
    Ptr<vantor::video::ITexture> texture;
    Ptr<CGUISpriteBank> bank;
};

TEST_F(CGUISpriteBankDrawing, DrawsTheFramesRectangleCentredOrAtItsCorner) {
    const rect<int32_t> clip(0, 0, 200, 200);
    bank->drawSprite(0, {100, 100}, &clip, vantor::video::SColor(0xFF00FF00), 0, 0, true, true);
    bank->drawSprite(0, {100, 100}, nullptr, vantor::video::SColor(0xFFFFFFFF), 0, 150, true, false);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].destination, rect<float>(92, 96, 108, 105));
    EXPECT_EQ(draws()[0].source, rect<int32_t>(0, 0, 16, 9));
    EXPECT_EQ(draws()[0].clip, clip);
    EXPECT_EQ(draws()[0].colors[0].color, 0xFF00FF00u);
    EXPECT_EQ(draws()[1].destination, rect<float>(100, 100, 116, 116));
    EXPECT_EQ(draws()[1].source, rect<int32_t>(16, 0, 32, 16));
}

TEST_F(CGUISpriteBankDrawing, MissingSpritesTexturesAndRectanglesDrawNothing) {
    SGUISprite onMissingTexture;
    onMissingTexture.Frames.push_back({5, 0});
    SGUISprite onMissingRect;
    onMissingRect.Frames.push_back({0, 40});
    bank->getSprites().push_back(onMissingTexture);
    bank->getSprites().push_back(onMissingRect);
    bank->getSprites().push_back(SGUISprite{});
    // Sprite 1 names a missing texture, 2 a missing rectangle and 3 has no frames; 4 is the first
    // number past the list.
    for (const uint32_t sprite : {1u, 2u, 3u, 4u, 99u}) {
        bank->drawSprite(sprite, {0, 0}, nullptr, vantor::video::SColor(0xFFFFFFFF), 0, 0, true, false);
    }
    EXPECT_TRUE(draws().empty());
}

TEST_F(CGUISpriteBankDrawing, SetTexturePadsWithNullEntries) {
    const Ptr<CGUISpriteBank> empty(new CGUISpriteBank(gui.environment.get()));
    empty->setTexture(3, texture);
    ASSERT_EQ(empty->getTextureCount(), 4u);
    for (uint32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(empty->getTexture(index), nullptr);
    }
    EXPECT_EQ(empty->getTexture(3), texture);
    EXPECT_EQ(empty->getTexture(4), nullptr);
}

} // namespace

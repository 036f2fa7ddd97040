/*
 * Checks where and how a text node draws its label, using a font that records its draw calls and a
 * driver that counts the switches to 2D. SetUp places a camera whose projection is easy to work
 * out by hand on a 64 x 64 screen. A test then adds a node with addText, runs frame() and compares
 * the recorded rectangle, colour and counters.
 */
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CTextSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::rect;
using vantor::core::vector3df;
using vantor::scene::CTextSceneNode;

// A font that records what it is asked to draw.
class RecordingTextFont : public vantor::gui::IGUIFont {
public:
    struct Draw {
        std::wstring text;
        rect<int> position;
        uint32_t color;
        bool centered;
        bool clipped;
    };
    void draw(const wchar_t* text, const rect<int>& position, vantor::video::SColor color, bool centerHorizontally,
              bool centerVertically, const rect<int>* clip) override {
        // The text is copied into a wstring, so a record stays valid after the caller's pointer is
        // gone. centered is true only when both directions were asked for, and clipped tells only
        // that a clip rectangle was passed.
        draws.push_back({text, position, color.color, centerHorizontally && centerVertically, clip != nullptr});
    }
    std::vector<Draw> draws;
};

// The null driver, counting its switches to 2D drawing.
class TextTestDriver : public vantor::video::CNullDriver {
public:
    TextTestDriver() : CNullDriver(nullptr, {64, 64}) {}
    // The increment comes first, so the answer is true from the first call on while the calls are
    // counted.
    bool beginScene2D() override { return ++begun2D > 0; }
    bool endScene2D() override { return ++ended2D > 0; }
    int begun2D = 0;
    int ended2D = 0;
};

class TextNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Looking along +z with a 90 degree view: (x, y, z) lands at -x / z, y / z of the half screen.
        camera = new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1});
        camera->setFovy(std::numbers::pi_v<float> / 2);
        camera->setAspect(1.0f);
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
    }
    Ptr<CTextSceneNode> addText(const vector3df& position, const Ptr<vantor::gui::IGUIFont>& font) {
        const Ptr<CTextSceneNode> text(
            new CTextSceneNode(7, font, manager->getCollisionService(), position, L"label", 0xFF00FF00));
        manager->getRootSceneNode()->addChild(text);
        return text;
    }
    void frame() {
        manager->onAnimate(16.0f, false);
        manager->drawAll(nullptr, false, true);
    }

    Ptr<TextTestDriver> driver{new TextTestDriver};
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera;
    Ptr<RecordingTextFont> font{new RecordingTextFont};
};

TEST_F(TextNodeTest, DrawsCentredOnTheProjectedPointIn2D) {
    // The point projects to 5 / 10 = 0.5 on both axes. With 32 pixels to a half screen and y
    // counted downwards, that is column 32 + 16 = 48 and row 32 - 16 = 16; the rectangle is one
    // pixel in size.
    const Ptr<CTextSceneNode> text = addText({-5, 5, 10}, font);
    frame();
    ASSERT_EQ(font->draws.size(), 1u);
    const RecordingTextFont::Draw& draw = font->draws[0];
    EXPECT_EQ(draw.text, L"label");
    // Half a screen (32 pixels) right and up from the centre.
    EXPECT_EQ(draw.position, rect<int>(48, 16, 49, 17));
    EXPECT_EQ(draw.color, 0xFF00FF00u);
    EXPECT_TRUE(draw.centered);
    EXPECT_FALSE(draw.clipped);
    EXPECT_EQ(driver->begun2D, 1);
    EXPECT_EQ(driver->ended2D, 1);

    // An empty label still reaches the font, so the second frame adds a second record.
    text->setText(L"");
    text->setColor(0x80FFFFFF);
    frame();
    ASSERT_EQ(font->draws.size(), 2u);
    EXPECT_EQ(font->draws[1].text, L"");
    EXPECT_EQ(font->draws[1].color, 0x80FFFFFFu);
}

TEST_F(TextNodeTest, APointBehindTheCameraIsDrawnOffScreen) {
    // Dividing by the negative depth would put this point at 0 / -10 = 0, the middle of the
    // screen. The fixed rectangle far outside keeps the label out of view, though the font is
    // still called.
    addText({0, 0, -10}, font);
    frame();
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].position, rect<int>(-10000, -10000, -9999, -9999));
}

TEST_F(TextNodeTest, WithoutAFontItRegistersButDrawsNothing) {
    const Ptr<CTextSceneNode> text = addText({0, 0, 10}, nullptr);
    manager->onAnimate(16.0f, false);
    // The last argument is false here, unlike in frame(), and the transparent list still holds the
    // node afterwards.
    manager->drawAll(nullptr, false, false);
    ASSERT_EQ(manager->getTransparentList().size(), 1u);
    EXPECT_EQ(manager->getTransparentList()[0].node, text.get());
    EXPECT_EQ(driver->begun2D, 0);
    EXPECT_FALSE(text->clone());
    EXPECT_TRUE(text->getBoundingBox().isEmpty());
}

} // namespace

/*
 * Checks the image, the fader and the tool bar by comparing the draws and rectangles they produce
 * with exact values. Widgets are made through the GUI environment under a 200 x 150 parent, and a
 * recording driver keeps each draw for the tests to read. The fader takes its time from the
 * engine's global timer, so a test sets that clock by hand before it draws.
 */
#include "vantor/gui/CGUIImage.h"
#include "vantor/gui/CGUIInOutFader.h"
#include "vantor/gui/CGUIToolBar.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/os/Timer.h"
#include "vantor/video/CTextureManager.h"

#include <gtest/gtest.h>

namespace {

using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using vantor::video::ITexture;
using vantor::video::SColor;
using namespace vantor::gui;

class CGUISimpleWidgetsTest : public ::testing::Test {
protected:
    // The timer is global state, so it is set to 0 before and after each test to keep one test's
    // time out of the next.
    CGUISimpleWidgetsTest() : parent(gui.add({0, 0, 200, 150})) { vantor::os::Timer::setTime(0); }
    ~CGUISimpleWidgetsTest() override { vantor::os::Timer::setTime(0); }

    Ptr<ITexture> texture(const char* name, int width, int height) {
        return gui.device->getVideoDriver()
            ->getTextureManager()
            ->addTexture(name, vantor::core::dimension2d<int>(width, height), vantor::video::EPF_A8R8G8B8, false)
            .texture;
    }
    std::vector<tests::Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }

    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUISimpleWidgetsTest, AnImageIsClippedUnscaledAndFillsItsElementScaled) {
    const Ptr<ITexture> picture = texture("picture", 64, 48);
    const Ptr<IGUIImage> image = gui.environment->addImage({10, 20, 42, 44}, parent);
    image->setImage(picture);

    image->draw();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].destination, rect<float>(10, 20, 74, 68)); // the whole texture at the corner...
    EXPECT_EQ(draws()[0].clip, rect<int32_t>(10, 20, 42, 44));       // ...cut to the element

    // Emptied so that the count below covers only the next draw.
    draws().clear();
    image->setScaleImage(true);
    image->setColor(SColor(10, 20, 30, 40));
    image->draw();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].destination, rect<float>(10, 20, 42, 44));
    // Scaling takes the whole 64 x 48 texture as its source and squeezes it into the 32 x 24
    // element.
    EXPECT_EQ(draws()[0].source, rect<int32_t>(0, 0, 64, 48));
    EXPECT_EQ(draws()[0].colors[3], SColor(10, 20, 30, 40));

    draws().clear();
    image->setImage(nullptr);
    image->draw();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].colors[0], gui.environment->getSkin()->getColor(EGDC_3D_DARK_SHADOW));
}

TEST_F(CGUISimpleWidgetsTest, AFadeInTurnsFromOpaqueToClearOnTheEngineClock) {
    const Ptr<IGUIInOutFader> fader = gui.environment->addInOutFader(nullptr, parent);
    EXPECT_EQ(fader->getAbsolutePosition(), rect<int32_t>(0, 0, 256, 256)); // the render target
    fader->fadeIn(1000);

    struct SStep {
        uint32_t time;
        bool drawn;
        uint32_t alpha;
        bool ready;
    };
    // Alpha falls in a straight line and is cut to whole numbers, so halfway gives 255 / 2 = 127.
    // At exactly 1000 the fade still draws, clear and not ready; it ends only once the clock is
    // past that time.
    const SStep steps[] = {{0, true, 255, false}, {500, true, 127, false}, {1000, true, 0, false},
                           {1001, false, 0, true}, {1200, false, 0, true}};
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.time);
        vantor::os::Timer::setTime(step.time);
        EXPECT_EQ(fader->isReady(), step.ready);
        draws().clear();
        fader->draw();
        ASSERT_EQ(draws().size(), step.drawn ? 1u : 0u);
        if (step.drawn) {
            EXPECT_EQ(draws()[0].colors[0], SColor(0, 0, 0, step.alpha));
        }
    }
}

TEST_F(CGUISimpleWidgetsTest, AFinishedFadeOutKeepsItsColourAndSetColourFollowsTheFade) {
    const Ptr<IGUIInOutFader> fader = gui.environment->addInOutFader(nullptr, parent);
    fader->fadeOut(100);
    fader->setColor(SColor(200, 100, 50, 7));
    // The alpha of 7 is replaced by the fade's own, which is 0 at its start.
    EXPECT_EQ(fader->getColor(), SColor(200, 100, 50, 0));
    vantor::os::Timer::setTime(5000);
    fader->draw();
    fader->draw();
    // Both draws come long after the fade's length of 100 has passed: unlike a finished fade in, a
    // finished fade out goes on covering its area.
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[1].colors[0], SColor(200, 100, 50, 255));
}

TEST_F(CGUISimpleWidgetsTest, ToolBarsStackAndTheirImageButtonsLineUpFromTheLeft) {
    const Ptr<IGUIToolBar> first = gui.environment->addToolBar(parent);
    const Ptr<IGUIToolBar> second = gui.environment->addToolBar(parent);
    const int32_t height = gui.environment->getSkin()->getSize(EGDS_MENU_HEIGHT);
    EXPECT_EQ(first->getRelativePosition(), rect<int32_t>(0, 0, 200, height));
    EXPECT_EQ(second->getRelativePosition(), rect<int32_t>(0, height, 200, 2 * height));

    const Ptr<ITexture> icon = texture("icon", 16, 16);
    const Ptr<IGUIButton> a = first->addButton(1, nullptr, L"tip", icon, nullptr, true, false);
    const Ptr<IGUIButton> b = first->addButton(2, nullptr, nullptr, icon);
    // The 16 x 16 icon gets a button 8 wider and 6 higher. The next one starts 3 after this one's
    // right edge, at 32 + 3 = 35.
    EXPECT_EQ(a->getRelativePosition(), rect<int32_t>(8, 2, 32, 24));
    EXPECT_EQ(b->getRelativePosition().UpperLeftCorner.X, 35);
    EXPECT_TRUE(a->isPushButton());
    EXPECT_FALSE(b->isPushButton());
    EXPECT_EQ(a->getToolTip(), L"tip");
    // A button without an image starts the row again.
    EXPECT_STREQ(first->addButton(3, L"Text")->getCaption(), L"Text");
    // The text button set the row back to 0, so this one lands at 0 + 3.
    EXPECT_EQ(first->addButton(4, nullptr, nullptr, icon)->getRelativePosition().UpperLeftCorner.X, 3);
}

} // namespace

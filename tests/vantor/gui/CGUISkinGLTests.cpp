// Skin frames drawn by each OpenGL ES driver through the engine device's GUI environment, read back.
#include "vantor/gui/IGUISkin.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/gui/IGUIEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor;
using vantor::testing::GLDrawTest;

// Puts the test body on a device started over a temporary bundle. The test is parameterised by
// rendering API, so every expectation has to hold for both the OpenGL ES 2 and the OpenGL ES 1
// run.
class CGUISkinGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before a device is started.
        if (IsSkipped()) {
            return;
        }
        std::filesystem::create_directories(sandbox.Bundle());
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
    }

    // A skin of the type whose bevel colours are opaque and told apart by channel.
    Ptr<gui::IGUISkin> opaqueSkin(gui::E_GUI_SKIN_TYPE type) {
        Ptr<gui::IGUISkin> skin = device->getGUIEnvironment()->createSkin(type);
        skin->setColor(gui::EGDC_3D_DARK_SHADOW, video::SColor(0, 0, 255, 255));
        skin->setColor(gui::EGDC_3D_HIGH_LIGHT, video::SColor(255, 255, 255, 255));
        skin->setColor(gui::EGDC_3D_SHADOW, video::SColor(255, 0, 0, 255));
        skin->setColor(gui::EGDC_3D_FACE, video::SColor(0, 255, 0, 255));
        return skin;
    }

    tests::TempSandbox sandbox;
};

TEST_P(CGUISkinGLTest, RaisedPanesShowTheirBevelAndFace) {
    ASSERT_NE(device->getGUIEnvironment(), nullptr);
    driver->beginScene2D();
    // Lower-right corners are exclusive: the 20-pixel pane starting at x 10 has its last column at
    // 29, hence the offsets 19 and 18 below.
    opaqueSkin(gui::EGST_WINDOWS_CLASSIC)->drawRaisedPane(nullptr, {10, 10, 30, 30});
    opaqueSkin(gui::EGST_WINDOWS_METALLIC)->drawRaisedPane(nullptr, {40, 10, 60, 30});
    driver->flushBatch();
    for (const int left : {10, 40}) {
        EXPECT_EQ(pixelAt(left, 10), kWhite) << left << ": the highlight's corner";
        EXPECT_EQ(pixelAt(left + 19, 29), kBlue) << left << ": the dark shadow's corner";
        EXPECT_EQ(pixelAt(left + 18, 28), kRed) << left << ": the shadow";
    }
    EXPECT_EQ(pixelAt(20, 12), kGreen);
    EXPECT_EQ(pixelAt(20, 27), kGreen) << "no gradient in the classic look";
    // The metallic face covers rows 11 to 27 and fades six tenths of the way from green to blue.
    // At the centre of row 11 blue is about 4; at the centre of row 27 blue is about 148 and green
    // about 106, so the limits leave room for driver rounding.
    EXPECT_LT(channel(pixelAt(50, 11), 2), 16) << "the metallic face starts at the face colour";
    EXPECT_GT(channel(pixelAt(50, 11), 1), 240);
    EXPECT_GT(channel(pixelAt(50, 27), 2), 100) << "the metallic face fades toward the dark shadow";
    EXPECT_LT(channel(pixelAt(50, 27), 1), 150);
    driver->endScene2D();
}

INSTANTIATE_TEST_SUITE_P(APIs, CGUISkinGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

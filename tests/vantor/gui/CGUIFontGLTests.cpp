// Bitmap font text drawn by each OpenGL ES driver through the engine device's GUI environment, read back.
#include "vantor/gui/CGUIFont.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/vantor/BitmapFontWriter.h"
#include "vantor/gui/IGUIEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace vantor;
using vantor::testing::GLDrawTest;

// Starts the device over a bundle holding a font page made on the spot; the test then draws from
// it and reads single pixels back.
class CGUIFontGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it must be checked here
        // before a device is started.
        if (IsSkipped()) {
            return;
        }
        // An 8 x 8 page: the space and "!", each 2 columns of art in a 3 x 7 rectangle.
        tools::BitmapFontWriter writer;
        writer.glyphs = {{"..", "..", "..", "..", "..", ".."}, {"#.", "#.", "#.", "#.", "..", "#."}};
        const std::filesystem::path bundle = sandbox.Bundle();
        std::filesystem::create_directories(bundle);
        // The unnamed stream closes at the end of this statement, so the page is complete on disk
        // before the device starts.
        std::ofstream(bundle / "font.bmp", std::ios::binary) << writer.writeBmp();
        startDeviceOverBundle(bundle, vantor::testing::writeDefaultEffectsBundle);
    }

    tests::TempSandbox sandbox;
};

TEST_P(CGUIFontGLTest, GlyphsLandOnTheirPixelsTintedAndTransparentAroundTheInk) {
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    ASSERT_NE(environment, nullptr);
    const Ptr<gui::CGUIFont> font(new gui::CGUIFont(environment, "font.bmp"));
    ASSERT_TRUE(font->load("font.bmp"));
    EXPECT_EQ(font->getTextDimension(L"!!"), core::dimension2d<int32_t>(6, 7));

    driver->beginScene2D();
    // The pen moves 3 pixels a glyph from x = 8, so the glyphs start at 8, 11 and 14, which puts
    // the ink of the two marks at 9 and 15.
    font->draw(L"! !", {8, 8, 64, 64}, video::SColor(0xFFFFFFFF), false, false, nullptr);
    // The colour's parts run red, green, blue, alpha, so this is opaque red.
    font->draw(L"!", {8, 30, 64, 64}, video::SColor(255, 0, 0, 255), false, false, nullptr);
    // Pushes out the batched quads, so that the pixels read below include both strings.
    driver->flushBatch();
    // Each "!" has its ink one column in from the rectangle's left, on rows 1 to 4 and 6.
    for (const int x : {9, 15}) {
        for (const int row : {1, 2, 3, 4, 6}) {
            EXPECT_EQ(pixelAt(x, 8 + row), kWhite) << x << ", " << row;
        }
        EXPECT_EQ(pixelAt(x, 8 + 5), kBlack) << "the gap";
        EXPECT_EQ(pixelAt(x, 8), kBlack) << "the cleaned marker row";
        EXPECT_EQ(pixelAt(x + 1, 9), kBlack) << "paper is transparent";
    }
    EXPECT_EQ(pixelAt(12, 9), kBlack) << "the space draws nothing visible";
    EXPECT_EQ(pixelAt(9, 31), kRed) << "the colour tints the ink";
    driver->endScene2D();
}

INSTANTIATE_TEST_SUITE_P(APIs, CGUIFontGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

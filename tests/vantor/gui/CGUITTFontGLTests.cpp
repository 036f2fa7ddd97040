// TrueType text drawn by each OpenGL ES driver through the engine device's GUI environment, read back and held
// to the box the font measures and FreeType's own descent.
#include "vantor/gui/CGUITTFont.h"

#include "tests/support/FreeTypeOracle.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/fonts/TestFonts.h"
#include "vantor/gui/IGUIEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace vantor;
using vantor::testing::GLDrawTest;

constexpr uint32_t kPixelSize = 16;

class CGUITTFontGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the code
        // below would go on to start a device for a test already skipped.
        if (IsSkipped()) {
            return;
        }
        if (bytes.empty()) {
            GTEST_SKIP() << tools::kDejaVuSansPath << " is missing (install fonts-dejavu-core): TrueType tests skipped";
        }
        const std::filesystem::path bundle = sandbox.Bundle();
        std::filesystem::create_directories(bundle);
        // The unnamed stream closes at the end of the statement, so the whole font is on disk
        // before the device starts over the directory.
        std::ofstream(bundle / "face.ttf", std::ios::binary) << bytes;
        startDeviceOverBundle(bundle, vantor::testing::writeDefaultEffectsBundle);
    }

    std::string bytes = tools::ReadDejaVuSans();
    tests::TempSandbox sandbox;
};

TEST_P(CGUITTFontGLTest, InkStaysInTheMeasuredBoxAndTheFacesDescent) {
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    ASSERT_NE(environment, nullptr);
    const Ptr<gui::IGUIFont> font = environment->getTrueTypeFont("face.ttf", kPixelSize);
    ASSERT_NE(font, nullptr);
    const core::dimension2d<int32_t> box = font->getTextDimension(L"Hg");
    // The width of "H" alone is the column where "g" begins, so each lit pixel can be credited to
    // one of the letters.
    const int32_t split = font->getTextDimension(L"H").Width;
    const int descent = tests::FreeTypeOracle(bytes).Descent(kPixelSize);
    constexpr int x0 = 8;
    constexpr int y0 = 8;

    driver->beginScene2D();
    font->draw(L"Hg", {x0, y0, 64, 64}, video::SColor(0xFFFFFFFF), false, false, nullptr);
    driver->flushBatch();
    int outside = 0;
    int inkH = 0;
    int inkG = 0;
    int belowBaseline = 0;
    // The baseline lies one pixel size below the top of the text: 8 + 16 = 24.
    const int baseline = y0 + static_cast<int>(kPixelSize);
    const std::vector<uint32_t> pixels = readPixels(); // bottom row first
    for (int y = 0; y < gl->height(); ++y) {
        for (int x = 0; x < gl->width(); ++x) {
            // Row 0 of the scan is the top of the screen but the last row of the read-back, hence
            // height - 1 - y.
            if (pixels[static_cast<std::size_t>((gl->height() - 1 - y) * gl->width() + x)] == kBlack) {
                continue;
            }
            // The lower limit is the baseline plus FreeType's descent, not box.Height, because the
            // descender of "g" hangs below the measured box.
            const bool inside = x >= x0 && x < x0 + box.Width && y >= y0 && y < baseline + descent;
            outside += inside ? 0 : 1;
            (x < x0 + split ? inkH : inkG) += inside ? 1 : 0;
            belowBaseline += inside && y >= baseline ? 1 : 0;
        }
    }
    driver->endScene2D();
    EXPECT_EQ(outside, 0);
    // An empty frame would also give no pixel outside, so both letters must leave ink.
    EXPECT_GT(inkH, 0);
    EXPECT_GT(inkG, 0);
    EXPECT_GT(belowBaseline, 0) << "the g's descender reaches below the box the font measures";
}

INSTANTIATE_TEST_SUITE_P(APIs, CGUITTFontGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

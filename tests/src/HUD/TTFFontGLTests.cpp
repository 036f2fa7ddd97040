// TrueType text drawn through the real 2-D drawing of each OpenGL ES driver on Mesa, read back.
#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTTFFont.h"
#include "HUD/SpriteClipRect.h"

#include "tests/src/HUD/TextTestSupport.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/fonts/TestFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace vantor;
using vantor::testing::GLDrawTest;

// Passed both to LoadFont and to the FreeType oracle, so the expected coverage is rendered at the
// size the font draws with.
constexpr uint32_t kPixelSize = 24;
constexpr int kFrame = 64; // the test framebuffer's side

// Draws with a font loaded from a temporary bundle into a real driver. The face has to be on disk
// before the device starts, and the engine device and clip rectangle are set before the font is
// loaded.
class TTFFontGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so the flag is tested here
        // before the device is used.
        if (IsSkipped()) {
            return;
        }
        // The temporary stream closes at the end of this statement, so the whole face is written
        // before the device opens the bundle.
        std::ofstream(sandbox.Bundle() / "face.ttf", std::ios::binary) << fontBytes;
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
        SetEngineDevice(device);
        SetClipRect(0, 0, kFrame, kFrame);
        sprites = std::make_unique<CSpriteManager>();
        ASSERT_EQ(sprites->LoadFont("text", "text", "face.ttf", kPixelSize, 0, 0xFF000000u, 0), 1);
        font = dynamic_cast<CTTFFont*>(sprites->GetSprite("text"));
        ASSERT_NE(font, nullptr);
        font->SetColor(0xFFFFFFFFu);
    }
    // Undoes SetUp in reverse: the sprites go while the engine device is still set. It also runs
    // after a skipped SetUp, when sprites is null and reset does nothing.
    void TearDown() override {
        sprites.reset();
        ResetClipRect();
        SetEngineDevice(nullptr);
        GLDrawTest::TearDown();
    }

    tests::TempSandbox sandbox;
    std::string fontBytes = tools::ReadDejaVuSans();
    std::unique_ptr<CSpriteManager> sprites;
    // Borrowed from sprites, so it dangles once TearDown has reset them.
    CTTFFont* font = nullptr;
};

// "Hg" in white from (8, 6): every lit pixel lies in the measured width, between the line's top and the
// descender below its baseline, and the H shows FreeType's coverage pixel for pixel.
TEST_P(TTFFontGLTest, TextShowsTheGlyphCoverageInsideItsMeasuredBox) {
    const int x = 8;
    const int y = 6;
    int width = 0;
    int height = 0;
    font->GetTextSize("Hg", width, height, nullptr);
    driver->beginScene2D();
    font->DrawString("Hg", x, y, 0, 255, 0, CFont::kWholeText, nullptr, false);
    driver->endScene2D();
    driver->flushBatch();

    const tests::FreeTypeOracle oracle(fontBytes);
    const tests::SOracleGlyph h = oracle.Render('H', kPixelSize);
    const tests::SOracleGlyph g = oracle.Render('g', kPixelSize);
    // The y passed to DrawString is the top of the line, and the baseline lies one pixel size
    // below it: 6 + 24 = 30.
    const int baseline = y + static_cast<int>(kPixelSize);
    // The rows of the g that hang below the baseline: its bitmap height less the part above.
    const int descent = g.rows - g.top;
    int lit = 0;
    int litBelowBaseline = 0;
    for (int row = 0; row < kFrame; ++row) {
        for (int column = 0; column < kFrame; ++column) {
            const uint32_t pixel = pixelAt(column, row);
            // A red value below 8 counts as background, which leaves faint edge pixels out of the
            // box check.
            if (channel(pixel, 0) < 8) {
                continue;
            }
            ++lit;
            litBelowBaseline += row >= baseline ? 1 : 0;
            EXPECT_TRUE(column >= x && column < x + width && row >= y && row < baseline + descent)
                << "ink at " << column << ", " << row;
            EXPECT_EQ(channel(pixel, 0), channel(pixel, 2)) << "white ink";
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_GT(litBelowBaseline, 5) << "the g's descender";
    // The bitmap starts at the pen plus the glyph's left bearing, and its first row lies h.top
    // above the baseline.
    const int left = x + h.left;
    const int top = baseline - h.top;
    for (int row = 0; row < h.rows; ++row) {
        for (int column = 0; column < h.width; ++column) {
            const int expected = h.coverage[static_cast<size_t>(row * h.width + column)];
            ASSERT_LE(std::abs(channel(pixelAt(left + column, top + row), 1) - expected), 2)
                << "H at " << column << ", " << row;
        }
    }
    // Glyphs added to the page after it was drawn from show as well.
    const tests::SOracleGlyph a = oracle.Render('A', kPixelSize);
    // The first text stays in the framebuffer, so this line starts lower, at 34, with its baseline
    // at 34 + 24 = 58.
    driver->beginScene2D();
    font->DrawString("A", x, 34, 0, 255, 0, CFont::kWholeText, nullptr, false);
    driver->endScene2D();
    driver->flushBatch();
    int matching = 0;
    for (int row = 0; row < a.rows; ++row) {
        for (int column = 0; column < a.width; ++column) {
            const int expected = a.coverage[static_cast<size_t>(row * a.width + column)];
            const int shown = channel(pixelAt(x + a.left + column, 34 + static_cast<int>(kPixelSize) - a.top + row), 1);
            matching += std::abs(shown - expected) <= 2 ? 1 : 0;
        }
    }
    // The count has to reach the full bitmap area, so a single pixel more than 2 away from its
    // coverage fails.
    EXPECT_EQ(matching, a.rows * a.width);
    // One page after both draws means the A went into the page that "Hg" had already been drawn
    // from.
    ASSERT_EQ(sprites->GetGlyphAtlas()->GetPageCount(), 1u);
    EXPECT_EQ(sprites->GetGlyphAtlas()->GetPage(0).GetTexture()->getName(), "TTFontGlyph0");
}

// Each test runs once per rendering API, with apiName supplying the suffix of its name.
INSTANTIATE_TEST_SUITE_P(APIs, TTFFontGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace

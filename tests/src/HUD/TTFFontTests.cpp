/*
 * Checks how a TrueType font lays out, colours, wraps, truncates and scrolls text, using a driver
 * that records draws in place of a screen. SetUp loads three fonts from one face through a shared
 * CSpriteManager, and most tests draw with the one named "other". DrawsOf empties the recorder,
 * draws a string and hands back the recorded draws, while lastPen keeps the returned pen, with y
 * in the upper 16 bits and x in the lower. Expected widths are mostly sums of the renderer's glyph
 * advances, so the tests do not depend on fixed pixel widths for the face.
 */
#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTTFFont.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/MenuLayout.h"

#include "tests/src/HUD/HudTestSupport.h"
#include "tests/src/HUD/TextTestSupport.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::video::SColor;
using Draw = tests::Recording2DDriver::SDraw;

// With no line spacing set this is also the line height, which the worked positions below build
// on.
constexpr uint32_t kPixelSize = 24;

// The three fonts share face and pixel size, so differences between them in the outline test come
// from the font's kind. Kinds 0 and 2 are fetched by number, while "other" is fetched by its name.
class TTFFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineDevice(device);
        SetClipRect(0, 0, 960, 640);
        ASSERT_EQ(sprites.LoadFont("font_big", "font_big", tests::TextTestDevice::kFace, kPixelSize, 0,
                                   0xFF000000u, 0),
                  1);
        ASSERT_EQ(sprites.LoadFont("font_sm", "font_sm", tests::TextTestDevice::kFace, kPixelSize, 0, 0xFF000000u,
                                   0),
                  1);
        ASSERT_EQ(sprites.LoadFont("other", "other", tests::TextTestDevice::kFace, kPixelSize, 0, 0xFF000000u, 0),
                  1);
        big = dynamic_cast<CTTFFont*>(sprites.GetFont(0));
        small = dynamic_cast<CTTFFont*>(sprites.GetFont(2));
        font = dynamic_cast<CTTFFont*>(sprites.GetSprite("other"));
        ASSERT_NE(font, nullptr);
        // The alpha 0x80 differs from the call alphas used below, 255 and 200, so a colour check
        // shows which of the two was applied.
        font->SetColor(0x80332211u);
    }
    // Runs for each test, whether or not it called CacheIcons. The clip rectangle and engine
    // device are global state and must not leak into the next test.
    void TearDown() override {
        sprites.UnloadSprite("tutorial.bsprite");
        ResetClipRect();
        SetEngineDevice(nullptr);
    }

    // The glyph draws of one call (fills and other draws left out).
    std::vector<Draw> DrawsOf(const char* text, int x = 0, int y = 0, int anchor = 0, int alpha = 255) {
        // Without this the result would include the draws of earlier calls. The list is returned
        // as a copy, so a later call does not change one already held.
        device->recorder->draws.clear();
        lastPen = font->DrawString(text, x, y, anchor, alpha, 0, CFont::kWholeText, nullptr, false);
        return device->recorder->draws;
    }
    // Adds up plain advances byte by byte and knows nothing of markup, so callers pass just the
    // characters expected to take width. The cast keeps bytes above 127 from turning into negative
    // indices.
    int Advances(const char* text) {
        int sum = 0;
        for (const char* c = text; *c != '\0'; ++c) {
            sum += font->GetRenderer()->GetAdvance(static_cast<uint8_t>(*c));
        }
        return sum;
    }
    int Width(const char* text) {
        int width = 0;
        int height = 0;
        font->GetTextSize(text, width, height, nullptr);
        return width;
    }
    // Caches "tutorial.bsprite" with frame 3 a 40 x 100 picture.
    void CacheIcons() {
        tools::SpriteSheet sheet;
        sheet.images = {"icons.png"};
        // Three 8 x 8 frames come first so that the 40 x 100 picture gets index 3, the number used
        // in "^3^".
        sheet.AddPictureFrames(0, {{0, 0, 8, 8}, {0, 0, 8, 8}, {0, 0, 8, 8}, {0, 0, 40, 100}});
        const std::string bytes = tools::WriteSpriteSheet(sheet);
        auto icons = std::make_unique<CSprite>();
        ASSERT_TRUE(icons->Load(ReadBytes(bytes).get()));
        // The 64 x 128 texture is large enough to hold the 40 x 100 frame.
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 64;
        description.height = 128;
        icons->SetTextures({device->recorder->createTexture("icons", description)});
        // Ownership passes to the sprite manager; TearDown unloads the sheet under the same name.
        sprites.AdoptSprite("tutorial.bsprite", std::move(icons));
    }

    // Declared before sprites, so it is destroyed after them.
    vantor::Ptr<tests::TextTestDevice> device{new tests::TextTestDevice};
    CSpriteManager sprites;
    // These three pointers are borrowed from sprites and are not deleted here.
    CTTFFont* big = nullptr;
    CTTFFont* small = nullptr;
    CTTFFont* font = nullptr;
    uint32_t lastPen = 0;
};

// Line height is the pixel size plus the line spacing, 24 + 3 = 27.
TEST_F(TTFFontTest, LoadsAFaceAndFailsWithoutOne) {
    EXPECT_NE(font->GetRenderer(), nullptr);
    EXPECT_EQ(font->GetLineHeight(), static_cast<int>(kPixelSize));
    font->SetLineSpacing(3);
    EXPECT_EQ(font->GetLineHeight(), static_cast<int>(kPixelSize) + 3);
    ASSERT_NE(sprites.GetGlyphAtlas(), nullptr);
    EXPECT_EQ(sprites.GetGlyphAtlas()->GetPageSize(), (vantor::core::dimension2d<int>{512, 256}));

    // A missing file, a file that is no font and a pixel size of 0 each make Load return false.
    // The font is then left without a renderer, and drawing with it returns 0.
    CTTFFont other(0);
    device->files->files["text.ttf"] = "not a face";
    EXPECT_FALSE(other.Load("missing.ttf", kPixelSize, 0, 0, sprites.GetGlyphAtlas()));
    EXPECT_FALSE(other.Load("text.ttf", kPixelSize, 0, 0, sprites.GetGlyphAtlas()));
    EXPECT_FALSE(other.Load(tests::TextTestDevice::kFace, 0, 0, 0, sprites.GetGlyphAtlas()));
    EXPECT_EQ(other.GetRenderer(), nullptr);
    EXPECT_EQ(other.DrawString("text", 0, 0, 0, 255, 0, CFont::kWholeText, nullptr, false), 0u);
}

// The marker is recognised all in lower or all in upper case, and the pen returned is then 0. In
// mixed case it is ordinary text of ten glyphs. A null text returns 0xFFFFFFFF, which sets it
// apart from the marker's 0.
TEST_F(TTFFontTest, TheReactionMarkerDrawsNothing) {
    EXPECT_TRUE(DrawsOf("*reaction*").empty());
    EXPECT_EQ(lastPen, 0u);
    EXPECT_TRUE(DrawsOf("*REACTION*").empty());
    EXPECT_EQ(DrawsOf("*Reaction*").size(), 10u);
    EXPECT_EQ(font->DrawString(nullptr, 0, 0, 0, 255, 0, CFont::kWholeText, nullptr, false), 0xFFFFFFFFu);
}

TEST_F(TTFFontTest, ColourEscapesRecolourWithoutWidth) {
    // Three glyphs remain of the 13 characters. A has the font's colour with the call's alpha, 200
    // or 0xC8; B is red with that same alpha; the empty escape "##" brings back the font colour
    // including its own alpha, 0x80.
    const std::vector<Draw> draws = DrawsOf("A#FF0000#B##C", 0, 0, 0, 200);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].colors[0].color, 0xC8332211u) << "the font colour at the call's alpha";
    EXPECT_EQ(draws[1].colors[0].color, SColor(255, 0, 0, 200).color);
    EXPECT_EQ(draws[2].colors[0].color, 0x80332211u) << "the font colour with its own alpha";
    EXPECT_EQ(lastPen & 0xFFFF, static_cast<uint32_t>(Advances("ABC")));
    EXPECT_EQ(Width("A#FF0000#B##C"), Advances("ABC"));

    // The eight-digit escape sets the alpha to 0x44, and the six-digit one after it changes the
    // colour but leaves that alpha in force. Lower-case digits are accepted too.
    const std::vector<Draw> rgba = DrawsOf("#11223344#X#aabbcc#Y");
    ASSERT_EQ(rgba.size(), 2u);
    EXPECT_EQ(rgba[0].colors[0].color, SColor(0x11, 0x22, 0x33, 0x44).color);
    EXPECT_EQ(rgba[1].colors[0].color, SColor(0xAA, 0xBB, 0xCC, 0x44).color) << "six digits keep the alpha";
    EXPECT_EQ(font->GetColor(), 0x80332211u) << "escapes change the call's colours only";
}

// An escape that is not recognised is measured and drawn character by character, so nothing of the
// text is lost. Five hex digits still count as a colour escape, while nine digits or letters
// beyond F do not. A bar takes no width and draws nothing.
TEST_F(TTFFontTest, MarkupOutsideItsLimitsIsPlainText) {
    const struct {
        const char* text;
        const char* measuredAs; // the characters that take width
        size_t draws;           // glyph draws (blanks draw empty images)
    } cases[] = {
        {"#12345#A", "A", 1},
        {"#XYZ#", "#XYZ#", 5},
        {"50% #off", "50% #off", 8},
        {"#123456789#", "#123456789#", 11},
        {"a|b", "ab", 2},
        {"^3^", "^3^", 3}, // no icon sheet cached
    };
    // Measuring, drawing and the final pen have to agree. Drawing starts at x = 0, so the low 16
    // bits of the pen equal the text's width.
    for (const auto& c : cases) {
        EXPECT_EQ(Width(c.text), Advances(c.measuredAs)) << c.text;
        EXPECT_EQ(DrawsOf(c.text).size(), c.draws) << c.text;
        EXPECT_EQ(lastPen & 0xFFFF, static_cast<uint32_t>(Advances(c.measuredAs))) << c.text;
    }
    // Even with the sheet cached, five digits or none between the carets stay plain text.
    CacheIcons();
    EXPECT_EQ(Width("^12345^"), Advances("^12345^"));
    EXPECT_EQ(Width("^^"), Advances("^^"));
}

TEST_F(TTFFontTest, IconEscapesPaintAShrunkFrameAndAdvancePastIt) {
    CacheIcons();
    CSprite* icons = sprites.GetSprite("tutorial.bsprite");
    const std::vector<Draw> draws = DrawsOf("Press ^3^ to jump", 0, 40);
    // 13 glyph images (blanks included) and the frame.
    ASSERT_EQ(draws.size(), 15u);
    // The six characters of "Press " are draws 0 to 5, so the icon is draw 6.
    const Draw& icon = draws[6];
    EXPECT_EQ(icon.source, (vantor::core::rect<int>(0, 0, 40, 100)));
    // The frame is fitted to 1.3 line heights, 1.3 * 24 = 31.2, and keeps its proportions: 40 *
    // 31.2 / 100 = 12.48 wide. The tolerance of 1 allows for rounding to whole pixels.
    const float lines = 1.3f * static_cast<float>(font->GetLineHeight());
    EXPECT_NEAR(icon.destination.getHeight(), lines, 1.0f);
    EXPECT_NEAR(icon.destination.getWidth(), 40.0f * lines / 100.0f, 1.0f);
    EXPECT_EQ(icon.destination.UpperLeftCorner.X, static_cast<float>(Advances("Press ")));
    EXPECT_EQ(icon.destination.UpperLeftCorner.Y, 40.0f);
    const int iconWidth = Width("^3^");
    EXPECT_NEAR(iconWidth, 40.0f * lines / 100.0f, 1.0f);
    // The spaces on both sides of the icon keep their width, hence the two spaces in the expected
    // text.
    EXPECT_EQ(Width("Press ^3^ to jump"), Advances("Press  to jump") + iconWidth);
    EXPECT_EQ(lastPen & 0xFFFF, static_cast<uint32_t>(Advances("Press  to jump") + iconWidth));
    EXPECT_EQ(icons->GetScaleX(), 1.0f) << "the sheet's scale is put back";
    EXPECT_EQ(icons->GetFrameHeight(3), 100);
}

TEST_F(TTFFontTest, AnchorsPlaceEveryLine) {
    // Here top and bottom are the widths of the upper line "ab" and the lower line "abcd". Each
    // line is aligned by its own width, while the vertical anchors move the block by its full
    // height, 2 * 24 = 48, or by half of it.
    const int top = Advances("ab");
    const int bottom = Advances("abcd");
    const int line = font->GetLineHeight();
    const int height = 2 * line;
    const struct {
        int anchor;
        int firstLineX; // where the first line's pen starts
        int lastLineX;
        int top;
    } cases[] = {
        {0, 200, 200, 100},
        {CFont::kAnchorRight, 200 - top, 200 - bottom, 100},
        {CFont::kAnchorCenterX, 200 - top / 2, 200 - bottom / 2, 100},
        {CFont::kAnchorBottom, 200, 200, 100 - height},
        {CFont::kAnchorCenterY | CFont::kAnchorRight, 200 - top, 200 - bottom, 100 - height / 2},
    };
    // A recorded draw starts at the pen plus the glyph's left bearing. Both lines begin with "a",
    // so one bearing serves for both.
    const int left = CTTFRenderer::FindGlyph(font->GetRenderer()->GetNormalGlyphs(),
                                             font->GetRenderer()->GetGlyphIndex('a'))
                         .left;
    for (const auto& c : cases) {
        const std::vector<Draw> draws = DrawsOf("ab\nabcd", 200, 100, c.anchor);
        // Two glyphs and then four, as the line break draws nothing; draws[2] therefore opens the
        // second line.
        ASSERT_EQ(draws.size(), 6u);
        EXPECT_EQ(draws[0].destination.UpperLeftCorner.X, static_cast<float>(c.firstLineX + left)) << c.anchor;
        EXPECT_EQ(draws[2].destination.UpperLeftCorner.X, static_cast<float>(c.lastLineX + left)) << c.anchor;
        // The pen ends at the end of the last line, with y at that line's top. Without an anchor
        // that y is 100 + 24 = 124, and with the bottom anchor it is 100 - 48 + 24 = 76.
        EXPECT_EQ(lastPen, static_cast<uint32_t>(c.top + line) << 16 | static_cast<uint32_t>(c.lastLineX + bottom))
            << c.anchor;
    }
}

// The spacing after a line's last character is dropped, so "ab" measures its advances plus 2, not
// 4. With an explicit end, reaching it stops the count: "ab\ncd" cut at 5 reports its first line
// alone, though "cd" lies before the cut. An empty text still counts as one line of width 0.
TEST_F(TTFFontTest, MeasuringCountsLinesUpToTheEndByte) {
    font->SetCharSpacing(2);
    font->SetLineSpacing(4);
    const struct {
        const char* text;
        int end;
        int lines;
        std::vector<int> widths;
    } cases[] = {
        {"ab\ncd", 5, 1, {Advances("ab") + 2}},
        {"ab\ncd", CFont::kWholeText, 2, {Advances("ab") + 2, Advances("cd") + 2}},
        {"ab", 1, 1, {Advances("a") + 2}}, // cut before any line ends: the spacing stays
        {"", CFont::kWholeText, 1, {0}},
    };
    for (const auto& c : cases) {
        int width = -1;
        int height = -1;
        std::vector<int> widths;
        EXPECT_EQ(font->GetTextSizeRange(c.text, width, height, 0, c.end, &widths), c.lines) << c.text << c.end;
        EXPECT_EQ(widths, c.widths) << c.text << " " << c.end;
        EXPECT_EQ(width, *std::max_element(c.widths.begin(), c.widths.end()));
        // The line height is 24 + 4 = 28, and the spacing below the last line is left out, so two
        // lines measure 2 * 28 - 4 = 52.
        EXPECT_EQ(height, font->GetLineHeight() * c.lines - 4);
    }
    // Many lines: every one is measured and drawn.
    std::string many;
    // Half of the 300 lines hold two glyphs and half hold one, which makes 150 * 2 + 150 = 450
    // draws. The final line break opens an empty line, number 301.
    for (int i = 0; i < 300; ++i) {
        many += i % 2 ? "a\n" : "ab\n";
    }
    std::vector<int> widths;
    int width = 0;
    int height = 0;
    EXPECT_EQ(font->GetTextSize(many.c_str(), width, height, &widths), 301);
    device->recorder->draws.clear();
    font->DrawString(many.c_str(), 500, 0, CFont::kAnchorRight, 255, 0, CFont::kWholeText, nullptr, false);
    EXPECT_EQ(device->recorder->draws.size(), 450u);
}

// The outline is shifted up and left by an amount that depends on the screen width, the huge font
// option and the font's kind. At width 960 font kind 0 moves by 2 pixels and "other" by 1; at 1920
// with huge fonts they move by 3 and 2, with the strengths of the 480 case.
TEST_F(TTFFontTest, OutlinesDrawAnEmboldenedCopyFirstAtTheOffsetOfTheTable) {
    DeviceOptions options;
    const struct {
        int32_t screenWidth;
        bool huge;
        int bigOffset, otherOffset; // at x = 100: where the outline goes
        int bigStrength, smallStrength, otherStrength;
    } cases[] = {
        {480, false, 99, 99, 7, 10, 8},
        {960, false, 98, 99, 8, 11, 10},
        {1920, true, 97, 98, 7, 10, 8},
        {2048, false, 98, 99, 8, 11, 10},
    };
    for (const auto& c : cases) {
        const ScreenSizeScope screen(c.screenWidth, c.screenWidth * 2 / 3);
        options.useHugeFontsInGame = c.huge;
        for (CTTFFont* kind : {big, small, font}) {
            kind->SetInGame(true);
        }
        int x = 100;
        int y = 100;
        big->GetOutlineOffset(x, y);
        EXPECT_EQ(x, c.bigOffset) << c.screenWidth;
        EXPECT_EQ(y, c.bigOffset) << c.screenWidth;
        // Just x is reset, since the font's second offset is not compared; y still carries the
        // result of the call before.
        x = 100;
        font->GetOutlineOffset(x, y);
        EXPECT_EQ(x, c.otherOffset) << c.screenWidth;
        EXPECT_EQ(big->GetOutlineStrength(), c.bigStrength) << c.screenWidth;
        EXPECT_EQ(small->GetOutlineStrength(), c.smallStrength) << c.screenWidth;
        EXPECT_EQ(font->GetOutlineStrength(), c.otherStrength) << c.screenWidth;
    }

    const ScreenSizeScope screen(960, 640);
    big->SetCharSpacing(5);
    // Turning the outline on replaces the spacing of 5 set above with one taken from the layout
    // scale, doubled for this font. Turning it off sets the spacing to 0 and does not bring the 5
    // back.
    big->SetOutline(1);
    font->SetOutline(1);
    EXPECT_EQ(big->GetCharSpacing(), 2 * font->GetCharSpacing());
    EXPECT_EQ(font->GetCharSpacing(), static_cast<int>(GetLayoutScaleX()));
    big->SetOutlineColor(0xFF0000FFu);
    device->recorder->draws.clear();
    big->DrawString("H", 100, 50, 0, 255, 0, CFont::kWholeText, nullptr, false);
    const std::vector<Draw>& draws = device->recorder->draws;
    // One letter gives two draws, the outline first so that the plain glyph lies on top of it.
    ASSERT_EQ(draws.size(), 2u);
    CTTFRenderer& renderer = *big->GetRenderer();
    const int index = renderer.GetGlyphIndex('H');
    const CTTFGlyph& bold = CTTFRenderer::FindGlyph(renderer.GetOutlineGlyphs(), index);
    const CTTFGlyph& plain = CTTFRenderer::FindGlyph(renderer.GetNormalGlyphs(), index);
    // The table's strength for this kind at width 960 is multiplied by the pixel size: 8 * 24 =
    // 192.
    EXPECT_EQ(renderer.GetOutlineStrength(), 8 * static_cast<int>(kPixelSize));
    EXPECT_EQ(draws[0].colors[0].color, 0xFF0000FFu);
    // The outline's pen is (100 - 2, 50 - 2) = (98, 48), and its glyph is placed with the
    // emboldened bitmap's own bearings, which differ from the plain ones.
    EXPECT_EQ(draws[0].destination.UpperLeftCorner.X, static_cast<float>(98 + bold.left));
    EXPECT_EQ(draws[0].destination.UpperLeftCorner.Y, static_cast<float>(48 + static_cast<int>(kPixelSize) - bold.top));
    EXPECT_EQ(draws[1].destination.UpperLeftCorner.X, static_cast<float>(100 + plain.left));
    EXPECT_GT(draws[0].destination.getWidth(), draws[1].destination.getWidth());
    big->SetOutline(0);
    EXPECT_EQ(big->GetCharSpacing(), 0);
}

TEST_F(TTFFontTest, GradientTopsTheGlyphsAndTheCaretFollowsTheText) {
    font->SetUseGradient(1);
    font->SetGradientColor(0xFF00FF00u);
    device->recorder->draws.clear();
    font->SetBaselineOffset(3);
    // The draws are "a", "b" and the caret. On "a" the upper corners take the gradient colour, and
    // the lower ones the font colour with the call's alpha of 255.
    const uint32_t pen = font->DrawString("a#0000FF#b", 10, 20, 0, 255, 0, CFont::kWholeText, "_", false);
    const std::vector<Draw>& draws = device->recorder->draws;
    ASSERT_EQ(draws.size(), 3u);
    // Top-left, bottom-left, bottom-right, top-right.
    EXPECT_EQ(draws[0].colors[0].color, 0xFF00FF00u);
    EXPECT_EQ(draws[0].colors[1].color, 0xFF332211u);
    EXPECT_EQ(draws[0].colors[3].color, 0xFF00FF00u);
    EXPECT_EQ(draws[1].colors[0].color, SColor(0, 0, 255, 255).color) << "a colour escape drops the gradient";
    const int end = 10 + Advances("ab");
    // The returned pen stops after "ab": the caret's advance is not added, and the baseline offset
    // of 3 does not show in y.
    EXPECT_EQ(pen, static_cast<uint32_t>(20) << 16 | static_cast<uint32_t>(end));
    const CTTFGlyph& caret = CTTFRenderer::FindGlyph(font->GetRenderer()->GetNormalGlyphs(),
                                                     font->GetRenderer()->GetGlyphIndex('_'));
    EXPECT_EQ(draws[2].destination.UpperLeftCorner.X, static_cast<float>(end + caret.left));
    EXPECT_EQ(draws[2].destination.UpperLeftCorner.Y, static_cast<float>(20 + kPixelSize - caret.top))
        << "the caret ignores the baseline offset";
}

// The glyph pages are shared, so unloading kind 0 wipes the pixels that "other" still refers to.
// Its glyph records survive, which is why two draws are still issued, but they sample empty
// images.
TEST_F(TTFFontTest, UnloadingAFontKindClearsTheAtlasUnderTheOtherFonts) {
    EXPECT_EQ(DrawsOf("Hg").size(), 2u);
    GlyphAtlasManager& atlas = *sprites.GetGlyphAtlas();
    sprites.UnloadFontKind(0);
    EXPECT_FALSE(sprites.IsFontLoaded(0));
    // The remaining font's cached glyphs still draw, from pages that now read as zeros.
    EXPECT_EQ(DrawsOf("Hg").size(), 2u);
    const uint8_t* page = atlas.GetPage(0).GetTexture()->getLevelClientData(0);
    // The page is 512 x 256 pixels of 4 bytes each, and the whole of it is checked.
    EXPECT_TRUE(std::all_of(page, page + 512 * 256 * 4, [](uint8_t b) { return b == 0; }));
}

// The buffer holds 128 bytes including the terminator, which bounds the texts usable here. The
// result is copied into a string before the buffer goes out of scope.
std::string WrappedBy(CFont& font, const char* text, int width) {
    char destination[128];
    font.WrapText(text, destination, sizeof destination, width, ' ');
    return destination;
}

// A line has to be narrower than the given width: "one two" stays whole at its width plus 1 but
// breaks at exactly its width. Escapes are copied to the output without adding width, and a bar
// can become the line break. In "Go Wait !" the break falls before "Wait", so the lone mark does
// not start a line.
TEST_F(TTFFontTest, WrapsLikeEveryFontAndPassesColourEscapesThrough) {
    const int oneTwo = Width("one two");
    const struct {
        const char* text;
        int width;
        const char* wrapped;
    } cases[] = {
        {"one two three", oneTwo + 1, "one two\nthree"},
        {"one two three", oneTwo, "one\ntwo\nthree"},
        {"#FF0000#one two#FF00FF# three", oneTwo + 1, "#FF0000#one two#FF00FF#\nthree"},
        {"abc|def", Width("abc") + 1, "abc\ndef"},
        {"Go Wait !", Width("Go Wait") + 1, "Go\nWait !"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrappedBy(*font, c.text, c.width), c.wrapped) << c.text << " at " << c.width;
    }
}

TEST_F(TTFFontTest, TruncationGivesBarsNoWidth) {
    // Returns a count, not the draws, so it can be compared with DrawsOf in one expression
    // although both use the same recorder.
    const auto drawnWith = [&](const char* text, int maxWidth) {
        device->recorder->draws.clear();
        lastPen = font->DrawStringTruncated(text, 0, 0, 0, 255, 0, CFont::kWholeText, nullptr, false, maxWidth);
        return device->recorder->draws.size();
    };
    const int fits = Width("abcdefgh");
    // If the bar took width, the text would exceed the limit and be cut; here all eight letters
    // are drawn. A text exactly as wide as the limit still fits.
    EXPECT_EQ(drawnWith("ab|cdefgh", fits), DrawsOf("abcdefgh").size());
    // The dots count towards the limit: "Hello w..." fills the width exactly, so ten glyphs are
    // drawn.
    EXPECT_EQ(drawnWith("Hello world", Width("Hello w...")), DrawsOf("Hello w...").size());
    EXPECT_EQ(lastPen & 0xFFFFu, static_cast<uint32_t>(Width("Hello w...")));
}

// A speed of -0.05 per millisecond gives 50 units to the left in a second, and the layout scale
// turns these into the 100 pixels expected below.
TEST_F(TTFFontTest, TheTickerRunsAtTheLayoutScaledSpeed) {
    ASSERT_EQ(MenuLayoutReferenceWidth, 960.0f);
    ASSERT_EQ(font->GetScrollSpeed(), -0.05f);
    const vantor::core::stringc text = "a ticker text far wider than its span";
    const auto lastPenX = [&](int64_t time, int left, int right, int anchor = 0, int x = 0) {
        const uint32_t pen =
            font->DrawStringScrolling(text, x, 0, anchor, time, left, right, 255, 0, CFont::kWholeText, nullptr);
        // The pen's x is the low 16 bits, read as signed because scrolling text can end left of
        // zero.
        return static_cast<int16_t>(pen & 0xFFFFu);
    };
    // The ticker rounds the text width up to an even number, 301 to 302 for example, and leaves a
    // gap of six spaces before the next copy.
    const int width = Width(text.c_str()) + (Width(text.c_str()) & 1);
    const int period = width + 6 * Width(" ");
    // A period over 100 pixels keeps the one-second shift tested below from wrapping round.
    ASSERT_GT(period, 100);
    // One copy at left + offset and one a period to its right; 100 px a second to the left.
    EXPECT_EQ(lastPenX(0, 300, 350), 300 + period + Width(text.c_str()));
    // The text is far wider than the 50-pixel span, so it scrolls.
    EXPECT_EQ(lastPenX(1000, 300, 350), lastPenX(0, 300, 350) - 100);
    // At 0.1 pixels per millisecond, 10 * period milliseconds move the text by exactly one period.
    EXPECT_EQ(lastPenX(1000 + 10 * period, 300, 350), lastPenX(1000, 300, 350)) << "repeats every period";
    // Right-anchored inside a wide span it fits and stands still at its anchor.
    EXPECT_EQ(lastPenX(0, 0, 960, CFont::kAnchorRight, 900), 900 - width + Width(text.c_str()));
    // The time has no effect on a text that fits its span. The right anchor uses the rounded width
    // to find the start, and the pen then advances by the true width.
    EXPECT_EQ(lastPenX(5000, 0, 960, CFont::kAnchorRight, 900), lastPenX(0, 0, 960, CFont::kAnchorRight, 900));
}

} // namespace

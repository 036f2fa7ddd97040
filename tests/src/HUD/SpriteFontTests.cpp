// The sprite-sheet font, and the wrapping, truncation and ticker it shares with the TrueType font, drawn
// through a driver that records its 2-D drawing.
#include "HUD/CSpriteFont.h"
#include "HUD/FontCodePoints.h"
#include "HUD/SpriteClipRect.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"

#include "tests/src/HUD/HudTestSupport.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/bsprite/FontSheetWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Draw = tests::Recording2DDriver::SDraw;

constexpr int16_t kGlyphHeight = 10;
constexpr uint32_t kCapitalEAcute = 0xC9;

// Glyph widths of the test sheets: the space 4 with an x offset of 1 (so every character carries 1 pixel of
// spacing), '.' and '|' 2, 'É' 7, every other 5. Advances: space 6, '.' and '|' 3, 'É' 8, others 6.
tools::FontSheetGlyph TestGlyph(uint32_t code) {
    switch (code) {
    case ' ':
        return {4, 1};
    case '.':
    case '|':
        return {2, 0};
    case kCapitalEAcute:
        return {7, 0};
    default:
        return {5, 0};
    }
}

class SpriteFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineDevice(device);
        ResetClipRect();
        UseLanguage(0);
    }
    void TearDown() override {
        font.SetTextures({});
        ResetClipRect();
        SetEngineDevice(nullptr);
        DestroyGame();
    }

    // Switches the game's language and loads the font from that language's sheet.
    void UseLanguage(int32_t language) {
        GetGame()->SetLanguage(language);
        const std::string bytes = tools::WriteSpriteSheet(tools::FontSheet(language, kGlyphHeight, TestGlyph));
        ASSERT_TRUE(font.Load(ReadBytes(bytes).get()));
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 1024;
        description.height = 1024;
        font.SetTextures({device->recorder->createTexture("font", description)});
    }
    // The glyph index and left edge of every glyph one call draws.
    struct SGlyph {
        int glyph;
        int x;
        bool operator==(const SGlyph&) const = default;
    };
    std::vector<SGlyph> GlyphsOf(const std::function<void()>& drawing) {
        device->recorder->draws.clear();
        drawing();
        std::vector<SGlyph> glyphs;
        for (const Draw& draw : device->recorder->draws) {
            const int cellX = draw.source.UpperLeftCorner.X / 16;
            const int cellY = draw.source.UpperLeftCorner.Y / 16;
            glyphs.push_back({cellY * 64 + cellX, static_cast<int>(draw.destination.UpperLeftCorner.X)});
        }
        return glyphs;
    }
    std::vector<SGlyph> Drawn(const char* text, int x = 0, int y = 0, int anchor = 0) {
        return GlyphsOf(
            [&] { lastPen = font.DrawString(text, x, y, anchor, 255, 0, CFont::kWholeText, nullptr, false); });
    }
    int Width(const char* text) {
        int width = 0;
        int height = 0;
        font.GetTextSize(text, width, height, nullptr);
        return width;
    }
    std::string Wrapped(const char* text, int width, size_t capacity = 256) {
        std::vector<char> destination(capacity);
        font.WrapText(text, destination.data(), destination.size(), width, ' ');
        return destination.data();
    }
    static int Glyph(uint32_t code) { return CSpriteFont::FindGlyph(code); }

    vantor::Ptr<tests::Recording2DDevice> device{new tests::Recording2DDevice};
    CSpriteFont font;
    uint32_t lastPen = 0;
};

TEST_F(SpriteFontTest, GlyphsComeFromTheCurrentLanguagesTable) {
    EXPECT_EQ(FontCodePoints::kDefault.size(), 138u);
    EXPECT_EQ(FontCodePoints::kJapanese.size(), 1432u);
    EXPECT_EQ(FontCodePoints::kKorean.size(), 952u);
    EXPECT_EQ(FontCodePoints::kChinese.size(), 2439u);
    const struct {
        int32_t language;
        uint32_t code;
        int glyph;
    } cases[] = {
        {0, ' ', 0},      {0, 'A', 26},     {0, 0x20AC, 0},    {0, 0x221E, 137},  {0, 0x3042, 0},
        {5, 0x4E00, 289}, {7, 0x4E00, 288}, {6, 0xAC00, 253},  {7, 0xAC00, 1740}, {5, 0x3041, 142},
        {6, 0x3005, 0},   {5, 0x107, 0},    {5, 0xFF9F, 1431}, {6, 0xD798, 943},  {2, 'A', 26},
    };
    for (const auto& c : cases) {
        GetGame()->SetLanguage(c.language);
        EXPECT_EQ(Glyph(c.code), c.glyph) << c.language << " " << std::hex << c.code;
    }
}

TEST_F(SpriteFontTest, DrawsGlyphsAtTheirAdvancesAndMissingOnesAsSpaces) {
    // '€' is not in the table: glyph 0 with the space's advance.
    EXPECT_EQ(Drawn("A\xE2\x82\xAC"
                    "B",
                    10, 20),
              (std::vector<SGlyph>{{26, 10}, {0, 17}, {27, 22}}))
        << "glyph 0 sits 1 pixel right by its own offset";
    EXPECT_EQ(lastPen, 20u << 16 | 28u);
    EXPECT_EQ(Width("A\xE2\x82\xAC"
                    "B"),
              17)
        << "the terminator ends the line: its last spacing goes";
    EXPECT_EQ(font.GetLineHeight(), kGlyphHeight);

    // A kana: a space in English, its own glyph in Japanese.
    EXPECT_EQ(Drawn("\xE3\x81\x82"), (std::vector<SGlyph>{{0, 1}}));
    UseLanguage(5);
    EXPECT_EQ(Drawn("\xE3\x81\x82"), (std::vector<SGlyph>{{143, 0}}));
    // Past the 255 entries a frame counts: reached by the frame-module's index.
    EXPECT_EQ(Drawn("\xE4\xB8\x80"), (std::vector<SGlyph>{{289, 0}}));
}

TEST_F(SpriteFontTest, MeasuresLinesAndAnchorsEachOne) {
    font.SetLineSpacing(2);
    EXPECT_EQ(font.GetLineHeight(), kGlyphHeight + 2);
    int width = 0;
    int height = 0;
    std::vector<int> lines;
    // An ended line loses the trailing spacing of its last character.
    EXPECT_EQ(font.GetTextSizeRange("ab\ncde", width, height, 0, CFont::kWholeText, &lines), 2);
    EXPECT_EQ(lines, (std::vector<int>{11, 17}));
    EXPECT_EQ(width, 17);
    EXPECT_EQ(height, 2 * 12 - 2);
    // Up to byte 5 the last line never ends: one line.
    EXPECT_EQ(font.GetTextSizeRange("ab\ncd", width, height, 0, 5, &lines), 1);
    EXPECT_EQ(font.GetTextSizeRange("ab\ncd", width, height, 0, CFont::kWholeText, &lines), 2);

    EXPECT_EQ(Drawn("ab\ncde", 100, 50, CFont::kAnchorRight | CFont::kAnchorBottom),
              (std::vector<SGlyph>{
                  {Glyph('a'), 89}, {Glyph('b'), 95}, {Glyph('c'), 83}, {Glyph('d'), 89}, {Glyph('e'), 95}}));
    EXPECT_EQ(lastPen >> 16, 50u - 22u + 12u);
}

TEST_F(SpriteFontTest, EscapesBarsAndFrenchCapitals) {
    // The palette escape takes no width; while the palette is locked it changes nothing.
    EXPECT_EQ(Width("a\x01\x03"
                    "b"),
              Width("ab"));
    EXPECT_EQ(Drawn("a\x01\x03"
                    "b\x01\xFF"
                    "c"),
              (std::vector<SGlyph>{{Glyph('a'), 0}, {Glyph('b'), 6}, {Glyph('c'), 12}}));
    // Unlocked, palette 3 (absent from this one-image sheet) draws nothing until 255 switches back.
    font.SetPaletteLock(false);
    EXPECT_EQ(Drawn("a\x01\x03"
                    "b\x01\xFF"
                    "c"),
              (std::vector<SGlyph>{{Glyph('a'), 0}, {Glyph('c'), 12}}));
    EXPECT_EQ(Drawn("a\x01\x03"
                    "b"),
              (std::vector<SGlyph>{{Glyph('a'), 0}}));
    EXPECT_EQ(font.GetPalette(), 0) << "restored at the end of the call";
    EXPECT_EQ(Drawn("a\x01"), (std::vector<SGlyph>{{Glyph('a'), 0}})) << "an escape cut by the end";

    // '|' is measured as a glyph but neither drawn nor advanced over.
    EXPECT_EQ(Width("a|b"), 14);
    EXPECT_EQ(Drawn("a|b"), (std::vector<SGlyph>{{Glyph('a'), 0}, {Glyph('b'), 6}}));

    // French draws 'É' as 'E' at the advance of 'E', and measures it as 'É'.
    GetGame()->SetLanguage(1);
    EXPECT_EQ(Width("\xC3\x89"), 7);
    EXPECT_EQ(Drawn("\xC3\x89"), (std::vector<SGlyph>{{Glyph('E'), 0}}));
    EXPECT_EQ(lastPen & 0xFFFFu, 6u);
}

TEST_F(SpriteFontTest, WrapsAtSeparatorsWithoutSplittingWords) {
    const int oneTwo = Width("one two\n");
    const struct {
        const char* text;
        int width;
        const char* wrapped;
    } cases[] = {
        {"one two three", oneTwo + 1, "one two\nthree"},
        {"one two three", oneTwo, "one\ntwo\nthree"},
        {"Go Wait !", Width("Go Wait\n") + 1, "Go\nWait !"},
        {"a verylongword b", 20, "a\nverylongword\nb"},
        {"abc|def", 20, "abc\ndef"},
        {"  lead\n\nx y", 200, "  lead\n\nx y"},
        {"one two   ", 200, "one two"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Wrapped(c.text, c.width), c.wrapped) << c.text << " at " << c.width;
    }
    EXPECT_EQ(Drawn("abc|def").size(), 6u);

    // Korean breaks between any two of its characters but keeps a Latin word whole.
    UseLanguage(6);
    EXPECT_EQ(Wrapped("\xEA\xB0\x80\xEA\xB0\x81\xEA\xB0\x82"
                      "abcd",
                      12),
              "\xEA\xB0\x80\xEA\xB0\x81\n\xEA\xB0\x82\nabcd");
}

TEST_F(SpriteFontTest, WrappingNeverWritesPastTheDestination) {
    EXPECT_EQ(Wrapped("one two three", 1000, 1), "");
    EXPECT_EQ(Wrapped("one two three", 1000, 5), "one");
    EXPECT_EQ(Wrapped("one two three", 20, 10), "one\ntwo");
    EXPECT_EQ(Wrapped("one two three", 20, 14), "one\ntwo\nthree");
    font.WrapText("text", nullptr, 0, 20, ' ');
}

TEST_F(SpriteFontTest, TruncationCutsTheFirstLineBeforeAnEllipsis) {
    // The advances of "Hello w" and of three dots.
    const int maxWidth = 7 * 6 + 3 * 3;
    const auto truncated = [&](const char* text, int width) {
        return GlyphsOf([&] {
            lastPen = font.DrawStringTruncated(text, 0, 0, 0, 255, 0, CFont::kWholeText, nullptr, false, width);
        });
    };
    std::vector<SGlyph> expected = Drawn("Hello w...");
    EXPECT_EQ(truncated("Hello world", maxWidth), expected);
    EXPECT_EQ(truncated("Hello", maxWidth), Drawn("Hello"));
    EXPECT_EQ(truncated("Hi\nthere", maxWidth), Drawn("Hi"));
    EXPECT_EQ(truncated("Hello world", 0), Drawn("Hello world")) << "no limit";
    // The sprite font measures '|': "ab|cdefgh" overflows where "abcdefgh" would just fit.
    EXPECT_EQ(truncated("abcdefgh", 48).size(), 8u);
    EXPECT_EQ(truncated("ab|cdefgh", 48), Drawn("abcdef...")) << "six letters and the ellipsis";
}

TEST_F(SpriteFontTest, TheTickerDrawsAFittingTextOnceAndScrollsAWideOne) {
    SetClipRect(0, 0, 400, 300);
    const vantor::core::stringc fitting = "abc";
    EXPECT_EQ(GlyphsOf([&] {
                  font.DrawStringScrolling(fitting, 50, 0, 0, 5000, 0, 200, 255, 0, CFont::kWholeText, nullptr);
              }),
              Drawn("abc", 50));
    EXPECT_EQ(font.GetScrollGap(), 6 * Width(" ")) << "six spaces, computed once";
    EXPECT_EQ(SpriteClipRect.right, 400) << "the clip comes back";

    // 20 letters in a 100 px span: copies a period apart, moving left 0.1 px per ms.
    const vantor::core::stringc wide = "abcdefghijklmnopqrst";
    const int period = Width(wide.c_str()) + font.GetScrollGap();
    ASSERT_EQ(period, 149);
    const auto firstXs = [&](int64_t time) {
        std::vector<int> xs;
        for (const SGlyph& g : GlyphsOf([&] {
                 font.DrawStringScrolling(wide, 100, 0, 0, time, 100, 200, 255, 0, CFont::kWholeText, nullptr);
             })) {
            if (g.glyph == Glyph('a')) {
                xs.push_back(g.x);
            }
        }
        return xs;
    };
    EXPECT_EQ(firstXs(0), (std::vector<int>{100, 100 + period}));
    ASSERT_FALSE(device->recorder->draws.empty());
    EXPECT_EQ(device->recorder->draws[0].clip, (vantor::core::rect<int>(100, 0, 200, 300))) << "clipped to the span";
    EXPECT_EQ(firstXs(1000), (std::vector<int>{0, period}));
    EXPECT_EQ(firstXs(1000 + 10 * period), firstXs(1000)) << "repeats every period";
    font.SetScrollSpeed(0.0f);
    EXPECT_EQ(firstXs(1000), (std::vector<int>{100}));
    EXPECT_EQ(SpriteClipRect.right, 400);
}

} // namespace

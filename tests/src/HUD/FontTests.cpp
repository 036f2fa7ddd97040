/*
 * Checks the text helpers below any real font: decoding UTF-8 one character at a time, folding
 * accented capitals, and the do-nothing CFont base class. The decoder takes a string and a
 * position and moves that position on, so each case checks the code and also where the next read
 * would start. Folding depends on the language set on the global game, so that test switches it
 * and destroys the game at the end.
 */
#include "HUD/CFont.h"
#include "HUD/TextCharacters.h"

#include "Game/CGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FontTextTest, Utf8CharactersDecodeByTheirLeadByte) {
    const struct {
        std::string bytes;
        int start;
        uint32_t code;
        // The position after the call, counted from the start of the string and not from `start`:
        // the two-byte character read from 1 ends at 3.
        int next;
    } cases[] = {
        {"A", 0, 0x41, 1},
        {"\xC3\xA9", 0, 0xE9, 2},
        {"\xA9", 0, 0xFFFD, 1},
        {"\xE2\x82\xAC", 0, 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0, 0x1F600, 4},
        {"\xF8\x80", 0, 0xFFFD, 1},
        {"x\xC3\xA9", 1, 0xE9, 3},
        // Cut short by the terminator: never past it.
        {"\xE2", 0, 0xFFFD, 1},
        {"\xE2\x82", 0, 0xFFFD, 2},
        {"\xF0\x9F\x98", 0, 0xFFFD, 3},
        {"", 0, 0, 1},
    };
    for (const auto& c : cases) {
        int position = c.start;
        EXPECT_EQ(DecodeUtf8Char(c.bytes.c_str(), position, 0), c.code) << testing::PrintToString(c.bytes);
        EXPECT_EQ(position, c.next) << testing::PrintToString(c.bytes);
    }
}

// Folding covers chosen capitals and not the whole accented range: 0xC0 becomes 'A' while 0xC2
// comes back unchanged, as do lower-case letters.
TEST(FontTextTest, AccentedCapitalsFoldInFrenchOnly) {
    CGame* game = GetGame();
    game->SetLanguage(1);
    const struct {
        uint32_t code, folded;
    } french[] = {
        {0xC0, 'A'}, {0xC1, 'A'},  {0xC2, 0xC2}, {0xC4, 'A'}, {0xC5, 0xC5}, {0xC7, 'C'}, {0xC9, 'E'},  {0xCB, 0xCB},
        {0xCD, 'I'}, {0xCE, 0xCE}, {0xD2, 0xD2}, {0xD6, 'O'}, {0xD9, 0xD9}, {0xDC, 'U'}, {0xE9, 0xE9}, {'a', 'a'},
    };
    for (const auto& c : french) {
        EXPECT_EQ(FoldFrenchCapital(c.code), c.folded) << std::hex << c.code;
    }
    game->SetLanguage(0);
    EXPECT_EQ(FoldFrenchCapital(0xC0), 0xC0u);
    EXPECT_EQ(FoldFrenchCapital(0xC9), 0xC9u);
    DestroyGame();
}

// A font that overrides nothing draws and measures nothing and keeps no setting.
TEST(FontTextTest, TheBaseFontDrawsNothingAndKeepsNoSetting) {
    CFont font;
    // Written straight to the field, so that GetColor below can show that SetColor left it alone.
    font.color = 0x11223344u;
    EXPECT_EQ(font.DrawString("text", 10, 20, CFont::kAnchorCenterX, 255, 0, CFont::kWholeText, nullptr, false), 0u);
    EXPECT_EQ(font.DrawStringTruncated("text", 0, 0, 0, 255, 0, CFont::kWholeText, nullptr, false, 5), 0u);
    int width = 7;
    int height = 7;
    EXPECT_EQ(font.GetTextSize("text", width, height, nullptr), 0);
    char wrapped[8] = "kept";
    font.WrapText("a b c", wrapped, sizeof wrapped, 1, ' ');
    EXPECT_STREQ(wrapped, "kept");
    font.SetColor(0xFF0000FFu);
    font.SetOutlineColor(0xFF00FF00u);
    font.SetCharSpacing(4);
    font.SetLevel(255);
    font.SetOutline(1);
    EXPECT_EQ(font.GetColor(), 0x11223344u) << "the sprite colour";
    EXPECT_EQ(font.GetOutlineColor(), 0xFFFFFFFFu);
    EXPECT_EQ(font.GetGradientColor(), 0u);
    EXPECT_EQ(font.GetCharSpacing(), 0);
    EXPECT_EQ(font.GetOutline(), 0);
    EXPECT_EQ(font.GetLineHeight(), 0);
    EXPECT_EQ(font.GetScrollSpeed(), 0.0f);
}

} // namespace

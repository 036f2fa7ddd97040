/*
 * Checks how a font's size, name, file and style follow from its kind, the language and the
 * screen, then loads fonts through the sprite manager's cache. The functions under test take no
 * screen, device or sprite manager as arguments, so the tests set these up as globals or live
 * objects beforehand. In the loading test the order matters: screen, engine device, sprite manager
 * and game language are all in place before SetFontsForLanguage runs.
 */
#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTTFFont.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/fonts/TestFonts.h"

#include <gtest/gtest.h>

namespace {

class GameFontsTest : public ::testing::Test {
protected:
    // Both sizes are globals, so a size set by one test would otherwise reach the next one in the
    // same process.
    void TearDown() override {
        ScreenWidth = -1;
        ScreenHeight = -1;
    }
    static void SetScreen(int32_t width, int32_t height) {
        ScreenWidth = width;
        ScreenHeight = height;
    }
};

TEST_F(GameFontsTest, SizesFollowTheLanguageTheScreenAndItsShape) {
    // GetFontSize is not handed this object, yet the first two rows differ in its flag alone and
    // expect 68 against 34, so the profile must stay alive through the loop.
    DeviceOptions profile;
    const struct {
        int32_t width, height;
        bool hugeFonts;
        int kind;
        int32_t language;
        bool large;
        uint32_t size;
    } cases[] = {
        // Large asked on a large-screen device: ratio 1.33 is below 1.5, so the factor is 1.
        {2048, 1536, true, 0, 0, true, 68},
        // The same without the profile's permission: the normal size.
        {2048, 1536, false, 0, 0, true, 34},
        // 1136 x 640 (ratio 1.775): 22 x 1.5 / 1.775, truncated.
        {1136, 640, false, 1, 0, false, 18},
        {480, 320, false, 2, 5, false, 9},
        {480, 320, false, 1, 6, false, 13},
        {960, 640, false, 0, 9, false, 30},
        {960, 640, false, 2, 7, false, 16},
        {960, 640, false, 3, 0, false, 0},
        {960, 640, false, -1, 0, false, 0},
    };
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        profile.useHugeFontsInGame = c.hugeFonts;
        // Kinds 3 and -1 lie outside the known range 0 to 2 and get size 0.
        EXPECT_EQ(GetFontSize(c.kind, c.language, c.large), c.size)
            << c.width << "x" << c.height << " kind " << c.kind << " language " << c.language;
    }
}

TEST_F(GameFontsTest, NamesKindsFilesAndStyle) {
    EXPECT_STREQ(GetFontName(1, false), "font_medium");
    EXPECT_EQ(GetFontName(3, false), nullptr);
    // A kind is found with or without a folder and extension; an unknown name gives -1.
    EXPECT_EQ(GetFontKind("ui/font_big.bsprite"), 0);
    EXPECT_EQ(GetFontKind("font_sm"), 2);
    EXPECT_EQ(GetFontKind("arial"), -1);
    EXPECT_STREQ(GetFontFile(0, 5), "NewCezannePro-DB.ttf");
    EXPECT_STREQ(GetFontFile(2, 9), "Days.ttf");
    EXPECT_STREQ(GetFontFile(1, 255), "neuropol.ttf");
    EXPECT_EQ(GetFontFile(4, 0), nullptr);

    SetScreen(960, 640);
    // Starting at 7 proves that GetFontStyle writes both outputs, even an outline of 0.
    uint32_t outline = 7;
    uint32_t shadow = 7;
    EXPECT_EQ(GetFontStyle(0, 0, outline, shadow, false), 34u);
    EXPECT_EQ(outline, 0u);
    EXPECT_EQ(shadow, 0xFF000000u);
}

// The fonts are the TrueType files of the language, cached under the kinds' names; Korean ones get their spacing.
TEST_F(GameFontsTest, FontsLoadThroughTheCacheAndKoreanOnesGetTheirSpacing) {
    SetScreen(960, 640);
    const vantor::Ptr<tests::MemoryFileDevice> device(new tests::MemoryFileDevice);
    // DejaVu Sans data can serve under the Korean file name because the checks cover name, size
    // and spacing, not glyphs.
    device->files->files["nanumgothic.ttf"] = tools::ReadDejaVuSans();
    SetEngineDevice(device);
    CGame* game = GetGame();
    CSpriteManager sprites;
    game->SetLanguage(6);
    // -1 names no language, so language 6, set on the game above, picks the file.
    SetFontsForLanguage(-1, true);
    const auto* big = dynamic_cast<const CTTFFont*>(sprites.GetFont(0));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetFile(), "nanumgothic.ttf");
    EXPECT_EQ(big->GetPixelSize(), 32u);
    EXPECT_EQ(big->GetShadowColor(), 0xFF000000u);
    EXPECT_EQ(big->GetCharSpacing(), 2);
    EXPECT_EQ(big->GetLineSpacing(), 3);
    EXPECT_TRUE(sprites.GetFont(2)->IsInGame());
    // With true the name depends on loaded fonts: the same call gives null after UnloadAllFonts
    // below.
    EXPECT_STREQ(GetFontName(0, true), "font_big");

    ReloadFontsForLanguage(false);
    ASSERT_TRUE(sprites.IsFontLoaded(2));
    EXPECT_FALSE(sprites.GetFont(2)->IsInGame());
    UnloadAllFonts();
    EXPECT_EQ(sprites.GetFont(1), nullptr);
    EXPECT_EQ(GetFontName(0, true), nullptr);

    game->SetLanguage(0);
    SetFontsForLanguage(-1, false); // no "neuropol.ttf" here
    EXPECT_FALSE(sprites.IsFontLoaded(0));
    DestroyGame();
    SetEngineDevice(nullptr);
}

} // namespace

#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameFonts.h"
#include "HUD/CSpriteManager.h"

#include <gtest/gtest.h>

namespace {

class GameFontsTest : public ::testing::Test {
protected:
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
        EXPECT_EQ(GetFontSize(c.kind, c.language, c.large), c.size)
            << c.width << "x" << c.height << " kind " << c.kind << " language " << c.language;
    }
}

TEST_F(GameFontsTest, NamesKindsFilesAndStyle) {
    EXPECT_STREQ(GetFontName(1, false), "font_medium");
    EXPECT_EQ(GetFontName(3, false), nullptr);
    EXPECT_EQ(GetFontKind("ui/font_big.bsprite"), 0);
    EXPECT_EQ(GetFontKind("font_sm"), 2);
    EXPECT_EQ(GetFontKind("arial"), -1);
    EXPECT_STREQ(GetFontFile(0, 5), "NewCezannePro-DB.ttf");
    EXPECT_STREQ(GetFontFile(2, 9), "Days.ttf");
    EXPECT_STREQ(GetFontFile(1, 255), "neuropol.ttf");
    EXPECT_EQ(GetFontFile(4, 0), nullptr);

    SetScreen(960, 640);
    uint32_t outline = 7;
    uint32_t shadow = 7;
    EXPECT_EQ(GetFontStyle(0, 0, outline, shadow, false), 34u);
    EXPECT_EQ(outline, 0u);
    EXPECT_EQ(shadow, 0xFF000000u);
}

TEST_F(GameFontsTest, KoreanFontsGetTheirSettingsAndReloadsDropEveryCopy) {
    SetScreen(960, 640);
    CGame* game = GetGame();
    CSpriteManager sprites;
    game->SetLanguage(6);
    SetFontsForLanguage(-1, true);
    ASSERT_NE(sprites.GetFont(0), nullptr);
    EXPECT_EQ(sprites.GetFont(0)->GetLineSpacingMode(), 2);
    EXPECT_EQ(sprites.GetFont(0)->GetGlyphPadding(), 3);
    EXPECT_TRUE(sprites.GetFont(2)->IsLarge());
    EXPECT_STREQ(GetFontName(0, true), "font_big");

    SetFontsForLanguage(-1, false); // a second copy of each
    ReloadFontsForLanguage(false);
    EXPECT_EQ(sprites.GetCopyCount("font_big"), 1);
    UnloadAllFonts();
    EXPECT_EQ(sprites.GetFont(1), nullptr);
    EXPECT_EQ(GetFontName(0, true), nullptr);
    DestroyGame();
}

} // namespace

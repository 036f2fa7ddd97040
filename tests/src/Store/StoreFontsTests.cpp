// The store's fonts follow the store's language: the game's medium font where the game's language
// covers it, else the script's font file loaded once under the store font name.
#include "Store/StoreFonts.h"

#include "Game/CGame.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTTFFont.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/fonts/TestFonts.h"

#include <gtest/gtest.h>

namespace {

// Runs GetStoreFont against an in-memory device, so no font file has to be on disk. A result is
// judged by pointer identity, by the StoreFontSet field it fills and by the sprite name it is
// found under. The tests cover a language the game's own font serves, languages that need a store
// font, and codes that give none.
class StoreFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string face = tools::ReadDejaVuSans();
        ASSERT_FALSE(face.empty());
        // All five names hold the same bytes, so a wrong choice of file would not show in the
        // glyphs; the tests compare GetFile() instead.
        for (const char* file :
             {"neuropol.ttf", "days.ttf", "newcezannepro-db.ttf", "wenquanyizenhei.ttf", "nanumgothic.ttf"}) {
            device->files->files[file] = face;
        }
        SetEngineDevice(device);
        game = GetGame();
        ClearStoreFonts(fonts);
    }
    void TearDown() override {
        // The game is destroyed while the device is still installed.
        DestroyGame();
        SetEngineDevice(nullptr);
    }
    // Null both when no sprite has the name and when the sprite is not a CTTFFont.
    static const CTTFFont* TrueType(const char* name, const CSpriteManager& sprites) {
        return dynamic_cast<const CTTFFont*>(sprites.GetSprite(name));
    }

    const vantor::Ptr<tests::MemoryFileDevice> device{new tests::MemoryFileDevice};
    CGame* game = nullptr;
    StoreFontSet fonts{};
};

TEST_F(StoreFontsTest, AStoreInTheGamesOwnLanguageUsesTheGamesMediumFont) {
    CSpriteManager sprites;
    // "JA" and "ja_JP" both go with language 5: letter case and a region suffix make no
    // difference.
    const struct {
        int32_t gameLanguage;
        const char* code;
    } cases[] = {{5, "JA"}, {5, "ja_JP"}, {9, "ru"},    {7, "Zh"}, {6, "ko"},
                 {0, "en"}, {1, "DE"},    {8, "pt_BR"}, {4, "es"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        game->SetLanguage(c.gameLanguage);
        ASSERT_EQ(sprites.LoadFontKind(1, c.gameLanguage, false), 1);
        EXPECT_EQ(GetStoreFont(fonts, c.code), sprites.GetFont(1));
        // Unloaded in each pass, so the next language's load starts without this one's font.
        sprites.UnloadFontKind(1);
    }
    EXPECT_EQ(fonts.defaultFont, nullptr);
    EXPECT_EQ(fonts.japaneseFont, nullptr) << "nothing of the store's own was loaded";
}

TEST_F(StoreFontsTest, AnotherLanguageLoadsItsFontOnceUnderTheStoreName) {
    CSpriteManager sprites;
    // Language 6 goes with "ko" in the test above, so "de" is not the game's own language and
    // needs a store font.
    game->SetLanguage(6);
    CFont* german = GetStoreFont(fonts, "de");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german, fonts.defaultFont);
    const CTTFFont* loaded = TrueType("font_iap", sprites);
    ASSERT_EQ(loaded, german);
    EXPECT_EQ(loaded->GetFile(), "neuropol.ttf");
    EXPECT_EQ(loaded->GetPixelSize(), GetFontSize(1, 0, false));
    EXPECT_EQ(loaded->GetShadowColor(), 0xFF000000u) << "opaque black";

    // With the file gone a second load could not succeed, so "fr" returning the same pointer shows
    // that it shares the default font with "de".
    device->files->files.erase("neuropol.ttf");
    EXPECT_EQ(GetStoreFont(fonts, "fr"), german) << "cached: the file is not read again";

    const struct {
        const char* code;
        const char* name;
        const char* file;
        int32_t sizeLanguage;
        // A pointer to member lets each row name the field its font must fill.
        CFont* StoreFontSet::*field;
    } scripts[] = {
        {"ru", "font_ru_iap", "days.ttf", 9, &StoreFontSet::russianFont},
        {"JA", "font_jp_iap", "newcezannepro-db.ttf", 5, &StoreFontSet::japaneseFont},
        {"zh_TW", "font_ch_iap", "wenquanyizenhei.ttf", 7, &StoreFontSet::chineseFont},
    };
    game->SetLanguage(0);
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.code);
        CFont* font = GetStoreFont(fonts, s.code);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font, fonts.*(s.field));
        const CTTFFont* trueType = TrueType(s.name, sprites);
        ASSERT_EQ(trueType, font);
        EXPECT_EQ(trueType->GetFile(), s.file);
        EXPECT_EQ(trueType->GetPixelSize(), GetFontSize(1, s.sizeLanguage, false));
    }

    ReleaseStoreFonts(fonts);
    for (const char* name : {"font_iap", "font_ru_iap", "font_jp_iap", "font_ch_iap"}) {
        EXPECT_EQ(sprites.GetSprite(name), nullptr) << name;
    }
    // Only the address is compared: the sprites are gone by now, and the field stays set until
    // ClearStoreFonts nulls it.
    EXPECT_EQ(fonts.defaultFont, german) << "release keeps the fields";
    ClearStoreFonts(fonts);
    EXPECT_EQ(fonts.defaultFont, nullptr);
    EXPECT_EQ(fonts.koreanFont, nullptr);
}

TEST_F(StoreFontsTest, AnUnlistedOrMissingCodeHasNoFont) {
    CSpriteManager sprites;
    game->SetLanguage(0);
    // The medium font is loaded first, so a null below comes from the code and not from a missing
    // font.
    ASSERT_EQ(sprites.LoadFontKind(1, 0, false), 1);
    for (const char* code : {"nl", "n", "", "xx", "e"}) {
        EXPECT_EQ(GetStoreFont(fonts, code), nullptr) << code;
    }
    EXPECT_EQ(GetStoreFont(fonts, nullptr), nullptr);
}

} // namespace

/*
 * Chooses the TrueType file, pixel size and style of the text fonts, and has the sprite manager
 * load and unload them. The file and size lookups go through fixed tables and keep no state here;
 * a negative language is looked up in the game object at each call. SetFontsForLanguage loads each
 * kind and then adjusts the loaded fonts, and ReloadFontsForLanguage unloads the old ones before
 * going the same way. Without a sprite manager, loading and unloading do nothing.
 */
#include "Game/GameFonts.h"

#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "HUD/CSpriteManager.h"

#include <cstring>

namespace {

constexpr const char* kFontNames[kFontKindCount] = {"font_big", "font_medium", "font_sm"};
constexpr uint32_t kFontOpaqueBlack = 0xFF000000u;
constexpr int kLargeScreenWidth = 1920;
constexpr int kSmallScreenWidth = 480;
constexpr int16_t kKoreanCharSpacing = 2;
constexpr int16_t kKoreanLineSpacing = 3;

// Pixel sizes of one text kind: small screen, normal, large.
struct SFontSizes {
    uint32_t small;
    uint32_t normal;
    uint32_t large;
};

// In each size table the rows follow the order of kFontNames (big, medium, sm) and the columns
// follow SFontSizes, so a new kind needs a row in every table.
constexpr SFontSizes kEastAsianSizes[kFontKindCount] = {{18, 32, 64}, {11, 20, 40}, {9, 16, 32}};
constexpr SFontSizes kKoreanSizes[kFontKindCount] = {{18, 32, 64}, {13, 20, 40}, {11, 16, 32}};
constexpr SFontSizes kRussianSizes[kFontKindCount] = {{18, 30, 60}, {11, 20, 44}, {9, 16, 36}};
constexpr SFontSizes kDefaultSizes[kFontKindCount] = {{18, 34, 68}, {12, 22, 44}, {10, 18, 36}};

// With no game yet the result is the not-chosen value, for which SizesOf and GetFontFile take
// their default branches.
int32_t ResolveLanguage(int32_t language) {
    if (language >= 0) {
        return language;
    }
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetLanguage() : CGame::kLanguageNotChosen;
}

// The kind indexes the tables unchecked; GetFontSize rejects kinds outside the range before it
// calls this.
const SFontSizes& SizesOf(int kind, int32_t language) {
    switch (language) {
    case kLanguageJapanese:
    case kLanguageChinese:
        return kEastAsianSizes[kind];
    case kLanguageKorean:
        return kKoreanSizes[kind];
    case kLanguageRussian:
        return kRussianSizes[kind];
    default:
        return kDefaultSizes[kind];
    }
}

bool AllowsHugeFonts() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr && options->useHugeFontsInGame;
}

void UnloadFonts() {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    for (int kind = 0; kind < kFontKindCount; ++kind) {
        sprites->UnloadFontKind(kind);
    }
}

} // namespace

const char* GetFontName(int kind, bool onlyIfLoaded) {
    if (kind < 0 || kind >= kFontKindCount) {
        return nullptr;
    }
    if (onlyIfLoaded) {
        const CSpriteManager* sprites = CSpriteManager::Get();
        if (sprites == nullptr || sprites->IndexOf(kFontNames[kind]) < 0) {
            return nullptr;
        }
    }
    return kFontNames[kind];
}

int GetFontKind(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    for (int kind = 0; kind < kFontKindCount; ++kind) {
        // The name is matched anywhere in the text and the first kind found wins, so
        // "font_small.ttf" gives 2 because it contains "font_sm".
        if (std::strstr(name, kFontNames[kind]) != nullptr) {
            return kind;
        }
    }
    return -1;
}

const char* GetFontFile(int kind, int32_t language) {
    if (kind < 0 || kind >= kFontKindCount) {
        return nullptr;
    }
    switch (ResolveLanguage(language)) {
    case kLanguageJapanese:
        return "NewCezannePro-DB.ttf";
    case kLanguageKorean:
        return "NanumGothic.ttf";
    case kLanguageChinese:
        return "WenQuanYiZenHei.ttf";
    case kLanguageRussian:
        return "Days.ttf";
    default:
        return "neuropol.ttf";
    }
}

uint32_t GetFontSize(int kind, int32_t language, bool large) {
    if (kind < 0 || kind >= kFontKindCount) {
        return 0;
    }
    const SFontSizes& sizes = SizesOf(kind, ResolveLanguage(language));
    const int32_t longSide = ScreenWidth;
    const int32_t shortSide = ScreenHeight;
    // The large size needs all three: the caller's wish, the device profile and the wide screen.
    // If one is missing, the normal or small size is used without notice.
    const bool huge = large && AllowsHugeFonts() && longSide >= kLargeScreenWidth;
    // The small sizes are returned as they stand, before the aspect factor is applied.
    if (!huge && longSide <= kSmallScreenWidth) {
        return sizes.small;
    }
    // A short side of 0 counts as ratio 1, which avoids a division by zero.
    const float ratio = shortSide > 0 ? static_cast<float>(longSide) / static_cast<float>(shortSide) : 1.0f;
    const float factor = ratio > 1.5f ? 1.5f / ratio : 1.0f;
    // The cast drops the fraction. On 1136 x 640 the ratio is 1.775 and the factor about 0.845, so
    // the default big font of 34 becomes 28.7 and then 28; on 1024 x 768 the ratio is below 1.5
    // and 34 stays.
    return static_cast<uint32_t>(factor * static_cast<float>(huge ? sizes.large : sizes.normal));
}

// For another kind both colours keep the caller's values and the size is 0.
uint32_t GetFontStyle(int kind, int32_t language, uint32_t& outlineColor, uint32_t& shadowColor, bool large) {
    if (kind >= 0 && kind < kFontKindCount) {
        outlineColor = 0;
        shadowColor = kFontOpaqueBlack;
    }
    return GetFontSize(kind, language, large);
}

void SetFontsForLanguage(int32_t language, bool large) {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    // Resolved once before the loop, so all three kinds are loaded for the same language.
    const int32_t resolved = ResolveLanguage(language);
    for (int kind = 0; kind < kFontKindCount; ++kind) {
        sprites->LoadFontKind(kind, resolved, large);
        if (resolved == kLanguageKorean) {
            if (CFont* font = sprites->GetFont(kind)) {
                font->SetCharSpacing(kKoreanCharSpacing);
                font->SetLineSpacing(kKoreanLineSpacing);
            }
        }
    }
    for (int kind = 0; kind < kFontKindCount; ++kind) {
        // A kind the sprite manager holds no font for is skipped, and the others still get the
        // flag.
        if (CFont* font = sprites->GetFont(kind)) {
            font->SetInGame(large);
        }
    }
}

void ReloadFontsForLanguage(bool large) {
    // -1 asks for the game's current language.
    const int32_t language = ResolveLanguage(-1);
    const bool ownSet = language == kLanguageJapanese || language == kLanguageKorean || language == kLanguageChinese ||
                        language == kLanguageRussian;
    const bool defaultSet = (language >= 0 && language <= 4) || language == 8;
    // A language in neither set, such as the not-chosen value, returns before the unload, so the
    // fonts already loaded stay in use.
    if (!ownSet && !defaultSet) {
        return;
    }
    UnloadFonts();
    SetFontsForLanguage(language, large);
}

void UnloadAllFonts() {
    UnloadFonts();
}

/*
 * Picks a font for a store language in two steps: a table row is found by the two-letter code,
 * then either the game's own medium font is returned or the row's font file is loaded and
 * remembered in the caller's set. The set must go through ClearStoreFonts before its first use,
 * since a non-null field counts as loaded. The game's font is never put into the set, so releasing
 * the set leaves it alone.
 */
#include "Store/StoreFonts.h"

#include "Game/CGame.h"
#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// The sprite manager's medium font kind, which the game's languages use.
constexpr int kMediumFontKind = 1;

struct StoreFontRow {
    const char* codes;
    // The game languages whose own font covers the row's script.
    std::initializer_list<int32_t> gameLanguages;
    // The name the font is loaded under, and by which GetSprite then finds it.
    const char* storeName;
    const char* fontFile;
    // The member of the caller's set that remembers this row's font.
    CFont* StoreFontSet::*field;
    // The language whose medium-font size the store font takes.
    int32_t sizeLanguage;
};

// Codes of a row are two-letter entries separated by blanks.
const StoreFontRow kRows[] = {
    {"ru", {9}, "font_ru_iap", "Days.ttf", &StoreFontSet::russianFont, 9},
    {"ja", {5}, "font_jp_iap", "NewCezannePro-DB.ttf", &StoreFontSet::japaneseFont, 5},
    {"zh", {7}, "font_ch_iap", "WenQuanYiZenHei.ttf", &StoreFontSet::chineseFont, 7},
    {"ko", {6}, "font_kr_iap", "NanumGothic.ttf", &StoreFontSet::koreanFont, 6},
    {"en de fr it es pt", {0, 1, 2, 3, 4, 8}, "font_iap", "neuropol.ttf", &StoreFontSet::defaultFont, 0},
};

std::string Lowered(const char* text, std::size_t count) {
    std::string lowered;
    for (std::size_t i = 0; i < count && text[i] != '\0'; ++i) {
        const char c = text[i];
        lowered += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lowered;
}

const StoreFontRow* RowFor(const std::string& code) {
    if (code.size() != 2) {
        return nullptr;
    }
    for (const StoreFontRow& row : kRows) {
        // The step relies on two-letter entries with one blank between them: in "en de" a blank
        // follows "en", so 3 leads to "de"; after the last entry 2 lands on the terminator and
        // ends the loop.
        for (const char* entry = row.codes; *entry != '\0'; entry += entry[2] == ' ' ? 3 : 2) {
            if (std::strncmp(entry, code.c_str(), 2) == 0) {
                return &row;
            }
        }
    }
    return nullptr;
}

int32_t GameLanguage() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetLanguage() : CGame::kLanguageNotChosen;
}

} // namespace

// Only overwrites the pointers, so loaded fonts have to go through ReleaseStoreFonts first.
void ClearStoreFonts(StoreFontSet& fonts) {
    fonts = StoreFontSet{nullptr, nullptr, nullptr, nullptr, nullptr};
}

CFont* GetStoreFont(StoreFontSet& fonts, const char* code) {
    if (code == nullptr) {
        return nullptr;
    }
    const StoreFontRow* row = RowFor(Lowered(code, 2));
    CSpriteManager* sprites = CSpriteManager::Get();
    if (row == nullptr || sprites == nullptr) {
        return nullptr;
    }
    const int32_t language = GameLanguage();
    // With the game in language 3, the code "en" finds the last row, which lists 3, and no file is
    // loaded.
    for (const int32_t covered : row->gameLanguages) {
        if (covered == language) {
            return sprites->GetFont(kMediumFontKind);
        }
    }
    // A reference, so the assignment below fills the set itself. A failed load leaves it null and
    // the next call tries again.
    CFont*& field = fonts.*(row->field);
    if (field == nullptr) {
        uint32_t outline = 0;
        uint32_t black = 0;
        const uint32_t size = GetFontStyle(kMediumFontKind, row->sizeLanguage, outline, black, false);
        const std::string file = Lowered(row->fontFile, std::strlen(row->fontFile));
        if (sprites->LoadFont(nullptr, row->storeName, file.c_str(), size, 0, black, row->sizeLanguage) == 1) {
            field = dynamic_cast<CFont*>(sprites->GetSprite(row->storeName));
        }
    }
    return field;
}

// The pointers stay in the set, so ClearStoreFonts must follow before GetStoreFont uses it again.
void ReleaseStoreFonts(StoreFontSet& fonts) {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    for (CFont* font :
         {fonts.defaultFont, fonts.russianFont, fonts.chineseFont, fonts.koreanFont, fonts.japaneseFont}) {
        if (font != nullptr) {
            sprites->UnloadSpriteObject(font);
        }
    }
}

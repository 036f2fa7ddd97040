#include "Store/StoreFonts.h"

#include "HUD/CFont.h"
#include "HUD/CSpriteManager.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

struct TLocaleFont {
    const char* locale;
    const char* sheet;
};

constexpr TLocaleFont kLocaleFonts[] = {
    {"ru", "font_ru_iap"},
    {"ja", "font_jp_iap"},
    {"zh", "font_ch_iap"},
    {"ko", "font_kr_iap"},
};
constexpr size_t kDefaultSlot = 4;
// The sprite manager's font kind the other locales use (medium).
constexpr int kDefaultFontKind = 1;

// The slot of the locale's language font, or the default slot.
size_t SlotFor(const char* locale) {
    for (size_t i = 0; locale != nullptr && i < std::size(kLocaleFonts); ++i) {
        if (std::strcmp(kLocaleFonts[i].locale, locale) == 0) {
            return i;
        }
    }
    return kDefaultSlot;
}

} // namespace

const char* StoreFontSheetFor(const char* locale) {
    const size_t slot = SlotFor(locale);
    return slot == kDefaultSlot ? nullptr : kLocaleFonts[slot].sheet;
}

CFont* GetStoreFont(CStoreFonts& fonts, const char* locale) {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return nullptr;
    }
    const size_t slot = SlotFor(locale);
    if (slot == kDefaultSlot) {
        fonts.fonts[slot] = sprites->GetFont(kDefaultFontKind);
    } else if (fonts.fonts[slot] == nullptr && sprites->LoadSprite(kLocaleFonts[slot].sheet, true, true, 0, 0) == 1) {
        fonts.fonts[slot] = dynamic_cast<CFont*>(sprites->GetSprite(kLocaleFonts[slot].sheet));
    }
    return fonts.fonts[slot];
}

void ReleaseStoreFonts(CStoreFonts& fonts) {
    CSpriteManager* sprites = CSpriteManager::Get();
    for (size_t i = 0; i < std::size(kLocaleFonts); ++i) {
        if (fonts.fonts[i] != nullptr && sprites != nullptr) {
            sprites->UnloadSprite(kLocaleFonts[i].sheet);
        }
    }
    fonts.fonts = {};
}

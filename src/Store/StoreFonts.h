#pragma once

#include <array>

class CFont;

// The store's language fonts: the fonts for item texts in Russian, Japanese, Chinese and Korean, loaded
// on first use, and the default font for every other locale. The menu manager holds them and releases
// them when the menus are unloaded.
struct CStoreFonts {
    static constexpr int kSlotCount = 5;
    // Slots 0 to 3 the four language fonts, slot 4 the default font (not owned by the store).
    std::array<CFont*, kSlotCount> fonts{};
};

// The sheet name of the locale's store font ("ru" -> "font_ru_iap", "ja", "zh", "ko"); null for a locale
// that uses the default font.
const char* StoreFontSheetFor(const char* locale);
// The font for an item's locale, loaded into its slot on first use; null when it cannot be loaded.
CFont* GetStoreFont(CStoreFonts& fonts, const char* locale);
// Unloads the language fonts loaded and empties every slot.
void ReleaseStoreFonts(CStoreFonts& fonts);

// The store's language fonts: which sheet serves which locale, and nothing without a sprite manager.
#include "Store/StoreFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up the sheet name for several locales, including a one-letter and a null one, then asks
// for a font and releases the set with no sprite manager present.
TEST(StoreFontsTest, FourLocalesHaveTheirOwnSheetAndTheRestTheDefaultFont) {
    struct Case {
        const char* locale;
        const char* sheet;
    };
    for (const Case& c : {Case{"ru", "font_ru_iap"}, Case{"ja", "font_jp_iap"}, Case{"zh", "font_ch_iap"},
                          Case{"ko", "font_kr_iap"}, Case{"en", nullptr}, Case{"r", nullptr}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(c.locale != nullptr ? c.locale : "null");
        const char* sheet = StoreFontSheetFor(c.locale);
        // Null becomes "-" on both sides, so names compare by content and no string is built from
        // a null pointer.
        EXPECT_EQ(sheet == nullptr ? std::string("-") : std::string(sheet),
                  c.sheet == nullptr ? std::string("-") : std::string(c.sheet));
    }
    CStoreFonts fonts;
    EXPECT_EQ(GetStoreFont(fonts, "ru"), nullptr) << "no sprite manager";
    ReleaseStoreFonts(fonts);
    // Releasing a set that never got a font must leave every slot null.
    for (const CFont* font : fonts.fonts) {
        EXPECT_EQ(font, nullptr);
    }
}

} // namespace

// A re-spaced face, read by FreeType: every glyph draws the same image as in the face it came from, moved right by
// the share of the em (its left bearing and advance grow by as much), and a face cut short makes no face.
#include "tools/fonts/RespacedFace.h"
#include "tools/fonts/TestFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace {

struct SGlyphImage {
    int left = 0;
    int advance = 0;
    std::vector<unsigned char> coverage;
};

// The glyph of the character at the pixel size, rendered unhinted as the game renders it.
SGlyphImage Render(FT_Library library, const std::string& face, char character, int pixels) {
    FT_Face handle = nullptr;
    SGlyphImage image;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face.data()), static_cast<FT_Long>(face.size()), 0,
                           &handle) != 0) {
        ADD_FAILURE() << "FreeType does not open the face";
        return image;
    }
    FT_Set_Pixel_Sizes(handle, 0, static_cast<FT_UInt>(pixels));
    if (FT_Load_Char(handle, static_cast<FT_ULong>(character), FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bitmap = handle->glyph->bitmap;
        image.left = handle->glyph->bitmap_left;
        image.advance = static_cast<int>(handle->glyph->advance.x >> 6);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                image.coverage.push_back(
                    bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)]);
            }
        }
    }
    FT_Done_Face(handle);
    return image;
}

TEST(RespacedFaceTest, EveryGlyphKeepsItsImageMovedRightByTheShareOfTheEm) {
    const std::string original = tools::ReadFontFile(tools::kDejaVuSansCondensedPath);
    ASSERT_FALSE(original.empty()) << tools::kDejaVuSansCondensedPath;
    // A quarter em at 32 pixels: 8 pixels, whole, so the images land on the same pixel grid.
    const std::string moved = tools::RespacedFace(original, 0.25f);
    ASSERT_FALSE(moved.empty());
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const char character : std::string("AHWgiQ0%&")) {
        const SGlyphImage before = Render(library, original, character, 32);
        const SGlyphImage after = Render(library, moved, character, 32);
        EXPECT_EQ(after.left, before.left + 8) << character;
        EXPECT_EQ(after.advance, before.advance + 8) << character;
        EXPECT_EQ(after.coverage, before.coverage) << character;
    }
    FT_Done_FreeType(library);
    EXPECT_TRUE(tools::RespacedFace(original.substr(0, original.size() / 2), 0.25f).empty()) << "a face cut short";
    EXPECT_TRUE(tools::RespacedFace("not a face", 0.25f).empty());
}

} // namespace

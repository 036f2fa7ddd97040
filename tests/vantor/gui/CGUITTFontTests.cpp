/*
 * Checks TrueType text against FreeType itself: an oracle renders the same characters from the
 * same font bytes, and glyph records and measured widths are compared with it. Font files come
 * from an in-memory table and draws go to a recorder, so the rectangles and colours handed to the
 * driver can be read back. A face is loaded first and then attached to a font at one pixel size;
 * the fixture's helpers do both. Later tests follow ownership, from the FreeType library through
 * faces and fonts to the glyph textures, and the environment's cache by name and size.
 */
#include "vantor/gui/CGUITTFont.h"

#include "tests/support/FreeTypeOracle.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "tools/fonts/TestFonts.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::Ptr;
using vantor::core::dimension2d;
using vantor::core::rect;
using vantor::gui::CGUITTFace;
using vantor::gui::CGUITTFont;
using vantor::gui::CGUITTGlyph;
using vantor::gui::CGUITTLibrary;
using vantor::video::SColor;

constexpr uint32_t kPixelSize = 16;

class CGUITTFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bytes.empty()) {
            GTEST_SKIP() << tools::kDejaVuSansPath << " is missing (install fonts-dejavu-core): TrueType tests skipped";
        }
        gui.device->files->files["face.ttf"] = bytes;
    }
    Ptr<CGUITTFace> face() {
        Ptr<CGUITTFace> face(new CGUITTFace);
        EXPECT_TRUE(face->load(gui.device->getFileSystem(), "face.ttf"));
        return face;
    }
    // Attaches a fresh face to each font, so two fonts from this helper share no face; a test
    // about sharing has to call face() once itself. The expectation only records a failure, and
    // the font is returned either way.
    Ptr<CGUITTFont> font(uint32_t pixelSize = kPixelSize) {
        Ptr<CGUITTFont> font(new CGUITTFont(gui.device->getVideoDriver()));
        EXPECT_TRUE(font->attach(face(), pixelSize, 0, SColor(0)));
        return font;
    }
    // Records are stored at the FreeType glyph index minus one, since index 0 stands for a missing
    // glyph. The code must therefore be one that the face contains. The reference points into the
    // font's own list.
    const CGUITTGlyph& glyphOf(const CGUITTFont& font, uint32_t code) {
        return font.glyphs().at(oracle.Index(code) - 1);
    }
    std::vector<tests::Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }

    // Must stay ahead of the oracle, which is built from these bytes in declaration order.
    std::string bytes = tools::ReadDejaVuSans();
    tests::FreeTypeOracle oracle{bytes};
    tests::gui::GUITestEnvironment gui;
};

TEST_F(CGUITTFontTest, AdvancesAndInkOfHgMatchFreeType) {
    const Ptr<CGUITTFont> ttf = font();
    int32_t width = 0;
    for (const uint32_t code : {uint32_t{'H'}, uint32_t{'g'}}) {
        SCOPED_TRACE(code);
        const tests::SOracleGlyph expected = oracle.Render(code, kPixelSize);
        const wchar_t text[] = {static_cast<wchar_t>(code), 0};
        // The expected advance is the left bearing plus the bitmap width, not the advance that
        // FreeType reports, so the width of a text is the sum of these per character.
        EXPECT_EQ(ttf->getTextDimension(text).Width, expected.left + expected.width);
        const CGUITTGlyph& glyph = glyphOf(*ttf, code);
        EXPECT_TRUE(glyph.Cached);
        EXPECT_EQ(glyph.Width, expected.width);
        EXPECT_EQ(glyph.Rows, expected.rows);
        EXPECT_EQ(glyph.Left, expected.left);
        EXPECT_EQ(glyph.Top, expected.top);
        width += expected.left + expected.width;
    }
    EXPECT_EQ(ttf->getTextDimension(L"Hg"), (dimension2d<int32_t>(width, kPixelSize)));
    EXPECT_EQ(ttf->getTextDimensionUTF8("Hg"), (dimension2d<int32_t>(width, kPixelSize)));
    EXPECT_EQ(ttf->getMaxGlyphHeight(L"Hg"), std::max(glyphOf(*ttf, 'H').Rows, glyphOf(*ttf, 'g').Rows));
    EXPECT_EQ(ttf->getCharacterIndexAt(L"Hg", 1), 0);
    // The right edge still belongs to the last character: x = width gives index 1, and one pixel
    // further gives -1.
    EXPECT_EQ(ttf->getCharacterIndexAt(L"Hg", width), 1);
    EXPECT_EQ(ttf->getCharacterIndexAtUTF8("Hg", width + 1), -1);
}

TEST_F(CGUITTFontTest, CharactersWithoutInkAdvanceByTheFallbackRules) {
    constexpr wchar_t kMissingHigh = 0xF0000; // supplementary private use: no glyph in DejaVu
    constexpr wchar_t kControl = 0x01;
    // Both codes must be absent from the face, or the cases would measure real glyphs instead of
    // the fallback.
    ASSERT_EQ(oracle.Index(kMissingHigh), 0u);
    ASSERT_EQ(oracle.Index(kControl), 0u);
    struct SCase {
        const char* name;
        wchar_t character;
        int32_t spacing;
        int32_t spaceWidth;
        int32_t advance;
    };
    // With pixel size 16, a missing code from 0x2000 up advances by the full size plus spacing, 16
    // + 3 = 19, and a space by half the size plus spacing, 8 + 2 = 10. A set space width replaces
    // that sum, so 5 wins over 8 + 2. A code below 0x20 advances by nothing, even with a spacing
    // of 3.
    const SCase cases[] = {
        {"missing code >= 0x2000", kMissingHigh, 0, 0, 16},
        {"missing code >= 0x2000 with spacing", kMissingHigh, 3, 5, 19},
        {"code below 0x20", kControl, 3, 5, 0},
        {"space, no space width", L' ', 2, 0, 2 + 8},
        {"space with a space width ignores spacing", L' ', 2, 5, 5},
        {"negative spacing stores 0", L' ', -5, 0, 8},
    };
    const Ptr<CGUITTFont> ttf = font();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ttf->setSpacing(c.spacing);
        ttf->setSpaceWidth(c.spaceWidth);
        const wchar_t text[] = {c.character, 0};
        EXPECT_EQ(ttf->getTextDimension(text).Width, c.advance);
    }
    ttf->setSpacing(-5);
    EXPECT_EQ(ttf->getSpacing(), 0);
}

TEST_F(CGUITTFontTest, EmptyTextAndUseBeforeAttach) {
    const Ptr<CGUITTFont> ttf = font();
    EXPECT_EQ(ttf->getTextDimension(L""), (dimension2d<int32_t>(0, kPixelSize)));
    EXPECT_EQ(ttf->getTextDimension(nullptr), (dimension2d<int32_t>(0, kPixelSize)));
    EXPECT_EQ(ttf->getMaxGlyphHeightUTF8(""), 0);

    const Ptr<CGUITTFont> loose(new CGUITTFont(gui.device->getVideoDriver()));
    EXPECT_EQ(loose->getTextDimension(L"Hg"), (dimension2d<int32_t>(0, 0)));
    EXPECT_EQ(loose->getCharacterIndexAt(L"Hg", 3), -1);
    loose->draw(L"Hg", {0, 0, 100, 40}, SColor(0xFFFFFFFF), false, false, nullptr);
    loose->setOutline(4, SColor(0xFF000000));
    EXPECT_TRUE(draws().empty());
    EXPECT_FALSE(loose->attach(nullptr, kPixelSize, 0, SColor(0)));
    const Ptr<CGUITTFont> driverless(new CGUITTFont(nullptr));
    EXPECT_FALSE(driverless->attach(face(), kPixelSize, 0, SColor(0)));
}

// Searches a character and pixel size at which FreeType renders a bitmap of the given size.
struct SFound {
    // Zero means that no bitmap matched.
    uint32_t code = 0;
    uint32_t pixelSize = 0;
};
// Tries pixel sizes 6 to 32 in rising order and, in each, the characters 33 to 126, so the result
// is the smallest size with a match. If nothing fits, the code stays 0 and the caller has to check
// it.
SFound findBitmap(const std::string& bytes, int width, int rows, FT_Int32 flags) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0,
                       &face);
    SFound found;
    // The break below leaves only the inner loop; the test on found.code ends the outer one.
    for (uint32_t size = 6; size <= 32 && found.code == 0; ++size) {
        FT_Set_Pixel_Sizes(face, 0, size);
        for (uint32_t code = 33; code < 127; ++code) {
            // The flags have to contain FT_LOAD_RENDER, otherwise the glyph slot would hold no
            // rendered bitmap to compare.
            if (FT_Load_Char(face, code, flags) == 0 && static_cast<int>(face->glyph->bitmap.width) == width &&
                static_cast<int>(face->glyph->bitmap.rows) == rows) {
                found = {code, size};
                break;
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return found;
}

TEST_F(CGUITTFontTest, GlyphTexturesAreSquarePowersOfTwo) {
    struct SCase {
        const char* name;
        int width;
        int rows;
        bool monochrome;
        int side;
    };
    // The side is a power of two that holds the larger dimension, 12 giving 16. An anti-aliased 8
    // x 8 bitmap moves up to 16 even though 8 would hold it, while a monochrome one keeps 8.
    const SCase cases[] = {
        {"anti-aliased 9 x 12", 9, 12, false, 16},
        {"anti-aliased 8 x 8", 8, 8, false, 16},
        {"monochrome 8 x 8", 8, 8, true, 8},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FT_Int32 flags = c.monochrome
                                   ? FT_LOAD_MONOCHROME | FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING
                                   : FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
        const SFound found = findBitmap(bytes, c.width, c.rows, flags);
        ASSERT_NE(found.code, 0u) << "no glyph of that size in DejaVu Sans";
        const Ptr<CGUITTFont> ttf = font(found.pixelSize);
        const wchar_t text[] = {static_cast<wchar_t>(found.code), 0};
        ttf->getTextDimension(text);
        const CGUITTGlyph& glyph = glyphOf(*ttf, found.code);
        // A glyph record carries both forms: the members ending in 16 belong to the monochrome
        // bitmap, the plain ones to the anti-aliased.
        ASSERT_NE(c.monochrome ? glyph.Texture16 : glyph.Texture, nullptr);
        EXPECT_EQ(c.monochrome ? glyph.Width16 : glyph.Width, c.width);
        EXPECT_EQ(c.monochrome ? glyph.TextureWidth16 : glyph.TextureWidth, c.side);
        EXPECT_EQ(c.monochrome ? glyph.TextureHeight16 : glyph.TextureHeight, c.side);
        const vantor::video::ITexture& texture = c.monochrome ? *glyph.Texture16 : *glyph.Texture;
        EXPECT_EQ(texture.getWidth(), static_cast<uint32_t>(c.side));
        EXPECT_EQ(texture.getHeight(), static_cast<uint32_t>(c.side));
    }
}

TEST_F(CGUITTFontTest, GlyphsDrawAtTheirBearingsBelowTheLineTop) {
    const Ptr<CGUITTFont> ttf = font();
    ttf->draw(L"H", {10, 20, 200, 60}, SColor(0x80FFFFFF), false, false, nullptr);
    ASSERT_EQ(draws().size(), 1u);
    const CGUITTGlyph& glyph = glyphOf(*ttf, 'H');
    EXPECT_EQ(draws()[0].destination.UpperLeftCorner.X, static_cast<float>(10 + glyph.Left16));
    // The bitmap top sits Top16 above a baseline that lies 16 below the top of the rectangle. With
    // Top16 at 12, the quad would start at 20 + 16 - 12 = 24.
    EXPECT_EQ(draws()[0].destination.UpperLeftCorner.Y, static_cast<float>(20 + 16 - glyph.Top16));
    EXPECT_EQ(draws()[0].source, (rect<int>(0, 0, glyph.TextureWidth16 - 1, glyph.TextureHeight16 - 1)));
    EXPECT_EQ(draws()[0].colors[0].getAlpha(), 255u) << "without transparency the colour is opaque";

    draws().clear();
    ttf->setTransparency(true);
    ttf->draw(L"H", {10, 20, 200, 60}, SColor(0x80FFFFFF), false, false, nullptr);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].colors[0].getAlpha(), 0x80u);
}

TEST_F(CGUITTFontTest, OutlineIsSixtyFourthsOfThePixelSizeAndDrawnFirst) {
    const Ptr<CGUITTFont> ttf = font();
    const SColor outlineColor(0xFF102030);
    ttf->setOutline(4, outlineColor);
    // The strength is the given 4 times the pixel size 16, which is 64, or one pixel in FreeType's
    // 26.6 units. Every record has it as soon as setOutline returns, before any text is drawn.
    for (const CGUITTGlyph& record : ttf->outlineGlyphs()) {
        ASSERT_EQ(record.OutlineStrength, 64);
        ASSERT_EQ(record.OutlineColor, outlineColor);
    }
    ttf->draw(L"Hg", {0, 0, 100, 40}, SColor(0xFFFFFFFF), false, false, nullptr);
    // Two characters make four draws: both outlines first, then both fills, so that the fills lie
    // on top.
    ASSERT_EQ(draws().size(), 4u);
    EXPECT_EQ(draws()[0].colors[0], outlineColor);
    EXPECT_EQ(draws()[1].colors[0], outlineColor);
    EXPECT_EQ(draws()[2].colors[0], SColor(0xFFFFFFFF));
    EXPECT_EQ(draws()[3].colors[0], SColor(0xFFFFFFFF));
    const tests::SOracleGlyph bold = oracle.Render('H', kPixelSize, 64);
    EXPECT_EQ(ttf->outlineGlyphs().at(oracle.Index('H') - 1).Width, bold.width);
}

TEST_F(CGUITTFontTest, FacesOwnTheirBytesAndShareOneLibrary) {
    Ptr<CGUITTFont> ttf(new CGUITTFont(gui.device->getVideoDriver()));
    {
        // The file and the bytes under it go away right after the attach.
        std::string copy = bytes;
        Ptr<vantor::io::IReadFile> file =
            vantor::io::createMemoryReadFile(copy.data(), static_cast<int32_t>(copy.size()), "copy.ttf", false);
        Ptr<CGUITTFace> loaded(new CGUITTFace);
        ASSERT_TRUE(loaded->load(file.get()));
        ASSERT_TRUE(ttf->attach(loaded, kPixelSize, 0, SColor(0)));
        // A face that still read from this buffer would find zeros instead of glyph data in the
        // draw below.
        copy.assign(copy.size(), '\0');
    }
    ttf->draw(L"Hg", {0, 0, 100, 40}, SColor(0xFFFFFFFF), false, false, nullptr);
    EXPECT_EQ(draws().size(), 2u);

    Ptr<CGUITTFace> second = face();
    EXPECT_EQ(second->library(), ttf->getFace()->library());
    // One count is held for the face inside ttf and one for second; loaded is already out of
    // scope. Dropping the font releases its face and with it one count, and the library disappears
    // with the last face.
    EXPECT_EQ(CGUITTLibrary::current()->getReferenceCount(), 2);
    ttf = nullptr;
    EXPECT_EQ(CGUITTLibrary::current()->getReferenceCount(), 1);
    second = nullptr;
    EXPECT_EQ(CGUITTLibrary::current(), nullptr);

    Ptr<CGUITTFace> missing(new CGUITTFace);
    EXPECT_FALSE(missing->load(gui.device->getFileSystem(), "absent.ttf"));
    gui.device->files->files["junk.ttf"] = "not a font";
    EXPECT_FALSE(missing->load(gui.device->getFileSystem(), "junk.ttf"));
}

TEST_F(CGUITTFontTest, TwoSizesOfOneFaceMakeTheirOwnGlyphTextures) {
    const Ptr<CGUITTFace> shared = face();
    Ptr<CGUITTFont> small(new CGUITTFont(gui.device->getVideoDriver()));
    Ptr<CGUITTFont> large(new CGUITTFont(gui.device->getVideoDriver()));
    ASSERT_TRUE(small->attach(shared, 12, 0, SColor(0)));
    ASSERT_TRUE(large->attach(shared, 24, 0, SColor(0)));
    // A FreeType face has one active size at a time, so two fonts on a shared face get the right
    // widths only if each selects its own before rendering.
    EXPECT_LT(small->getTextDimension(L"H").Width, large->getTextDimension(L"H").Width);
    const CGUITTGlyph& a = glyphOf(*small, 'H');
    const CGUITTGlyph& b = glyphOf(*large, 'H');
    ASSERT_NE(a.Texture, nullptr);
    ASSERT_NE(b.Texture, nullptr);
    EXPECT_NE(a.Texture, b.Texture);
    EXPECT_STRNE(a.Texture->getName().c_str(), b.Texture->getName().c_str());
    // The reference a points into the list that this empties, so it must not be read afterwards.
    small->clearGlyphs();
    EXPECT_TRUE(small->glyphs().empty());
}

TEST_F(CGUITTFontTest, EnvironmentCachesOneFacePerNameAndOneFontPerSize) {
    vantor::gui::CGUIEnvironment& environment = *gui.environment;
    const Ptr<vantor::gui::IGUIFont> first = environment.getTrueTypeFont("face.ttf", 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(environment.getTrueTypeFont("FACE.ttf", 16), first) << "names compare in lower case";
    const Ptr<vantor::gui::IGUIFont> larger = environment.getTrueTypeFont("face.ttf", 24);
    ASSERT_NE(larger, nullptr);
    EXPECT_NE(larger, first);
    EXPECT_EQ(static_cast<CGUITTFont&>(*larger).getFace(), static_cast<CGUITTFont&>(*first).getFace());
    EXPECT_EQ(static_cast<CGUITTFont&>(*larger).getPixelSize(), 24u);

    EXPECT_FALSE(environment.removeTrueTypeFace("face.ttf")) << "sizes still use the face";
    EXPECT_FALSE(environment.removeTrueTypeFont("face.ttf", 13));
    EXPECT_TRUE(environment.removeTrueTypeFont("face.ttf", 16));
    EXPECT_FALSE(environment.removeTrueTypeFace("face.ttf"));
    EXPECT_EQ(environment.getTrueTypeFont("face.ttf", 24), larger) << "the other size and its face stay";
    EXPECT_TRUE(environment.removeTrueTypeFont("face.ttf", 24));
    EXPECT_FALSE(environment.removeTrueTypeFace("face.ttf")) << "the last size took its face along";
    EXPECT_GT(first->getTextDimension(L"H").Width, 0) << "fonts handed out outlive their removal";

    EXPECT_EQ(environment.getTrueTypeFont("absent.ttf", 16), nullptr);
    gui.device->files->files["junk.ttf"] = "not a font";
    EXPECT_EQ(environment.getTrueTypeFont("junk.ttf", 16), nullptr);

    Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "Memory.ttf", false);
    const Ptr<vantor::gui::IGUIFont> fromFile = environment.getTrueTypeFont(file, 16);
    file = nullptr;
    ASSERT_NE(fromFile, nullptr);
    // The font was cached under the file's name in lower case. The file table has no such entry,
    // so only the cache can answer.
    EXPECT_EQ(environment.getTrueTypeFont("memory.ttf", 16), fromFile);
    EXPECT_TRUE(environment.removeTrueTypeFont("MEMORY.ttf", 16));
}

TEST_F(CGUITTFontTest, GlyphTexturesGoWithTheEnvironmentWhileTheDriverStays) {
    Ptr<vantor::gui::IGUIFont> font = gui.environment->getTrueTypeFont("face.ttf", kPixelSize);
    ASSERT_NE(font, nullptr);
    font->draw(L"Hg", {0, 0, 64, 64}, SColor(0xFFFFFFFF), false, false, nullptr);
    const vantor::video::CTextureManager& textures = *gui.device->getVideoDriver()->getTextureManager();
    EXPECT_GT(textures.getTextureCount(), 0);
    // Destroying the environment drops its cached fonts, but this one is still held by the test,
    // and glyph textures live as long as their font.
    gui.environment = nullptr;
    EXPECT_GT(textures.getTextureCount(), 0) << "a font handed out keeps its glyphs";
    EXPECT_GT(font->getTextDimension(L"Hg").Width, 0);
    font = nullptr;
    EXPECT_EQ(textures.getTextureCount(), 0);
}

} // namespace

/*
 * Checks rendered glyphs, text measures and drawing against a separate FreeType rendering of the
 * same font bytes, and checks how font faces open and share their library. The fixture makes
 * renderers over one recording driver and one atlas. Asking a renderer for a character's glyph
 * index also renders and caches its image, so tests ask for the index first and then read the
 * cached glyph, its atlas pixels or the draws the driver recorded. The face tests at the end use
 * no renderer and depend on no other face being alive when they count references.
 */
#include "HUD/CTTFFace.h"
#include "HUD/CTTFRenderer.h"
#include "HUD/GlyphAtlas.h"

#include "tests/src/HUD/TextTestSupport.h"
#include "tools/fonts/TestFonts.h"

#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::video::SColor;

// A file over the bytes whose reads fail (-1) from the offset on.
class FailingReadFile : public vantor::io::CMemoryReadFile {
public:
    // The offset counts bytes from the start of the file: 64 leaves the first 64 bytes readable, 0
    // leaves none.
    FailingReadFile(const std::string& bytes, int32_t failFrom)
        : CMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "failing.ttf", nullptr),
          m_failFrom(failFrom) {}
    int32_t read(void* buffer, int32_t count) override {
        // A read that would cross the offset fails as a whole instead of returning the part before
        // it, and the position stays put because the base read is not called. With an offset of
        // 64, reading 64 bytes from 0 succeeds (64 > 64 is false) and reading one more byte gives
        // -1.
        return getPos() + count > m_failFrom ? -1 : CMemoryReadFile::read(buffer, count);
    }

private:
    int32_t m_failFrom;
};

// Members are built in the order they are declared, and that order matters: the bytes must be
// loaded before the oracle takes them, and the driver must exist before the atlas gets its
// pointer.
class TTFRendererTest : public ::testing::Test {
protected:
    // Unsigned, so comparisons with the renderer's int results cast it where the types would
    // otherwise be mixed.
    static constexpr unsigned kPixelSize = 24;

    // Opens a new face over the fixture's bytes and attaches it to a new renderer, so two
    // renderers in one test share the atlas and driver but no face. The checks are EXPECTs because
    // a function that returns a value cannot use ASSERT; the renderer is returned even if one
    // fails.
    Ptr<CTTFRenderer> Renderer(int shadowOffset = 0, SColor shadowColor = SColor(0xFF000000u),
                               int outlineStrength = 0) {
        Ptr<CTTFFace> face(new CTTFFace);
        EXPECT_TRUE(face->Open(vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                                "face.ttf", false)));
        Ptr<CTTFRenderer> renderer(new CTTFRenderer(driver, &atlas));
        EXPECT_TRUE(renderer->Attach(face, kPixelSize, shadowOffset, shadowColor, outlineStrength,
                                     SColor(0xFFFFFFFFu)));
        return renderer;
    }
    // The atlas pixel of the glyph image at column i, row r as red, green, blue, alpha bytes.
    static std::array<uint8_t, 4> ImagePixel(const CTTFGlyph& glyph, int i, int r) {
        const vantor::video::ITexture& page = *glyph.region.texture;
        // Rows are taken as tightly packed, four bytes a pixel. On a page 512 wide, pixel (2, 1)
        // of an image at (10, 4) starts at byte ((4 + 1) * 512 + 10 + 2) * 4 = 10288.
        const uint8_t* p = page.getLevelClientData(0) +
                           (static_cast<size_t>(glyph.region.rect.y0 + r) * page.getWidth() + glyph.region.rect.x0 + i) * 4;
        // The page stores blue first, so bytes 2 and 0 change places to give red, green, blue,
        // alpha.
        return {p[2], p[1], p[0], p[3]};
    }
    // GetGlyphIndex is called for its side effect too: it caches the glyph, which lets the lookup
    // find a character asked for the first time.
    const CTTFGlyph& Normal(CTTFRenderer& renderer, uint32_t code) {
        return CTTFRenderer::FindGlyph(renderer.GetNormalGlyphs(), renderer.GetGlyphIndex(code));
    }

    std::string bytes = tools::ReadDejaVuSans();
    tests::FreeTypeOracle oracle{bytes};
    Ptr<tests::TextRecordingDriver> driver{new tests::TextRecordingDriver(nullptr)};
    GlyphAtlasManager atlas{driver.get(), {512, 256}};
};

TEST_F(TTFRendererTest, GlyphImagesAndAdvancesMatchFreeType) {
    // Without the font there is nothing to compare, so the test stops here with the path in its
    // message.
    ASSERT_FALSE(bytes.empty()) << tools::kDejaVuSansPath << " (fonts-dejavu-core) is missing";
    Ptr<CTTFRenderer> renderer = Renderer();
    // The set mixes a capital, a letter reaching below the baseline, a wide one, a tiny one and
    // one outside ASCII.
    for (const uint32_t code : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{'W'}, uint32_t{'.'}, uint32_t{0xE9}}) {
        SCOPED_TRACE(code);
        const tests::SOracleGlyph expected = oracle.Render(code, kPixelSize);
        const CTTFGlyph& glyph = Normal(*renderer, code);
        EXPECT_EQ(glyph.region.rect.x1 - glyph.region.rect.x0, expected.width);
        EXPECT_EQ(glyph.region.rect.y1 - glyph.region.rect.y0, expected.rows);
        EXPECT_EQ(glyph.left, expected.left);
        EXPECT_EQ(glyph.top, expected.top);
        // The advance is the bitmap's width plus its left bearing, not the advance stored in the
        // font: a bitmap 16 wide with a bearing of 1 advances by 17.
        EXPECT_EQ(renderer->GetAdvance(code), expected.width + expected.left);
        EXPECT_EQ(renderer->GetGlyphWidth(code), expected.width);
        // A white image whose alpha is the coverage.
        for (int r = 0; r < expected.rows; r += 3) {
            // Sampling every third row and second column is enough to catch a shifted or misread
            // image.
            for (int i = 0; i < expected.width; i += 2) {
                const std::array<uint8_t, 4> pixel = ImagePixel(glyph, i, r);
                ASSERT_EQ(pixel[3], expected.coverage[static_cast<size_t>(r * expected.width + i)]) << i << "," << r;
                // The AND is 255 only if all three colour bytes are 255, so one check covers them.
                ASSERT_EQ(pixel[0] & pixel[1] & pixel[2], 255);
            }
        }
    }
    renderer->SetLetterSpacing(3);
    const tests::SOracleGlyph a = oracle.Render('A', kPixelSize);
    EXPECT_EQ(renderer->GetAdvance('A'), a.width + a.left + 3);
    // A negative spacing is held at 0.
    renderer->SetLetterSpacing(-4);
    EXPECT_EQ(renderer->GetLetterSpacing(), 0);
}

TEST_F(TTFRendererTest, BlanksAndMissingCharactersAdvanceByTheirRules) {
    Ptr<CTTFRenderer> renderer = Renderer();
    // The table below needs a font that lacks both 0xE000 and 0x0900 but has the space, so the
    // cases are checked against the font first.
    ASSERT_EQ(oracle.Index(0xE000), 0u);
    ASSERT_EQ(oracle.Index(0x0900), 0u);
    ASSERT_NE(oracle.Index(' '), 0u);
    // A space takes half the pixel size plus the letter spacing, 12 + 2 = 14, unless a space width
    // is set, which replaces both: 7 stays 7 with a spacing of 2. 0x0900 follows the space's rule
    // although the font lacks it. Another missing character takes the full size plus spacing, 24 +
    // 3 = 27, and ignores the space width. Control codes advance by 0 whatever is set.
    const struct {
        uint32_t code;
        int spacing;
        int spaceWidth;
        int advance;
    } cases[] = {
        {' ', 0, 0, kPixelSize / 2}, {' ', 2, 0, kPixelSize / 2 + 2}, {' ', 2, 7, 7},
        {0x0900, 0, 0, kPixelSize / 2}, {0x0900, 0, 5, 5},
        {0xE000, 0, 0, kPixelSize}, {0xE000, 3, 9, kPixelSize + 3},
        {0x01, 3, 9, 0}, {0x1F, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // One renderer serves all cases, so both settings are written each time, zeros included,
        // or the previous case's would carry over.
        renderer->SetLetterSpacing(c.spacing);
        renderer->SetSpaceWidth(c.spaceWidth);
        EXPECT_EQ(renderer->GetAdvance(c.code), c.advance) << std::hex << c.code << " " << c.spacing;
    }
    // The space's empty bitmap still gets its (empty) place in the atlas.
    const CTTFGlyph& space = Normal(*renderer, ' ');
    EXPECT_NE(space.region.texture, nullptr);
    EXPECT_EQ(space.region.rect.x0, space.region.rect.x1);
    EXPECT_EQ(renderer->GetGlyphWidth(0xE000), static_cast<int>(kPixelSize));
    EXPECT_EQ(renderer->GetGlyphWidth(0x01), 0);
    EXPECT_EQ(renderer->GetGlyphIndex(0xE000), 0);
    EXPECT_TRUE(renderer->GetNormalGlyphs().count(0) == 0) << "nothing cached for a missing character";
}

TEST_F(TTFRendererTest, AShadowWidensTheImageAndSitsUnderTheGlyph) {
    const SColor shadow(10, 20, 30, 255);
    Ptr<CTTFRenderer> renderer = Renderer(2, shadow);
    const tests::SOracleGlyph expected = oracle.Render('A', kPixelSize);
    const CTTFGlyph& glyph = Normal(*renderer, 'A');
    // The image grows by the shadow's offset, 2, in both directions.
    ASSERT_EQ(glyph.region.rect.x1 - glyph.region.rect.x0, expected.width + 2);
    ASSERT_EQ(glyph.region.rect.y1 - glyph.region.rect.y0, expected.rows + 2);
    // Gives 0 outside the bitmap, so the loops may run over the two extra rows and columns, and
    // the shadow's shifted lookups may go negative.
    const auto coverage = [&](int i, int r) -> uint32_t {
        return i < 0 || r < 0 || i >= expected.width || r >= expected.rows
                   ? 0
                   : expected.coverage[static_cast<size_t>(r * expected.width + i)];
    };
    int shadowOnly = 0;
    int composited = 0;
    for (int r = 0; r < expected.rows + 2; ++r) {
        for (int i = 0; i < expected.width + 2; ++i) {
            const uint32_t c = coverage(i, r);
            // The shadow is the same bitmap moved 2 right and 2 down, so its coverage here comes
            // from 2 pixels up and left.
            const uint32_t under = coverage(i - 2, r - 2);
            const std::array<uint8_t, 4> pixel = ImagePixel(glyph, i, r);
            if (c == 0 && under != 0) {
                // Only the shadow: its colour at half the coverage.
                ASSERT_EQ(pixel, (std::array<uint8_t, 4>{10, 20, 30, static_cast<uint8_t>(under / 2)}));
                ++shadowOnly;
            } else if (c != 0 && under != 0 && composited < 3) {
                // White over the shadow: alpha v = c + (255 - c) a / 255, each colour (255 c + u t / 255) / v.
                const uint32_t a = under / 2;
                // With c = 100 and under = 200: a = 100, u = 155 * 100 = 15500, v = 100 + 60 =
                // 160, and red is (25500 + 607) / 160 = 163. Each division truncates, so the order
                // of the operations matters to match exactly. v cannot be 0 because c is not.
                const uint32_t u = (255 - c) * a;
                const uint32_t v = c + u / 255;
                const std::array<uint8_t, 4> blended = {static_cast<uint8_t>((c * 255 + u * 10 / 255) / v),
                                                        static_cast<uint8_t>((c * 255 + u * 20 / 255) / v),
                                                        static_cast<uint8_t>((c * 255 + u * 30 / 255) / v),
                                                        static_cast<uint8_t>(v)};
                EXPECT_EQ(pixel, blended) << i << "," << r;
                ++composited;
            }
        }
    }
    // These counts keep the test from passing when the loops met no pixel of one kind.
    EXPECT_GT(shadowOnly, 10);
    EXPECT_EQ(composited, 3);
}

TEST_F(TTFRendererTest, OutlineGlyphsAreEmboldenedCopiesMadeOnlyWithAStrength) {
    Ptr<CTTFRenderer> plain = Renderer();
    // The returned index is not needed; the call puts the glyph in the cache.
    plain->GetGlyphIndex('H');
    plain->GetGlyphIndex('i');
    EXPECT_EQ(plain->GetNormalGlyphs().size(), 2u);
    EXPECT_TRUE(plain->GetOutlineGlyphs().empty());

    Ptr<CTTFRenderer> outlined = Renderer();
    // The outline is set before any character is asked for, so the first request already makes
    // both copies.
    outlined->SetOutline(8, SColor(0xFF000000u));
    // The strength is kept multiplied by the pixel size: 8 * 24 = 192. The oracle below emboldens
    // by the same amount.
    EXPECT_EQ(outlined->GetOutlineStrength(), 8 * static_cast<int>(kPixelSize));
    const int index = outlined->GetGlyphIndex('H');
    EXPECT_EQ(outlined->GetOutlineGlyphs().size(), 1u);
    const tests::SOracleGlyph bold = oracle.Render('H', kPixelSize, 8 * kPixelSize);
    // Outline glyphs are found by the same index as the normal ones, but in their own map.
    const CTTFGlyph& glyph = CTTFRenderer::FindGlyph(outlined->GetOutlineGlyphs(), index);
    EXPECT_EQ(glyph.region.rect.x1 - glyph.region.rect.x0, bold.width);
    EXPECT_EQ(glyph.region.rect.y1 - glyph.region.rect.y0, bold.rows);
    // Shows that this strength really widens the letter; otherwise a plain copy would pass the
    // size checks above.
    EXPECT_GT(bold.width, oracle.Render('H', kPixelSize).width);
    // The normal glyph is still the plain one.
    EXPECT_EQ(outlined->GetGlyphWidth('H'), oracle.Render('H', kPixelSize).width);
}

TEST_F(TTFRendererTest, StringsMeasureByTheirAdvances) {
    Ptr<CTTFRenderer> renderer = Renderer();
    const int h = renderer->GetAdvance('H');
    const int i = renderer->GetAdvance('i');
    EXPECT_EQ(renderer->GetDimension("Hi"), (vantor::core::dimension2d<int>{h + i, kPixelSize}));
    EXPECT_EQ(renderer->GetDimension(U"Hi"), (vantor::core::dimension2d<int>{h + i, kPixelSize}));
    // A null string measures like an empty one, no width but still one line high. The cast picks
    // the char32_t overload.
    EXPECT_EQ(renderer->GetDimension(static_cast<const char32_t*>(nullptr)),
              (vantor::core::dimension2d<int>{0, kPixelSize}));
    EXPECT_EQ(renderer->GetMaxGlyphWidth("iHi"), renderer->GetGlyphWidth('H'));
    EXPECT_EQ(renderer->GetMaxGlyphWidth(U""), 0);
    // A character owns its right edge. If H advanced by 18 and i by 7, x from 0 to 18 would give
    // 0, 19 to 25 would give 1, and 26 would be past the end, -1.
    const struct {
        int x;
        int index;
    } positions[] = {{0, 0}, {1, 0}, {h, 0}, {h + 1, 1}, {h + i, 1}, {h + i + 1, -1}};
    for (const auto& p : positions) {
        EXPECT_EQ(renderer->GetCharacterAt("Hi", p.x), p.index) << p.x;
        EXPECT_EQ(renderer->GetCharacterAt(U"Hi", p.x), p.index) << p.x;
    }
}

TEST_F(TTFRendererTest, DrawingPlacesTheAtlasImageByTheBearingsAndFades) {
    Ptr<CTTFRenderer> renderer = Renderer();
    const CTTFGlyph& glyph = Normal(*renderer, 'g');
    const SkylineBinPack::Rect& image = glyph.region.rect;
    const int w = image.x1 - image.x0;
    const int h = image.y1 - image.y0;
    // Emptied so that the indices below count from the first DrawGlyph.
    driver->draws.clear();
    renderer->DrawGlyph(glyph, {100, 50}, nullptr, SColor(0x80FF0000u), false, 1.0f);
    // Stays on for the rest of the draws, so the first one alone has its alpha forced to opaque.
    renderer->SetUseAlpha(1);
    renderer->DrawGlyph(glyph, {100, 50}, nullptr, SColor(0x80FF0000u), false, 2.0f);
    const vantor::core::rect<int> clip(0, 0, 200, 100);
    // 3 pixels from the left edge of the clip: faded to 3 / (1.5 w).
    renderer->DrawGlyph(glyph, {3 - glyph.left, 50}, &clip, SColor(0xC8FFFFFFu), true, 1.0f);
    SColor corners[4] = {SColor(0xFF0000FFu), SColor(0xFF00FF00u), SColor(0xFFFF0000u), SColor(0x80FFFFFFu)};
    renderer->DrawGlyphGradient(glyph, {10, 10}, &clip, corners, false, 1.0f);
    // No glyph is cached under -5, and what the lookup returns then draws nothing: five calls
    // leave four draws.
    renderer->DrawGlyph(CTTFRenderer::FindGlyph(renderer->GetNormalGlyphs(), -5), {0, 0}, nullptr, SColor(), false, 1);
    ASSERT_EQ(driver->draws.size(), 4u);

    const auto& opaque = driver->draws[0];
    const float x = static_cast<float>(100 + glyph.left);
    // The position given is the top of the line. The baseline lies one pixel size below it and the
    // image starts its top bearing above that: with a top of 13, y is 50 + 24 - 13 = 61.
    const float y = static_cast<float>(50 + static_cast<int>(kPixelSize) - glyph.top);
    EXPECT_EQ(opaque.destination, (vantor::core::rect<float>(x, y, x + w, y + h)));
    EXPECT_EQ(opaque.source, (vantor::core::rect<int>(image.x0, image.y0, image.x1, image.y1)));
    EXPECT_EQ(opaque.colors[0].color, 0xFFFF0000u) << "alpha off: opaque";
    EXPECT_FALSE(opaque.clip.has_value());

    const auto& scaled = driver->draws[1];
    // The scale applies to the bearings and the size but not to the position: with the same top of
    // 13, y is 50 + 2 * 11 = 72.
    const float x2 = static_cast<float>(100 + 2 * glyph.left);
    const float y2 = static_cast<float>(50 + 2 * (static_cast<int>(kPixelSize) - glyph.top));
    EXPECT_EQ(scaled.destination, (vantor::core::rect<float>(x2, y2, x2 + 2 * w, y2 + 2 * h)));
    EXPECT_EQ(scaled.colors[2].color, 0x80FF0000u);

    const auto& faded = driver->draws[2];
    // 0xC8 is 200. For an image 12 wide the fade is 3 / 18, which gives 33 after truncation.
    EXPECT_EQ(faded.colors[3].getAlpha(), static_cast<uint32_t>(200.0f * (3.0f / (1.5f * w))));
    EXPECT_EQ(faded.clip, clip);

    const auto& gradient = driver->draws[3];
    EXPECT_EQ(gradient.colors[0].color, 0xFF0000FFu);
    EXPECT_EQ(gradient.colors[2].color, 0xFFFF0000u);
    EXPECT_EQ(gradient.colors[3].color, 0x80FFFFFFu);
    EXPECT_EQ(corners[3].color, 0x80FFFFFFu) << "the caller's colours are left alone";
}

TEST(TTFFaceTest, FacesShareOneLibraryAndGoInEitherOrder) {
    const std::string bytes = tools::ReadDejaVuSans();
    // Runs once for each order of release, since the library has to outlive whichever face goes
    // first.
    for (const bool firstGoesFirst : {true, false}) {
        Ptr<CTTFFace> first(new CTTFFace);
        Ptr<CTTFFace> second(new CTTFFace);
        ASSERT_NE(CTTFLibrary::Current(), nullptr);
        EXPECT_EQ(first->GetLibrary(), second->GetLibrary());
        // One reference for each living face; Current() itself adds none to the count.
        EXPECT_EQ(CTTFLibrary::Current()->getReferenceCount(), 2);
        EXPECT_TRUE(first->Open(vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                                 "a.ttf", false)));
        EXPECT_TRUE(second->Open(vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                                  "b.ttf", false)));
        (firstGoesFirst ? first : second) = nullptr;
        EXPECT_EQ(CTTFLibrary::Current()->getReferenceCount(), 1);
        (firstGoesFirst ? second : first) = nullptr;
        // The last face takes the library with it, so the second round starts without one.
        EXPECT_EQ(CTTFLibrary::Current(), nullptr);
    }
}

TEST(TTFFaceTest, UnreadableFilesFailToOpenCleanly) {
    const std::string bytes = tools::ReadDejaVuSans();
    // The first two cases hold bytes that are no font, the last two a real font whose reads break
    // off, so both parsing and reading failures are covered.
    const struct {
        const char* name;
        Ptr<vantor::io::IReadFile> file;
    } cases[] = {
        {"not a font", vantor::io::createMemoryReadFile("not a font", 10, "text.ttf", false)},
        {"empty", vantor::io::createMemoryReadFile("", 0, "empty.ttf", false)},
        {"reads fail after the header", Ptr<vantor::io::IReadFile>(new FailingReadFile(bytes, 64))},
        {"reads fail at once", Ptr<vantor::io::IReadFile>(new FailingReadFile(bytes, 0))},
    };
    for (const auto& c : cases) {
        Ptr<CTTFFace> face(new CTTFFace);
        EXPECT_FALSE(face->Open(c.file)) << c.name;
        // A failed open must leave no half-made face behind.
        EXPECT_EQ(face->GetFace(), nullptr) << c.name;
    }
    Ptr<CTTFFace> face(new CTTFFace);
    EXPECT_FALSE(face->Open(nullptr));
}

} // namespace

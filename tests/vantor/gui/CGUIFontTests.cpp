/*
 * Checks how a bitmap font finds its glyphs, measures text and draws it, with pages generated in
 * memory. A page reaches the font as a BMP file, as an image handed to loadTexture, or through an
 * XML description that names its pages and characters. Results are read from the sprite bank, the
 * text measurements, the recorded draws and the captured log. A font needs a name not yet taken in
 * its environment, because a second font under the same name gets no sprite bank; the tests vary
 * the names for this reason.
 */
#include "vantor/gui/CGUIFont.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "tools/vantor/BitmapFontWriter.h"
#include "tools/vantor/BmpFileWriter.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/video/CImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using tools::BitmapFontWriter;
using vantor::Ptr;
using vantor::core::dimension2d;
using vantor::core::rect;
using vantor::gui::CGUIFont;
using namespace vantor::video;

constexpr const char* kMissingCorners =
    "Either no upper or lower corner pixels in the font file. If this font was made using the newly font tool, "
    "please load the XML file instead. If not, the font may be corrupted.";
constexpr const char* kUnequalCorners =
    "The amount of upper corner pixels and the lower corner pixels is not equal, font file may be corrupted.";

// Three glyphs: the space (2 wide), "!" (1 wide) and '"' (3 wide), all 4 high.
BitmapFontWriter threeGlyphs() {
    BitmapFontWriter writer;
    writer.glyphs = {{"..", "..", "..", ".."}, {"#", "#", ".", "#"}, {"#.#", "#.#", "...", "..."}};
    return writer;
}

Ptr<CImage> imageOf(const BitmapFontWriter& writer, E_PIXEL_FORMAT format) {
    std::vector<uint32_t> pixels = writer.pixels();
    for (uint32_t& pixel : pixels) {
        pixel = __builtin_bswap32(pixel); // A8R8G8B8 lies in memory as the bytes A, R, G, B
    }
    const dimension2d<uint32_t> size(static_cast<uint32_t>(writer.imageWidth()),
                                     static_cast<uint32_t>(writer.imageHeight()));
    const Ptr<CImage> argb(new CImage(EPF_A8R8G8B8, size, pixels.data(), false, false));
    return format == EPF_A8R8G8B8 ? argb : Ptr<CImage>(new CImage(format, argb.get()));
}

class CGUIFontTest : public ::testing::Test {
protected:
    Ptr<CGUIFont> makeFont(const char* name) { return new CGUIFont(gui.environment.get(), name); }
    // Looks for the whole text at level 3 over all that was captured so far, so a message from an
    // earlier step of the test also counts unless the sink is cleared.
    bool logged(const std::string& text) const {
        return std::any_of(sink->messages.begin(), sink->messages.end(),
                           [&](const auto& message) { return message.text == text && message.level == 3; });
    }
    std::vector<tests::Recording2DDriver::SDraw>& draws() { return gui.device->recorder->draws; }
    std::map<std::string, std::string>& files() { return gui.device->files->files; }

    vantor::testing::ScopedCapturingLogSink sink;
    tests::gui::GUITestEnvironment gui;
};

TEST_F(CGUIFontTest, AMarkedBitmapLoadsItsGlyphsInMarkerOrder) {
    files()["fonts/small.bmp"] = threeGlyphs().writeBmp();
    const Ptr<CGUIFont> font = makeFont("fonts/small.bmp");
    ASSERT_TRUE(font->load("fonts/small.bmp"));
    EXPECT_EQ(font->getSpriteBank()->getSprites().size(), 3u);
    // A glyph's rectangle runs from its opening marker to its closing one, so it is one pixel
    // larger each way than the art: the 3 x 4 quote mark, starting at x = 7, ends at 11 and 5.
    EXPECT_EQ(font->getSpriteBank()->getRects()[2], rect<int32_t>(7, 0, 11, 5));
    EXPECT_EQ(font->getLineHeight(), 5);
    // Glyph rectangles are 3, 2 and 4 wide; "A" is not in the font and measures as the space.
    EXPECT_EQ(font->getTextDimension(L" !\""), dimension2d<int32_t>(9, 5));
    EXPECT_EQ(font->getTextDimension(L"A"), dimension2d<int32_t>(3, 5));
    EXPECT_EQ(font->getTextDimension(L""), dimension2d<int32_t>(0, 5));
    EXPECT_EQ(font->getFontType(), vantor::gui::GUI_FONT_TYPE_BITMAP);

    font->setKerningWidth(1);
    // With kerning 1, the mark moves the pen by 2 + 1 from 10 to 13, and the line feed, measured
    // as the space, by 3 + 1 to 17; Y stays at 20 because draw does not break lines.
    font->draw(L"!\n\"", {10, 20, 100, 100}, SColor(0xFFFFFFFF), false, false, nullptr);
    ASSERT_EQ(draws().size(), 3u);
    const float expectedX[] = {10, 13, 17}; // each advance is width + kerning; the line feed draws as a space
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws()[i].destination.UpperLeftCorner.X, expectedX[i]);
        EXPECT_EQ(draws()[i].destination.UpperLeftCorner.Y, 20.0f);
    }
    EXPECT_EQ(draws()[0].source, rect<int32_t>(4, 0, 6, 5));
}

TEST_F(CGUIFontTest, EveryReadableFormatLoadsAndOthersAreRefused) {
    const struct {
        E_PIXEL_FORMAT format;
        bool loads;
    } cases[] = {{EPF_R5G6B5, true},   {EPF_A1R5G5B5, true}, {EPF_R5G5B5A1, true}, {EPF_R8G8B8, true},
                 {EPF_A8R8G8B8, true}, {EPF_B8G8R8A8, true}, {EPF_R8G8B8A8, true}, {EPF_L8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string name = "font" + std::to_string(c.format);
        const Ptr<CGUIFont> font = makeFont(name.c_str());
        EXPECT_EQ(font->loadTexture(imageOf(threeGlyphs(), c.format), name.c_str()), c.loads);
        // A width of 9 (3 + 2 + 4) shows that the marker colours were still told apart after
        // conversion; a refused font measures 0 wide.
        EXPECT_EQ(font->getTextDimension(L" !\"").Width, c.loads ? 9 : 0);
    }
    EXPECT_TRUE(logged("CGUIFont::loadTexture : unsupported image type"));
}

TEST_F(CGUIFontTest, BadMarkersFailOrWarn) {
    BitmapFontWriter alike = threeGlyphs();
    alike.lowerRightColor = alike.upperLeftColor;
    EXPECT_FALSE(makeFont("alike")->loadTexture(imageOf(alike, EPF_A8R8G8B8), "alike"));
    EXPECT_TRUE(logged(kMissingCorners));

    BitmapFontWriter extra = threeGlyphs();
    extra.extraUpperLeft = true;
    const Ptr<CGUIFont> font = makeFont("extra");
    EXPECT_TRUE(font->loadTexture(imageOf(extra, EPF_A8R8G8B8), "extra"));
    EXPECT_TRUE(logged(kUnequalCorners));
    EXPECT_EQ(font->getTextDimension(L"\"").Width, 4);

    // A closing marker before any opening one (pixel 0 keyed to a colour found nowhere else).
    Ptr<CImage> closingFirst = imageOf(threeGlyphs(), EPF_A8R8G8B8);
    static_cast<uint32_t*>(closingFirst->getData())[0] = 0xFF123456;
    // The first font here logged the same message, so it is cleared to make the check below count
    // for this font alone.
    sink->messages.clear();
    EXPECT_FALSE(makeFont("closing")->loadTexture(closingFirst, "closing"));
    EXPECT_TRUE(logged(kMissingCorners));

    const dimension2d<uint32_t> tiny(2, 1);
    uint32_t twoPixels[2] = {};
    EXPECT_FALSE(makeFont("tiny")->loadTexture(new CImage(EPF_A8R8G8B8, tiny, twoPixels, false, false), "tiny"));
    EXPECT_TRUE(logged("Could not lock texture while preparing texture for a font."));
    EXPECT_FALSE(makeFont("none")->loadTexture(nullptr, "none"));
}

// A tiny run-length bitmap may declare millions of pixels of one colour: marker pixels that can never pair
// store no rectangles, and the font is refused as one without corners.
TEST_F(CGUIFontTest, MarkersThatCannotPairStoreNoRectangles) {
    // 1280 x 3328 is over four million pixels, all of one colour, so the keys match every pixel
    // and each could pass for an opening marker.
    tools::BmpFileWriter huge(1280, 3328, 8, {});
    huge.compression = 1;
    huge.palette = {0x000000};
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    huge.data = std::string("\x00\x01", 2); // end of bitmap: every pixel index 0
    files()["fonts/huge.bmp"] = huge.write();
    ASSERT_LT(files()["fonts/huge.bmp"].size(), 64u);
    const Ptr<CGUIFont> font = makeFont("fonts/huge.bmp");
    EXPECT_FALSE(font->load("fonts/huge.bmp"));
    EXPECT_TRUE(logged(kMissingCorners));
    EXPECT_TRUE(font->getSpriteBank()->getRects().empty());
    EXPECT_TRUE(font->getSpriteBank()->getSprites().empty());

    // Keys, 1,000 upper-left corners and one lower-right corner: one glyph, one rectangle.
    std::vector<uint32_t> pixels(1004, 0xFF0000FF);
    // Pixel 0 sets the opening colour, pixel 1 the closing colour and pixel 2 a third key. Pixels
    // 3 to 1002 repeat the opening colour, and pixel 1003 is the one closing marker after the
    // keys.
    pixels[1] = 0xFF00FF00;
    pixels[2] = 0xFFFF0000;
    pixels[1003] = 0xFF00FF00;
    const Ptr<CGUIFont> one = makeFont("one");
    EXPECT_TRUE(one->loadTexture(new CImage(EPF_A8R8G8B8, dimension2d<uint32_t>(1004, 1), pixels.data(), false, false),
                                 "one"));
    EXPECT_TRUE(logged(kUnequalCorners));
    ASSERT_EQ(one->getSpriteBank()->getRects().size(), 1u);
    // Pixel 0 is itself the first opening marker, so the rectangle starts there; both markers lie
    // on row 0, which leaves it no height.
    EXPECT_EQ(one->getSpriteBank()->getRects()[0], rect<int32_t>(0, 0, 1003, 0));
    EXPECT_EQ(one->getSpriteBank()->getSprites().size(), 1u);
}

// Puts a white page next to the XML file, so the XML can name it without its folder.
class CGUIFontXmlTest : public CGUIFontTest {
protected:
    CGUIFontXmlTest() {
        files()["fonts/page.bmp"] = tools::BmpFileWriter(16, 8, 24, std::vector<uint32_t>(16 * 8, 0xFFFFFF)).write();
    }
    // The XML must be in the file map before the reader is created. The load result is checked in
    // here, so a caller gets a font back even when the load was meant to fail.
    Ptr<CGUIFont> loadXml(const std::vector<BitmapFontWriter::Page>& pages,
                          const std::vector<BitmapFontWriter::Character>& characters, bool expectLoaded = true,
                          const char* name = "fonts/font.xml") {
        files()[name] = BitmapFontWriter::writeXml(pages, characters);
        const Ptr<CGUIFont> font = makeFont(name);
        const Ptr<vantor::io::IXMLReaderWide> xml = gui.device->getFileSystem()->createWideXMLReader(name);
        EXPECT_EQ(font->load(xml.get(), name), expectLoaded);
        return font;
    }
};

TEST_F(CGUIFontXmlTest, CharactersKeepTheirFirstDefinitionAndMissingOnesUseTheSpace) {
    const std::string workingDirectory = gui.device->getFileSystem()->getWorkingDirectory();
    // The second A adds a sprite but does not replace the first; its height of 9 still sets the
    // line height. B is 2 wide with 1 and 2 of spacing, 5 in all, and its doubled comma is
    // tolerated.
    const Ptr<CGUIFont> font = loadXml({{"page.bmp", 0, std::nullopt}}, {{"A", "0, 0, 4, 6"},
                                                                         {"A", "0,0,9,9"},
                                                                         {std::nullopt, "0, 0, 15, 6"},
                                                                         {"B", "8,,  0, 10, 6", 1, 2},
                                                                         {" ", "4, 0, 7, 6"}});
    EXPECT_EQ(gui.device->getFileSystem()->getWorkingDirectory(), workingDirectory);
    EXPECT_EQ(font->getSpriteBank()->getSprites().size(), 4u) << "the element without a character is skipped";
    EXPECT_EQ(font->getSpriteBank()->getTextureCount(), 1u);
    EXPECT_NE(font->getSpriteBank()->getTexture(0), nullptr);
    EXPECT_EQ(font->getLineHeight(), 9);
    // CR LF counts as one break and LF CR as two, giving 2 and 3 lines of 9; the width is that of
    // the widest line, 4 + 5 = 9 for AB.
    const struct {
        const wchar_t* text;
        dimension2d<int32_t> size;
    } cases[] = {{L"A", {4, 9}},       {L"Z", {3, 9}},       {L"B", {5, 9}},
                 {L"A\r\nA", {4, 18}}, {L"A\n\rA", {4, 27}}, {L"AB\rA", {9, 18}}};
    for (const auto& c : cases) {
        EXPECT_EQ(font->getTextDimension(c.text), c.size) << static_cast<int>(c.text[1]);
    }
    EXPECT_EQ(font->getKerningWidth(L"B", L"B"), 3);
    EXPECT_EQ(font->getKerningWidth(L"B", nullptr), 2);
    // Sprites were added in the order A, A, B, space, so the space that replaces Z has index 3.
    EXPECT_EQ(font->getSpriteIndex(L"Z"), 3u);

    // A ends at 4 and B at 9, both ends inclusive; a position left of the text gives the first
    // character, one past it gives -1.
    const struct {
        const wchar_t* text;
        int32_t pixelX;
        int32_t index;
    } hits[] = {{L"AB", -5, 0}, {L"AB", 4, 0}, {L"AB", 5, 1}, {L"AB", 9, 1}, {L"AB", 10, -1}, {L"", 0, -1}};
    for (const auto& hit : hits) {
        EXPECT_EQ(font->getCharacterIndexAt(hit.text, hit.pixelX), hit.index) << hit.pixelX;
    }

    font->draw(L"A", {0, 0, 20, 20}, SColor(0xFFFFFFFF), true, true, nullptr);
    ASSERT_EQ(draws().size(), 1u);
    // Centred: (20 - 4) / 2 = 8 across and (20 - 9) / 2 = 5 down, with the half dropped.
    EXPECT_EQ(draws()[0].destination.UpperLeftCorner, vantor::core::vector2d<float>(8, 5));
}

TEST_F(CGUIFontXmlTest, PagesAreCappedAndAMissingPageAbortsTheLoad) {
    // The page index of two thousand million does not size the texture list, which ends up with
    // one entry for each of the two pages.
    const Ptr<CGUIFont> capped =
        loadXml({{"page.bmp", 0, std::nullopt}, {"page.bmp", 2000000000, std::string("False")}},
                {{"A", "0, 0, 4, 6", 0, 0, 1}, {"W", "99999999999, 0, 1, 6", 2147483647}});
    EXPECT_EQ(capped->getSpriteBank()->getTextureCount(), 2u);
    // Coordinates and spaces are held to 65535, so sums over a text stay exact: 65535 + (1 - 65535) each.
    EXPECT_EQ(capped->getTextDimension(L"WWW").Width, 3);

    const Ptr<CGUIFont> missing =
        loadXml({{"absent.bmp", 0, std::nullopt}}, {{"A", "0, 0, 4, 6"}}, false, "fonts/missing.xml");
    EXPECT_TRUE(logged("Unable to load all textures in the font, aborting"));

    // A second font of a taken name gets no sprite bank and cannot load.
    const Ptr<CGUIFont> again = makeFont("fonts/font.xml");
    EXPECT_EQ(again->getSpriteBank(), nullptr);
    EXPECT_FALSE(again->load("fonts/page.bmp"));
}

} // namespace

/*
 * Rasterises the glyphs of a TrueType face into textures and draws or measures a line of text with
 * them. Text in either encoding first becomes a list of codes, which the private workers share, so
 * wide and UTF-8 calls give their results in the same way. For each code glyphIndex finds the
 * glyph, ensureGlyph fills its record on first use, and advanceOf moves the pen. The attach call
 * must come first: it sizes the two record lists, and while they are empty nothing is drawn and
 * sizes are zero. Measuring fills the same caches as drawing, so it too can create textures.
 */
#include "vantor/gui/CGUITTFont.h"

#include "vantor/core/iterateUTF8String.h"
#include "vantor/video/CImage.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/ITexture.h"

#include <ft2build.h>
#include FT_BITMAP_H

#include <algorithm>
#include <cstdio>

namespace vantor::gui {
namespace {

constexpr FT_Int32 kAntiAliasedLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;                    // 0x0A
constexpr FT_Int32 kMonochromeLoadFlags = FT_LOAD_MONOCHROME | FT_LOAD_RENDER | FT_LOAD_NO_BITMAP |   //
                                          FT_LOAD_NO_HINTING;                                         // 0x100E
// FreeType's 1/64-pixel units: the monochrome outline is emboldened by an eighth of a pixel.
constexpr FT_Pos kMonochromeOutlineStrength = 8;

// The smallest power of two strictly above n (1 for 0).
int32_t powerAbove(int32_t n) {
    // An exact power is doubled: 15 gives 16, but 16 gives 32. An anti-aliased glyph with ink
    // therefore has at least one empty column and row in its texture.
    int32_t side = 1;
    while (side <= n) {
        side <<= 1;
    }
    return n == 0 ? 1 : side;
}

// The smallest power of two at least n (1 for 0 and 1).
int32_t powerAtLeast(int32_t n) {
    // An exact power is kept here: 16 stays 16 and 17 gives 32, so a monochrome glyph may fill its
    // texture to the edge.
    int32_t side = 1;
    while (side < n) {
        side <<= 1;
    }
    return side;
}

// One code for each wchar_t before the terminator. Null gives an empty list, the same as an empty
// string, so callers need no check of their own.
std::vector<uint32_t> codesOf(const wchar_t* text) {
    std::vector<uint32_t> codes;
    for (; text != nullptr && *text != 0; ++text) {
        codes.push_back(static_cast<uint32_t>(*text));
    }
    return codes;
}

// The loop has no step of its own: it relies on iterateUTF8String moving the pointer past the
// bytes it has decoded. Null gives an empty list.
std::vector<uint32_t> codesOfUTF8(const char* text) {
    std::vector<uint32_t> codes;
    while (text != nullptr && *text != 0) {
        codes.push_back(core::iterateUTF8String(text));
    }
    return codes;
}

// Makes a square texture from side * side pixels in the given format. Null, when there is no
// texture manager or the image or texture fails, is a valid result: makeGlyph stores it and
// drawGlyph passes over it.
Ptr<video::ITexture> addGlyphTexture(video::IVideoDriver& driver, const char* name, video::E_PIXEL_FORMAT format,
                                     int32_t side, void* pixels) {
    video::CTextureManager* textures = driver.getTextureManager();
    if (textures == nullptr) {
        return nullptr;
    }
    const Ptr<video::CImage> image = video::createImage(
        format, {static_cast<uint32_t>(side), static_cast<uint32_t>(side)}, pixels, false, false);
    if (image == nullptr) {
        return nullptr;
    }
    Ptr<video::ITexture> texture = textures->addTextureFromImage(name, image, false).texture;
    if (texture != nullptr) {
        // Glyphs are drawn pixel for pixel: filtering would spread their ink onto the neighbouring pixels.
        texture->setMinFilter(video::ETFT_NEAREST);
        texture->setMagFilter(video::ETFT_NEAREST);
    }
    return texture;
}

} // namespace

CGUITTFont::CGUITTFont(const Ptr<video::IVideoDriver>& driver) : Driver(driver) {}

// The glyph textures go while the driver reference is still held. Called from a destructor,
// clearGlyphs runs this class's version even if a derived class overrides it.
CGUITTFont::~CGUITTFont() {
    clearGlyphs();
    Face = nullptr;
    Driver = nullptr;
}

bool CGUITTFont::attach(const Ptr<CGUITTFace>& face, uint32_t pixelSize, int32_t outlineStrength,
                        video::SColor outlineColor) {
    if (Driver == nullptr || face == nullptr || face->face() == nullptr) {
        return false;
    }
    // A glyph's texture side is at most twice its pixel size: keep it within what the driver can make.
    const uint32_t largest = std::min(Driver->getMaxTextureSize().Width, Driver->getMaxTextureSize().Height);
    // With a largest side of 2048, a request for 3000 pixels becomes 1024. A reported side below 2
    // leaves the size as asked.
    if (largest >= 2 && pixelSize > largest / 2) {
        pixelSize = largest / 2;
    }
    Face = face;
    clearGlyphs();
    // Each glyph gets its record now, though still without pixels, so ensureGlyph can fill one in
    // place and the lists never grow while text is drawn. A negative glyph count is taken as zero.
    const size_t count = static_cast<size_t>(std::max<FT_Long>(face->face()->num_glyphs, 0));
    Glyphs.assign(count, CGUITTGlyph{});
    OutlineGlyphs.assign(count, CGUITTGlyph{});
    for (CGUITTGlyph& record : Glyphs) {
        record.PixelSize = pixelSize;
    }
    // The strength is stored as given, in 1/64 pixel, while setOutline multiplies its factor by
    // the pixel size first. All outline records share one strength, which lets drawCodes judge by
    // the first.
    for (CGUITTGlyph& record : OutlineGlyphs) {
        record.PixelSize = pixelSize;
        record.OutlineStrength = outlineStrength;
        record.OutlineColor = outlineColor;
    }
    return true;
}

// Empties the lists as well as the textures. The pixel size lives in the records, so getPixelSize
// then returns 0 and the font needs a new attach before it draws again.
void CGUITTFont::clearGlyphs() {
    for (std::vector<CGUITTGlyph>* list : {&Glyphs, &OutlineGlyphs}) {
        for (CGUITTGlyph& record : *list) {
            record.Cached = false;
            if (record.Texture != nullptr) {
                video::releaseTextureReference(record.Texture);
            }
            if (record.Texture16 != nullptr) {
                video::releaseTextureReference(record.Texture16);
            }
        }
        list->clear();
    }
}

void CGUITTFont::setOutline(int32_t factor, video::SColor color) {
    if (Face == nullptr || OutlineGlyphs.empty()) {
        return;
    }
    // The outline grows with the font: factor 4 at 16 pixels gives 64, which is one whole pixel.
    // Factor 0 turns the outline pass off.
    const int32_t strength = factor * static_cast<int32_t>(getPixelSize());
    for (CGUITTGlyph& record : OutlineGlyphs) {
        record.OutlineStrength = strength;
        record.OutlineColor = color;
    }
}

// Returns 0 for a character the face does not map, which is also FreeType's answer. Callers take 0
// as "no glyph": nothing is drawn for it and advanceOf picks a substitute width. Other results are
// one above the record's place in the lists.
uint32_t CGUITTFont::glyphIndex(uint32_t character) const {
    if (Face == nullptr || Face->face() == nullptr) {
        return 0;
    }
    const uint32_t glyph = FT_Get_Char_Index(Face->face(), character);
    return glyph <= Glyphs.size() ? glyph : 0;
}

void CGUITTFont::ensureGlyph(uint32_t glyph) const {
    if (glyph == 0 || glyph > Glyphs.size()) {
        return;
    }
    CGUITTGlyph& record = Glyphs[glyph - 1];
    if (!record.Cached) {
        makeGlyph(glyph, record, false);
    }
    // The outline has its own Cached flag, so switching an outline on later rasterises just the
    // outline record and leaves the main one alone.
    CGUITTGlyph& outline = OutlineGlyphs[glyph - 1];
    if (outline.OutlineStrength != 0 && !outline.Cached) {
        makeGlyph(glyph, outline, true);
    }
}

// Rasterises one glyph twice, anti-aliased and then monochrome, into the two halves of the record.
// The face has a single glyph slot that each FT_Load_Glyph overwrites, so the placement and pixels
// of the first pass must be copied out before the second load.
void CGUITTFont::makeGlyph(uint32_t glyph, CGUITTGlyph& record, bool outline) const {
    const FT_Face face = Face->face();
    const FT_Library library = Face->library();
    // The pixel size is state of the face, and fonts of other sizes may share that face, so it is
    // set again before each glyph. Width 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, record.PixelSize);
    char name[128];

    if (FT_Load_Glyph(face, glyph, kAntiAliasedLoadFlags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        if (outline) {
            // FT_Bitmap_Embolden may replace the bitmap's buffer, so the slot must own it first.
            // Emboldening comes before the size is read below, so Width and Rows include the
            // growth.
            FT_GlyphSlot_Own_Bitmap(slot);
            FT_Bitmap_Embolden(library, &slot->bitmap, record.OutlineStrength, record.OutlineStrength);
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        record.Top = slot->bitmap_top;
        record.Left = slot->bitmap_left;
        record.Width = static_cast<int32_t>(bitmap.width);
        record.Rows = static_cast<int32_t>(bitmap.rows);
        const int32_t side = std::max(powerAbove(record.Width), powerAbove(record.Rows));
        record.TextureWidth = side;
        record.TextureHeight = side;
        std::vector<uint32_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        const int32_t pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        for (int32_t y = 0; y < record.Rows; ++y) {
            for (int32_t x = 0; x < record.Width; ++x) {
                const uint32_t value = bitmap.buffer[static_cast<ptrdiff_t>(y) * pitch + x];
                if (value > 0) {
                    // Coverage goes into alpha over white, so the colour can come from drawGlyph:
                    // coverage 128 becomes 0x80FFFFFF. Pixels without coverage stay zero.
                    pixels[static_cast<size_t>(y) * side + x] = value << 24 | 0x00FFFFFFu;
                }
            }
        }
        std::snprintf(name, sizeof(name), "TTFontGlyph%u", glyph);
        record.Texture = addGlyphTexture(*Driver, name, video::EPF_A8R8G8B8, side, pixels.data());
        record.Cached = true;
    }

    // If this load fails, Texture16 stays null and drawGlyph uses the anti-aliased texture
    // instead.
    if (FT_Load_Glyph(face, glyph, kMonochromeLoadFlags) != 0) {
        return;
    }
    const FT_GlyphSlot slot = face->glyph;
    if (outline) {
        FT_GlyphSlot_Own_Bitmap(slot);
        FT_Bitmap_Embolden(library, &slot->bitmap, kMonochromeOutlineStrength, kMonochromeOutlineStrength);
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    record.Top16 = slot->bitmap_top;
    record.Left16 = slot->bitmap_left;
    record.Width16 = static_cast<int32_t>(bitmap.width);
    record.Rows16 = static_cast<int32_t>(bitmap.rows);
    const int32_t side = std::max(powerAtLeast(record.Width16), powerAtLeast(record.Rows16));
    record.TextureWidth16 = side;
    record.TextureHeight16 = side;
    std::vector<uint16_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    const int32_t pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int32_t y = 0; y < record.Rows16; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < record.Width16; ++x) {
            // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: x = 10 reads
            // byte 1 with mask 0x20. A set bit becomes 0xFFFF, opaque white in this format.
            if ((row[x >> 3] & (0x80 >> (x & 7))) != 0) {
                pixels[static_cast<size_t>(y) * side + x] = 0xFFFF;
            }
        }
    }
    std::snprintf(name, sizeof(name), "TTFontGlyph%u_16", glyph);
    record.Texture16 = addGlyphTexture(*Driver, name, video::EPF_A1R5G5B5, side, pixels.data());
    if (record.Texture16 != nullptr) {
        // Unset pixels were left at 0, the same value as the key colour given here.
        Driver->getTextureManager()->makeColorKeyTexture(record.Texture16.get(), video::SColor(0));
    }
}

void CGUITTFont::drawGlyph(const CGUITTGlyph& record, int32_t x, int32_t y, const core::rect<int>* clip,
                           video::SColor color) const {
    if (!Transparency) {
        // With transparency off the caller's alpha is ignored: 0x40FF0000 is drawn as 0xFFFF0000.
        // Outline colours pass through here too.
        color.color |= 0xFF000000u;
    }
    // The y passed in is the top of the line, and the baseline lies one pixel size below it. With
    // y = 10, size 16 and Top 12, the bitmap starts at 26 - 12 = 14. The monochrome texture is
    // preferred when there is one.
    const int32_t baseline = y + static_cast<int32_t>(record.PixelSize);
    if (record.Texture16 != nullptr) {
        Driver->draw2DImagePart(record.Texture16.get(), {x + record.Left16, baseline - record.Top16},
                                {0, 0, record.TextureWidth16 - 1, record.TextureHeight16 - 1}, clip, color, true);
    } else if (record.Texture != nullptr) {
        Driver->draw2DImagePart(record.Texture.get(), {x + record.Left, baseline - record.Top},
                                {0, 0, record.TextureWidth - 1, record.TextureHeight - 1}, clip, color, true);
    }
}

// The advance is the right edge of the anti-aliased ink plus Spacing, not the font's own advance:
// Left 1, Width 8 and Spacing 1 give 10. Characters without a glyph, or whose ink ends left of 1,
// such as a blank, fall through to the substitutes below.
int32_t CGUITTFont::advanceOf(uint32_t character) const {
    const uint32_t glyph = glyphIndex(character);
    if (glyph != 0) {
        ensureGlyph(glyph);
        const CGUITTGlyph& record = Glyphs[glyph - 1];
        const int32_t width = record.Left + record.Width;
        if (width >= 1) {
            return width + Spacing;
        }
    }
    const int32_t pixelSize = static_cast<int32_t>(getPixelSize());
    // Codes from 0x2000 up take a full pixel size and control codes take nothing. What remains
    // takes SpaceWidth as it is, without Spacing, or else half the pixel size: 8 plus Spacing at
    // 16 pixels.
    if (character >= 0x2000) {
        return Spacing + pixelSize;
    }
    if (character < 0x20) {
        return 0;
    }
    if (SpaceWidth > 0) {
        return SpaceWidth;
    }
    return Spacing + pixelSize / 2;
}

// Height of the ink, not of the line: a glyph without ink gives 0, whereas a printable character
// the face lacks counts as a full pixel size.
int32_t CGUITTFont::heightOf(uint32_t character) const {
    const uint32_t glyph = glyphIndex(character);
    if (glyph != 0) {
        ensureGlyph(glyph);
        return Glyphs[glyph - 1].Rows;
    }
    return character >= 32 ? static_cast<int32_t>(getPixelSize()) : 0;
}

// The width includes the Spacing after the last character, and the height is the pixel size
// whatever the glyphs look like.
core::dimension2d<int32_t> CGUITTFont::dimensionOf(const std::vector<uint32_t>& codes) const {
    if (Glyphs.empty()) {
        return {0, 0};
    }
    int32_t width = 0;
    for (const uint32_t code : codes) {
        width += advanceOf(code);
    }
    return {width, static_cast<int32_t>(getPixelSize())};
}

int32_t CGUITTFont::indexAt(const std::vector<uint32_t>& codes, int32_t pixelX) const {
    if (Glyphs.empty()) {
        return -1;
    }
    int32_t x = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        x += advanceOf(codes[i]);
        // The first character whose right edge reaches pixelX wins. With two advances of 8, pixelX
        // 8 gives 0, 9 gives 1 and 17 gives -1; zero or a negative pixelX gives 0 unless the text
        // is empty.
        if (x >= pixelX) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t CGUITTFont::maxHeightOf(const std::vector<uint32_t>& codes) const {
    int32_t height = 0;
    if (Glyphs.empty()) {
        return 0;
    }
    for (const uint32_t code : codes) {
        height = std::max(height, heightOf(code));
    }
    return height;
}

void CGUITTFont::drawCodes(const std::vector<uint32_t>& codes, const core::rect<int>& position, video::SColor color,
                           bool centerHorizontally, bool centerVertically, const core::rect<int>* clip) const {
    if (Driver == nullptr || Glyphs.empty()) {
        return;
    }
    const core::dimension2d<int32_t> size = dimensionOf(codes);
    int32_t startX = position.UpperLeftCorner.X;
    int32_t startY = position.UpperLeftCorner.Y;
    if (centerHorizontally) {
        // Text wider than the rectangle sticks out equally on both sides: 140 in a width of 100
        // starts 20 pixels to the left of it.
        startX += (position.getWidth() - size.Width) / 2;
    }
    if (centerVertically) {
        startY += (position.getHeight() - size.Height) / 2;
    }
    // The outlines of the whole text are drawn before its first glyph; in a single pass the
    // outline of one character could cover its left neighbour.
    if (OutlineGlyphs.front().OutlineStrength != 0) {
        int32_t x = startX;
        for (const uint32_t code : codes) {
            const uint32_t glyph = glyphIndex(code);
            if (glyph != 0) {
                ensureGlyph(glyph);
                const CGUITTGlyph& main = Glyphs[glyph - 1];
                const CGUITTGlyph& outline = OutlineGlyphs[glyph - 1];
                // The outline is wider than the glyph by the emboldening: centre it on the glyph.
                const auto dx = static_cast<int32_t>(static_cast<uint32_t>(outline.Width - main.Width) / 2);
                const auto dy = static_cast<int32_t>(static_cast<uint32_t>(outline.Rows - main.Rows) / 2);
                drawGlyph(outline, x - dx, startY - dy, clip, outline.OutlineColor);
            }
            // The pen moves by the main glyph's advance, not the wider outline's, so both passes
            // place a character at the same x.
            x += advanceOf(code);
        }
    }
    int32_t x = startX;
    for (const uint32_t code : codes) {
        const uint32_t glyph = glyphIndex(code);
        if (glyph != 0) {
            ensureGlyph(glyph);
            drawGlyph(Glyphs[glyph - 1], x, startY, clip, color);
        }
        x += advanceOf(code);
    }
}

void CGUITTFont::drawCodesToTexture(const std::vector<uint32_t>& codes, const Ptr<video::ITexture>& target,
                                    const core::rect<int>& position, video::SColor color, bool centerHorizontally,
                                    bool centerVertically) {
    if (Driver == nullptr || target == nullptr) {
        return;
    }
    const Ptr<video::IRenderTarget> renderTarget =
        Driver->createRenderTarget(target, 0, video::EAAS_APPLICATION);
    if (renderTarget == nullptr) {
        return;
    }
    // From here to popRenderTarget there must be no early return, or the driver would be left
    // drawing into the texture. drawCodes may return early itself, which is harmless to this
    // pairing.
    Driver->pushRenderTarget(renderTarget);
    Driver->beginScene2D();
    drawCodes(codes, position, color, centerHorizontally, centerVertically, nullptr);
    Driver->endScene2D();
    Driver->popRenderTarget();
}

void CGUITTFont::draw(const wchar_t* text, const core::rect<int>& position, video::SColor color,
                      bool centerHorizontally, bool centerVertically, const core::rect<int>* clip) {
    drawCodes(codesOf(text), position, color, centerHorizontally, centerVertically, clip);
}

void CGUITTFont::drawUTF8(const char* text, const core::rect<int>& position, video::SColor color,
                          bool centerHorizontally, bool centerVertically, const core::rect<int>* clip) {
    drawCodes(codesOfUTF8(text), position, color, centerHorizontally, centerVertically, clip);
}

void CGUITTFont::drawToTexture(const wchar_t* text, const Ptr<video::ITexture>& target,
                               const core::rect<int>& position, video::SColor color, bool centerHorizontally,
                               bool centerVertically) {
    drawCodesToTexture(codesOf(text), target, position, color, centerHorizontally, centerVertically);
}

void CGUITTFont::drawToTextureUTF8(const char* text, const Ptr<video::ITexture>& target,
                                   const core::rect<int>& position, video::SColor color, bool centerHorizontally,
                                   bool centerVertically) {
    drawCodesToTexture(codesOfUTF8(text), target, position, color, centerHorizontally, centerVertically);
}

core::dimension2d<int32_t> CGUITTFont::getTextDimension(const wchar_t* text) const {
    return dimensionOf(codesOf(text));
}

core::dimension2d<int32_t> CGUITTFont::getTextDimensionUTF8(const char* text) const {
    return dimensionOf(codesOfUTF8(text));
}

int32_t CGUITTFont::getCharacterIndexAt(const wchar_t* text, int32_t pixelX) const {
    return indexAt(codesOf(text), pixelX);
}

// The index counts decoded characters, not bytes: after one two-byte character, the next has index
// 1 although it starts at byte 2.
int32_t CGUITTFont::getCharacterIndexAtUTF8(const char* text, int32_t pixelX) const {
    return indexAt(codesOfUTF8(text), pixelX);
}

int32_t CGUITTFont::getMaxGlyphHeight(const wchar_t* text) const { return maxHeightOf(codesOf(text)); }

int32_t CGUITTFont::getMaxGlyphHeightUTF8(const char* text) const { return maxHeightOf(codesOfUTF8(text)); }

} // namespace vantor::gui

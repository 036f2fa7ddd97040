/*
 * Draws and measures text with glyphs cut from textures. Glyphs come either from an image whose
 * marker pixels frame each one, or from an XML description that names texture pages and
 * rectangles. Both ways fill the same tables: rectangles and sprites in a sprite bank, an area
 * with spacing for each glyph, and a map from characters to areas. Loading has to run before
 * drawing, and its last step picks the fallback glyph and the line height. Drawing and measuring
 * then look each character up through one shared function.
 */
#include "vantor/gui/CGUIFont.h"

#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CImage.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

namespace vantor::gui {

namespace {

constexpr wchar_t kSpace = L' ';
// Glyphs from the space up to the last Unicode code point.
constexpr uint32_t kMostGlyphs = 0x110000 - kSpace;

// Narrows each character to its low 8 bits, as the GUI's texts travel to file names.
core::stringc narrow(const wchar_t* text) {
    core::stringc out;
    for (; text != nullptr && *text != 0; ++text) {
        out.push_back(static_cast<char>(*text & 0xFF));
    }
    return out;
}

// Glyph coordinates and spaces from a file are held to what a texture can measure, so that sums over a text
// cannot overflow.
constexpr int32_t kLargestGlyphCoordinate = 0xFFFF;

// Spaces may be negative, which pulls neighbouring glyphs together, so the limit applies on both
// sides.
int32_t clampSpace(int32_t space) {
    return std::clamp(space, -kLargestGlyphCoordinate, kLargestGlyphCoordinate);
}

// An unsigned decimal at the text, saturated at the largest glyph coordinate; the text is moved past its digits.
int32_t readNumber(const wchar_t*& text) {
    int32_t value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        // Saturating at each digit keeps the product within 32 bits however long the number is:
        // "70000" ends as 65535, and a further digit gives 655350 plus that digit, cut back to
        // 65535.
        value = std::min(value * 10 + static_cast<int32_t>(*text - L'0'), kLargestGlyphCoordinate);
    }
    return value;
}

// Sums are kept in 64 bits and brought back here, so an extreme text ends at the edge of the
// 32-bit range instead of wrapping round.
int32_t saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// "r": four numbers, the first right at the start, blanks and commas skipped before the others.
core::rect<int32_t> readRectangle(const wchar_t* text) {
    // Numbers that are missing stay 0: "1,2" gives (1, 2, 0, 0). A blank at the very start counts
    // as a first number of 0, so " 5,6" gives (0, 5, 6, 0). The text's end is never passed, since
    // neither loop steps over the terminator.
    int32_t numbers[4] = {};
    for (int i = 0; i < 4 && text != nullptr; ++i) {
        if (i > 0) {
            while (*text == L' ' || *text == L',') {
                ++text;
            }
        }
        numbers[i] = readNumber(text);
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

// Turns the driver's mip-map chains off while the font's textures are made: glyphs are drawn 1:1.
class MipmapsOff {
public:
    // The old state is read in the initializer list, before the body switches the feature off.
    explicit MipmapsOff(video::IVideoDriver& driver)
        : m_driver(driver), m_wasOn((driver.getFeatures() & video::EDF_MIPMAPS) != 0) {
        driver.enableFeatures(video::EDF_MIPMAPS, false);
    }
    ~MipmapsOff() {
        if (m_wasOn) {
            m_driver.enableFeatures(video::EDF_MIPMAPS, true);
        }
    }
    // A copy would switch mip-maps back on when it is destroyed, possibly while the original still
    // needs them off.
    MipmapsOff(const MipmapsOff&) = delete;
    MipmapsOff& operator=(const MipmapsOff&) = delete;

private:
    video::IVideoDriver& m_driver;
    bool m_wasOn;
};

void useNearestFilters(video::ITexture& texture) {
    texture.setMinFilter(video::ETFT_NEAREST);
    texture.setMagFilter(video::ETFT_NEAREST);
}

} // namespace

// The environment refuses a second bank under a name already taken and returns null. SpriteBank is
// then null and every load fails, so callers test getSpriteBank first. A null environment leaves
// the driver null too.
CGUIFont::CGUIFont(IGUIEnvironment* environment, const char* fileName) : Environment(environment) {
    if (environment != nullptr) {
        Driver = environment->getDriver();
        SpriteBank = environment->createSpriteBank(fileName);
    }
}

bool CGUIFont::load(const char* fileName) {
    if (Driver == nullptr || Driver->getTextureManager() == nullptr) {
        return false;
    }
    return loadTexture(Driver->getTextureManager()->loadImageFromFile(fileName), fileName);
}

bool CGUIFont::load(const Ptr<io::IReadFile>& file) {
    if (Driver == nullptr || Driver->getTextureManager() == nullptr || file == nullptr) {
        return false;
    }
    // The file's own name becomes the texture's name in the texture manager.
    return loadTexture(Driver->getTextureManager()->loadImage(file.get()), file->getFileName());
}

// Finds glyphs by their marker pixels. The first three pixels give the colours of the opening
// corner, the closing corner and the background. One pass checks and counts the corners, a second
// stores the glyphs and clears the markers in the image itself. Returns the number of glyphs
// stored, and the number of opening corners through opened. Glyph indices count from zero, so the
// sprite bank and GlyphAreas must be empty on entry.
template <class Pixel> uint32_t CGUIFont::scanMarkers(video::CImage& image, uint32_t* opened) {
    *opened = 0;
    const uint32_t width = image.getDimension().Width;
    // Widened before multiplying, because the product of two 32-bit sides can exceed 32 bits.
    const uint64_t count = static_cast<uint64_t>(width) * image.getDimension().Height;
    auto* pixels = static_cast<Pixel*>(image.getData());
    // The scan takes the width as the row length, so the data must hold width x height pixels.
    if (pixels == nullptr || count < 3 || image.getDataSize() < count * sizeof(Pixel)) {
        os::Printer::log("Could not lock texture while preparing texture for a font.", ELL_ERROR);
        return 0;
    }
    if constexpr (sizeof(Pixel) == 2) {
        pixels[0] |= 1; // the alpha bit of R5G5B5A1
    }
    const Pixel upperLeft = pixels[0];
    const Pixel lowerRight = pixels[1];
    const Pixel background = pixels[2];
    // Pixel 1 only names the closing colour. Left as it was, it would count as a closing corner
    // and pair with pixel 0. Pixel 0 is not replaced: it is also the opening corner of the first
    // glyph, at (0, 0).
    pixels[1] = background;

    // First the markers are counted, so that the glyphs are stored in blocks of their real size: a small
    // compressed image may declare millions of pixels of one marker colour, of which only the pairs are glyphs.
    uint64_t upperLeftCount = 0;
    uint64_t pairCount = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (pixels[i] == upperLeft) {
            ++upperLeftCount;
        } else if (pixels[i] == lowerRight) {
            // Counts are compared as the scan goes, row by row. This guarantees that closing
            // corner n always has an opening corner n before it, which the second pass relies on
            // when it indexes rects.
            if (pairCount >= upperLeftCount) {
                return 0; // a closing corner before its opening one: the image is not a font
            }
            ++pairCount;
        }
    }
    *opened = static_cast<uint32_t>(std::min<uint64_t>(upperLeftCount, UINT32_MAX));
    // Leaves before the sprite bank is touched, so a picture without pairs adds no sprites.
    if (pairCount == 0) {
        return 0;
    }
    // Glyph k stands for the character 32 + k: past the last code point there is no character to show.
    if (pairCount > kMostGlyphs) {
        os::Printer::logf(ELL_ERROR, "Font image marks %llu glyphs; the characters hold %u, the rest are dropped.",
                          static_cast<unsigned long long>(pairCount), kMostGlyphs);
        pairCount = kMostGlyphs;
    }
    // The narrowing loses nothing, since the count was just held to kMostGlyphs.
    const auto glyphs = static_cast<uint32_t>(pairCount);

    std::vector<core::rect<int32_t>>& rects = SpriteBank->getRects();
    std::vector<SGUISprite>& sprites = SpriteBank->getSprites();
    rects.reserve(rects.size() + glyphs);
    sprites.reserve(sprites.size() + glyphs);
    GlyphAreas.reserve(GlyphAreas.size() + glyphs);
    // Only the rectangles that a closing corner pairs are kept: the others could never become glyphs.
    uint32_t openedSoFar = 0;
    uint32_t paired = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const Pixel value = pixels[i];
        const auto x = static_cast<int32_t>(i % width);
        const auto y = static_cast<int32_t>(i / width);
        if (value == upperLeft) {
            // Marker and background pixels become 0, which is fully transparent, so that they do
            // not show when the glyphs are drawn.
            pixels[i] = 0;
            if (openedSoFar < glyphs) {
                rects.emplace_back(x, y, x, y);
                ++openedSoFar;
            }
        } else if (value == lowerRight) {
            pixels[i] = 0;
            if (paired >= glyphs) {
                continue;
            }
            // Corners pair by their order in the scan, not by nearness: the third closing corner
            // completes the third rectangle opened.
            core::rect<int32_t>& glyph = rects[paired];
            glyph.LowerRightCorner = {x, y};
            sprites.push_back({{SGUISpriteFrame{0, paired}}, 0});
            // An opening corner at (10, 4) closed at (18, 20) gives a width of 8, with no extra
            // space on either side. The rectangle's height of 16 counts later towards the line
            // height.
            GlyphAreas.push_back({0, 0, x - glyph.UpperLeftCorner.X, paired});
            // Characters follow the order of the closing corners from the space on: glyph 0 is the
            // space, glyph 1 is "!" and glyph 33 is "A".
            CharacterIndex[static_cast<wchar_t>(kSpace + paired)] = static_cast<int32_t>(paired);
            ++paired;
        } else if (value == background) {
            pixels[i] = 0;
        }
    }
    return paired;
}

// Shared end of both image loads: bring the pixels to a layout the scan can read, scan them, then
// make the texture from the cleared pixels. Images already in a suitable format are scanned in
// place, so the caller's image loses its markers.
bool CGUIFont::loadTexture(const Ptr<video::CImage>& image, const char* name) {
    if (image == nullptr || SpriteBank == nullptr || Driver == nullptr) {
        return false;
    }
    Ptr<video::CImage> scanned = image;
    uint32_t paired = 0;
    uint32_t opened = 0; // upper-left corners met
    switch (image->getPixelFormat()) {
    case video::EPF_R5G6B5:
    case video::EPF_A1R5G5B5:
        // The scan needs 16-bit pixels with the alpha in the lowest bit. Formats without alpha, or
        // with it in the highest bit, are converted into a new image first.
        scanned = new video::CImage(video::EPF_R5G5B5A1, image.get());
        [[fallthrough]];
    case video::EPF_R5G5B5A1:
        paired = scanMarkers<uint16_t>(*scanned, &opened);
        break;
    case video::EPF_R8G8B8:
        // Pixels of three bytes cannot be read as whole 32-bit values, so they are widened first.
        scanned = new video::CImage(video::EPF_A8R8G8B8, image.get());
        [[fallthrough]];
    case video::EPF_A8R8G8B8:
    case video::EPF_B8G8R8A8:
    case video::EPF_R8G8B8A8:
        paired = scanMarkers<uint32_t>(*scanned, &opened);
        break;
    default:
        os::Printer::log("CGUIFont::loadTexture : unsupported image type", ELL_ERROR);
        return false;
    }

    const bool hasSprites = !SpriteBank->getSprites().empty();
    // Only logs; control goes on to finishLoading, and the test on paired below keeps the texture
    // from being made.
    if (paired == 0 || !hasSprites) {
        os::Printer::log("Either no upper or lower corner pixels in the font file. If this font was made using the "
                         "newly font tool, please load the XML file instead. If not, the font may be corrupted.",
                         ELL_ERROR);
    } else if (paired != opened) {
        // A mismatch is no failure. With 97 opening and 96 closing corners the font loads with 96
        // glyphs, and the message is the only sign.
        os::Printer::log("The amount of upper corner pixels and the lower corner pixels is not equal, font file may "
                         "be corrupted.",
                         ELL_ERROR);
    }
    bool loaded = false;
    if (hasSprites && paired > 0 && Driver->getTextureManager() != nullptr) {
        video::CTextureManager::SAddResult added;
        {
            const MipmapsOff mipmapsOff(*Driver);
            // Must come after the scan, since the texture is made from the pixels whose markers
            // the scan cleared.
            added = Driver->getTextureManager()->addTextureFromImage(name, scanned, true);
        }
        if (added.texture != nullptr) {
            // A texture that was not created by this call may have other users, so its filters are
            // left alone.
            if (added.created) {
                useNearestFilters(*added.texture);
            }
            SpriteBank->addTexture(added.texture);
            loaded = true;
        }
    }
    finishLoading();
    return loaded;
}

// Loads one page of an XML font and puts it into the sprite bank. Returns false when the page has
// no texture, which ends the whole load.
bool CGUIFont::readTexturePage(io::IXMLReaderWide& xml, const core::stringc& directory) {
    // A page beyond those present becomes the next one: a file cannot make the list grow without bound.
    const uint32_t present = SpriteBank->getTextureCount();
    // With two pages present, an index of 7 becomes 2, the next free place. A negative index turns
    // into a huge unsigned number and is cut down the same way.
    const uint32_t index = std::min(static_cast<uint32_t>(xml.findAttributeInt(L"index")), present);
    core::stringc path = narrow(xml.findAttributeValueOrEmpty(L"filename"));
    // Page names are relative to the font file: "page0.png" in a font from "fonts" becomes
    // "fonts/page0.png". Names that start with "/" stay as they are.
    if (!directory.empty() && directory != "." && !path.empty() && path[0] != '/') {
        path = directory + "/" + path;
    }
    video::CTextureManager* textures = Driver->getTextureManager();
    Ptr<video::ITexture> texture;
    {
        const MipmapsOff mipmapsOff(*Driver);
        texture = textures != nullptr ? textures->getTexture(path.c_str()) : nullptr;
        if (texture != nullptr) {
            useNearestFilters(*texture);
        }
        SpriteBank->setTexture(index, texture);
    }
    if (SpriteBank->getTexture(index) == nullptr) {
        os::Printer::log("Unable to load all textures in the font, aborting", ELL_ERROR);
        return false;
    }
    const wchar_t* hasAlpha = xml.findAttributeValue(L"hasAlpha");
    // Only the exact value "false" asks for a colour key, taken from the pixel at (0, 0). A
    // missing attribute leaves the texture unchanged.
    if (hasAlpha != nullptr && std::wcscmp(hasAlpha, L"false") == 0) {
        textures->makeColorKeyTexture(texture.get(), core::vector2d<int>(0, 0));
    }
    return true;
}

void CGUIFont::readCharacter(io::IXMLReaderWide& xml) {
    const wchar_t* character = xml.findAttributeValue(L"c");
    if (character == nullptr) {
        return; // no character to define
    }
    std::vector<core::rect<int32_t>>& rects = SpriteBank->getRects();
    std::vector<SGUISprite>& sprites = SpriteBank->getSprites();
    const core::rect<int32_t> rectangle = readRectangle(xml.findAttributeValueOrEmpty(L"r"));
    // The width is the difference of two values between 0 and 65535, so it cannot overflow, though
    // a reversed rectangle makes it negative.
    const SFontArea area{clampSpace(xml.findAttributeInt(L"u")), clampSpace(xml.findAttributeInt(L"o")),
                         rectangle.LowerRightCorner.X - rectangle.UpperLeftCorner.X,
                         static_cast<uint32_t>(sprites.size())};
    // The first definition of a character wins.
    CharacterIndex.emplace(character[0], static_cast<int32_t>(GlyphAreas.size()));
    // The size is taken before the rectangle is appended, so it is the index the new rectangle is
    // about to get. The sprite index in the area works the same way.
    const SGUISpriteFrame frame{static_cast<uint32_t>(xml.findAttributeInt(L"i")), static_cast<uint32_t>(rects.size())};
    // All three tables grow even for a repeated character. Its entries are stored, but the
    // character map keeps pointing to the first ones.
    rects.push_back(rectangle);
    sprites.push_back({{frame}, 0});
    GlyphAreas.push_back(area);
}

// Reading continues from wherever the reader stands, so a caller may already have consumed the
// "font" element, as the environment does to learn the type. Elements other than "Texture" and "c"
// are passed over.
bool CGUIFont::load(io::IXMLReaderWide* xml, const char* fontFileName) {
    if (SpriteBank == nullptr || Driver == nullptr || xml == nullptr) {
        return false;
    }
    io::IFileSystem* fileSystem = Environment != nullptr ? Environment->getFileSystem() : nullptr;
    const core::stringc directory =
        fileSystem != nullptr && fontFileName != nullptr ? fileSystem->getDirectoryPart(fontFileName) : core::stringc();
    while (xml->readNode()) {
        if (xml->getNodeKind() != io::EXNK_ELEMENT) {
            continue;
        }
        const wchar_t* name = xml->getElementName();
        if (std::wcscmp(name, L"Texture") == 0) {
            // Returns before finishLoading, so the fallback glyph and the line height are not
            // updated for a font with a missing page.
            if (!readTexturePage(*xml, directory)) {
                return false;
            }
        } else if (std::wcscmp(name, L"c") == 0) {
            readCharacter(*xml);
        }
    }
    finishLoading();
    return true;
}

// Runs after the glyph tables are filled, since both results are derived from them. Without a
// glyph for the space, FallbackArea keeps its earlier value.
void CGUIFont::finishLoading() {
    const auto space = CharacterIndex.find(kSpace);
    if (space != CharacterIndex.end()) {
        FallbackArea = space->second;
    }
    // Started from zero so that repeated calls give the same result: the height of the tallest
    // rectangle in the bank, or 0 for an empty one.
    LineHeight = 0;
    for (const core::rect<int32_t>& glyph : SpriteBank->getRects()) {
        LineHeight = std::max(LineHeight, glyph.getHeight());
    }
}

// Characters without a glyph get the fallback area. The result is null when there is no usable
// fallback either, so each caller must test it.
const CGUIFont::SFontArea* CGUIFont::areaOf(wchar_t character) const {
    const auto found = CharacterIndex.find(character);
    const int32_t index = found != CharacterIndex.end() ? found->second : FallbackArea;
    return index >= 0 && static_cast<std::size_t>(index) < GlyphAreas.size() ? &GlyphAreas[index] : nullptr;
}

void CGUIFont::draw(const wchar_t* text, const core::rect<int>& position, video::SColor color, bool centerHorizontally,
                    bool centerVertically, const core::rect<int>* clip) {
    if (Driver == nullptr || SpriteBank == nullptr || text == nullptr) {
        return;
    }
    int64_t penX = position.UpperLeftCorner.X;
    int64_t penY = position.UpperLeftCorner.Y;
    if (centerHorizontally || centerVertically || clip != nullptr) {
        const core::dimension2d<int32_t> size = getTextDimension(text);
        if (centerHorizontally) {
            // The shift rounds down, also below zero: a text 131 wide in a rectangle 100 wide
            // starts 16 pixels left of it.
            penX += (int64_t{position.getWidth()} - size.Width) >> 1;
        }
        if (centerVertically) {
            penY += (int64_t{position.getHeight()} - size.Height) >> 1;
        }
    }
    // Line breaks are not interpreted: the text stays on one line.
    for (; *text != 0; ++text) {
        const SFontArea* area = areaOf(*text);
        if (area == nullptr) {
            continue;
        }
        // The left space moves the pen before the glyph is drawn and the rest after. From pen 10
        // with left space 1, width 8, right space 2 and no kerning, the sprite lands at 11 and the
        // pen ends at 21.
        penX += area->LeftSpace;
        SpriteBank->drawSprite(area->SpriteIndex, {saturated(penX), saturated(penY)}, clip, color, 0, 0, true, false);
        penX += int64_t{area->Width} + area->RightSpace + KerningWidth;
    }
}

// Unlike draw, this interprets line breaks: "\r", "\n" and "\r\n" each end one line. An empty or
// null text measures one line in height and zero in width.
core::dimension2d<int32_t> CGUIFont::getTextDimension(const wchar_t* text) const {
    int64_t lines = 1;
    int64_t lineWidth = 0;
    int64_t widest = 0;
    for (; text != nullptr && *text != 0; ++text) {
        if (*text == L'\r' || *text == L'\n') {
            if (*text == L'\r' && text[1] == L'\n') {
                ++text; // "\r\n" ends one line
            }
            ++lines;
            widest = std::max(widest, lineWidth);
            lineWidth = 0;
            continue;
        }
        if (const SFontArea* area = areaOf(*text)) {
            // Kerning is added after each glyph, the last of a line included, which matches how
            // draw moves its pen.
            lineWidth += int64_t{area->LeftSpace} + area->Width + area->RightSpace + KerningWidth;
        }
    }
    // The last line has no break after it to record its width, so it is compared here.
    return {saturated(std::max(widest, lineWidth)), saturated(lines * LineHeight)};
}

// Returns the first character whose right edge reaches pixelX. With glyphs 8 wide and no spaces,
// "ab" has edges at 8 and 16: pixel 10 gives 1, pixel 17 gives -1. A pixel of zero gives 0 for
// such a text.
int32_t CGUIFont::getCharacterIndexAt(const wchar_t* text, int32_t pixelX) const {
    int64_t x = 0;
    for (int32_t index = 0; text != nullptr && text[index] != 0; ++index) {
        if (const SFontArea* area = areaOf(text[index])) {
            x += int64_t{area->LeftSpace} + area->Width + area->RightSpace;
        }
        if (x >= pixelX) {
            return index;
        }
    }
    return -1;
}

int32_t CGUIFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const {
    int64_t kerning = KerningWidth;
    if (thisLetter != nullptr) {
        if (const SFontArea* area = areaOf(*thisLetter)) {
            kerning += area->RightSpace;
        }
        // The previous letter is considered only together with a current one. With thisLetter null
        // the result is the font's plain kerning width.
        if (previousLetter != nullptr) {
            if (const SFontArea* area = areaOf(*previousLetter)) {
                kerning += area->LeftSpace;
            }
        }
    }
    return saturated(kerning);
}

Ptr<IGUISpriteBank> CGUIFont::getSpriteBank() const {
    return SpriteBank;
}

uint32_t CGUIFont::getSpriteIndex(const wchar_t* character) const {
    const SFontArea* area = character != nullptr ? areaOf(*character) : nullptr;
    // The 0 for a null character or one without an area is also the index of the first sprite, so
    // callers cannot tell the two apart.
    return area != nullptr ? area->SpriteIndex : 0;
}

} // namespace vantor::gui

#pragma once

#include "vantor/core/stringc.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/io/IXMLReader.h"

#include <map>
#include <vector>

namespace vantor::io {
class IReadFile;
}
namespace vantor::video {
class CImage;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::gui {

class IGUIEnvironment;
class IGUISpriteBank;

// A bitmap font: each glyph is a sprite of a sprite bank that the environment makes under the font's file
// name. Glyphs come either from one image whose glyph rectangles are marked by corner pixels (pixel 0 marks
// upper-left corners, pixel 1 lower-right ones, pixel 2 is the background; glyph k is the character 32 + k)
// or from an XML description ("font" of type "bitmap": "Texture" pages and one "c" element per character).
// Characters the font lacks draw and measure as its space.
class CGUIFont : public IGUIFont {
public:
    struct SFontArea {
        int32_t LeftSpace = 0;
        int32_t RightSpace = 0;
        int32_t Width = 0;
        uint32_t SpriteIndex = 0;
    };

    // Without an environment the font has no driver and no sprite bank, and cannot load.
    CGUIFont(IGUIEnvironment* environment, const char* fileName);

    // A marked image, read through the texture manager's image loaders.
    bool load(const char* fileName);
    bool load(const Ptr<io::IReadFile>& file);
    // An XML description. Texture file names are resolved against the directory of fontFileName; the file
    // system's working directory is left alone.
    bool load(io::IXMLReaderWide* xml, const char* fontFileName);
    // Scans a marked image (cleaning its markers) and makes its texture under the name.
    bool loadTexture(const Ptr<video::CImage>& image, const char* name);

    void draw(const wchar_t* text, const core::rect<int>& position, video::SColor color, bool centerHorizontally,
              bool centerVertically, const core::rect<int>* clip) override;
    // Lines end at "\n", "\r" or "\r\n"; the widest line by the number of lines times the line height.
    core::dimension2d<int32_t> getTextDimension(const wchar_t* text) const override;
    int32_t getCharacterIndexAt(const wchar_t* text, int32_t pixelX) const override;
    E_GUI_FONT_TYPE getFontType() const override { return GUI_FONT_TYPE_BITMAP; }
    void setKerningWidth(int32_t kerning) override { KerningWidth = kerning; }
    void setKerningHeight(int32_t kerning) override { KerningHeight = kerning; }
    int32_t getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const override;
    int32_t getKerningHeight() const override { return KerningHeight; }

    virtual Ptr<IGUISpriteBank> getSpriteBank() const;
    virtual uint32_t getSpriteIndex(const wchar_t* character) const;

    int32_t getLineHeight() const { return LineHeight; }

private:
    // The glyph of the character, else the fallback; null while the font has no glyph.
    const SFontArea* areaOf(wchar_t character) const;
    // Pairs the corner markers of the pixels, appending rectangles, sprites and glyphs; answers the pairs made
    // and sets opened to the upper-left corners met.
    template <class Pixel> uint32_t scanMarkers(video::CImage& image, uint32_t* opened);
    bool readTexturePage(io::IXMLReaderWide& xml, const core::stringc& directory);
    void readCharacter(io::IXMLReaderWide& xml);
    void finishLoading();

    std::vector<SFontArea> GlyphAreas;
    std::map<wchar_t, int32_t> CharacterIndex;
    Ptr<video::IVideoDriver> Driver;
    Ptr<IGUISpriteBank> SpriteBank;
    IGUIEnvironment* Environment;
    int32_t FallbackArea = 0;
    int32_t LineHeight = 0;
    int32_t KerningWidth = 0;
    int32_t KerningHeight = 0;
};

} // namespace vantor::gui

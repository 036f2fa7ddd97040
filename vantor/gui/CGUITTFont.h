#pragma once

#include "vantor/gui/CGUITTFace.h"
#include "vantor/gui/IGUIFont.h"

#include <vector>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::gui {

// One glyph of a TrueType font at its pixel size: the placement of its anti-aliased and monochrome
// rasterisations and their textures. A new record is all zero.
struct CGUITTGlyph {
    bool Cached = false;
    uint32_t PixelSize = 0;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Width = 0;
    int32_t Rows = 0;
    int32_t TextureWidth = 0;
    int32_t TextureHeight = 0;
    int32_t Top16 = 0;
    int32_t Left16 = 0;
    int32_t Width16 = 0;
    int32_t Rows16 = 0;
    int32_t TextureWidth16 = 0;
    int32_t TextureHeight16 = 0;
    Ptr<video::ITexture> Texture;
    Ptr<video::ITexture> Texture16;
    // Emboldening in 1/64 pixel; 0 = no outline (outline records only).
    int32_t OutlineStrength = 0;
    video::SColor OutlineColor;
};

// A TrueType face at one pixel size. Glyphs are rasterised on first use (drawing or measuring) into small
// square textures of their own, and kept until the glyphs are cleared. An outline draws an emboldened copy of
// every glyph first, in a colour of its own. Lines are not broken: the text is one line.
class CGUITTFont : public IGUIFont {
public:
    explicit CGUITTFont(const Ptr<video::IVideoDriver>& driver);
    ~CGUITTFont() override;

    void draw(const wchar_t* text, const core::rect<int>& position, video::SColor color, bool centerHorizontally,
              bool centerVertically, const core::rect<int>* clip) override;
    void drawUTF8(const char* text, const core::rect<int>& position, video::SColor color, bool centerHorizontally,
                  bool centerVertically, const core::rect<int>* clip) override;
    void drawToTexture(const wchar_t* text, const Ptr<video::ITexture>& target, const core::rect<int>& position,
                       video::SColor color, bool centerHorizontally, bool centerVertically) override;
    void drawToTextureUTF8(const char* text, const Ptr<video::ITexture>& target, const core::rect<int>& position,
                           video::SColor color, bool centerHorizontally, bool centerVertically) override;
    core::dimension2d<int32_t> getTextDimension(const wchar_t* text) const override;
    core::dimension2d<int32_t> getTextDimensionUTF8(const char* text) const override;
    int32_t getCharacterIndexAt(const wchar_t* text, int32_t pixelX) const override;
    E_GUI_FONT_TYPE getFontType() const override { return GUI_FONT_TYPE_OTHER; }
    void setOutline(int32_t factor, video::SColor color) override;
    void setSpacing(int32_t spacing) override { Spacing = spacing < 0 ? 0 : spacing; }
    int32_t getSpacing() const override { return Spacing; }

    virtual int32_t getMaxGlyphHeightUTF8(const char* text) const;
    virtual int32_t getMaxGlyphHeight(const wchar_t* text) const;
    virtual void setTransparency(bool on) { Transparency = on; }
    virtual bool getTransparency() const { return Transparency; }
    virtual void setSecondaryFlag(bool on) { SecondaryFlag = on; }
    virtual bool getSecondaryFlag() const { return SecondaryFlag; }
    virtual void clearGlyphs();
    virtual void setSpaceWidth(int32_t width) { SpaceWidth = width; }
    virtual int32_t getSpaceWidth() const { return SpaceWidth; }
    // Takes the face at the pixel size (capped by the driver's largest texture); false without a driver or a
    // face. Until a font is attached it draws nothing and measures (0, 0).
    virtual bool attach(const Ptr<CGUITTFace>& face, uint32_t pixelSize, int32_t outlineStrength,
                        video::SColor outlineColor);
    virtual int32_t getCharacterIndexAtUTF8(const char* text, int32_t pixelX) const;

    const Ptr<CGUITTFace>& getFace() const { return Face; }
    uint32_t getPixelSize() const { return Glyphs.empty() ? 0 : Glyphs.front().PixelSize; }
    // The records (glyph index g at g - 1), for inspection.
    const std::vector<CGUITTGlyph>& glyphs() const { return Glyphs; }
    const std::vector<CGUITTGlyph>& outlineGlyphs() const { return OutlineGlyphs; }

private:
    uint32_t glyphIndex(uint32_t character) const;
    // Rasterises what the glyph still lacks: its main record and, with an outline, its outline record.
    void ensureGlyph(uint32_t glyph) const;
    void makeGlyph(uint32_t glyph, CGUITTGlyph& record, bool outline) const;
    void drawGlyph(const CGUITTGlyph& record, int32_t x, int32_t y, const core::rect<int>* clip,
                   video::SColor color) const;
    int32_t advanceOf(uint32_t character) const;
    int32_t heightOf(uint32_t character) const;
    // The two passes over the code points from the pen: the outline (when set), then the glyphs.
    void drawCodes(const std::vector<uint32_t>& codes, const core::rect<int>& position, video::SColor color,
                   bool centerHorizontally, bool centerVertically, const core::rect<int>* clip) const;
    core::dimension2d<int32_t> dimensionOf(const std::vector<uint32_t>& codes) const;
    int32_t indexAt(const std::vector<uint32_t>& codes, int32_t pixelX) const;
    int32_t maxHeightOf(const std::vector<uint32_t>& codes) const;
    void drawCodesToTexture(const std::vector<uint32_t>& codes, const Ptr<video::ITexture>& target,
                            const core::rect<int>& position, video::SColor color, bool centerHorizontally,
                            bool centerVertically);

    Ptr<video::IVideoDriver> Driver;
    // Glyph caches fill on first use, also while measuring.
    mutable std::vector<CGUITTGlyph> Glyphs;
    mutable std::vector<CGUITTGlyph> OutlineGlyphs;
    Ptr<CGUITTFace> Face;
    bool SecondaryFlag = false;
    bool Transparency = false;
    int32_t Spacing = 0;
    int32_t SpaceWidth = 0;
};

} // namespace vantor::gui

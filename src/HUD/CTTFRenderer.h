#pragma once

#include "HUD/CTTFFace.h"
#include "HUD/GlyphAtlas.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/dimension2d.h"
#include "vantor/core/rect.h"
#include "vantor/core/vector2d.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SColor.h"

#include <cstdint>
#include <map>
#include <unordered_map>

// One rasterised glyph: its bitmap's offsets from the pen and its image in the atlas.
struct CTTFGlyph {
    int32_t top = 0;  // rows from the baseline up to the image's top
    int32_t left = 0; // columns from the pen to the image's left edge
    GlyphRegion region;
};

// Rasterises the glyphs of one face at one pixel size into the glyph atlas, once each, optionally with a
// drop shadow and with an emboldened copy for outlines; measures and draws them. Drawing goes through the
// video driver's 2-D rectangles; without a driver nothing is drawn.
class CTTFRenderer : public vantor::IReferenceCounted {
public:
    using Rect = vantor::core::rect<int>;
    using Pen = vantor::core::vector2d<int>;
    using Size = vantor::core::dimension2d<int>;
    using SColor = vantor::video::SColor;
    using GlyphMap = std::map<int, CTTFGlyph>;

    CTTFRenderer(const vantor::Ptr<vantor::video::IVideoDriver>& driver, GlyphAtlasManager* atlas);
    ~CTTFRenderer() override;

    // Takes the face at the pixel size with the shadow and outline settings, forgetting every cached glyph;
    // false without a driver or a face.
    virtual bool Attach(const vantor::Ptr<CTTFFace>& face, uint32_t pixelSize, int32_t shadowOffset,
                        SColor shadowColor, int32_t outlineStrength, SColor outlineColor);
    // With a face attached: outline glyphs made from now on are emboldened by factor x pixel size (1/64 px).
    virtual void SetOutline(int32_t factor, SColor outlineColor);

    // Whole strings in one colour from the rectangle's top-left corner (or centred in it): the outline
    // glyphs first when there are any, then the glyphs.
    virtual void DrawText(const char32_t* text, const Rect& rect, SColor color, bool centerX, bool centerY,
                          const Rect* clip);
    virtual void DrawTextToTexture(const char32_t* text, vantor::video::ITexture* target, const Rect& rect,
                                   SColor color, bool centerX, bool centerY);
    virtual void DrawText(const char* text, const Rect& rect, SColor color, bool centerX, bool centerY,
                          const Rect* clip);
    virtual void DrawTextToTexture(const char* text, vantor::video::ITexture* target, const Rect& rect,
                                   SColor color, bool centerX, bool centerY);
    // {sum of the advances, pixel size}.
    virtual Size GetDimension(const char* text);
    virtual Size GetDimension(const char32_t* text);
    // The widest glyph image of the text; 0 for an empty text.
    virtual int GetMaxGlyphWidth(const char* text);
    virtual int GetMaxGlyphWidth(const char32_t* text);
    // The index of the character whose advance takes the pen to x or beyond; -1 when the text ends first.
    virtual int GetCharacterAt(const char32_t* text, int x);
    virtual int GetCharacterAt(const char* text, int x);
    // Negative spacing is 0.
    virtual void SetLetterSpacing(int32_t pixels) { m_letterSpacing = pixels < 0 ? 0 : pixels; }
    virtual int32_t GetLetterSpacing() const { return m_letterSpacing; }
    // Off: every glyph is drawn opaque whatever the colour's alpha.
    virtual void SetUseAlpha(uint8_t on) { m_useAlpha = on; }
    virtual uint8_t GetUseAlpha() const { return m_useAlpha; }
    virtual void SetOptionByte(uint8_t value) { m_optionByte = value; }
    virtual uint8_t GetOptionByte() const { return m_optionByte; }
    // The advance of blank characters; 0 derives it from the pixel size.
    virtual void SetSpaceWidth(int32_t pixels) { m_spaceWidth = pixels; }
    virtual int32_t GetSpaceWidth() const { return m_spaceWidth; }
    // Forgets every cached glyph; their atlas space is not given back.
    virtual void ClearGlyphs();

    // The face's glyph index of the code point (0 when it has none), rasterising the glyph on first use.
    int GetGlyphIndex(uint32_t code);
    // The glyph of the index in the map, or the shared empty glyph.
    static const CTTFGlyph& FindGlyph(const GlyphMap& map, int index);
    // Pen advance: the glyph image's width plus its left bearing and the letter spacing; blanks and missing
    // glyphs by the missing-glyph rules.
    int GetAdvance(uint32_t code);
    // Width of the glyph's atlas image; pixel size for a missing printable character, else 0.
    int GetGlyphWidth(uint32_t code);
    // The glyph with its top-left at the pen moved by its bearings and scaled by `scale`, in one colour or
    // with four corner colours (top-left, bottom-left, bottom-right, top-right). With fade and a clip, glyphs
    // fade out near the clip's left and right edges.
    void DrawGlyph(const CTTFGlyph& glyph, const Pen& pen, const Rect* clip, SColor color, bool fade, float scale);
    void DrawGlyphGradient(const CTTFGlyph& glyph, const Pen& pen, const Rect* clip, SColor (&colors)[4], bool fade,
                           float scale);
    void DrawGlyphToTexture(const CTTFGlyph& glyph, vantor::video::ITexture* target, const Pen& pen,
                            const Rect* clip, SColor color);

    const GlyphMap& GetNormalGlyphs() const { return m_normalGlyphs; }
    const GlyphMap& GetOutlineGlyphs() const { return m_outlineGlyphs; }
    uint32_t GetPixelSize() const { return m_pixelSize; }
    int32_t GetOutlineStrength() const { return m_outlineStrength; }
    const vantor::Ptr<CTTFFace>& GetFace() const { return m_face; }

private:
    // Renders the glyph of the index (emboldened for the outline map) and packs its image into the atlas.
    void RasteriseGlyph(CTTFGlyph& glyph, int index, bool outline);
    // The destination of a glyph image at the pen, and its width for the fade.
    bool GlyphPlace(const CTTFGlyph& glyph, const Pen& pen, float scale, vantor::core::rect<float>& destination,
                    int& imageWidth) const;
    // Draws the text's glyphs (and first its outline glyphs) from the start; into the target when given.
    template <class Next>
    void DrawGlyphRuns(Next next, const Pen& start, SColor color, const Rect* clip, vantor::video::ITexture* target);
    // Makes the texture the render target until the next pop.
    void PushTextureTarget(vantor::video::ITexture* target);
    Pen TextStart(const Size& textSize, const Rect& rect, bool centerX, bool centerY) const;
    // The whole-string operations over a UTF-8 or a wide text, stepped by `steps` (0 at the end).
    template <class Steps>
    void DrawSteps(Steps steps, const Rect& rect, SColor color, bool centerX, bool centerY, const Rect* clip,
                   vantor::video::ITexture* target);
    template <class Steps>
    Size DimensionOf(Steps steps);
    template <class Steps>
    int MaxGlyphWidthOf(Steps steps);
    template <class Steps>
    int CharacterAtOf(Steps steps, int x);

    vantor::Ptr<vantor::video::IVideoDriver> m_driver;
    GlyphMap m_normalGlyphs;
    GlyphMap m_outlineGlyphs;
    // What a code point seen once maps to, so that it costs no FreeType lookup again: its glyph index and its
    // records in the maps (map nodes stay put; null while not made).
    struct SCodeEntry {
        int index = 0;
        const CTTFGlyph* normal = nullptr;
        const CTTFGlyph* outline = nullptr;
    };
    const SCodeEntry& Lookup(uint32_t code);

    std::unordered_map<uint32_t, SCodeEntry> m_codes;
    uint32_t m_pixelSize = 0;
    int32_t m_shadowOffset = 0;
    SColor m_shadowColor;
    int32_t m_outlineStrength = 0;
    SColor m_outlineColor;
    vantor::Ptr<CTTFFace> m_face;
    uint8_t m_optionByte = 0;
    uint8_t m_useAlpha = 0;
    int32_t m_letterSpacing = 0;
    int32_t m_spaceWidth = 0;
    GlyphAtlasManager* m_atlas;
};

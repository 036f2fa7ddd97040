#pragma once

#include "HUD/CFont.h"
#include "HUD/CTTFFace.h"
#include "HUD/CTTFRenderer.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// The font of a ".ttf" file, as the sprite cache makes it for the three text kinds: glyphs rasterised by its
// renderer into the shared glyph atlas, drawn with an inline markup ("#RRGGBB#", "#RRGGBBAA#" and "##" for
// colours, "^n^" for frame n of "tutorial.bsprite"), an optional two-colour gradient and an outline drawn as
// an emboldened copy behind every glyph.
class CTTFFont : public CFont {
public:
    static constexpr uint32_t kOpaqueBlack = 0xFF000000u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    // The sprite sheet whose frames the icon escapes paint.
    static constexpr const char* kIconSheet = "tutorial.bsprite";

    explicit CTTFFont(int32_t language);
    ~CTTFFont() override;

    // Opens face 0 of the font file through the engine's file system at the pixel size with the shadow
    // settings, its glyphs going into the atlas; false for a pixel size of 0 or a file that does not open as
    // a face.
    bool Load(const char* file, uint32_t pixelSize, int shadowOffset, uint32_t shadowColor,
              GlyphAtlasManager* atlas);

    uint32_t DrawString(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                        const char* caret, bool fade) override;
    int GetTextSize(const char* text, int& width, int& height, std::vector<int>* lineWidths) override;
    int GetTextSizeRange(const char* text, int& width, int& height, int first, int end,
                         std::vector<int>* lineWidths) override;

    void SetLineSpacing(int16_t pixels) override { m_lineSpacing = pixels; }
    int GetLineSpacing() const override { return m_lineSpacing; }
    void SetCharSpacing(int16_t pixels) override { m_charSpacing = pixels; }
    int GetCharSpacing() const override { return m_charSpacing; }
    void SetScrollSpeed(float speed) override { m_scrollSpeed = speed; }
    float GetScrollSpeed() const override { return m_scrollSpeed; }
    void SetScrollGap(int pixels) override { m_scrollGap = pixels; }
    int GetScrollGap() const override { return m_scrollGap; }
    void SetColor(uint32_t color) override { m_color = color; }
    uint32_t GetColor() const override { return m_color; }
    void SetGradientColor(uint32_t color) override { m_gradientColor = color; }
    uint32_t GetGradientColor() const override { return m_gradientColor; }
    void SetOutlineColor(uint32_t color) override { m_outlineColor = color; }
    uint32_t GetOutlineColor() const override { return m_outlineColor; }
    void SetBaselineOffset(int pixels) override { m_baselineOffset = pixels; }
    int GetBaselineOffset() const override { return m_baselineOffset; }
    // (int)(uniform scale x (pixel size + line spacing)).
    int GetLineHeight() const override;
    void SetUseGradient(uint8_t on) override { m_useGradient = on; }
    uint8_t GetUseGradient() const override { return m_useGradient; }
    // On: the char spacing becomes the layout scale's whole part (twice that for the big font); off: 0.
    void SetOutline(uint8_t on) override;
    uint8_t GetOutline() const override { return m_outline; }
    void SetColorOverride(int value) override { m_colorOverride = value; }
    void SetFlagByte(uint8_t value) override { m_flagByte = value; }
    uint8_t GetFlagByte() const override { return m_flagByte; }

    const vantor::core::stringc& GetFile() const { return m_file; }
    uint32_t GetPixelSize() const { return m_pixelSize; }
    int GetShadowOffset() const { return m_shadowOffset; }
    uint32_t GetShadowColor() const { return m_shadowColor; }
    int32_t GetLanguage() const { return m_language; }
    CTTFRenderer* GetRenderer() const { return m_renderer.get(); }

    // The bytes of the colour escape opening at the '#' (both '#' included); 0 when it opens none.
    static int ColorEscapeLength(const char* at);

    // The emboldening factor of the outline glyphs for this font kind, screen and language.
    int GetOutlineStrength() const;
    // Where the outline glyph of a glyph at x, y goes: up and left by the outline's growth.
    void GetOutlineOffset(int& x, int& y) const;

protected:
    bool GetLayoutRules(STextLayoutRules& rules) const override;

private:
    enum class EKind { kBig, kSmall, kOther };
    EKind Kind() const;
    bool IsHugeCase() const;
    // The width frame `frame` of the icon sheet takes on a line of this font (painted at x, y when paint).
    int IconEscape(int frame, float x, float y, int alpha, bool paint) const;

    vantor::Ptr<CTTFRenderer> m_renderer;
    vantor::Ptr<CTTFFace> m_face;
    int16_t m_lineSpacing = 0;
    int16_t m_charSpacing = 0;
    float m_scrollSpeed = -0.05f;
    int m_scrollGap = -1;
    uint8_t m_useGradient = 0;
    uint8_t m_outline = 0;
    uint32_t m_color;
    uint32_t m_gradientColor = kWhite;
    uint32_t m_outlineColor = kOpaqueBlack;
    int m_baselineOffset = 0;
    int m_colorOverride = 0;
    uint8_t m_flagByte = 0;
    int32_t m_language;
    // The loaded file.
    vantor::core::stringc m_file;
    uint32_t m_pixelSize = 0;
    int m_shadowOffset = 0;
    uint32_t m_shadowColor = kOpaqueBlack;
    // The line widths of the text being drawn, kept so that texts drawn every frame reuse its room.
    std::vector<int> m_drawLineWidths;
};

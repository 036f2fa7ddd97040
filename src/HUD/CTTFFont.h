#pragma once

#include "HUD/CFont.h"

#include "vantor/core/stringc.h"

#include <cstdint>

// The font of a ".ttf" file, as the sprite cache makes it for the three text kinds. So far it opens its
// file, keeps its pixel size and shadow and holds the settings callers give it; its glyphs, and so its
// drawing and measuring, come with the glyph renderer.
class CTTFFont : public CFont {
public:
    static constexpr uint32_t kOpaqueBlack = 0xFF000000u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    explicit CTTFFont(int32_t language);

    // Opens the font file through the engine's file system at the pixel size with the shadow settings;
    // false for a pixel size of 0 or a file that does not open.
    bool Load(const char* file, uint32_t pixelSize, int shadowOffset, uint32_t shadowColor);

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
    void SetOutline(uint8_t on) override { m_outline = on; }
    uint8_t GetOutline() const override { return m_outline; }
    void SetColorOverride(int value) override { m_colorOverride = value; }
    void SetFlagByte(uint8_t value) override { m_flagByte = value; }
    uint8_t GetFlagByte() const override { return m_flagByte; }

    const vantor::core::stringc& GetFile() const { return m_file; }
    uint32_t GetPixelSize() const { return m_pixelSize; }
    int GetShadowOffset() const { return m_shadowOffset; }
    uint32_t GetShadowColor() const { return m_shadowColor; }
    int32_t GetLanguage() const { return m_language; }

private:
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
};

#pragma once

#include "HUD/CFont.h"

#include <cstdint>
#include <vector>

// The font of a ".bsprite" sheet: glyph i is frame-module i of frame 0, and the code-point table of the game's
// current language (read on every call) gives each character's glyph; characters the table lacks draw as
// glyph 0, the space. No colour markup: byte 1 followed by a palette byte switches the sheet's palette (255
// switches back) while the palette lock is off. The x offset of glyph 0 acts as spacing after every character.
class CSpriteFont : public CFont {
public:
    static constexpr uint8_t kPaletteEscape = 1;
    static constexpr uint8_t kRestorePalette = 255;

    CSpriteFont() = default;
    ~CSpriteFont() override = default;

    // The glyph of the code point in the current language's table; 0 when the table lacks it.
    static int FindGlyph(uint32_t code);

    uint32_t DrawString(const char* text, int x, int y, int anchor, int alpha, int first, int end, const char* caret,
                        bool fade) override;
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
    // (int)(uniform scale x (height of module 0 + line spacing)).
    int GetLineHeight() const override;

protected:
    bool GetLayoutRules(STextLayoutRules& rules) const override;

private:
    // The x offset of glyph 0, whole pixels: spacing every character carries.
    int GlyphZeroOffset() const;
    // The advance of the character: uniform scale x (module width + glyph x offset + glyph 0 offset + char
    // spacing).
    float CharWidth(uint32_t code) const;
    void PaintGlyph(int glyph, int x, int y, int alpha);

    int16_t m_lineSpacing = 0;
    int16_t m_charSpacing = 0;
    // The palette a palette escape replaced, to restore; -1 when none.
    int16_t m_savedPalette = -1;
    float m_scrollSpeed = -0.1f;
    int m_scrollGap = -1;
};

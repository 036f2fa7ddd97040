#pragma once

#include "HUD/CSprite.h"

#include "vantor/core/stringc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct STextLayoutRules;

// The one text interface of the game: every on-screen text is drawn, measured and wrapped through these
// operations. A font is a sprite; the sprite-sheet and TrueType fonts override what they do. The operations
// here are what a font that does not override them does: draw nothing, measure nothing, keep no setting.
// CFont adds no data to CSprite: every font state lives in the fonts.
//
// Texts are 0-terminated UTF-8; byte positions index into them, kWholeText as the end meaning up to the
// terminator.
class CFont : public CSprite {
public:
    // Anchor flags: without them x, y is the text's top-left corner.
    static constexpr int kAnchorCenterX = 0x02;
    static constexpr int kAnchorRight = 0x04;
    static constexpr int kAnchorCenterY = 0x20;
    static constexpr int kAnchorBottom = 0x40;
    static constexpr int kWholeText = 0x10000;

    CFont() = default;
    ~CFont() override = default;

    // Draws the bytes first to end of the text at x, y with the anchor flags and an alpha of 0 to 255, the
    // caret text (or null) after them; fade lets a font fade glyphs near the clip rectangle's sides. The pen
    // position after the last character: y in the high, x in the low 16 bits.
    virtual uint32_t DrawString(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                                const char* caret, bool fade);
    // As DrawString; a text wider than maxWidth is cut and ends in "..." (below 1: the whole text).
    virtual uint32_t DrawStringTruncated(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                                         const char* caret, bool fade, int maxWidth);
    // A marquee of a text wider than the span from left to right, scrolled by the time in ms.
    virtual uint32_t DrawStringScrolling(const vantor::core::stringc& text, int x, int y, int anchor, int64_t timeMs,
                                         int left, int right, int alpha, int first, int end, const char* caret);
    // Copies the text into the destination (capacity bytes, terminator included; never written past) with
    // line breaks so that no line is wider than width pixels, breaking at the separator (callers pass a blank).
    virtual void WrapText(const char* source, char* destination, size_t capacity, int width, char separator);
    // GetTextSizeRange over the whole text.
    virtual int GetTextSize(const char* text, int& width, int& height, std::vector<int>* lineWidths);
    // The size of the bytes first to end and the width of each line; the number of lines.
    virtual int GetTextSizeRange(const char* text, int& width, int& height, int first, int end,
                                 std::vector<int>* lineWidths);
    // Pixels added to the line height.
    virtual void SetLineSpacing(int16_t pixels);
    virtual int GetLineSpacing() const;
    // Pixels added after every character.
    virtual void SetCharSpacing(int16_t pixels);
    virtual int GetCharSpacing() const;
    // Marquee speed in pixels per millisecond.
    virtual void SetScrollSpeed(float speed);
    virtual float GetScrollSpeed() const;
    // Pixels between marquee repetitions; negative: computed on first use.
    virtual void SetScrollGap(int pixels);
    virtual int GetScrollGap() const;
    // Colour words: bytes red, green, blue, alpha in memory order.
    virtual void SetColor(uint32_t color);
    // The sprite colour.
    virtual uint32_t GetColor() const;
    // The colour of the upper corners while the gradient is used.
    virtual void SetGradientColor(uint32_t color);
    // Changes nothing in any font (callers pass 255).
    virtual void SetLevel(int level);
    virtual uint32_t GetGradientColor() const;
    virtual void SetOutlineColor(uint32_t color);
    virtual uint32_t GetOutlineColor() const;
    // Pixels added to the y of every glyph.
    virtual void SetBaselineOffset(int pixels);
    virtual int GetBaselineOffset() const;
    // Pixels from one line to the next.
    virtual int GetLineHeight() const;
    virtual void SetUseGradient(uint8_t on);
    virtual uint8_t GetUseGradient() const;
    virtual void SetOutline(uint8_t on);
    virtual uint8_t GetOutline() const;
    virtual void SetColorOverride(int value);
    virtual void SetFlagByte(uint8_t value);
    virtual uint8_t GetFlagByte() const;

protected:
    // How this font wraps, cuts and scrolls text (TextLayout.h); false for a font that does none of it.
    virtual bool GetLayoutRules(STextLayoutRules& rules) const;

    // The lines of GetTextSizeRange as the scan ends them: a line ended by a newline or the terminator loses
    // the spacing its last character carries; when none ended, the whole sum is the one line.
    class CLineMeasure {
    public:
        CLineMeasure(int& width, std::vector<int>* lineWidths);
        // Adds the character's width to the running sum, truncated to whole pixels.
        void Add(float characterWidth) { m_sum = static_cast<int>(static_cast<float>(m_sum) + characterWidth); }
        void Add(int characterWidth) { m_sum += characterWidth; }
        void EndLine(float trailingSpacing);
        // The number of lines.
        int Finish();

    private:
        int& m_width;
        std::vector<int>* m_lineWidths;
        int m_lines = 0;
        int m_sum = 0;
        bool m_noLineEnded = true;
    };
    // The top of a text of that height drawn at y with the anchor flags.
    static int AnchoredTop(int y, int anchor, int height);
    // Where the line starts for a text drawn at x with the anchor flags.
    static int AnchoredLineStart(int x, int anchor, const std::vector<int>& lineWidths, size_t line);
};

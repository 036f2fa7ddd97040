/*
 * Measures and draws text with the glyphs of a sprite sheet. Measuring and drawing both walk the
 * bytes with DecodeUtf8Char, look up glyphs through FindGlyph and advance by CharWidth. DrawString
 * measures first, since the anchor needs the text's height and line widths before the first glyph
 * is placed. The palette an escape replaces is kept in m_savedPalette and put back by the end of
 * the draw.
 */
#include "HUD/CSpriteFont.h"

#include "HUD/FontCodePoints.h"
#include "HUD/TextCharacters.h"
#include "HUD/TextLayout.h"

#include <algorithm>

// Binary search, so the table's codes must be in ascending order; the position of a code in the
// table is its glyph number.
int CSpriteFont::FindGlyph(uint32_t code) {
    const FontCodePoints::STable table = FontCodePoints::TableOf(CurrentTextLanguage());
    const uint32_t* end = table.codes + table.count;
    const uint32_t* found = std::lower_bound(table.codes, end, code);
    return found != end && *found == code ? static_cast<int>(found - table.codes) : 0;
}

int CSpriteFont::GlyphZeroOffset() const {
    return static_cast<int>(GetFModuleX(0));
}

// With scale 2, module width 8, glyph offset 1, glyph 0 offset -2 and spacing 1, the advance is 2
// x (8 + 1 - 2 + 1) = 16.
float CSpriteFont::CharWidth(uint32_t code) const {
    const int glyph = FindGlyph(code);
    return GetUniformScale() * (GetModuleWidth(GetFModuleIndex(glyph)) + GetFModuleX(glyph) +
                                static_cast<float>(GlyphZeroOffset() + m_charSpacing));
}

int CSpriteFont::GetLineHeight() const {
    return static_cast<int>(GetUniformScale() * (GetModuleHeight(0) + static_cast<float>(m_lineSpacing)));
}

int CSpriteFont::GetTextSize(const char* text, int& width, int& height, std::vector<int>* lineWidths) {
    return GetTextSizeRange(text, width, height, 0, kWholeText, lineWidths);
}

int CSpriteFont::GetTextSizeRange(const char* text, int& width, int& height, int first, int end,
                                  std::vector<int>* lineWidths) {
    height = 0;
    CLineMeasure measure(width, lineWidths);
    if (text == nullptr) {
        return 0;
    }
    const float u = GetUniformScale();
    const float trailing = u * static_cast<float>(m_charSpacing + GlyphZeroOffset());
    const int32_t language = CurrentTextLanguage();
    int position = first;
    while (position < end) {
        int32_t c = static_cast<int32_t>(DecodeUtf8Char(text, position, language));
        if (c == kPaletteEscape) {
            // The palette byte takes no width; the byte after it is measured as a character of its own.
            ++position;
            // position - 1 is the palette byte just skipped; a zero there is the end of the text,
            // so nothing after it may be read.
            if (position >= end || text[position - 1] == '\0') {
                break;
            }
            c = static_cast<int8_t>(text[position]);
            ++position;
        }
        if (c == 0 || c == '\n') {
            measure.EndLine(trailing);
            if (c == 0) {
                break;
            }
            continue;
        }
        measure.Add(CharWidth(static_cast<uint32_t>(c)));
    }
    const int lines = measure.Finish();
    // Line spacing counts between lines only: three lines of height 10 with spacing 2 at scale 1
    // give 3 x 12 - 2 = 34.
    height = static_cast<int>(static_cast<float>(GetLineHeight() * lines) - u * static_cast<float>(m_lineSpacing));
    return lines;
}

void CSpriteFont::PaintGlyph(int glyph, int x, int y, int alpha) {
    // Frame-module `glyph` of frame 0, reached by its index: a frame counts at most 255 entries, a sheet of
    // ideographs holds thousands.
    const uint32_t flip = GetFModuleFlags(glyph) & (kFlipX | kFlipY);
    PaintModule(GetFModuleIndex(glyph), static_cast<float>(x) + GetFModuleX(glyph),
                static_cast<float>(y) + GetFModuleY(glyph), flip, alpha, GetPalette());
}

// Returns the pen after the last glyph, y in the high 16 bits and x in the low 16: x 100, y 20
// gives 0x00140064. Null text returns all bits set.
uint32_t CSpriteFont::DrawString(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                                 const char* caret, bool /*fade*/) {
    if (text == nullptr) {
        return 0xFFFFFFFFu;
    }
    int width = 0;
    int height = 0;
    std::vector<int> lineWidths;
    // The whole text is measured, not just first to end, so raising end step by step does not
    // shift the characters already shown.
    GetTextSize(text, width, height, &lineWidths);
    y = AnchoredTop(y, anchor, height);
    const auto lineStart = [&](size_t line) { return AnchoredLineStart(x, anchor, lineWidths, line); };
    const int32_t language = CurrentTextLanguage();
    size_t line = 0;
    int penX = lineStart(0);
    int position = first;
    while (position < end) {
        const uint32_t c = FoldFrenchCapital(DecodeUtf8Char(text, position, language));
        if (c == 0) {
            break;
        }
        if (c == kPaletteEscape) {
            if (text[position] == '\0') {
                break;
            }
            const auto palette = static_cast<uint8_t>(text[position++]);
            if (palette == kRestorePalette) {
                SetPalette(m_savedPalette);
                m_savedPalette = -1;
            } else {
                // Only the first escape saves the palette. After switches to 3 and then 5, a
                // restore returns to the palette from before 3.
                if (m_savedPalette == -1) {
                    m_savedPalette = static_cast<int16_t>(GetPalette());
                }
                SetPalette(palette);
            }
            continue;
        }
        if (c == '\n') {
            ++line;
            penX = lineStart(line);
            y += GetLineHeight();
            continue;
        }
        if (c == '|') {
            continue;
        }
        PaintGlyph(FindGlyph(c), penX, y, alpha);
        // The pen drops its fraction after each glyph: with advances of 7.5 it goes 0, 7, 14.
        penX = static_cast<int>(static_cast<float>(penX) + CharWidth(c));
    }
    // Text that ends without a restore escape would otherwise leave its palette on the sheet for
    // the next draw.
    if (m_savedPalette != -1) {
        SetPalette(m_savedPalette);
        m_savedPalette = -1;
    }
    if (caret != nullptr) {
        // Only the first byte of the caret string is drawn, and its width is not part of the
        // returned pen position.
        const auto code = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(caret[0])));
        PaintGlyph(FindGlyph(code), penX, y, alpha);
    }
    return static_cast<uint32_t>(y) << 16 | (static_cast<uint32_t>(penX) & 0xFFFFu);
}

bool CSpriteFont::GetLayoutRules(STextLayoutRules& rules) const {
    rules = {};
    rules.trailingAllowance = GetFModuleX(0) + static_cast<float>(m_charSpacing);
    rules.scrollSpeed = m_scrollSpeed;
    return true;
}

/*
 * Supplies the behaviour a font inherits when it overrides nothing, plus helpers for measuring and
 * anchoring lines. Truncating, scrolling and wrapping are not empty defaults: they ask
 * GetLayoutRules for the font's rules and hand the work to the shared text layout functions. A
 * font that overrides GetLayoutRules to return true thus gets all three, with itself passed along
 * as the font to use.
 */
#include "HUD/CFont.h"

#include "HUD/TextLayout.h"

#include <algorithm>

uint32_t CFont::DrawString(const char* /*text*/, int /*x*/, int /*y*/, int /*anchor*/, int /*alpha*/, int /*first*/,
                           int /*end*/, const char* /*caret*/, bool /*fade*/) {
    return 0;
}

// The text is drawn without fading, whatever fade says.
uint32_t CFont::DrawStringTruncated(const char* text, int x, int y, int anchor, int alpha, int first, int end,
                                    const char* caret, bool /*fade*/, int maxWidth) {
    STextLayoutRules rules;
    if (!GetLayoutRules(rules)) {
        return 0;
    }
    return DrawFontStringTruncated(*this, rules, text, x, y, anchor, alpha, first, end, caret, maxWidth);
}

uint32_t CFont::DrawStringScrolling(const vantor::core::stringc& text, int x, int y, int anchor, int64_t timeMs,
                                    int left, int right, int alpha, int first, int end, const char* caret) {
    STextLayoutRules rules;
    if (!GetLayoutRules(rules)) {
        return 0;
    }
    return DrawFontStringScrolling(*this, rules, text, x, y, anchor, timeMs, left, right, alpha, first, end, caret);
}

void CFont::WrapText(const char* source, char* destination, size_t capacity, int width, char separator) {
    STextLayoutRules rules;
    // Without rules the destination is not written at all, not even with a terminator.
    if (GetLayoutRules(rules)) {
        WrapFontText(*this, rules, source, destination, capacity, width, separator);
    }
}

// Reports no lines and leaves width, height and lineWidths as the caller had them.
int CFont::GetTextSize(const char* /*text*/, int& /*width*/, int& /*height*/, std::vector<int>* /*lineWidths*/) {
    return 0;
}

int CFont::GetTextSizeRange(const char* /*text*/, int& /*width*/, int& /*height*/, int /*first*/, int /*end*/,
                            std::vector<int>* /*lineWidths*/) {
    return 0;
}

void CFont::SetLineSpacing(int16_t /*pixels*/) {}

int CFont::GetLineSpacing() const {
    return 0;
}

void CFont::SetCharSpacing(int16_t /*pixels*/) {}

int CFont::GetCharSpacing() const {
    return 0;
}

void CFont::SetScrollSpeed(float /*speed*/) {}

float CFont::GetScrollSpeed() const {
    return 0.0f;
}

void CFont::SetScrollGap(int /*pixels*/) {}

int CFont::GetScrollGap() const {
    return 0;
}

void CFont::SetColor(uint32_t /*color*/) {}

uint32_t CFont::GetColor() const {
    // Reads the member inherited from CSprite, so it can differ from what was passed to the empty
    // SetColor above.
    return color;
}

void CFont::SetGradientColor(uint32_t /*color*/) {}

void CFont::SetLevel(int /*level*/) {}

uint32_t CFont::GetGradientColor() const {
    return 0;
}

void CFont::SetOutlineColor(uint32_t /*color*/) {}

uint32_t CFont::GetOutlineColor() const {
    return 0xFFFFFFFFu;
}

void CFont::SetBaselineOffset(int /*pixels*/) {}

int CFont::GetBaselineOffset() const {
    return 0;
}

int CFont::GetLineHeight() const {
    return 0;
}

void CFont::SetUseGradient(uint8_t /*on*/) {}

uint8_t CFont::GetUseGradient() const {
    return 0;
}

void CFont::SetOutline(uint8_t /*on*/) {}

uint8_t CFont::GetOutline() const {
    return 0;
}

void CFont::SetColorOverride(int /*value*/) {}

void CFont::SetFlagByte(uint8_t /*value*/) {}

uint8_t CFont::GetFlagByte() const {
    return 0;
}

bool CFont::GetLayoutRules(STextLayoutRules& /*rules*/) const {
    return false;
}

// Keeps a reference to the caller's width and the pointer to its list, so both must outlive the
// measure. Both are reset here, which lets callers reuse them.
CFont::CLineMeasure::CLineMeasure(int& width, std::vector<int>* lineWidths)
    : m_width(width), m_lineWidths(lineWidths) {
    m_width = 0;
    if (m_lineWidths != nullptr) {
        m_lineWidths->clear();
    }
}

void CFont::CLineMeasure::EndLine(float trailingSpacing) {
    // Three characters of 10 pixels with 2 of spacing sum to 36 and make a line of 34. An empty
    // line would come out at -2, hence the floor of 0.
    const int w = std::max(0, static_cast<int>(static_cast<float>(m_sum) - trailingSpacing));
    if (m_lineWidths != nullptr) {
        m_lineWidths->push_back(w);
    }
    m_width = std::max(m_width, w);
    ++m_lines;
    m_sum = 0;
    m_noLineEnded = false;
}

int CFont::CLineMeasure::Finish() {
    // Reached when the measured range stops before a newline or terminator. The sum then keeps its
    // trailing spacing: 36 in the example above, not 34.
    if (m_noLineEnded) {
        if (m_lineWidths != nullptr) {
            m_lineWidths->assign(1, m_sum);
        }
        m_lines = 1;
        m_width = m_sum;
    }
    return m_lines;
}

// Bottom wins when both vertical flags are set. At y 100 a height of 31 gives 69 for bottom and 85
// for centre, as the half is truncated.
int CFont::AnchoredTop(int y, int anchor, int height) {
    if (anchor & kAnchorBottom) {
        return y - height;
    }
    if (anchor & kAnchorCenterY) {
        return y - height / 2;
    }
    return y;
}

// Each line is aligned by its own width: centred at x 200, lines of 80 and 40 start at 160 and
// 180. A line without a stored width counts as 0 wide and starts at x. Right wins over centre.
int CFont::AnchoredLineStart(int x, int anchor, const std::vector<int>& lineWidths, size_t line) {
    const int lineWidth = line < lineWidths.size() ? lineWidths[line] : 0;
    if (anchor & kAnchorRight) {
        return x - lineWidth;
    }
    if (anchor & kAnchorCenterX) {
        return x - lineWidth / 2;
    }
    return x;
}

/*
 * Measures a text once to size its touch rectangle, then paints the text and, if asked, a box that
 * fills that rectangle. Constructor and Paint look up the same cached font kind, so the measured
 * size fits what is drawn.
 */
#include "HUD/CTextButton.h"

#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "Level/ILevelHost.h"

namespace {

constexpr int32_t kTextButtonFontKind = 1;
constexpr int32_t kTextButtonMargin = 10;
constexpr uint32_t kBoxBorder = 0xFF000000u;
constexpr uint32_t kBoxFill = 0xFFFF0000u; // opaque blue: red in the low byte
constexpr int kWholeButtonLabel = 0x10000;

} // namespace

CTextButton::CTextButton(int32_t x, int32_t y, int32_t textId, bool drawBox, int32_t anchor)
    : CButton(x, y, 1, -1), m_text(GetLevelHostText(textId)), m_drawBox(drawBox), m_anchor(anchor) {
    m_soundKind = 0;
    int width = 0;
    int height = 0;
    if (CFont* font = CSpriteManager::GetCachedFont(kTextButtonFontKind)) {
        font->GetTextSize(m_text.c_str(), width, height, nullptr);
    }
    // Centred on (x, y) whatever the anchor: x = 100 with a width of 41 gives 100 - 20 - 10 = 70
    // to 130. Without a font the size stays 0 and only the margins remain.
    SetTouchRect(Rect{static_cast<int16_t>(x - width / 2 - kTextButtonMargin),
                      static_cast<int16_t>(y - height / 2 - kTextButtonMargin),
                      static_cast<int16_t>(x + width / 2 + kTextButtonMargin),
                      static_cast<int16_t>(y + height / 2 + kTextButtonMargin)});
}

void CTextButton::SetTextId(int32_t textId) {
    m_text = GetLevelHostText(textId);
}

void CTextButton::Paint(int32_t /*alpha*/) {
    const int32_t dx = m_drawOffsetX;
    const int32_t dy = m_drawOffsetY + m_extraOffsetY;
    if (m_drawBox) {
        const SClipRect box{m_touchRect.x0 + dx, m_touchRect.y0 + dy, m_touchRect.x1 + dx, m_touchRect.y1 + dy};
        // The border goes first, one pixel larger on each side; the fill then covers all but that
        // rim.
        CPainter2D::Get().FillRect2D(kBoxBorder, SClipRect{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1});
        CPainter2D::Get().FillRect2D(kBoxFill, box);
    }
    CFont* font = CSpriteManager::GetCachedFont(kTextButtonFontKind);
    if (font == nullptr) {
        return;
    }
    // The cached font outlives this call, so its colour is put back after drawing.
    const uint32_t color = font->GetColor();
    if (m_customColor) {
        font->SetColor(m_color);
    }
    font->DrawString(m_text.c_str(), m_x + dx, m_y + dy, m_anchor, 255, 0, kWholeButtonLabel, nullptr, false);
    font->SetColor(color);
}

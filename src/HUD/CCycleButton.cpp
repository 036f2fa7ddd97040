/*
 * Turns a sprite button into a selector that steps through option texts. SetOptions and SetIndex
 * look the chosen text up once and keep it in m_currentText, Update moves to the next option on an
 * activation, and Paint draws the frame and then the kept text over it. m_index and m_currentText
 * have to change together, so a new selection must go through these two methods.
 */
#include "HUD/CCycleButton.h"

#include "HUD/CFont.h"

namespace {

constexpr int kWholeCycleText = 0x10000;

} // namespace

CCycleButton::CCycleButton(int32_t x, int32_t y, std::string sprite, int32_t frame, int32_t pressedFrame,
                           std::vector<int32_t> optionTextIds, int32_t soundKind, int32_t secondTextId,
                           int32_t secondAnchor, int32_t secondOffsetX, int32_t secondOffsetY)
    : CButtonSpr(x, y, std::move(sprite), frame, pressedFrame, -1, soundKind, -1),
      m_secondText(TextOf(secondTextId)), m_secondAnchor(secondAnchor), m_secondOffsetX(secondOffsetX),
      m_secondOffsetY(secondOffsetY) {
    SetFrames(frame, pressedFrame);
    SetOptions(std::move(optionTextIds));
}

void CCycleButton::SetOptions(std::vector<int32_t> optionTextIds) {
    m_optionTextIds = std::move(optionTextIds);
    m_index = 0;
    m_currentText = m_optionTextIds.empty() ? std::string() : TextOf(m_optionTextIds.front());
}

void CCycleButton::SetIndex(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_optionTextIds.size()) {
        return;
    }
    m_index = index;
    m_currentText = TextOf(m_optionTextIds[static_cast<size_t>(index)]);
}

void CCycleButton::Update() {
    CButton::Update();
    // An empty list has to stop here, since the modulo would divide by zero. With three options,
    // index 2 gives (2 + 1) % 3 = 0, back at the first.
    if (IsActivated() && !m_optionTextIds.empty()) {
        SetIndex((m_index + 1) % static_cast<int32_t>(m_optionTextIds.size()));
    }
}

void CCycleButton::Paint(int32_t alpha) {
    CFont* font = Font();
    // Drawing changes the font's colours, so the old ones are kept here and put back at the end.
    const SFontColours saved = font != nullptr ? ApplyFontColours(*font) : SFontColours{};
    PaintFrames(alpha, m_touchInside != 0 && m_pressed != 0, 0);
    if (font != nullptr) {
        const int32_t centreX = (m_touchRect.x0 + m_touchRect.x1) / 2;
        const int32_t centreY = (m_touchRect.y0 + m_touchRect.y1) / 2;
        if (!m_currentText.empty()) {
            font->DrawString(m_currentText.c_str(), centreX, centreY, kDefaultTextAnchor, 255, 0, kWholeCycleText,
                             nullptr, false);
        }
        if (!m_secondText.empty()) {
            font->DrawString(m_secondText.c_str(), centreX + m_drawOffsetX + m_secondOffsetX,
                             centreY + m_extraOffsetY + m_secondOffsetY, m_secondAnchor, 255, 0, kWholeCycleText,
                             nullptr, false);
        }
        RestoreFontColours(*font, saved);
    }
}

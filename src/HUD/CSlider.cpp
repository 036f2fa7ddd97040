/*
 * Turns vertical drags into a clamped integer value and paints a track with a thumb placed in
 * proportion. The constructor takes the sizes from the sprite's frames, SetRange and SetValue keep
 * the value within the range, and touch moves feed SetValue with the differences between
 * successive positions.
 */
#include "HUD/CSlider.h"

#include "HUD/CSprite.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"

#include <algorithm>

CSlider::CSlider(CSprite* sprite, float /*scale*/, int32_t trackFrame, int32_t thumbFrame, const Rect& rect)
    : CButton(0, 0, 0, -1), m_sprite(sprite), m_trackFrame(trackFrame), m_thumbFrame(thumbFrame) {
    if (m_sprite != nullptr) {
        m_travel = m_sprite->GetFrameHeight(trackFrame) - m_sprite->GetFrameHeight(thumbFrame);
        m_thumbHeight = m_sprite->GetFrameHeight(thumbFrame);
        m_thumbWidth = m_sprite->GetFrameWidth(thumbFrame);
    }
    SetArea(rect);
    SetValue(m_sliderValue);
    SetExclusive(true);
}

void CSlider::SetArea(const Rect& rect) {
    SetTouchRect(rect);
    SetClipRect(rect);
}

void CSlider::SetValue(int32_t value) {
    m_sliderValue = std::clamp(value, m_minimum, m_maximum);
}

void CSlider::SetRange(int32_t a, int32_t b) {
    m_minimum = std::max(std::min(a, b), 0);
    m_maximum = std::max(b, m_minimum);
    SetValue(m_sliderValue);
}

void CSlider::OnTouchBegan(Point point, const void* touch) {
    // A second finger is ignored while one holds the slider.
    if (m_pressed != 0) {
        return;
    }
    m_pressed = 1;
    m_touch = touch;
    m_lastTouchY = point.y;
    m_currentTouchY = point.y;
}

void CSlider::OnTouchMoved(Point point, const void* touch) {
    if (!IsHeldBy(touch)) {
        return;
    }
    m_currentTouchY = point.y;
    // A finger going from y 200 to 190 adds 10. The last position advances even when the value is
    // clamped, so a reversal at either end acts at once.
    SetValue(m_sliderValue + m_lastTouchY - point.y);
    m_lastTouchY = point.y;
}

void CSlider::Update() {
    if (m_minimum == m_maximum) {
        return;
    }
    CButton::Update();
}

void CSlider::Paint(int32_t /*alpha*/) {
    if (!IsEnabled() || m_minimum == m_maximum || m_sprite == nullptr) {
        return;
    }
    const SClipRect saved = SpriteClipRect;
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    // The clip rectangle is shared, so the caller's is put back at the end.
    SetClipRectFrom(SClipRect{0, 0, width, height});
    const auto x = static_cast<float>(m_touchRect.x1 - m_thumbWidth);
    const int32_t top = m_touchRect.y0;
    m_sprite->PaintFrame(m_trackFrame, x, static_cast<float>(top), 0, 255);
    // With range 0..200, travel 80 and value 50 the thumb sits 20 pixels below the top. The early
    // return for equal ends prevents a division by zero.
    const int32_t thumbY = top + (m_sliderValue - m_minimum) * m_travel / (m_maximum - m_minimum);
    m_sprite->PaintFrame(m_thumbFrame, x, static_cast<float>(thumbY), 0, 255);
    SetClipRectFrom(saved);
}

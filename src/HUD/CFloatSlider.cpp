/*
 * Converts between a float and a knob's pixel position on a track, in both directions. The
 * constructor takes the track from the sprite frame and picks its direction; UpdateKnob turns the
 * value into a knob place, and OnDrag turns the finger's place back into a value. Both ask
 * IsDegenerate first, which keeps them from dividing by zero. Setting the value or a bound leaves
 * the knob where it was until UpdateKnob runs.
 */
#include "HUD/CFloatSlider.h"

#include "HUD/CSprite.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

CFloatSlider::CFloatSlider(int32_t x, int32_t y, CSprite* sprite, int32_t trackFrame, int32_t trackPressedFrame,
                           int32_t knobFrame, int32_t knobPressedFrame, float minimum, float maximum, float value,
                           int32_t soundKind, int32_t margin)
    : CButton(x, y, soundKind, -1), m_sprite(sprite), m_trackFrame(trackFrame), m_trackPressedFrame(trackPressedFrame),
      m_knobFrame(knobFrame), m_knobPressedFrame(knobPressedFrame), m_minimum(minimum), m_maximum(maximum),
      m_sliderValue(value) {
    SSpriteRect frame;
    if (m_sprite != nullptr) {
        m_sprite->GetFrameRect(frame, trackFrame, x, y, 0, 0, 0);
    }
    const Rect rect{frame.left, frame.top, frame.right, frame.bottom};
    SetTouchRect(rect);
    // The touch rectangle keeps the whole frame and only the track loses the margins, so a finger
    // in a margin is clamped to the track's end.
    m_track = rect;
    // A square frame counts as vertical.
    if (rect.y1 - rect.y0 < rect.x1 - rect.x0) {
        m_direction = 0;
        m_track.x0 = static_cast<int16_t>(m_track.x0 + margin);
        m_track.x1 = static_cast<int16_t>(m_track.x1 - margin);
    } else {
        m_direction = 1;
        m_track.y0 = static_cast<int16_t>(m_track.y0 + margin);
        m_track.y1 = static_cast<int16_t>(m_track.y1 - margin);
    }
    UpdateKnob();
}

bool CFloatSlider::IsDegenerate() const {
    // The length is negative when the margins overlap; std::clamp in OnDrag must not see such a
    // track, as its lower bound would exceed its upper one.
    const int32_t length = m_direction == 1 ? m_track.y1 - m_track.y0 : m_track.x1 - m_track.x0;
    return m_minimum == m_maximum || length <= 0;
}

void CFloatSlider::UpdateKnob() {
    // With bounds 60 and 10, a value of 35 gives t = -25 / -50 = 0.5, the middle of the track. t
    // is not clamped, so the value is expected to lie between the bounds.
    const float t = IsDegenerate() ? 0.0f : (m_sliderValue - m_minimum) / (m_maximum - m_minimum);
    if (m_direction == 0) {
        m_knobX =
            static_cast<int32_t>(static_cast<float>(m_track.x0) + t * static_cast<float>(m_track.x1 - m_track.x0));
        m_knobY = (m_track.y0 + m_track.y1) / 2;
    } else {
        m_knobX = (m_track.x0 + m_track.x1) / 2;
        m_knobY =
            static_cast<int32_t>(static_cast<float>(m_track.y1) + t * static_cast<float>(m_track.y0 - m_track.y1));
    }
}

void CFloatSlider::OnPress() {
    if (m_soundKind == kSliderSoundKind) {
        if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr) {
            sound->PlaySoundByName(kTouchSound, 0, 0);
        }
    }
    OnDrag();
}

void CFloatSlider::OnDrag() {
    if (IsDegenerate()) {
        // No range to slide over: the knob stays at the start, the value at the minimum.
        m_sliderValue = m_minimum;
        if (m_direction == 1) {
            m_knobY = TrackStart();
        } else {
            m_knobX = TrackStart();
        }
        return;
    }
    int32_t knob = 0;
    if (m_direction == 1) {
        m_knobY = std::clamp<int32_t>(m_anchor.y + m_drag.y, m_track.y0, m_track.y1);
        knob = m_knobY;
    } else {
        m_knobX = std::clamp<int32_t>(m_anchor.x + m_drag.x, m_track.x0, m_track.x1);
        knob = m_knobX;
    }
    const auto start = static_cast<float>(TrackStart());
    const auto end = static_cast<float>(TrackEnd());
    // A vertical track from y 100 to 300 starts at 300: a knob at 150 gives -150 / -200 = 0.75, so
    // bounds of 60 and 10 yield 22.5.
    m_sliderValue = m_minimum + (static_cast<float>(knob) - start) / (end - start) * (m_maximum - m_minimum);
}

void CFloatSlider::SetX(int32_t x) {
    // The shift is measured from the old m_x, so the base call that moves the control has to come
    // last.
    const int32_t d = x - m_x;
    m_knobX += d;
    m_track.x0 = static_cast<int16_t>(m_track.x0 + d);
    m_track.x1 = static_cast<int16_t>(m_track.x1 + d);
    CButton::SetX(x);
}

void CFloatSlider::SetY(int32_t y) {
    const int32_t d = y - m_y;
    m_knobY += d;
    m_track.y0 = static_cast<int16_t>(m_track.y0 + d);
    m_track.y1 = static_cast<int16_t>(m_track.y1 + d);
    CButton::SetY(y);
}

void CFloatSlider::Paint(int32_t alpha) {
    if (m_sprite == nullptr) {
        return;
    }
    const bool pressed = m_pressed != 0;
    const auto dx = static_cast<float>(m_drawOffsetX);
    const auto dy = static_cast<float>(m_drawOffsetY + m_extraOffsetY);
    m_sprite->PaintFrame(pressed ? m_trackPressedFrame : m_trackFrame, static_cast<float>(m_x) + dx,
                         static_cast<float>(m_y) + dy, 0, alpha);
    // Painted after the track so that the knob lies on top of it.
    m_sprite->PaintFrame(pressed ? m_knobPressedFrame : m_knobFrame, static_cast<float>(m_knobX) + dx,
                         static_cast<float>(m_knobY) + dy, 0, alpha);
}

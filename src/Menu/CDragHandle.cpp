/*
 * Measures a finger's movement from an anchor that moves along whenever the vertical drag is
 * consumed, and draws an optional frame.
 */
#include "Menu/CDragHandle.h"

#include "HUD/CSprite.h"

CDragHandle::CDragHandle(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame,
                         int32_t soundKind)
    : CButton(x, y, soundKind, -1), m_sprite(sprite), m_frame(frame), m_pressedFrame(pressedFrame) {
    SetExclusive(true);
    if (frame != kNoFrame && sprite != nullptr) {
        SSpriteRect rect;
        sprite->GetFrameRect(rect, frame, x, y, 0, 0, 0);
        SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
    }
}

void CDragHandle::OnTouchBegan(Point point, const void* touch) {
    if (!IsActive() || m_pressed != 0) {
        return;
    }
    StartPress(point, touch);
    // Set at the press too, so that consuming before the first move anchors at the press point.
    m_current = point;
    m_touchInside = 1;
}

void CDragHandle::OnTouchMoved(Point point, const void* touch) {
    if (!IsActive() || !IsHeldBy(touch)) {
        return;
    }
    m_drag = Point{static_cast<int16_t>(point.x - m_anchor.x), static_cast<int16_t>(point.y - m_anchor.y)};
    m_current = point;
}

int16_t CDragHandle::ConsumeDragDeltaY() {
    const int16_t drag = m_drag.y;
    // The anchor must move along with the clearing, or the next move would report the same way
    // again: pressed at 100 and seen at 130, this returns 30, and a move to 135 then gives 5.
    m_drag.y = 0;
    m_anchor.y = m_current.y;
    return drag;
}

void CDragHandle::Paint(int32_t alpha) {
    const int32_t frame = IsPressed() ? m_pressedFrame : m_frame;
    if (m_sprite == nullptr || frame == kNoFrame) {
        return;
    }
    m_sprite->PaintFrame(frame, static_cast<float>(m_x), static_cast<float>(m_y), 0, alpha);
}

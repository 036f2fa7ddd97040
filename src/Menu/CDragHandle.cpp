#include "Menu/CDragHandle.h"

#include "HUD/CSprite.h"

CDragHandle::CDragHandle(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame, int32_t soundKind)
    : CButton(x, y, soundKind, -1), m_sprite(sprite), m_frame(frame), m_pressedFrame(pressedFrame) {
    SetExclusive(true);
    if (frame != kNoFrame && sprite != nullptr) {
        SSpriteRect rect;
        sprite->GetFrameRect(rect, frame, x, y, 0, 0, 0);
        SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
    }
}

void CDragHandle::OnTouchBegan(Point point, const void* touch) {
    const bool wasPressed = IsPressed();
    CButton::OnTouchBegan(point, touch);
    if (!wasPressed && IsHeldBy(touch)) {
        m_latest = point;
        m_takenY = point.y;
    }
}

void CDragHandle::OnTouchMoved(Point point, const void* touch) {
    CButton::OnTouchMoved(point, touch);
    if (IsHeldBy(touch)) {
        m_latest = point;
    }
}

int32_t CDragHandle::ConsumeDragDeltaY() {
    const int32_t drag = m_latest.y - m_takenY;
    m_takenY = m_latest.y;
    return drag;
}

void CDragHandle::Paint(int32_t alpha) {
    const int32_t frame = IsPressed() ? m_pressedFrame : m_frame;
    if (m_sprite == nullptr || frame == kNoFrame) {
        return;
    }
    m_sprite->PaintFrame(frame, static_cast<float>(m_x), static_cast<float>(m_y), 0, alpha);
}

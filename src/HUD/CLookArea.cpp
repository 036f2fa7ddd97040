#include "HUD/CLookArea.h"

#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/ControlEvents.h"

CLookArea::CLookArea() : CButton(0, 0, 1, -1) {
    m_touchRect = Rect{0, 0, static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)};
    m_pressed = 0;
    m_enabled = 0;
    m_anchor = Point{};
    m_drag = Point{};
    CButton::SetEnabled(true);
}

CLookArea::~CLookArea() {
    CButton::SetEnabled(false);
}

void CLookArea::OnTouchBegan(Point point, const void* touch) {
    if (m_pressed != 0) {
        return;
    }
    m_pressed = 1;
    m_touch = touch;
    m_anchor = point;
    m_drag = Point{};
    OnDrag();
}

void CLookArea::OnTouchMoved(Point point, const void* touch) {
    if (m_pressed == 0 || m_touch != touch) {
        return;
    }
    m_drag = Point{static_cast<int16_t>(point.x - m_anchor.x), static_cast<int16_t>(point.y - m_anchor.y)};
    m_anchor = point;
    OnDrag();
}

void CLookArea::OnTouchEnded(Point /*point*/, const void* touch) {
    if (m_pressed == 0 || m_touch != touch) {
        return;
    }
    m_pressed = 0;
    m_drag = Point{};
    OnRelease();
}

void CLookArea::OnTouchCancelled(Point point, const void* touch) {
    OnTouchEnded(point, touch);
}

void CLookArea::OnDrag() {
    PostLookDelta(m_drag);
}

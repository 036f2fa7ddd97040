/*
 * Turns one finger's drag into look deltas: a press claims the touch, each move by that same touch
 * updates the drag before OnDrag posts it, and the end lets the touch go.
 */
#include "HUD/CLookArea.h"

#include "Device/ScreenSize.h"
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
    HoldTouch(point, touch);
    OnDrag();
}

void CLookArea::OnTouchMoved(Point point, const void* touch) {
    if (IsHeldBy(touch)) {
        StepTo(point);
        OnDrag();
    }
}

void CLookArea::OnTouchEnded(Point /*point*/, const void* touch) {
    if (IsHeldBy(touch)) {
        DropTouch();
        OnRelease();
    }
}

void CLookArea::OnTouchCancelled(Point point, const void* touch) {
    // A cancelled touch must be dropped like a lifted one, or the area would go on refusing new
    // presses.
    OnTouchEnded(point, touch);
}

void CLookArea::OnDrag() {
    PostLookDelta(m_drag);
}

/*
 * Follows one finger from press to release and posts stick events or, in edit mode, moves the
 * stick itself. The handlers after the press first check that the touch is the holding one. They
 * record the drag, while Paint moves the knob, so input and drawing meet in the drag and knob
 * fields.
 */
#include "HUD/CVirtualStick.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/ControlEvents.h"
#include "HUD/ControlSprites.h"

CVirtualStick::CVirtualStick(int32_t x, int32_t y) : CAxisDragControl(x, y) {
    CVirtualStick::UpdateTouchRect();
    SetEnabled(true);
}

void CVirtualStick::OnTouchBegan(Point point, const void* touch) {
    if (m_pressed != 0) {
        return;
    }
    HoldTouch(point, touch);
    ApplyAxisMask();
    if (m_editMode == 0) {
        OnPress();
    }
    // The knob starts at the centre, so no place from an earlier drag remains before the next
    // paint.
    m_knobX = m_x;
    m_knobY = m_y;
}

void CVirtualStick::OnTouchMoved(Point point, const void* touch) {
    if (!IsHeldBy(touch)) {
        return;
    }
    DragTo(point);
    if (m_editMode != 0) {
        SetX(m_x + m_drag.x);
        SetY(m_y + m_drag.y);
        // The anchor catches up with the finger, so the next move adds just the new step and not
        // the whole distance again.
        m_anchor = point;
        return;
    }
    OnDrag();
}

void CVirtualStick::OnTouchEnded(Point point, const void* touch) {
    if (!IsHeldBy(touch)) {
        return;
    }
    DropTouch();
    if (m_editMode == 0) {
        OnRelease();
    } else {
        MoveToRelease(point);
    }
}

void CVirtualStick::OnTouchCancelled(Point /*point*/, const void* touch) {
    if (IsHeldBy(touch)) {
        DropTouch();
        if (m_editMode == 0) {
            OnRelease();
        }
    }
}

void CVirtualStick::Reset() {
    CButton::Reset();
    m_knobX = m_x;
    m_knobY = m_y;
}

bool CVirtualStick::HitTest(Point point) const {
    // A rectangle 100 wide gives radius 50: a point 30 and 40 away sums to 2500, which is not
    // below 2500, and misses.
    const int32_t radius = (m_touchRect.x1 - m_touchRect.x0) / 2;
    const int32_t dx = point.x - m_x;
    const int32_t dy = point.y - m_y;
    return dx * dx + dy * dy < radius * radius;
}

bool CVirtualStick::LoadLayout(vantor::io::IReadFile& file) {
    return LoadLayoutUnlocked(file);
}

void CVirtualStick::Paint(int32_t alpha) {
    if (m_pressed != 0) {
        PlaceKnob();
    }
    PaintControlFrame(kBaseFrame, m_x, m_y, alpha);
    if (m_pressed != 0) {
        PaintControlFrame(kHeldKnobFrame, m_knobX, m_knobY, alpha);
    } else {
        PaintControlFrame(kKnobFrame, m_x, m_y, alpha);
    }
}

void CVirtualStick::OnDrag() {
    PostStickMove(EVENT_STICK_MOVE);
}

void CVirtualStick::OnRelease() {
    PostControlEvent(EvStickReleased(EVENT_STICK_RELEASED));
}

void CVirtualStick::UpdateTouchRect() {
    GetControlFrameRect(m_touchRect, kBaseFrame, m_x, m_y);
}

/*
 * Turns one finger's press, slide and release into game events, and lets the same slide move the
 * button while the layout is edited. The touch rectangle is derived from the idle frame at the
 * button's place and then fitted to the requested size. Look drag and edit move both use m_drag,
 * which StepTo refreshes first.
 */
#include "HUD/CEventButton.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/ControlEvents.h"
#include "HUD/ControlSprites.h"

namespace {

// Shrinks (or, for a larger size, widens) the span symmetrically to the size, truncating toward zero.
void FitSpan(int16_t& low, int16_t& high, int32_t size) {
    if (size == -1) {
        return;
    }
    // Each side takes half the difference: 10 to 110 fitted to 60 has an inset of 20 and becomes
    // 30 to 90; fitted to 140 the inset is -20, giving -10 to 130.
    const int32_t inset = (high - low - size) / 2;
    low = static_cast<int16_t>(low + inset);
    high = static_cast<int16_t>(high - inset);
}

} // namespace

CEventButton::CEventButton(int32_t x, int32_t y, int32_t pressEventId, int32_t releaseEventId)
    : CButton(x, y, 1, -1), m_pressEventId(pressEventId), m_releaseEventId(releaseEventId) {
    CEventButton::UpdateTouchRect();
}

int32_t CEventButton::GetIdleFrame() const {
    return m_pressEventId == kSecondFirePressId ? 31 : 0;
}

int32_t CEventButton::GetPressedFrame() const {
    return m_pressEventId == kSecondFirePressId ? 32 : 2;
}

void CEventButton::SetTouchSize(int32_t width, int32_t height) {
    m_touchWidth = width;
    m_touchHeight = height;
    UpdateTouchRect();
}

// Starts again from the frame's rectangle on each call, so repeated calls do not add up their
// insets.
void CEventButton::UpdateTouchRect() {
    // Without the sheet the rectangle has nothing to follow and keeps its place.
    if (!GetControlFrameRect(m_touchRect, GetIdleFrame(), m_x, m_y)) {
        return;
    }
    FitSpan(m_touchRect.x0, m_touchRect.x1, m_touchWidth);
    FitSpan(m_touchRect.y0, m_touchRect.y1, m_touchHeight);
}

void CEventButton::OnTouchMoved(Point point, const void* touch) {
    if (!IsHeldBy(touch)) {
        return;
    }
    StepTo(point);
    if (m_editMode != 0) {
        SetX(m_x + m_drag.x);
        SetY(m_y + m_drag.y);
        // Leaving here keeps an edit move from posting look deltas.
        return;
    }
    OnDrag();
}

void CEventButton::Paint(int32_t alpha) {
    if (m_visible == 0) {
        return;
    }
    PaintControlFrame(m_pressed != 0 ? GetPressedFrame() : GetIdleFrame(), m_x + m_drawOffsetX, m_y + m_drawOffsetY,
                      alpha);
}

void CEventButton::OnPress() {
    PostControlEvent(EvGeneric(m_pressEventId));
}

void CEventButton::OnDrag() {
    PostLookDelta(m_drag);
}

void CEventButton::OnRelease() {
    PostControlEvent(EvGeneric(m_releaseEventId));
}

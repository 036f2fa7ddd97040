/*
 * Turns one finger on the screen into two events, one at the press and one at the lift. The touch
 * handlers track the held touch and its latest point, and OnPress and OnRelease post that point
 * from m_anchor.
 */
#include "HUD/CTapShootArea.h"

#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/ControlEvents.h"

namespace {

void PostTap(int32_t eventId, CTouchZone::Point point) {
    EvTapShoot tap(eventId);
    tap.x = point.x;
    tap.y = point.y;
    PostControlEvent(tap);
}

} // namespace

CTapShootArea::CTapShootArea() : CButton(0, 0, 1, -1) {
    m_touchRect = Rect{0, 0, static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)};
    SetEnabled(true);
}

void CTapShootArea::OnTouchBegan(Point point, const void* touch) {
    // A second finger is ignored while the first is held.
    if (m_pressed != 0) {
        return;
    }
    HoldTouch(point, touch);
    OnPress();
}

void CTapShootArea::OnTouchMoved(Point point, const void* touch) {
    if (IsHeldBy(touch)) {
        StepTo(point);
    }
}

void CTapShootArea::OnTouchEnded(Point /*point*/, const void* touch) {
    if (IsHeldBy(touch)) {
        // OnRelease reads m_anchor after this, so the point has to outlast DropTouch.
        DropTouch();
        OnRelease();
    }
}

void CTapShootArea::OnTouchCancelled(Point point, const void* touch) {
    OnTouchEnded(point, touch);
}

void CTapShootArea::OnPress() {
    PostTap(EVENT_TAP_SHOOT, m_anchor);
}

void CTapShootArea::OnRelease() {
    // The finger's last point: the press point, or where its last move took it.
    PostTap(EVENT_TAP_SHOOT_2, m_anchor);
}

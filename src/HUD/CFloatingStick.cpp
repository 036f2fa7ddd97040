/*
 * Runs a stick through its life: a press moves it under the thumb, drags post moves and feed the
 * flick detector, and the release posts its event and starts the fade-out. While a touch is held
 * m_touchRect follows the base frame; otherwise it equals m_activationRect, which EndTouch and
 * Reset copy back. Edit mode ignores touches.
 */
#include "HUD/CFloatingStick.h"

#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/CVirtualStick.h"
#include "HUD/ControlEvents.h"
#include "HUD/ControlSprites.h"
#include "HUD/LayoutScale.h"

#include <algorithm>

namespace {

int32_t HomeX() {
    // Layout units become pixels, truncated: at a scale of 1.5 the 60 units give 90.
    return static_cast<int32_t>(static_cast<float>(CFloatingStick::kHomeX) * GetLayoutScaleX());
}

int32_t HomeY() {
    return static_cast<int32_t>(static_cast<float>(CFloatingStick::kHomeY) * GetLayoutScaleY());
}

CTouchZone::Rect DefaultActivationRect() {
    return CTouchZone::Rect{0, 0, static_cast<int16_t>(2 * ScreenWidth / 5), static_cast<int16_t>(ScreenHeight)};
}

} // namespace

CFloatingStick::CFloatingStick() : CAxisDragControl(HomeX(), HomeY()) {
    m_activationRect = DefaultActivationRect();
    m_touchRect = m_activationRect;
    SetEnabled(true);
}

void CFloatingStick::OnTouchBegan(Point point, const void* touch) {
    // A second finger landing while the stick is held must not pull it away from the first.
    if (m_editMode != 0 || m_pressed != 0) {
        return;
    }
    // The stick jumps to the thumb; its touch rectangle follows, its activation area stays.
    m_x = point.x;
    m_y = point.y;
    m_knobX = point.x;
    m_knobY = point.y;
    GetControlFrameRect(m_touchRect, CVirtualStick::kBaseFrame, m_x, m_y);
    m_shown = 1;
    // Each press fades in from nothing, even when the previous fade-out was still running.
    m_opacity = 0;
    HoldTouch(point, touch);
    ApplyAxisMask();
    OnDrag();
}

void CFloatingStick::OnTouchMoved(Point point, const void* touch) {
    if (m_editMode != 0 || !IsHeldBy(touch)) {
        return;
    }
    DragTo(point);
    OnDrag();
}

void CFloatingStick::OnTouchEnded(Point /*point*/, const void* touch) {
    EndTouch(touch);
}

void CFloatingStick::OnTouchCancelled(Point /*point*/, const void* touch) {
    EndTouch(touch);
}

void CFloatingStick::EndTouch(const void* touch) {
    if (m_editMode != 0 || !IsHeldBy(touch)) {
        return;
    }
    // Opens the whole area for the next press; m_x and m_y stay, so the fade-out plays where the
    // thumb left.
    m_touchRect = m_activationRect;
    DropTouch();
    OnRelease();
}

void CFloatingStick::Reset() {
    CButton::Reset();
    m_opacity = 0;
    m_touchRect = m_activationRect;
    m_x = static_cast<int16_t>(HomeX());
    m_y = static_cast<int16_t>(HomeY());
}

void CFloatingStick::SetTouchRect(const Rect& rect) {
    // Both are set because the next release or Reset would overwrite m_touchRect with the
    // activation area.
    m_touchRect = rect;
    m_activationRect = rect;
}

bool CFloatingStick::LoadLayout(vantor::io::IReadFile& file) {
    return LoadLayoutUnlocked(file);
}

void CFloatingStick::Paint(int32_t faded) {
    if (m_shown == 0) {
        return;
    }
    const int32_t step = GetFrameTime();
    // One step per millisecond makes a full fade last 255 ms. It advances even when faded is zero,
    // since that only selects the alpha below.
    m_opacity = m_pressed != 0 ? std::min(255, m_opacity + step) : std::max(0, m_opacity - step);
    const int32_t alpha = faded != 0 ? m_opacity : 0;
    PaintControlFrame(CVirtualStick::kBaseFrame, m_x, m_y, alpha);
    if (m_pressed != 0) {
        PlaceKnob();
        PaintControlFrame(CVirtualStick::kHeldKnobFrame, m_knobX, m_knobY, alpha);
    } else {
        PaintControlFrame(CVirtualStick::kKnobFrame, m_x, m_y, alpha);
    }
}

void CFloatingStick::OnDrag() {
    PostStickMove(EVENT_STICK_MOVE_4);
    m_flick.OnDrag(m_drag.y);
}

void CFloatingStick::OnRelease() {
    PostControlEvent(EvStickReleased(EVENT_STICK_RELEASED_2));
    m_flick.OnRelease();
}

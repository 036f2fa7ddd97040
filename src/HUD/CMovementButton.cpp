/*
 * Draws the button as two sheet frames, base first so that the knob lies on top, and turns the
 * press and release callbacks into posted events whose ids the derived classes hand to the
 * constructor.
 */
#include "HUD/CMovementButton.h"

#include "Events/GameEvents.h"
#include "HUD/CVirtualStick.h"
#include "HUD/ControlEvents.h"
#include "HUD/ControlSprites.h"

CMovementButton::CMovementButton(int32_t x, int32_t y, int32_t pressEventId, int32_t releaseEventId)
    : CButton(x, y, 1, -1), m_pressEventId(pressEventId), m_releaseEventId(releaseEventId) {}

void CMovementButton::Paint(int32_t alpha) {
    PaintControlFrame(CVirtualStick::kBaseFrame, m_x, m_y, alpha);
    PaintControlFrame(m_pressed != 0 ? CVirtualStick::kHeldKnobFrame : CVirtualStick::kKnobFrame, m_x, m_y, alpha);
}

void CMovementButton::OnPress() {
    PostControlEvent(EvGeneric(m_pressEventId));
}

void CMovementButton::OnRelease() {
    PostControlEvent(EvGeneric(m_releaseEventId));
}

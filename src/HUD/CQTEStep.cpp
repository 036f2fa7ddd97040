/*
 * Holds the shared life of a quick-time event. Setup stores the control and hint through SetupOn,
 * Begin opens the wait, CheckPress records success, and End closes the wait. Success alone does
 * not end the event: the caller must still call End. Setup has to come before Begin, which saves
 * the enabled state of the stored control.
 */
#include "HUD/CQTEStep.h"

#include "Device/ScreenSize.h"
#include "HUD/CButton.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/HintAnimation.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"

CQTEStep::CQTEStep(CLevelUi& ui) : m_ui(ui) {}

// Defined here because the header only forward-declares CSpriteAnimPlayer, and the unique_ptr
// needs the full type to delete it.
CQTEStep::~CQTEStep() = default;

bool CQTEStep::SetupOn(CButton* control, int animation) {
    m_control = control;
    m_hint = MakeHintAnimationOn(kHintSheet, animation, control);
    return control != nullptr;
}

bool CQTEStep::CheckPress(const CButton* control) {
    if (!m_active) {
        return false;
    }
    if (m_hint != nullptr) {
        m_hint->Update();
    }
    if (control != nullptr && control->IsHeld()) {
        m_succeeded = true;
        return true;
    }
    return false;
}

void CQTEStep::Begin() {
    m_active = true;
    m_succeeded = false;
    if (m_control != nullptr) {
        m_savedEnabled = m_control->IsEnabled();
        m_control->SetEnabled(true);
    }
}

void CQTEStep::End() {
    m_active = false;
    if (m_control != nullptr) {
        // A control that was disabled goes through the disable (which drops its press) and comes back enabled.
        m_control->SetEnabled(m_savedEnabled);
        m_control->SetEnabled(true);
    }
    m_hint.reset();
}

// The offsets are half the difference between viewport and screen size: a viewport 100 pixels
// wider gives dx 50. On the next draw the control already has offset 50, so moveX is 0 and the
// touch rectangle does not drift from frame to frame.
void CQTEStep::Draw() {
    if (!m_active) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const int32_t dx = (width - ScreenWidth) / 2;
    const int32_t dy = (height - ScreenHeight) / 2;
    if (m_control != nullptr) {
        // The touch rectangle moves by the change of the offsets, so it follows the drawn control.
        CTouchZone::Rect rect = m_control->GetTouchRect();
        const int32_t moveX = dx - m_control->GetDrawOffsetX();
        const int32_t moveY = dy - m_control->GetExtraOffsetY();
        rect.x0 = static_cast<int16_t>(rect.x0 + moveX);
        rect.x1 = static_cast<int16_t>(rect.x1 + moveX);
        rect.y0 = static_cast<int16_t>(rect.y0 + moveY);
        rect.y1 = static_cast<int16_t>(rect.y1 + moveY);
        m_control->SetTouchRect(rect);
        m_control->SetDrawOffsets(dx, m_control->GetDrawOffsetY());
        m_control->SetExtraOffsetY(dy);
        m_control->Paint(255);
    }
    if (m_hint != nullptr) {
        // The clip is opened to the whole viewport because the shifted hint may lie outside the
        // area clipped before.
        SetClipRect(0, 0, width, height);
        m_hint->PaintAt(m_hint->x + dx, m_hint->y + dy, 255);
    }
}

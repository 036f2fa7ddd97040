/*
 * Couples a touch control to one button of the 3-D HUD: once bound, the enabled control hands its
 * held state to the HUD at every update, and the HUD swaps the button's nodes.
 */
#include "HUD/CHudButton.h"

#include "HUD/CHud.h"

CHudButton::CHudButton(int32_t x, int32_t y, int32_t soundKind) : CButton(x, y, soundKind, -1) {}

void CHudButton::Bind(CHud* hud, int32_t index, const Rect& rect) {
    m_hud = hud;
    m_index = index;
    SetTouchRect(rect);
    m_x = static_cast<int16_t>((rect.x0 + rect.x1) / 2);
    m_y = static_cast<int16_t>((rect.y0 + rect.y1) / 2);
}

void CHudButton::Update() {
    CButton::Update();
    // A disabled control must stay silent here, since reporting a release would show the idle node
    // that HideButton has just hidden.
    if (m_enabled != 0 && m_hud != nullptr) {
        m_hud->SetButtonPressed(m_index, m_pressed != 0);
    }
}

void CHudButton::SetEnabled(bool enabled) {
    CButton::SetEnabled(enabled);
    if (m_hud == nullptr) {
        return;
    }
    if (enabled) {
        m_hud->SetButtonPressed(m_index, false);
    } else {
        m_hud->HideButton(m_index);
    }
}

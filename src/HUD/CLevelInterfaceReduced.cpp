/*
 * Passes drawing, activation and layout calls on to the one control scheme chosen in the
 * constructor, and skips them when there is none. Activation also switches the HUD, with its
 * grenade button and weapons kept hidden either way.
 */
#include "HUD/CLevelInterfaceReduced.h"

#include "HUD/CHud.h"
#include "Screens/CGameSettings.h"

CLevelInterfaceReduced::CLevelInterfaceReduced(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud,
                                               bool deviceFlag)
    : CLevelInterface(level, std::move(schemes), hud) {
    if (deviceFlag) {
        // An empty list gives a null scheme, which is why the methods below test for one.
        SetSchemeDirect(m_schemes.empty() ? nullptr : m_schemes.front());
    } else {
        const CGameSettings* settings = CGameSettings::Get();
        SetControlScheme(settings != nullptr ? settings->controlScheme : 0);
    }
}

void CLevelInterfaceReduced::Draw() {
    if (m_scheme != nullptr) {
        m_scheme->Paint(255);
    }
}

void CLevelInterfaceReduced::SetActive(bool active) {
    m_active = active;
    if (m_scheme != nullptr) {
        m_scheme->Activate(active);
    }
    if (CHud* hud = GetHud()) {
        hud->ShowHud(active);
        hud->ShowGrenadeButton(false);
        hud->ShowWeapons(false);
    }
}

void CLevelInterfaceReduced::SetLayoutEditing(bool on) {
    if (m_scheme != nullptr) {
        m_scheme->SetEditMode(on);
    }
}

void CLevelInterfaceReduced::ResetControlPositions() {
    if (m_scheme != nullptr) {
        m_scheme->ResetLayout();
    }
}

/*
 * Holds what the control schemes share: building one by index, saving and restoring its layout,
 * and enabling its controls. The loops reach the controls through the virtual GetRoleControl, in
 * role order, and skip a role that answers null, so a scheme may fill just some of the roles.
 * Aiming by device motion follows the rotate role, and m_motionAim is switched on here only if the
 * player's settings ask for it.
 */
#include "HUD/CControlScheme.h"

#include "HUD/CMotionAimSource.h"
#include "HUD/CTableControlScheme.h"
#include "Screens/CGameSettings.h"

#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"

namespace {

bool MotionAimingChosen() {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->useGyro;
}

} // namespace

CControlScheme::CControlScheme() : m_motionAim(std::make_unique<CMotionAimSource>()) {}

// Defined here because the unique_ptr needs the complete CMotionAimSource, which the header only
// forward-declares.
CControlScheme::~CControlScheme() = default;

void CControlScheme::SwitchMotionAim(bool on) {
    m_motionAim->SetActive(on && MotionAimingChosen());
}

std::unique_ptr<CControlScheme> CControlScheme::Create(int32_t index) {
    if (index < 0 || index >= kSchemeCount) {
        return nullptr;
    }
    return std::make_unique<CTableControlScheme>(index);
}

bool CControlScheme::SaveLayout(vantor::io::IWriteFile& file) const {
    const uint8_t leftHanded = m_leftHanded ? 1 : 0;
    if (file.write(&leftHanded, 1) != 1) {
        return false;
    }
    // Nothing is written for a role without a control, and the record doesn't name its roles, so
    // it has to be read back by a scheme with controls in the same roles.
    for (int32_t role = 0; role < ROLE_COUNT; ++role) {
        const CButton* control = GetRoleControl(static_cast<ERole>(role));
        if (control != nullptr && !control->SaveLayout(file)) {
            return false;
        }
    }
    return true;
}

bool CControlScheme::LoadLayout(vantor::io::IReadFile& file) {
    uint8_t leftHanded = 0;
    if (file.read(&leftHanded, 1) != 1) {
        return false;
    }
    m_leftHanded = leftHanded != 0;
    for (int32_t role = 0; role < ROLE_COUNT; ++role) {
        CButton* control = GetRoleControl(static_cast<ERole>(role));
        // A failure here leaves the left-handed byte and the controls before this one already
        // restored.
        if (control != nullptr && !control->LoadLayout(file)) {
            return false;
        }
    }
    return true;
}

CControlScheme::EnabledStates CControlScheme::GetEnabledStates() const {
    EnabledStates states{};
    for (int32_t role = 0; role < ROLE_COUNT; ++role) {
        const CButton* control = GetRoleControl(static_cast<ERole>(role));
        states[static_cast<size_t>(role)] = control != nullptr && control->IsEnabled() ? 1 : 0;
    }
    return states;
}

void CControlScheme::SetEnabledStates(const EnabledStates& states) {
    for (int32_t role = 0; role < ROLE_COUNT; ++role) {
        if (CButton* control = GetRoleControl(static_cast<ERole>(role))) {
            control->SetEnabled(states[static_cast<size_t>(role)] != 0);
        }
        // Asked even when the scheme has no rotate control. A zero rotate byte leaves the source
        // as it was.
        if (role == ROLE_ROTATE && states[ROLE_ROTATE] != 0 && MotionAimingChosen()) {
            m_motionAim->SetActive(true);
        }
    }
}

void CControlScheme::UpdateTouchRects() {
    for (int32_t role = 0; role < ROLE_COUNT; ++role) {
        if (CButton* control = GetRoleControl(static_cast<ERole>(role))) {
            control->UpdateTouchRect();
        }
    }
}

void CControlScheme::SetMoveSteeringFlag(int32_t which, bool on) {
    // Flags count from 1: flag 2 lands in element 1, while 0 and 3 fall outside and are dropped.
    if (which >= 1 && which <= static_cast<int32_t>(m_moveSteeringFlags.size())) {
        m_moveSteeringFlags[static_cast<size_t>(which - 1)] = on;
    }
}

bool CControlScheme::GetMoveSteeringFlag(int32_t which) const {
    return which >= 1 && which <= static_cast<int32_t>(m_moveSteeringFlags.size()) &&
           m_moveSteeringFlags[static_cast<size_t>(which - 1)];
}

void CControlScheme::EnableControl(ERole role, bool on) {
    if (role == ROLE_ROTATE) {
        SwitchMotionAim(on);
    }
    if (CButton* control = GetRoleControl(role)) {
        control->SetEnabled(on);
    }
}

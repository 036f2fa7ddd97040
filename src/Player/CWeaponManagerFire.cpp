// The trigger and the spread of the weapon in hand: when its attacks start and repeat, and how its spread
// grows with firing and with turning the view and recovers otherwise. The weapon does the attack itself.
#include "Player/CWeaponManager.h"

#include "Level/CLevel.h"
#include "Level/CLevelWeaponHud.h"
#include "Level/ILevelUi.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CWeaponComponent.h"

#include <algorithm>

namespace {

// The primary attack, the attack loop and state 38: while the trigger holds one of them the spread keeps still.
bool IsAttackState(int stateId) {
    return stateId == CWeaponComponent::kStateAttack || stateId == CWeaponComponent::kStateAttackLoop ||
           stateId == CWeaponComponent::kStateAimedReloadable;
}

} // namespace

void CWeaponManager::StepSpread(CWeaponComponent& weapon, float rate, int elapsedMs, float cap) {
    const float spread = weapon.GetSpread() + rate * static_cast<float>(elapsedMs) * 0.001f;
    weapon.SetSpread(std::max(0.0f, std::min(spread, cap)));
}

float CWeaponManager::SpreadFireRate(const CWeaponComponent& weapon) {
    const CComponentWeapon* data = weapon.GetWeaponData();
    return data == nullptr ? 0.0f : weapon.IsAiming() ? data->AimSpreadFireRate : data->HipSpreadFireRate;
}

float CWeaponManager::SpreadMoveRate(const CWeaponComponent& weapon) {
    const CComponentWeapon* data = weapon.GetWeaponData();
    return data == nullptr ? 0.0f : weapon.IsAiming() ? data->AimSpreadMoveRate : data->HipSpreadMoveRate;
}

float CWeaponManager::SpreadRecoverRate(const CWeaponComponent& weapon) {
    const CComponentWeapon* data = weapon.GetWeaponData();
    return data == nullptr ? 0.0f : weapon.IsAiming() ? data->AimSpreadRecoverRate : data->HipSpreadRecoverRate;
}

void CWeaponManager::StartFire(int elapsedMs, int mode) {
    CWeaponComponent* weapon = GetCurrentWeapon();
    if (weapon == nullptr || m_holding || mode < 0 || mode > 1 || (mode > 0 && !weapon->HasSeveralFireModes())) {
        return;
    }
    m_fireMode = mode;
    if (CLevelWeaponHud* hud = Hud()) {
        hud->SetTriggerPressed(true);
    }
    // A press the weapon refuses leaves the trigger released, so the next call tries again.
    if (!weapon->CanFire(mode) || m_switchPending) {
        return;
    }
    m_holding = true;
    m_switchDirection = 0;
    weapon->ArmTrigger(mode);
    m_shotCount = 0;
    if (weapon->StartAttack(GetAimTarget(), mode)) {
        ++m_shotCount;
        m_shotTimer = kShotTimerMs;
        StepSpread(*weapon, SpreadFireRate(*weapon), elapsedMs, weapon->GetMaxSpread());
        // The tutorial's shoot step waits for the player's first shot.
        if (ILevelUi* ui = GetLevel() != nullptr ? GetLevel()->GetUi() : nullptr) {
            ui->SetTutorialAction(ILevelUi::kActionFired);
        }
    }
}

void CWeaponManager::UpdateFire(int elapsedMs) {
    if (m_refireTimer >= 1) {
        m_refireTimer -= elapsedMs;
    }
    CWeaponComponent* weapon = GetCurrentWeapon();
    if (weapon != nullptr) {
        if (!(m_holding && IsAttackState(weapon->GetStateId()))) {
            const float max = weapon->GetMaxSpread();
            if (m_cameraMoved && m_shotTimer <= 0) {
                StepSpread(*weapon, SpreadMoveRate(*weapon), elapsedMs, max * 0.5f);
            } else {
                StepSpread(*weapon, -SpreadRecoverRate(*weapon), elapsedMs, max);
            }
        }
        // A held mode that is not automatic fires one beam shot a frame on a beam weapon, else nothing.
        if (m_holding && !weapon->IsAutomatic(m_fireMode)) {
            if (weapon->IsBeamCapable()) {
                weapon->BeamFire();
            }
        } else if (m_holding && m_refireTimer < 1) {
            m_refireTimer = weapon->GetRepeatInterval(m_fireMode);
            if (weapon->StartAttack(GetAimTarget(), m_fireMode)) {
                ++m_shotCount;
            }
            if (IsAttackState(weapon->GetStateId())) {
                m_shotTimer = kShotTimerMs;
                StepSpread(*weapon, SpreadFireRate(*weapon), elapsedMs, weapon->GetMaxSpread());
            }
        }
    }
    m_shotTimer -= elapsedMs;
}

void CWeaponManager::StopFire(int mode) {
    CWeaponComponent* weapon = GetCurrentWeapon();
    if (!m_holding || mode < 0 || mode > 1 || (mode > 0 && (weapon == nullptr || !weapon->HasSeveralFireModes()))) {
        return;
    }
    m_holding = false;
    if (weapon != nullptr) {
        weapon->StopAttack(mode, true);
    }
    m_shotCount = 0;
}

void CWeaponManager::SetFireMode(int mode) {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    if (mode < 0 || (mode > 0 && (weapon == nullptr || mode >= weapon->GetModeCount()))) {
        return;
    }
    if (m_holding && mode != m_fireMode) {
        StopFire(m_fireMode);
    }
    m_fireMode = mode;
}

void CWeaponManager::RestoreFireMode() {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    SetFireMode(weapon != nullptr ? weapon->GetMode() : 0);
}

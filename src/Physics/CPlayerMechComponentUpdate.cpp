// The mech's frame: health gauge, look, aim along the cockpit, the two fire modes and the walk.
#include "Physics/CPlayerMechComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCharacterController.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The horizontal part of an axis at unit length (zero stays zero).
vector3df FlatUnit(const vector3df& axis) {
    vector3df flat(axis.X, axis.Y, 0.0f);
    if (flat.getLengthSQ() > 0.0f) {
        flat.normalize();
    }
    return flat;
}

// A hit that the crosshair should not mark as a target: dead, not targetable now, or on the owner's side.
bool IsMarkableTarget(const CGameObject& target, const CGameObject& owner) {
    if (target.IsDead() || target.IsSameTeam(owner)) {
        return false;
    }
    const auto* targetable = dynamic_cast<const CTargetableComponent*>(target.GetComponent(COMPONENT_TARGETABLE));
    return targetable != nullptr && targetable->IsActive();
}

} // namespace

void CPlayerMechComponent::Update(int elapsedMs) {
    if (m_base != nullptr) {
        m_base->UpdateTimers(elapsedMs);
    }
    if (m_cockpitWeapon == nullptr || m_owner->IsDead()) {
        return;
    }
    UpdateHealthGauge();
    // The cockpit and the shield belong to no zone: the level does not run their frames.
    m_cockpit->Update(elapsedMs);
    if (m_shield != nullptr) {
        m_shield->Update(elapsedMs);
    }
    UpdateLookAt(elapsedMs);
    UpdateLook(elapsedMs);
    UpdateAim();
    UpdateFire(elapsedMs);
    UpdateWalk(elapsedMs);
}

void CPlayerMechComponent::UpdateAim() {
    const CLevel* level = GetLevel();
    m_aimStart = m_cockpitCamera ? m_cockpitCamera->getAbsolutePosition()
                                 : m_owner->GetPosition() + vector3df(0.0f, 0.0f, kMoverHeight);
    vector3df forward = m_cockpit->GetForwardAxis();
    if (forward.getLengthSQ() > 0.0f) {
        forward.normalize();
    }
    m_aimEnd = m_aimStart + forward * kAimReach;
    m_outOfRange = false;
    m_aimHit = THitRecord();
    m_aimDistanceSq = kNoHitDistanceSq;
    CGameObject* const ignore[] = {m_cockpit.get(), m_owner, m_mech.Get(), nullptr};
    if (level != nullptr && level->RayCastSegment(m_aimStart, m_aimEnd - m_aimStart, m_aimHit, kAimGroup, kAimMask,
                                                  ignore)) {
        m_aimEnd = m_aimHit.point;
        m_aimDistanceSq = (m_aimEnd - m_aimStart).getLengthSQ();
        const auto range = static_cast<float>(static_cast<int32_t>(m_cockpitWeapon->GetRange()));
        m_outOfRange = m_aimDistanceSq > range * range;
        if (m_aimHit.object != nullptr && !IsMarkableTarget(*m_aimHit.object, *m_owner)) {
            m_aimHit.object = nullptr;
        }
    }
    m_cockpitWeapon->SetAimPoint(m_aimEnd);
}

void CPlayerMechComponent::AddSpread(float amount) {
    const CComponentPlayerMechComponent* data = Data();
    if (data != nullptr) {
        m_cockpitWeapon->SetSpread(std::clamp(m_cockpitWeapon->GetSpread() + amount, 0.0f, data->spreadMax));
    }
}

void CPlayerMechComponent::FireMode(int mode, bool& tapped, bool held, bool& released, int elapsedMs) {
    const CComponentPlayerMechComponent* data = Data();
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    const bool canFire = m_cockpitWeapon->CanFire(mode);
    if ((tapped && canFire) || (held && m_cockpitWeapon->IsAutomatic(mode) && canFire)) {
        m_cockpitWeapon->StartAttack(nullptr, mode);
        m_fireTimer = kFireHoldMs;
        AddSpread(data != nullptr ? data->spreadRiseRate * seconds : 0.0f);
        if (tapped) {
            // The tutorial's shoot and second-shoot steps end on the mech's first shot of each mode.
            const CLevel* level = GetLevel();
            if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
                ui->SetTutorialAction(mode == 0 ? ILevelUi::kActionMechGun : ILevelUi::kActionMechRocket);
            }
        }
        tapped = false;
        return;
    }
    if (released) {
        m_cockpitWeapon->SelectFireMode(mode, true);
        released = false;
        AddSpread(data != nullptr ? -data->spreadFallStep * seconds : 0.0f);
    }
}

void CPlayerMechComponent::UpdateFire(int elapsedMs) {
    m_fireTimer = std::max(m_fireTimer - elapsedMs, 0);
    FireMode(0, firePressed, fireHeld, fireReleased, elapsedMs);
    FireMode(1, fire2Pressed, fire2Held, fire2Released, elapsedMs);
}

void CPlayerMechComponent::UpdateWalk(int elapsedMs) {
    const CComponentPlayerMechComponent* data = Data();
    if (m_mover == nullptr || data == nullptr) {
        return;
    }
    // A stick radius of 0 or less (no control data) moves nothing.
    float sx = 0.0f;
    float sy = 0.0f;
    if (config != nullptr && config->moveStickStrafeScale > 0.0f) {
        sx = strafeAxis;
        sy = forwardAxis;
    }
    const vector3df direction = FlatUnit(m_owner->GetRightAxis()) * sx + FlatUnit(m_owner->GetForwardAxis()) * sy;
    const vector3df velocity = direction * (data->moveSpeed * 1000.0f);
    m_mover->Update(static_cast<float>(elapsedMs) * 0.001f, velocity);
    m_mover->TickTimer(elapsedMs);
    // In a session whatever the mech walked into may be a player it crushes.
    if (GameMpManager::IsMultiplayerGame()) {
        for (CGameObject* touched : m_mover->GetTouchedObjects()) {
            Crush(touched);
        }
    }
    const vector3df position = m_mover->GetPosition();
    m_owner->SetPosition(position);
    if (CGameObject* mech = m_mech.Get()) {
        mech->SetPosition(position);
        m_lastMechPosition = position;
    }
    m_cockpit->SetPosition(position);
    if (m_cockpit->GetSceneNode()) {
        m_cockpit->GetSceneNode()->setPosition(position);
    }
    // A cut-scene holds its mode; otherwise the mover tells grounded from airborne every frame.
    if (m_controlMode != MODE_CUTSCENE) {
        m_controlMode = m_mover->IsAirborne() ? MODE_AIRBORNE : MODE_GROUNDED;
    }
    if (GameMpManager::IsMultiplayerGame()) {
        // In a session a mech long in the air cannot be left: the action button goes from the 9th airborne
        // frame and comes back on landing.
        const CLevel* level = GetLevel();
        ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr;
        if (m_mover->IsAirborne()) {
            if (++m_airborneFrames == kAirborneFramesToHideAction && ui != nullptr) {
                ui->ShowUseButton(false);
            }
        } else {
            if (m_airborneFrames >= kAirborneFramesToHideAction && ui != nullptr) {
                ui->ShowUseButton(true);
            }
            m_airborneFrames = 0;
        }
    }
    if (m_cockpitStates != nullptr) {
        m_cockpitStates->SetLayerSpeed(m_moveLayer,
                                       m_mover->IsAirborne() ? 0.0f : std::max(std::fabs(sx), std::fabs(sy)));
    }
}

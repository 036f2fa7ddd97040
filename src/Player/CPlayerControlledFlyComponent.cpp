/*
 * Drives the owner through a steered fall. Update first runs UpdateInput, which turns the owner
 * and derives m_moveVelocity from the handler's state, then moves the owner by the move and fall
 * velocities together, and last adjusts m_fallVelocity by what the move achieved. The handler
 * reads the owner's angles through m_yaw and m_pitch, so these are refreshed before and after the
 * rotations. SetEnabled changes the enabled state and the input subscription together.
 */
#include "Player/CPlayerControlledFlyComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerControlledFlyComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr int kFlyMessageHit = 11;
constexpr int kFlyMessageDamage = 13;
constexpr int kFlyMessageDied = 14;
constexpr float kFlyRateSnap = 0.001f;
constexpr float kFlyYawPerRateMs = -0.02f;
constexpr float kFlyMovePerInput = 0.02f;
// Below this rise in a frame an upward move counts as blocked.
constexpr float kFlyBlockedRise = 0.01f;
// The player data's fly gravity is in millionths of a unit per millisecond squared.
constexpr float kFlyGravityScale = 0.000001f;

} // namespace

// The handler base just stores the addresses of m_yaw and m_pitch; both are 0 by the time
// ResetInput reads them. The health component must already be on the owner, or no listeners are
// registered.
CPlayerControlledFlyComponent::CPlayerControlledFlyComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_yaw, &m_pitch) {
    // Starts switched off and unsubscribed without running the switching off.
    IComponent::SetEnabled(false);
    ResetInput();
    RegisterInputEvents(false);
    if (auto* health = static_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

CPlayerControlledFlyComponent::~CPlayerControlledFlyComponent() {
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    if (IsEnabled()) {
        RegisterInputEvents(false);
    }
}

const CComponentPlayerControlledFlyComponent* CPlayerControlledFlyComponent::GetFlyData() const {
    return ComponentDataCast<CComponentPlayerControlledFlyComponent>(m_data);
}

PlayerComponent* CPlayerControlledFlyComponent::FindPlayerComponent() const {
    return dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kPlayerComponentTypeId));
}

PlayerBaseComponent* CPlayerControlledFlyComponent::FindPlayerBase() const {
    return static_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
}

void CPlayerControlledFlyComponent::Init() {
    SetEnabled(false);
}

void CPlayerControlledFlyComponent::Reset() {
    // SetEnabled leaves the velocities alone, so they have to be cleared here.
    m_moveVelocity = vector3df();
    m_fallVelocity = vector3df();
    SetEnabled(false);
}

void CPlayerControlledFlyComponent::SetEnabled(bool enabled) {
    // A repeated call must not subscribe twice or wipe the input in mid-flight.
    if (enabled == IsEnabled()) {
        return;
    }
    IComponent::SetEnabled(enabled);
    ResetInput();
    if (enabled) {
        if (PlayerComponent* player = FindPlayerComponent()) {
            if (CWeaponManager* weapons = player->GetWeaponManager()) {
                weapons->StopFire(0);
            }
        }
    }
    RegisterInputEvents(enabled);
}

void CPlayerControlledFlyComponent::OnMessage(int message, void* parameter) {
    if (message != kFlyMessageHit && message != kFlyMessageDamage && message != kFlyMessageDied) {
        return;
    }
    PlayerBaseComponent* base = FindPlayerBase();
    if (base != nullptr && parameter != nullptr && !m_owner->IsDead()) {
        base->PlayHitReaction(*static_cast<const TDamageInfo*>(parameter));
    }
}

void CPlayerControlledFlyComponent::UpdateInput(int elapsedMs) {
    m_yaw = m_owner->GetRotation().Z;
    m_pitch = m_owner->GetRotation().X;
    CPlayerControlHandler::UpdateInput(elapsedMs);
    // Written anew every frame, which overrides any pitch target set by look events. From level,
    // 17 steps of -5 reach -85; the 18th would pass -89.5 and lands on it.
    targetPitch = kDownPitch;
    pitchStep = kDownPitchStep;
    if (lookTargetsValid) {
        // RotateZ turns by a difference, so the absolute target is converted first. Clearing the
        // flag makes the next drag start from the yaw reached here.
        m_owner->RotateZ(targetYaw - m_owner->GetRotation().Z);
        lookTargetsValid = false;
    }
    if (lookRate != lookRateTarget) {
        lookRate += lookRateStep;
        // Float additions may miss the target by a hair, and the comparison above would then keep
        // adding steps.
        if (std::fabs(lookRateTarget - lookRate) <= kFlyRateSnap) {
            lookRate = lookRateTarget;
        }
    }
    if (pitchRate != 0.0f) {
        const float maxPitch = config != nullptr ? static_cast<float>(config->maxPitch) : 90.0f;
        m_owner->RotateX(pitchRate);
        const vector3df& rotation = m_owner->GetRotation();
        m_owner->SetRotation(std::clamp(rotation.X, -maxPitch, maxPitch), rotation.Y, rotation.Z);
    } else if (pitchStep != 0.0f) {
        const float pitch = m_owner->GetRotation().X;
        // Turns only while the target lies ahead in the step's direction; at -89.5 the standing
        // step of -5 does nothing.
        const bool turns = pitchStep < 0.0f ? pitch > targetPitch : pitch < targetPitch;
        if (turns) {
            const float next = pitch + pitchStep;
            // A step that reaches or passes the target lands on it.
            if (pitchStep < 0.0f ? next <= targetPitch : next >= targetPitch) {
                m_owner->RotateX(targetPitch - pitch);
                pitchStep = 0.0f;
            } else {
                m_owner->RotateX(pitchStep);
            }
        }
    }
    m_owner->RotateZ(static_cast<float>(elapsedMs) * lookRate * kFlyYawPerRateMs);
    // The axes are read after the turns above, so the velocity fits the new heading. Looking
    // straight down, the owner's up axis lies flat, and forward input becomes motion over the
    // ground.
    m_moveVelocity = m_owner->GetRightAxis() * (strafe * kFlyMovePerInput) +
                     m_owner->GetUpAxis() * (forward * kFlyMovePerInput);
    m_yaw = m_owner->GetRotation().Z;
    m_pitch = m_owner->GetRotation().X;
}

void CPlayerControlledFlyComponent::Update(int elapsedMs) {
    if (PlayerBaseComponent* base = FindPlayerBase()) {
        base->UpdateTimers(elapsedMs);
    }
    PlayerComponent* player = FindPlayerComponent();
    if (m_owner->IsDead()) {
        // This component gives up the input before the player component takes over, so the two do
        // not overlap.
        SetEnabled(false);
        if (player != nullptr) {
            player->SetEnabled(true);
        }
        return;
    }
    UpdateInput(elapsedMs);
    const float ms = static_cast<float>(elapsedMs);
    // Kept as a copy, because the rise is measured against it after the move.
    const vector3df start = m_owner->GetPosition();
    const vector3df target = start + (m_moveVelocity + m_fallVelocity) * ms;
    bool unsupported = true;
    if (player != nullptr) {
        unsupported = player->MoveTo(target, true, false, true);
    } else {
        m_owner->SetPosition(target);
    }
    const CComponentPlayerComponent* playerData = player != nullptr ? ComponentDataCast<CComponentPlayerComponent>(player->GetData()) : nullptr;
    // A FlyGravity of 20 over 16 ms changes the vertical speed by -0.00032; without player data
    // there is no gravity.
    const float gravity = playerData != nullptr ? playerData->FlyGravity * kFlyGravityScale : 0.0f;
    if (m_moveVelocity.Z + m_fallVelocity.Z > 0.0f) {
        // Rising: a ceiling that held the rise back takes the fall velocity away before gravity acts.
        if (m_owner->GetPosition().Z - start.Z < kFlyBlockedRise) {
            m_fallVelocity.Z = 0.0f;
        }
        m_fallVelocity.Z -= ms * gravity;
    } else if (unsupported) {
        m_fallVelocity.Z -= ms * gravity;
        const CComponentPlayerControlledFlyComponent* data = GetFlyData();
        // The record's one value is the lowest vertical speed (negative, units per millisecond).
        const float lowest = data != nullptr ? data->value : 0.0f;
        // Downward speeds are negative, so the larger value is the slower fall: -0.06 against a
        // lowest of -0.05 becomes -0.05. Without a record the limit is 0 and no downward speed
        // builds up here.
        m_fallVelocity.Z = std::max(m_fallVelocity.Z, lowest);
    }
}

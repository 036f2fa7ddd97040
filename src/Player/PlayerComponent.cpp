#include "Player/PlayerComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using vantor::core::vector3df;

namespace {

// The look stick's rate turns the yaw by this many degrees per unit and millisecond.
constexpr float kLookRateDegrees = -0.02f;
constexpr float kRateSnap = 0.001f;

} // namespace

PlayerComponent::PlayerComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_yaw, &m_pitch) {
    SyncAngles();
}

PlayerComponent::~PlayerComponent() {
    if (m_controlsRegistered) {
        RegisterInputEvents(false);
    }
    m_mover.Unbind();
}

const CComponentPlayerComponent* PlayerComponent::Data() const {
    return dynamic_cast<const CComponentPlayerComponent*>(m_data);
}

void PlayerComponent::SyncAngles() {
    m_yaw = m_owner->GetRotation().Z;
    m_pitch = m_owner->GetRotation().X;
}

void PlayerComponent::Init() {
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr) {
        return;
    }
    m_base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
    if (CLevel* level = GetLevel(); level != nullptr && level->GetCamera() != nullptr) {
        level->GetCamera()->SetTarget(m_owner);
    }
    m_mover.Init(m_owner, kCapsuleRadius, m_owner->GetCollisionHeight() + kCapsuleExtraHeight);
    m_mover.SetSlideIterations(4);
    const float tuning[CCharacterController::kTuningCount] = {
        data->MoverTuning1, data->MoverTuning2,      data->MoverTuning3, data->MoverTuning4,
        data->FallDamagePerUnit, data->MoverTuning6, data->MoverTuning7, data->FallDamageMinHeight};
    for (int i = 0; i < CCharacterController::kTuningCount; ++i) {
        m_mover.SetTuning(i, tuning[i]);
    }
    m_mover.SetGravity(data->MoverVector);
    m_moverBound = true;
    // The mover starts airborne: a fall from where the player was placed.
    m_fallStartHeight = m_owner->GetPosition().Z;
    SyncAngles();
    // The controls are taken whatever the enabled flag said before: a player built enabled would otherwise
    // never subscribe.
    ResetInput();
    if (!m_controlsRegistered) {
        RegisterInputEvents(true);
        m_controlsRegistered = true;
    }
    IComponent::SetEnabled(true);
}

void PlayerComponent::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    ResetInput();
    if (m_moverBound && enabled != m_controlsRegistered) {
        RegisterInputEvents(enabled);
        m_controlsRegistered = enabled;
    }
    m_mover.SetMode(enabled ? 1 : 0);
    IComponent::SetEnabled(enabled);
}

void PlayerComponent::Jump() {
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr || !m_moverBound || m_owner->IsDead()) {
        return;
    }
    m_mover.StartJump(data->JumpSpeed, data->JumpTime);
}

void PlayerComponent::Update(int elapsedMs) {
    if (!m_moverBound) {
        return;
    }
    if (m_base != nullptr) {
        m_base->UpdateTimers(elapsedMs);
    }
    if (m_owner->IsDead()) {
        return;
    }
    SyncAngles();
    UpdateInput(elapsedMs);
    Walk(elapsedMs);
}

void PlayerComponent::UpdateInput(int elapsedMs) {
    CPlayerControlHandler::UpdateInput(elapsedMs);
    UpdateLook(elapsedMs);
    UpdateMovementInput();
}

void PlayerComponent::UpdateLook(int elapsedMs) {
    const vector3df rotation = m_owner->GetRotation();
    if (lookTargetsValid) {
        m_owner->SetRotation(rotation.X, rotation.Y, targetYaw);
        lookTargetsValid = false;
    }
    if (std::fabs(lookRateTarget - lookRate) <= kRateSnap) {
        lookRate = lookRateTarget;
    } else if (lookRateStep != 0.0f) {
        const float next = lookRate + lookRateStep;
        lookRate = (lookRateStep > 0.0f) == (next > lookRateTarget) ? lookRateTarget : next;
    } else {
        lookRate = lookRateTarget;
    }
    const float maxPitch = config != nullptr ? static_cast<float>(config->maxPitch) : 90.0f;
    if (pitchRate != 0.0f) {
        const float pitch = std::clamp(m_owner->GetRotation().X + pitchRate, -maxPitch, maxPitch);
        m_owner->SetRotation(pitch, m_owner->GetRotation().Y, m_owner->GetRotation().Z);
    } else if (pitchStep != 0.0f) {
        float pitch = m_owner->GetRotation().X + pitchStep;
        // The step stops at the target.
        if ((pitchStep > 0.0f && pitch >= targetPitch) || (pitchStep < 0.0f && pitch <= targetPitch)) {
            pitch = targetPitch;
            pitchStep = 0.0f;
        }
        m_owner->SetRotation(std::clamp(pitch, -maxPitch, maxPitch), m_owner->GetRotation().Y,
                             m_owner->GetRotation().Z);
    }
    if (lookRate != 0.0f) {
        m_owner->RotateZ(lookRate * static_cast<float>(elapsedMs) * kLookRateDegrees);
    }
    SyncAngles();
}

void PlayerComponent::UpdateMovementInput() {
    m_walkVelocity = vector3df();
    const vector3df& up = m_groundNormal;
    if (strafe != 0.0f) {
        vector3df side = m_owner->GetForwardAxis().crossProduct(up);
        if (side.getLengthSQ() < 1e-8f) {
            side = m_owner->GetRightAxis();
        }
        side.normalize();
        m_walkVelocity += side * (strafe * kWalkScale);
    }
    float speed = forward * kWalkScale;
    if ((flicked || sprintRequested) && config != nullptr) {
        speed = std::max(speed, config->forwardButtonSpeed * kWalkScale);
    }
    if (speed != 0.0f) {
        vector3df ahead = m_owner->GetRightAxis().crossProduct(up);
        if (ahead.getLengthSQ() > 0.0f) {
            ahead.normalize();
        }
        m_walkVelocity -= ahead * speed;
    }
}

void PlayerComponent::Walk(int elapsedMs) {
    const bool wasAirborne = m_mover.IsAirborne();
    const float startHeight = m_owner->GetPosition().Z;
    m_mover.Update(static_cast<float>(elapsedMs) * 0.001f, m_walkVelocity * 1000.0f);
    m_mover.TickTimer(elapsedMs);
    m_groundNormal = m_mover.GetGroundNormal();
    m_owner->SetPosition(m_mover.GetPosition());
    const bool airborne = m_mover.IsAirborne();
    // A fall starts where the player last stood.
    if (airborne && !wasAirborne) {
        m_fallStartHeight = startHeight;
    }
    SetMovementState(airborne ? kMovementAirborne : kMovementGround);
    m_velocity = m_mover.GetTotalVelocity();
    if (!airborne && m_mover.GetGroundMaterial() == kDeadlyGroundKind) {
        const std::vector<CGameObject*>& touched = m_mover.GetTouchedObjects();
        TakeOwnDamage(kDeadlyGroundDamage, kDeadlyGroundDamageKind, touched.empty() ? nullptr : touched.front());
        return;
    }
    if (m_mover.HasLanded()) {
        // The fall height runs from where the airborne phase started (a jump's top counts from the take-off).
        const float height = m_fallStartHeight - m_mover.GetPosition().Z;
        m_fallStartHeight = -std::numeric_limits<float>::max();
        Land(height);
    }
}

void PlayerComponent::Land(float height) {
    const CComponentPlayerComponent* data = Data();
    m_lastFallHeight = height;
    m_lastLandingStrength = -1;
    if (data == nullptr) {
        return;
    }
    if (height - data->LandingMinHeight > 0.0f) {
        m_lastLandingStrength = height >= data->LandingHardHeight ? 2 : (height >= data->LandingMediumHeight ? 1 : 0);
    }
    if (m_fallDamageArmed) {
        if (height - data->FallDamageMinHeight > 0.0f) {
            TakeOwnDamage((height - data->FallDamageMinHeight) * data->FallDamagePerUnit, 0, m_owner);
        }
    } else if (m_armFallDamage) {
        m_fallDamageArmed = true;
        m_armFallDamage = false;
    }
}

void PlayerComponent::TakeOwnDamage(float amount, int32_t kind, CGameObject* source) {
    auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    if (health == nullptr) {
        return;
    }
    TDamageInfo damage;
    damage.amount = amount;
    damage.kind = kind;
    damage.hitEffectType = -1;
    damage.reactionIndex = TDamageInfo::kAnyReaction;
    damage.useHurtCooldown = 1;
    damage.source = source;
    health->TakeDamage(&damage, false, false);
}

void PlayerComponent::Down() {
    SetMovementState(kMovementDowned);
    m_owner->SetHealth(1.0f);
    GameMpManager* multiplayer = GameMpManager::Get();
    if (MpPlayer* player = multiplayer != nullptr ? multiplayer->GetMpPlayerForObject(m_owner) : nullptr) {
        player->downed = true;
        player->downTimeMs = GetTimeMs();
    }
}

void PlayerComponent::SaveProgressById(int32_t spawnId) {
    CLevel* level = GetLevel();
    if (level == nullptr || GameMpManager::IsMultiplayerGame()) {
        return;
    }
    if (spawnId <= 0) {
        // The zones' checkpoint spawn points come with the spawn points; until then a zone has none.
        return;
    }
    level->SetCheckpointNumber(spawnId);
    // Deactivating the spawn point of that id comes with the spawn points too.
    ILevelHost* host = GetLevelHost();
    if (host == nullptr || !host->SaveLevelCheckpoint()) {
        return;
    }
    level->SetProgressSavedTime(kProgressSavedNoticeMs);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(kProgressSavedSound, -1, 0);
    }
}

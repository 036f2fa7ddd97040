// The player on foot: the walk velocity with sprinting, the mover's step, footsteps, landings, fall damage
// and deadly ground.
#include "Player/PlayerComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

using vantor::core::vector3df;

float PlayerComponent::SlowFactor() const {
    const CComponentPlayerComponent* data = Data();
    float factor = 1.0f;
    if (data != nullptr) {
        if (m_hurtSlowTimer > 0) {
            factor = data->HurtSlowFactor;
        } else if (m_secondSlowTimer > 0) {
            factor = data->SecondSlowFactor;
        }
    }
    if (m_slowTimer >= 0) {
        factor *= 1.0f - static_cast<float>(m_slowPercent) / 100.0f;
    }
    return factor;
}

bool PlayerComponent::UpdateSprint(int elapsedMs, float& strafeScale, float& forwardScale) {
    const CComponentPlayerComponent* data = Data();
    CWeaponComponent* weapon = m_weapons ? m_weapons->GetCurrentWeapon() : nullptr;
    // The weapon in hand runs the rush (its animation); without one the player keeps the state itself.
    if (weapon != nullptr) {
        m_rushing = weapon->IsRushing();
    }
    const float limit = data->SprintTime * 1000.0f;
    // Once stopped, a sprint only starts again below the reserve; a running one goes on to the limit.
    const float startLimit = (data->SprintTime - data->SprintReserve) * 1000.0f;
    const float used = static_cast<float>(m_sprintUsed);
    const bool allowedByWeapon = weapon == nullptr || weapon->CanSprint();
    const bool possible =
        allowedByWeapon && (PlayerInvulnerable() || (used < limit && (m_rushing || used < startLimit)));
    const bool requested = m_movementState == kMovementGround && m_sprintAllowed && (flicked || sprintRequested);
    if (possible && requested) {
        if (m_rushing) {
            if (m_sprintSoundTimer <= 0) {
                SendSound(kSprintSound, 0);
                m_sprintSoundTimer = kSprintSoundIntervalMs;
            }
            m_sprintBoost = std::min(m_sprintBoost + data->SprintBoostGain * static_cast<float>(elapsedMs) * 0.001f,
                                     data->SprintBoostMax);
            // The rush runs straight ahead on the boost.
            strafeScale = 0.0f;
            forwardScale = 0.0f;
            strafe = 0.0f;
            forward = 0.0f;
        }
        if (weapon != nullptr) {
            weapon->StartRush();
        }
        m_rushing = true;
        m_sprintUsed = std::min(m_sprintUsed + elapsedMs, static_cast<int32_t>(limit));
        m_restTime = 0;
        return true;
    }
    // A recovery of 0 would divide by zero: the sprint then comes back at once.
    const int32_t recovered = data->SprintRecovery > 0.0f
                                  ? static_cast<int32_t>(static_cast<float>(elapsedMs) * data->SprintTime /
                                                         data->SprintRecovery)
                                  : m_sprintUsed;
    m_sprintUsed = std::max(0, m_sprintUsed - recovered);
    m_restTime += elapsedMs;
    // Breathing (with "breath_normal" back 4000 ms after sprinting stopped) comes with the player's sounds.
    m_sprintBoost = std::max(0.0f, m_sprintBoost - data->SprintBoostDecay * static_cast<float>(elapsedMs) * 0.001f);
    if (weapon != nullptr) {
        weapon->EndRush();
    }
    m_rushing = false;
    return false;
}

void PlayerComponent::UpdateMovementInput(int elapsedMs) {
    if (m_sprintSoundTimer >= 0) {
        m_sprintSoundTimer -= elapsedMs;
    }
    m_walkVelocity = vector3df();
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr || m_movementState == kMovementScriptedTurn) {
        return;
    }
    float sideways = strafe;
    float ahead = forward;
    UpdateSprint(elapsedMs, sideways, ahead);
    const float moveFactor = WeaponMoveFactor();
    const float slow = SlowFactor();
    const vector3df& up = m_groundNormal;
    if (sideways != 0.0f) {
        vector3df side = m_owner->GetForwardAxis().crossProduct(up);
        // On ground whose normal is the forward axis itself the side axis is the object's own.
        if (side.getLengthSQ() < 1e-8f) {
            side = m_owner->GetRightAxis();
        }
        side.normalize();
        m_walkVelocity += side * (sideways * kWalkScale * moveFactor * slow);
    }
    float speed = ahead * kWalkScale * moveFactor + m_sprintBoost * 0.001f;
    if ((flicked || sprintRequested) && config != nullptr) {
        speed = std::max(speed, config->forwardButtonSpeed * kWalkScale * moveFactor);
    }
    speed *= slow;
    if (ahead != 0.0f || m_sprintBoost != 0.0f || flicked || sprintRequested) {
        vector3df direction = m_owner->GetRightAxis().crossProduct(up);
        if (direction.getLengthSQ() > 0.0f) {
            direction.normalize();
        }
        m_walkVelocity -= direction * speed;
    }
}

void PlayerComponent::UpdateFireInput(int elapsedMs) {
    if (!m_weapons) {
        return;
    }
    // The primary trigger fires every frame while it is held; the second fires once per press.
    if (fireReleased) {
        m_weapons->StopFire(0);
        fireReleased = false;
        firePressed = false;
    } else if (firePressed) {
        m_weapons->StartFire(elapsedMs, 0);
    }
    if (fire2Released) {
        m_weapons->StopFire(1);
        fire2Released = false;
    } else if (fire2Pressed) {
        m_weapons->StartFire(elapsedMs, 1);
        fire2Pressed = false;
    }
}

void PlayerComponent::UpdateFootsteps(int elapsedMs) {
    const CComponentPlayerComponent* data = Data();
    if (!m_mover->HasMoved()) {
        m_footstepTimer = 0;
        return;
    }
    m_movingOnGround = true;
    m_footstepTimer -= elapsedMs;
    if (m_footstepTimer >= 0 || flicked) {
        return;
    }
    const float forwardScale = config != nullptr ? config->moveStickForwardScale : 1.0f;
    const float strafeScale = config != nullptr ? config->moveStickStrafeScale : 1.0f;
    // A forward scale of 0 would divide by zero: the step interval is then the longest.
    const float share = forwardScale != 0.0f ? std::fabs(forward) / forwardScale : 0.0f;
    m_footstepTimer = data->StepIntervalMax -
                      static_cast<int32_t>(static_cast<float>(data->StepIntervalMax - data->StepIntervalMin) * share);
    const float run = static_cast<float>(data->RunPercent) / 100.0f;
    const bool running = std::fabs(forward) >= run * forwardScale || std::fabs(strafe) >= run * strafeScale;
    SendSound(kFootstepSound, running ? 1 : 0);
}

void PlayerComponent::Walk(int elapsedMs) {
    const bool wasAirborne = m_mover->IsAirborne();
    const float startHeight = m_owner->GetPosition().Z;
    m_mover->Update(static_cast<float>(elapsedMs) * 0.001f, m_walkVelocity * 1000.0f);
    m_mover->TickTimer(elapsedMs);
    m_groundNormal = m_mover->GetGroundNormal();
    m_owner->SetPosition(m_mover->GetPosition());
    const bool airborne = m_mover->IsAirborne();
    // A fall starts where the player last stood.
    if (airborne && !wasAirborne) {
        m_fallStartHeight = startHeight;
    }
    // Walking and falling write their state directly: no landing sound or latch clearing here.
    if (m_movementState == kMovementAirborne && !airborne) {
        m_jumpLatch = false;
        m_airJumpLatch = false;
    }
    m_movementState = airborne ? kMovementAirborne : kMovementGround;
    m_velocity = m_mover->GetTotalVelocity();
    if (!airborne && m_mover->GetGroundMaterial() == kDeadlyGroundKind) {
        const std::vector<CGameObject*>& touched = m_mover->GetTouchedObjects();
        TakeOwnDamage(kDeadlyGroundDamage, kDeadlyGroundDamageKind, touched.empty() ? nullptr : touched.front());
        return;
    }
    UpdateAutoLevel(elapsedMs);
    UpdateFireInput(elapsedMs);
    UpdateFootsteps(elapsedMs);
    if (m_mover->HasLanded()) {
        // The fall height runs from where the airborne phase started (a jump's top counts from the take-off).
        const float height = m_fallStartHeight - m_mover->GetPosition().Z;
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
        // The weapon's landing reaction to the strength comes with the weapons.
        m_lastLandingStrength = height >= data->LandingHardHeight ? 2 : (height >= data->LandingMediumHeight ? 1 : 0);
        SendSound(kJumpLandSound, 0);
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

float PlayerComponent::GetSprintFraction() const {
    const CComponentPlayerComponent* data = Data();
    // A sprint time of 0 leaves no sprint at all.
    if (data == nullptr || data->SprintTime <= 0.0f) {
        return 0.0f;
    }
    return 1.0f - static_cast<float>(m_sprintUsed) / (data->SprintTime * 1000.0f);
}

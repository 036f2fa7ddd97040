// Jetpack flight: energy, thrust, steering and drift, the speed caps and the jetpack's loop sound.
#include "Player/PlayerComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/IPlayerHost.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kJetpackGravity = -9.8f;
constexpr float kJetpackRadiansPerDegree = 0.017453292f;
// The jetpack power's type in the special powers.
constexpr int32_t kJetpackPowerType = 12;
constexpr const char* kJetpackSoundName = "sfx_jetpack";
// Ground counts as under a flying player within this depth below its feet.
constexpr float kJetpackGroundProbe = 0.02f;

// Scales the vector down to the length when it is longer, keeping its direction.
void CapLength(vector3df& v, float length) {
    const float current = v.getLength();
    if (current > length && current > 0.0f) {
        v *= length / current;
    }
}

} // namespace

float PlayerComponent::JetpackCostFactor(float moveFactor, float weightFactor) {
    // A weapon that reports no move factor would make the cost endless: it weighs nothing extra then.
    if (moveFactor <= 0.0f) {
        return 1.0f;
    }
    return (1.0f / moveFactor - 1.0f) * weightFactor + 1.0f;
}

// The weapon's weight takes away part of the upward thrust: a move factor of 0.8 with a weight
// lift of 0.5 leaves 1 - 0.5 * 0.2 = 0.9. A factor of zero or less counts as no weight, as in
// JetpackCostFactor.
float PlayerComponent::JetpackLiftFactor(float moveFactor, float weightLift) {
    if (moveFactor <= 0.0f) {
        return 1.0f;
    }
    return 1.0f - weightLift * (1.0f - moveFactor);
}

float PlayerComponent::GetJetpackEnergyFraction() const {
    const CComponentPlayerComponent* data = Data();
    return data != nullptr && data->JetpackEnergyMax > 0.0f ? m_jetpackEnergy / data->JetpackEnergyMax : 0.0f;
}

void PlayerComponent::RegenerateJetpackEnergy(int elapsedMs) {
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr || m_jetpackEnergy >= data->JetpackEnergyMax) {
        return;
    }
    m_jetpackEnergy = std::min(data->JetpackEnergyMax,
                               m_jetpackEnergy + data->EnergyRegenGround * static_cast<float>(elapsedMs) * 0.001f);
}

// The emitter doubles as the on/off state: while one is held, a repeated call starts no second
// loop and sends no second message.
void PlayerComponent::SetJetpackSound(bool on) {
    CSoundManager* sound = CSoundManager::Get();
    if (on) {
        if (m_jetpackEmitter != CSoundManager::kNoEmitter || sound == nullptr) {
            return;
        }
        m_jetpackSoundId = sound->GetSoundId(kJetpackSoundName);
        m_jetpackEmitter = sound->PlaySound(m_jetpackSoundId, 1);
        if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
            sound->SetSoundGain(m_jetpackSoundId, m_jetpackEmitter, 0.35f, 0.8f);
            // The others show the flame while the jetpack burns.
            session->SendJetpackOn(session->GetMyPlayerId());
        }
        return;
    }
    if (m_jetpackEmitter != CSoundManager::kNoEmitter) {
        if (sound != nullptr) {
            sound->SetMusicState(m_jetpackSoundId, m_jetpackEmitter, "stop");
        }
        // Cleared even without a sound manager, so that the others are still told that the jetpack
        // is off.
        m_jetpackEmitter = CSoundManager::kNoEmitter;
        if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
            session->SendJetpackOff(session->GetMyPlayerId());
        }
    }
}

bool PlayerComponent::IsJetpackSelected() const {
    // The jetpack is the power selected among the powers (the HUD's selector or a session loadout picks it).
    if (!m_powers) {
        return false;
    }
    const int slot = m_powers->FindPower(kJetpackPowerType, true);
    // A power that was not found must not match a negative selection, hence the test of the slot
    // itself.
    return slot >= 0 && slot == m_powers->GetSelectedPower();
}

void PlayerComponent::SetJetpackLoopPhase(bool idle) {
    if (m_jetpackIdle == idle) {
        return;
    }
    // The phase is kept even when no loop plays, because FlyJetpack reads it to decide whether the
    // player may land.
    m_jetpackIdle = idle;
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr || m_jetpackEmitter == CSoundManager::kNoEmitter) {
        return;
    }
    sound->SetMusicState(m_jetpackSoundId, m_jetpackEmitter, idle ? "idle" : "ride");
    if (GameMpManager::IsMultiplayerGame()) {
        if (idle) {
            sound->SetSoundGain(m_jetpackSoundId, m_jetpackEmitter, 0.35f, 0.35f);
        } else {
            sound->SetSoundGain(m_jetpackSoundId, m_jetpackEmitter, 1.0f, 0.2f);
        }
    }
}

void PlayerComponent::UpdateJetpack(int elapsedMs) {
    // Flight is stepped whether or not the player thrusts: without thrust, gravity, drift and
    // steering still move the player.
    FlyJetpack(elapsedMs, jumpHeld && IsJetpackSelected());
    UpdateFireInput(elapsedMs);
}

void PlayerComponent::FlyJetpack(int elapsedMs, bool thrustHeld) {
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr) {
        return;
    }
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    const float w = WeaponMoveFactor();
    const float yaw = m_owner->GetRotation().Z * kJetpackRadiansPerDegree;
    const float cost = data->JetpackEnergyCost * seconds * JetpackCostFactor(w, data->JetpackWeightFactor);
    // The tick's whole cost must be in the tank before it thrusts, so a tick is never flown on
    // part of its cost.
    const bool thrust = m_jetpackThrustEnabled && thrustHeld && m_jetpackEnergy >= cost;
    if (thrust) {
        const float c = std::cos(yaw);
        const float s = std::sin(yaw);
        // Turns the thrust from the player's frame into the world's by the yaw. At 0 degrees
        // ThrustForward goes to +X; at 90 degrees it goes to +Y and ThrustSide to -X.
        m_thrustVelocity += vector3df(data->ThrustForward * c - data->ThrustSide * s,
                                      data->ThrustForward * s + data->ThrustSide * c,
                                      data->ThrustUp * JetpackLiftFactor(w, data->JetpackWeightLift)) *
                            seconds;
        if (!PlayerUnlimitedEnergy()) {
            m_jetpackEnergy -= cost;
            if (m_jetpackEnergy >= 0.0f) {
                SetJetpackLoopPhase(false);
            } else {
                m_jetpackEnergy = 0.0f;
            }
        }
    } else {
        // Drag slows the level drift only; the vertical speed is left to DriftZ, gravity and the
        // caps. A drag of 0.5 over 100 ms keeps 0.95 of X and Y.
        const float damping = 1.0f - data->JetpackDrag * seconds;
        m_thrustVelocity.X = m_thrustVelocity.X * damping + data->DriftX * seconds;
        m_thrustVelocity.Y = m_thrustVelocity.Y * damping + data->DriftY * seconds;
        m_thrustVelocity.Z += data->DriftZ * seconds;
        // This also runs with jump held on a tank too low for one tick, so energy can build up
        // until it covers a tick and thrust resumes.
        m_jetpackEnergy = std::min(data->JetpackEnergyMax, m_jetpackEnergy + data->EnergyRegenFlight * seconds);
        SetJetpackLoopPhase(true);
    }
    // Steering: strafe along the side axis, forward and back along the level forward axis.
    const vector3df side = m_owner->GetRightAxis();
    const vector3df ahead = m_owner->GetForwardAxis();
    m_steerVelocity += side * (data->SteerFactor * w * seconds * strafe);
    const float forwardRate = forward > 0.0f ? data->SteerForward : data->SteerBackward;
    // The axis is not normalized again after losing its Z, so looking up or down weakens this
    // push: a unit axis pitched by 60 degrees keeps half of it.
    m_steerVelocity += vector3df(ahead.X, ahead.Y, 0.0f) * (forwardRate * w * seconds * forward);
    // Drag acts under held input too, so steering settles instead of growing: a rate of 10 with a
    // drag of 2 levels off near 5, if the cap allows it.
    m_steerVelocity *= 1.0f - data->JetpackDrag * seconds;
    // Gravity and the caps.
    m_thrustVelocity.Z += kJetpackGravity * seconds;
    // The cap shortens the whole vector, level part included: falling at X 6, Z -8 with a limit of
    // 5 becomes X 3, Z -4.
    if (m_thrustVelocity.Z > 0.0f) {
        CapLength(m_thrustVelocity, data->MaxRiseSpeed);
    } else if (m_thrustVelocity.Z < 0.0f) {
        CapLength(m_thrustVelocity, data->MaxFallSpeed);
    }
    m_thrustVelocity.Z = std::max(m_thrustVelocity.Z, -data->TerminalFallSpeed);
    // Steering is capped apart from thrust, so the sum below can be faster than either cap alone.
    CapLength(m_steerVelocity, data->MaxRiseSpeed);
    // The mover flies the sum without gravity of its own.
    m_jetpackVelocity = m_thrustVelocity + m_steerVelocity;
    if (m_moverBound) {
        m_mover->MoveBy(m_jetpackVelocity * seconds);
        m_mover->TickTimer(elapsedMs);
        m_owner->SetPosition(m_mover->GetPosition());
        vector3df normal;
        // Landing needs the idle phase; otherwise the probe would ground a player who has just
        // begun to lift off.
        if (m_jetpackIdle && m_mover->ProbeGround(kJetpackGroundProbe, normal)) {
            SetMovementState(kMovementGround);
            m_sprintBoost = 0.0f;
            m_jetpackVelocity = vector3df();
        }
    } else {
        // Without the mover there is neither collision nor a ground probe, so this branch does not
        // end the flight.
        m_owner->SetPosition(m_owner->GetPosition() + m_jetpackVelocity * seconds);
    }
}

// The red fury's modes: the two wishes (on foot or flying, attack or rest) on their timers, the mode each update
// moves to from them, what entering a mode does to the body, and the aggro a hit takes away.
#include "AI/CRedFuryAiComponent.h"

#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Player/CHealthComponent.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

// The blend time of every mode entry.
constexpr int32_t kModeFadeMs = 300;
// A target nearer than this (squared, 5 units) turns a resting trooper to melee.
constexpr float kMeleeDistanceSq = 25.0f;

bool StateIn(int32_t state, std::initializer_list<int32_t> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

} // namespace

// The single way to change mode. Asking for the current mode does nothing, so a repeated request
// neither restarts clips nor clears m_actionFinished.
void CRedFuryAiComponent::SetMode(int32_t mode) {
    if (mode == m_mode) {
        return;
    }
    // The attack slot belongs to the attack mode being left, so even a change from ground attack
    // to air attack gives it up.
    if (m_mode == kModeGroundAttack || m_mode == kModeAirAttack) {
        ReleaseAttackSlot();
    }
    const int32_t previous = m_mode;
    m_mode = mode;
    // Melee, the way to cover and the leaving modes end on this flag; a finish left from the
    // previous mode would end the new one at its next update.
    m_actionFinished = 0;
    EnterMode(previous);
}

// Runs after m_mode holds the new mode, so the old one is known only from the parameter. It blends
// clips and sets goals but leaves m_state alone.
void CRedFuryAiComponent::EnterMode(int32_t previous) {
    const bool flying = m_flying != 0;
    switch (m_mode) {
    case kModeGroundRest:
    case kModeGroundAttack: {
        const bool attack = m_mode == kModeGroundAttack;
        if (m_state == kStateGroundReposition) {
            SetBodyMixer(attack ? 1.0f : 0.0f, kModeFadeMs);
            PlayActionState(m_rows[attack ? ANIM_PREP_FIRE : ANIM_IDLE], kModeFadeMs);
        }
        // The previous mode alone does not prove the body is in the air, as the wish can turn back
        // before take-off; m_flying decides whether a landing point is needed.
        if (previous == (attack ? kModeAirAttack : kModeAirRest) && flying) {
            ComputeLandingPoint();
        }
        break;
    }
    case kModeMelee:
        m_meleeRepathTimer = -1;
        m_lastTargetDistanceSq = std::numeric_limits<float>::max();
        if ((previous == kModeAirRest || previous == kModeAirAttack) && flying) {
            ComputeLandingPoint();
        }
        break;
    case kModeAirRest:
    case kModeScriptedFlight:
        if (m_state == kStateFlyForward || m_state == kStateAirStrafe) {
            SetAimTarget({0.0f, 0.0f}, kModeFadeMs);
            SetBodyMixer(0.0f, kModeFadeMs);
            PlayActionState(m_rows[ANIM_FLY_END_FIRE], kModeFadeMs);
        }
        break;
    case kModeAirAttack:
    case kModeScriptedAttack:
        if (m_state == kStateFlyForward || m_state == kStateAirStrafe) {
            SetBodyMixer(1.0f, kModeFadeMs);
            PlayActionState(m_rows[ANIM_FLY_PREP_FIRE], kModeFadeMs);
        }
        break;
    default:
        break;
    }
}

void CRedFuryAiComponent::ChooseCombatMode() {
    if (m_phaseWish != 0) {
        SetMode(m_attackWish != 0 ? kModeGroundAttack : kModeGroundRest);
    } else {
        SetMode(m_attackWish != 0 ? kModeAirAttack : kModeAirRest);
    }
}

// Each wish flips only in the update that takes its timer from above 0 to 0 or below. With 200 ms
// left and 250 ms elapsed the timer reaches -50 and the wish flips once; later updates leave it
// alone until a new time is set. The overshoot is dropped.
void CRedFuryAiComponent::UpdateWishTimers(int elapsedMs) {
    const bool flying = m_flying != 0;
    if (m_phaseTimer > 0) {
        m_phaseTimer -= elapsedMs;
        if (m_phaseTimer <= 0) {
            m_phaseWish ^= 1;
        }
    }
    if (m_phaseTimer <= 0) {
        // While the wish and the situation differ the timer waits at 0: the phase only runs once it is lived.
        if (m_phaseWish != 0 && !flying) {
            m_phaseTimer = RandomPhase(true);
        } else if (m_phaseWish == 0 && flying) {
            m_phaseTimer = RandomPhase(false);
        }
    }

    if (m_attackTimer > 0) {
        m_attackTimer -= elapsedMs;
        if (m_attackTimer <= 0) {
            m_attackWish ^= 1;
        }
    }
    if (m_attackTimer <= 0 && m_aggroEntry != nullptr) {
        if (m_attackWish != 0) {
            // Once run out, the attack time restarts only with a slot held and in one of these
            // states, so waiting for a slot does not use it up.
            if (m_attackSlotHeld != 0 && StateIn(m_state, {3, 4, 5, 12, 13, 14})) {
                m_attackTimer = m_aggroEntry->attackTime;
            }
        } else if (!StateIn(m_state, {3, 7, 12, 15})) {
            m_attackTimer = RandomRangeInclusive(m_aggroEntry->restTimeMin, m_aggroEntry->restTimeMax);
        }
    }
}

// Called when the attack wish ends on the ground. The phase wish is not read here: a trooper that
// also wants to fly rests first and takes off from a later update.
void CRedFuryAiComponent::ChooseGroundRestOrCover() {
    if (GetCoverPoint() == nullptr && m_flying == 0 && m_aggroEntry != nullptr &&
        RandomInt(100) < m_aggroEntry->coverChance) {
        if (CCoverPoint* cover = FindCover(m_aggroEntry->coverRadius)) {
            const CGameObject* carrier = cover->GetOwner();
            // The path is checked before the point is taken, so an unreachable cover is never
            // claimed and the trooper simply rests.
            if (m_ground != nullptr && carrier != nullptr &&
                m_ground->QueryPath(cover->GetWorldPosition(), carrier->GetZone())) {
                SetCoverPoint(cover);
                SetMode(kModeToCover);
                return;
            }
        }
    }
    SetMode(kModeGroundRest);
}

// Wishes are brought up to date first, then the current mode reacts to them.
void CRedFuryAiComponent::UpdateMode(int elapsedMs) {
    if (IsInert()) {
        return;
    }
    UpdateWishTimers(elapsedMs);
    const bool attack = m_attackWish != 0;
    const bool onFootWish = m_phaseWish != 0;
    switch (m_mode) {
    case kModeGroundRest:
        // Attack goes before flight: a resting trooper wanting both enters ground attack now and
        // air attack at the next update, if the wishes hold.
        if (attack) {
            SetMode(kModeGroundAttack);
        } else if (!onFootWish) {
            SetMode(kModeAirRest);
        }
        break;
    case kModeGroundAttack:
        if (attack) {
            if (!onFootWish) {
                SetMode(kModeAirAttack);
            }
        } else {
            ChooseGroundRestOrCover();
        }
        break;
    case kModeMelee:
        if (m_state == kStateMeleeBlow || m_actionFinished != 0) {
            ReleaseMeleeSector();
            ChooseCombatMode();
        }
        break;
    case kModeToCover:
        if (m_state == kStateInCover || m_actionFinished != 0) {
            ChooseCombatMode();
        }
        break;
    case kModeAirRest:
        if (attack) {
            SetMode(kModeAirAttack);
        } else if (onFootWish) {
            SetMode(kModeGroundRest);
        }
        break;
    case kModeAirAttack:
        if (!attack) {
            SetMode(kModeAirRest);
        } else if (onFootWish) {
            SetMode(kModeGroundAttack);
        }
        break;
    case kModeScriptedFlight:
    case kModeScriptedAttack:
        if (m_mode == kModeScriptedFlight && attack) {
            SetMode(kModeScriptedAttack);
        } else if (m_mode == kModeScriptedAttack && !attack) {
            SetMode(kModeScriptedFlight);
        }
        FinishLeaving(true);
        break;
    case kModeExit:
        FinishLeaving(false);
        break;
    default:
        break;
    }

    const CGameObject* target = GetTarget();
    // Checked after the switch, so a ground rest chosen in this update can turn to melee at once.
    // An offset of (3, 0, 3) gives 18 and passes; (4, 0, 3) gives exactly 25 and does not.
    if (target != nullptr && m_mode == kModeGroundRest &&
        (target->GetPosition() - m_owner->GetPosition()).getLengthSQ() < kMeleeDistanceSq) {
        SetMode(kModeMelee);
    }
}

void CRedFuryAiComponent::FinishLeaving(bool scriptedFlight) {
    if (m_actionFinished == 0) {
        return;
    }
    if (m_air != nullptr) {
        // The "fly" order may have replaced speed and acceleration, so the normal values return
        // before combat or idling resumes.
        m_air->SetSpeed(m_furyData->airSpeed);
        m_air->RestoreAcceleration();
    }
    if (scriptedFlight) {
        // Set before ChooseCombatMode reads the wish, so a scripted flight that ends with a target
        // present leads to a ground mode.
        m_phaseTimer = RandomPhase(true);
        m_phaseWish = 1;
    }
    if (GetTarget() != nullptr) {
        ChooseCombatMode();
    } else {
        SetMode(kModeIdle);
    }
}

// The loss is the hit's share of maximum health times the factor: 50 damage of 200 with a factor
// of 40 takes 10, and an aggro of 6 stops at 0. The aggro entry is not chosen again here.
void CRedFuryAiComponent::LowerAggroForHit(float damage) {
    if (IsInert() || m_health == nullptr || m_health->GetMaxHealth() <= 0.0f) {
        return;
    }
    m_aggro = std::clamp(m_aggro - damage / m_health->GetMaxHealth() * m_furyData->damageAggroFactor, 0.0f,
                         kMaxAggro);
}

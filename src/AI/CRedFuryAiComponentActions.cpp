// The red fury's action states at work: each update's step of the current state (bursts of fire, the cover
// watch, the jump's flight, take-off, the held landing clip, the spinning fall). The navigation stops and the
// orders are in CRedFuryAiComponentStops.cpp.
#include "AI/CRedFuryAiComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Physics/CBodyPart.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CRagdoll.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using vantor::core::vector3df;

namespace {

constexpr int32_t kFadeMs = 300;
constexpr int32_t kFastFadeMs = 100;
// A take-off heads first for this point above the trooper.
constexpr float kTakeOffRise = 2.0f;
constexpr int32_t kIdleTimerMs = 1000;
constexpr int32_t kMeleeRepathMs = 500;
// Closing in for melee, the distance adds this to each collision radius.
constexpr float kMeleeApproach = 3.5f;
// The landing probe looks this far ahead along the air velocity (s), and the clip's first part lasts this (s).
constexpr float kLandingLookAhead = 0.4f;
constexpr float kLandingClipSeconds = 0.1f;
constexpr uint16_t kLandingMask = 0x000A;
// The spinning fall: the bones pushed, and the two forces in the body's frame.
constexpr int32_t kSpinBodyBone = 1;
constexpr int32_t kSpinForceBone = 2;

// Both ends are included. The test compares mode numbers, so a call such as InModes(m_mode,
// kModeAirRest, kModeExit) also takes in whatever constants lie between the two. Reordering the
// mode constants changes what these range tests accept.
bool InModes(int32_t mode, int32_t from, int32_t to) {
    return mode >= from && mode <= to;
}

} // namespace

// With no global event manager the bark is dropped silently. The owner travels along as the
// source, so a listener can tell who barked.
void CRedFuryAiComponent::Bark(int32_t kind) const {
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvBark bark;
        bark.kind = kind;
        bark.source = m_owner;
        global->SendEvent(bark);
    }
}

// --- The burst cycle ---------------------------------------------------------------------------------------

int32_t CRedFuryAiComponent::StepBurst(int elapsedMs, EAnim fire, EAnim rest, bool shootingCondition) {
    // The result is 1 to start firing, -1 to go back to rest and 0 to leave the layer alone. The
    // clip on the action layer is itself the state of the cycle: the timer is reloaded when that
    // clip starts or stops being the fire clip, not when a change is requested.
    const uint8_t firing = Plays(m_actionLayer, fire) ? 1 : 0;
    if (firing != m_burstFiring) {
        m_burstTimer = firing != 0 ? m_aggroEntry->burstTime : m_aggroEntry->pauseTime;
        m_burstFiring = firing;
    }
    // Both phases share one countdown. With a burstTime of 1000 and updates of 100 ms, the update
    // that first sees the fire clip leaves 900, and the tenth leaves 0, which counts as expired
    // and ends the burst.
    m_burstTimer -= elapsedMs;
    const bool expired = m_burstTimer < 1;
    // During a burst the trooper goes on until the time is up, and during a pause it waits until
    // the time is up. Losing the shooting condition cuts a burst short at once, while a pause that
    // ran out meanwhile lets the next burst start as soon as the condition holds again.
    const bool wanted = shootingCondition && (firing != 0 ? !expired : expired);
    if (wanted) {
        // A burst starts from the rest clip alone. If some third clip is on the layer the answer
        // is 0, so that clip is not interrupted.
        return Plays(m_actionLayer, rest) ? 1 : 0;
    }
    return Plays(m_actionLayer, fire) ? -1 : 0;
}

// This serves the states where just the action layer changes with the burst. UpdateFire and
// UpdateToCover call StepBurst themselves because they have the move layer or the body mixer to
// change as well.
void CRedFuryAiComponent::RunActionBurst(int elapsedMs, EAnim fire, EAnim rest, bool shootingCondition) {
    const int32_t step = StepBurst(elapsedMs, fire, rest, shootingCondition);
    if (step > 0) {
        PlayActionState(m_rows[fire], kFadeMs);
    } else if (step < 0) {
        PlayActionState(m_rows[rest], kFadeMs);
    }
}

// --- Per update --------------------------------------------------------------------------------------------

void CRedFuryAiComponent::UpdateState(int elapsedMs) {
    // The steps below read m_aggroEntry without testing it, StepBurst among them, so this check
    // has to come before the switch.
    if (IsInert() || m_aggroEntry == nullptr) {
        return;
    }
    // The state is read once per call, so when a step changes it, the new state's case is reached
    // on the next update.
    switch (m_state) {
    case kStateIdle:
        UpdateIdle(elapsedMs);
        break;
    case kStateInCover:
        UpdateCover(elapsedMs);
        break;
    case kStateAim:
        UpdateAim(elapsedMs);
        break;
    case kStateFire:
        UpdateFire(elapsedMs);
        break;
    case kStateToCover:
        UpdateToCover(elapsedMs);
        break;
    case kStateGroundReposition:
        UpdateGroundReposition(elapsedMs);
        break;
    case kStateMeleeBlow:
        // The blow has no timer here. It counts as over when ANIM_ATTACK_IDLE is what the
        // non-interruptible layer plays.
        if (Plays(m_nonInterruptibleLayer, ANIM_ATTACK_IDLE)) {
            ResumeOnFoot();
        }
        break;
    case kStateJump:
        UpdateJump(elapsedMs);
        break;
    case kStateTakeOff:
        UpdateTakeOff();
        break;
    case kStateLanding:
        UpdateLanding(elapsedMs);
        break;
    case kStateFlightIdle:
        m_stateTimer -= elapsedMs;
        // Strafing is tried first, and flying forward is a fallback for the two scripted modes. If
        // the change is refused the timer stays below zero, so the attempt is repeated on the next
        // update.
        if (m_stateTimer < 0 && !SetState(kStateAirStrafe) &&
            (m_mode == kModeScriptedFlight || m_mode == kModeScriptedAttack)) {
            SetState(kStateFlyForward);
        }
        break;
    case kStateAirReposition:
        UpdateAirReposition(elapsedMs);
        break;
    case kStateAirFire:
        UpdateAirFire(elapsedMs);
        break;
    case kStateFlyForward:
        UpdateFlyForward();
        break;
    case kStateAirStrafe:
        UpdateAirStrafe(elapsedMs);
        break;
    case kStateAirDeath:
        UpdateAirDeath(elapsedMs);
        break;
    case kStateHurt:
        UpdateHurt();
        break;
    default:
        break;
    }
}

// SetState tells whether the state was taken, and || stops at the first success, so each chain
// reads as an order of preference. Swapping two calls changes which state wins. A mode that
// matches no branch leaves the state as it is.
void CRedFuryAiComponent::ResumeOnFoot() {
    if (InModes(m_mode, kModeAirRest, kModeExit)) {
        SetState(kStateTakeOff) || SetState(kStateGroundReposition) || SetState(kStateIdle);
    } else if (m_mode == kModeGroundAttack) {
        SetState(kStateFire) || SetState(kStateGroundReposition);
    } else if (m_mode == kModeGroundRest) {
        SetState(kStateGroundReposition);
    }
}

void CRedFuryAiComponent::UpdateIdle(int elapsedMs) {
    m_stateTimer -= elapsedMs;
    if (m_stateTimer > 0) {
        return;
    }
    // The timer is reloaded before the attempts, so refused changes are tried again after a second
    // instead of on every update, and a value set while entering a new state is not overwritten
    // here.
    m_stateTimer = kIdleTimerMs;
    switch (m_mode) {
    case kModeGroundRest:
        SetState(kStateGroundReposition);
        break;
    case kModeGroundAttack:
        SetState(kStateFire) || SetState(kStateGroundReposition);
        break;
    case kModeToCover:
        SetState(kStateToCover);
        break;
    default:
        if (InModes(m_mode, kModeAirRest, kModeExit)) {
            SetState(kStateTakeOff) || SetState(kStateGroundReposition) || SetState(kStateIdle);
        }
        break;
    }
}

void CRedFuryAiComponent::UpdateCover(int elapsedMs) {
    if (Plays(m_moveLayer, ANIM_ATTACK_IDLE)) {
        PlayMoveState(m_rows[ANIM_IDLE], kFadeMs);
    }
    if (Plays(m_actionLayer, ANIM_ATTACK_IDLE)) {
        PlayActionState(m_rows[ANIM_IDLE], kFadeMs);
    }
    // The time in cover runs on while the layers are still settling, but nothing is decided until
    // both of them play ANIM_IDLE.
    m_stateTimer -= elapsedMs;
    if (!Plays(m_moveLayer, ANIM_IDLE) || !Plays(m_actionLayer, ANIM_IDLE)) {
        return;
    }
    // For example, with a facing of (1, 0, 0), a target 5 units further along X gives a product of
    // 5 and the cover is lost. At 5 units the other way it gives -5, and the line of fire decides.
    const CCoverPoint* cover = GetCoverPoint();
    const CGameObject* target = GetTarget();
    // The cover is lost with its carrier, or once the target stands on its open side or can see over it.
    if (cover == nullptr || target == nullptr ||
        (target->GetPosition() - m_owner->GetPosition()).dotProduct(cover->GetFacing()) > 0.0f ||
        HasLineOfFire(m_owner->GetPosition(), target, true)) {
        SetState(kStateGroundReposition) || SetState(kStateIdle);
        return;
    }
    // In a mode that neither branch names the trooper stays in cover after the time is up. The
    // timer remains expired, so a later change of mode is acted on at the next update that gets
    // this far.
    if (m_stateTimer < 1) {
        if (m_mode == kModeGroundAttack) {
            SetState(kStateGroundReposition);
        } else if (InModes(m_mode, kModeAirRest, kModeExit)) {
            SetState(kStateTakeOff) || SetState(kStateGroundReposition) || SetState(kStateIdle);
        }
    }
}

void CRedFuryAiComponent::UpdateAim(int elapsedMs) {
    // The mode is looked at before the timer, so a new order ends the aiming at once. A refused
    // change falls through to the checks below, and the trooper goes on aiming.
    if (m_mode == kModeGroundAttack && (SetState(kStateFire) || SetState(kStateGroundReposition))) {
        return;
    }
    if (InModes(m_mode, kModeAirRest, kModeExit) && SetState(kStateTakeOff)) {
        return;
    }
    if (m_mode == kModeToCover && SetState(kStateToCover)) {
        return;
    }
    if (Plays(m_nonInterruptibleLayer, ANIM_ATTACK_IDLE)) {
        PlayNonInterruptibleState(m_rows[ANIM_IDLE], kFadeMs);
    }
    m_stateTimer -= elapsedMs;
    if (m_stateTimer < 0) {
        SetState(kStateGroundReposition) || SetState(kStateIdle);
    }
}

void CRedFuryAiComponent::UpdateFire(int elapsedMs) {
    if (m_mode == kModeGroundRest && (SetState(kStateAim) || SetState(kStateGroundReposition))) {
        return;
    }
    if (InModes(m_mode, kModeAirRest, kModeExit) && SetState(kStateTakeOff)) {
        return;
    }
    if (m_mode == kModeToCover && SetState(kStateToCover)) {
        return;
    }
    m_stateTimer -= elapsedMs;
    // Running out of time does not end the state by itself. If repositioning is refused, the
    // trooper keeps firing and asks again on the next update.
    if (m_stateTimer < 0 && SetState(kStateGroundReposition)) {
        return;
    }
    const bool shoot = CanShoot();
    if (shoot) {
        SetAimTarget(ComputeAimAngles(), kFadeMs);
        // A turn starts from the fire clip alone, so one already playing on the move layer is not
        // restarted. A negative choice means no turn, and the result is passed on as it is,
        // without a lookup in m_rows.
        if (Plays(m_moveLayer, ANIM_FIRE)) {
            const int32_t turn = ChooseTurn(-m_aimTarget.X);
            if (turn >= 0) {
                PlayMoveState(turn, kFadeMs);
            }
        }
    }
    const int32_t step = StepBurst(elapsedMs, ANIM_FIRE, ANIM_ATTACK_IDLE, shoot);
    if (step > 0) {
        PlayActionState(m_rows[ANIM_FIRE], kFadeMs);
        // The legs join the burst from their rest clip, and a turn in progress is left to play.
        // The move layer must get its clip first, because SeekLike then works on that clip with
        // the action layer as its model.
        if (Plays(m_moveLayer, ANIM_ATTACK_IDLE)) {
            PlayMoveState(m_rows[ANIM_FIRE], kFadeMs);
            SeekLike(m_moveLayer, m_actionLayer);
        }
    } else if (step < 0) {
        if (Plays(m_actionLayer, ANIM_FIRE)) {
            PlayActionState(m_rows[ANIM_ATTACK_IDLE], kFadeMs);
        }
        // The layers are tested separately because the move layer may be playing a turn while the
        // action layer fires.
        if (Plays(m_moveLayer, ANIM_FIRE)) {
            PlayMoveState(m_rows[ANIM_ATTACK_IDLE], kFadeMs);
        }
    }
}

void CRedFuryAiComponent::UpdateToCover(int elapsedMs) {
    // Melee takes priority over the run, and without a cover point there is nowhere to run to.
    // Both cases end this step before any aiming or shooting.
    if (m_mode == kModeMelee || GetCoverPoint() == nullptr) {
        SetState(kStateGroundReposition);
        return;
    }
    // Shooting on the run belongs to kModeGroundAttack. In kModeToCover the step ends here and the
    // trooper just runs.
    const bool inCone = m_mode == kModeGroundAttack && IsTargetInCone(GetTarget(), 60.0f);
    if (!inCone) {
        return;
    }
    // Running, the aim follows the target at once.
    SetAimTarget(ComputeAimAngles(), 0);
    if (m_states != nullptr) {
        m_states->SetMeshBlendPosition(m_postureAim, &m_aimCurrent);
    }
    const int32_t step = StepBurst(elapsedMs, ANIM_FIRE, ANIM_ATTACK_IDLE, CanShoot());
    if (step > 0) {
        PlayActionState(m_rows[ANIM_FIRE], kFastFadeMs);
        // The mixer is raised for the burst and lowered again at rest. It fades over 300 ms while
        // the clip itself changes in 100 ms.
        SetBodyMixer(1.0f, kFadeMs);
    } else if (step < 0) {
        PlayActionState(m_rows[ANIM_ATTACK_IDLE], kFastFadeMs);
        SetBodyMixer(0.0f, kFadeMs);
    }
}

void CRedFuryAiComponent::UpdateGroundReposition(int elapsedMs) {
    if (InModes(m_mode, kModeAirRest, kModeExit) && SetState(kStateTakeOff)) {
        return;
    }
    if (m_mode == kModeToCover && SetState(kStateToCover)) {
        return;
    }
    CGameObject* target = GetTarget();
    if (m_mode == kModeMelee && target != nullptr) {
        // The product of the two reaches stands in for a squared distance, so no square root is
        // needed. With both radii at 0.5 it is 4 * 4 = 16, a distance of 4. With 0.5 and 1.5 it is
        // 4 * 5 = 20, a distance of about 4.5.
        const float k = (target->GetCollisionRadius() + kMeleeApproach) * (m_owner->GetCollisionRadius() + kMeleeApproach);
        const float d2 = TargetDistanceSq();
        // On the update where the target first comes within reach, the timer is forced below zero,
        // so the move to a melee sector is made at once instead of up to half a second later.
        if (d2 < k && m_lastTargetDistanceSq > k) {
            m_meleeRepathTimer = -1;
        }
        m_lastTargetDistanceSq = d2;
        m_meleeRepathTimer -= elapsedMs;
        if (m_meleeRepathTimer < 0) {
            m_meleeRepathTimer = kMeleeRepathMs;
            // A failed move marks the action as finished, yet the timer has already been reloaded,
            // so the move is tried again while the mode stays melee.
            if (!MoveToMeleeSector()) {
                m_actionFinished = 1;
            }
        }
    }
    if (target != nullptr) {
        if (m_ground != nullptr) {
            m_ground->FacePoint(target->GetPosition(), false, true);
        }
    } else if (SetState(kStateIdle)) {
        return;
    }
    // In the other modes the condition is false, which makes StepBurst end a burst that is still
    // running when the mode changes.
    RunActionBurst(elapsedMs, ANIM_FIRE, ANIM_ATTACK_IDLE,
                   (m_mode == kModeGroundAttack || m_mode == kModeAirAttack) && CanShoot());
    if (m_ground != nullptr) {
        // A trooper that is not moving gets a zero velocity, so the run blend does not hold on to
        // its last direction.
        const vector3df velocity = m_ground->IsMoving() ? m_ground->GetMoveDir() : vector3df(0.0f, 0.0f, 0.0f);
        SetRunBlend(velocity, velocity.getLength());
    }
}

// The branches stand in reverse order of time. ANIM_JUMP on the layer triggers the launch,
// m_jumpInFlight then keeps the flight branch active, and after the end clip ANIM_ATTACK_IDLE lets
// the next state be chosen.
void CRedFuryAiComponent::UpdateJump(int elapsedMs) {
    if (m_jumpInFlight != 0) {
        const float t = static_cast<float>(elapsedMs) * 0.001f;
        m_jumpFlown += t;
        m_jumpVelocity.Z -= kGravity * t;
        // Each step starts from the owner's actual position, not from a stored arc, so anything
        // that holds the trooper back also delays its arrival.
        const vector3df next = m_owner->GetPosition() + m_jumpVelocity * t;
        const vector3df flat(m_jumpVelocity.X, m_jumpVelocity.Y, 0.0f);
        // The product is positive while the destination still lies ahead in the horizontal
        // direction of flight. Height is left out because the vertical speed changes sign on the
        // way. A jump straight up or down has no horizontal velocity, so its first step ends it at
        // the destination.
        if ((m_destinationPoint - next).dotProduct(flat) > 0.0f &&
            m_jumpFlown <= m_jumpDuration + kJumpOvertimeSeconds) {
            m_owner->SetPosition(next);
            return;
        }
        if (m_jumpFlown > m_jumpDuration + kJumpOvertimeSeconds) {
            // Something held the trooper back: the jump ends where it is, and it drops to the ground below.
            vector3df ground;
            if (m_ground != nullptr && m_ground->ProjectOnNavMeshVertical(m_owner->GetPosition(), ground)) {
                m_owner->SetPosition(ground);
            }
        } else {
            // The flight is summed in steps and would miss the point by a little, so the last step
            // places the trooper exactly on it.
            m_owner->SetPosition(m_destinationPoint);
        }
        if (!Plays(m_nonInterruptibleLayer, ANIM_JUMP_END) && m_states != nullptr) {
            PlayNonInterruptibleState(m_rows[ANIM_JUMP_END], 0);
        }
        m_jumpInFlight = 0;
        return;
    }
    if (Plays(m_nonInterruptibleLayer, ANIM_JUMP)) {
        const vector3df difference = m_destinationPoint - m_owner->GetPosition();
        const float duration = difference.getLength() / kJumpSpeed;
        // A jump to the present position would divide by zero below, so it goes straight to the
        // end clip without a flight.
        if (duration <= 0.0f) {
            PlayNonInterruptibleState(m_rows[ANIM_JUMP_END], 0);
            return;
        }
        // The added vertical speed makes up for what gravity takes during the flight. For a rise
        // of 2 in 0.5 s the launch speed is 4 + 0.25 * kGravity. Over 0.5 s that gives 2 + 0.125 *
        // kGravity, and gravity takes the 0.125 * kGravity back.
        m_jumpVelocity = vector3df(difference.X / duration, difference.Y / duration,
                                   difference.Z / duration + kGravity * duration * 0.5f);
        m_jumpDuration = duration;
        m_jumpFlown = 0.0f;
        if (m_animation != nullptr && Layer(m_nonInterruptibleLayer) >= 0) {
            // The clip is stretched or squeezed to fit the flight: one lasting twice
            // kJumpClipSeconds plays it at half speed.
            m_animation->SetLayerSpeed(Layer(m_nonInterruptibleLayer), kJumpClipSeconds / duration);
        }
        m_jumpInFlight = 1;
        return;
    }
    if (Plays(m_nonInterruptibleLayer, ANIM_ATTACK_IDLE)) {
        if (InModes(m_mode, kModeAirRest, kModeExit)) {
            SetState(kStateTakeOff) || SetState(kStateGroundReposition) || SetState(kStateIdle);
        } else if (m_mode == kModeToCover) {
            SetState(kStateToCover);
        } else if (InModes(m_mode, kModeGroundRest, kModeMelee)) {
            SetState(kStateGroundReposition);
        }
    }
}

void CRedFuryAiComponent::UpdateTakeOff() {
    // The step waits for the preparation clip to end. After that m_flying marks the lift-off as
    // done, so the switch to flight below runs once.
    if (m_flying != 0 || Plays(m_nonInterruptibleLayer, ANIM_FLY_PREP_TAKE_OFF)) {
        return;
    }
    m_flying = 1;
    BindRunBlend(true);
    PlayMoveState(m_rows[ANIM_FLY_FRONT], 0);
    StartJetpackLoop();
    if (m_effects != nullptr) {
        m_effects->StartEffect(kJetpackEffect, true);
    }
    // Ground navigation is stopped and disabled before air navigation is enabled, so the two are
    // not both in charge of the trooper.
    if (m_ground != nullptr) {
        m_ground->Stop();
        m_ground->SetEnabled(false);
    }
    if (m_air != nullptr) {
        m_air->SetEnabled(true);
        // The flight starts with a purely vertical velocity, matching the short climb that is its
        // first path.
        m_air->SetVelocity({0.0f, 0.0f, m_furyData->airSpeed});
        vector3df up;
        m_air->ProjectOnNavSpace(m_owner->GetPosition() + vector3df(0.0f, 0.0f, kTakeOffRise), up);
        m_air->SetDirectPath(m_owner->GetPosition(), up, m_owner->GetZone());
    }
    SetState(kStateAirStrafe) || SetState(kStateFlyForward);
}

void CRedFuryAiComponent::UpdateLanding(int elapsedMs) {
    // While the trooper is in the air this step does no more than position the clip. The choice of
    // the next state waits until m_flying is clear.
    if (m_flying != 0) {
        CPhysicsWorld* world = CPhysicsWorld::Get();
        if (world == nullptr || m_air == nullptr || m_animation == nullptr) {
            return;
        }
        const vector3df& velocity = m_air->GetVelocity();
        const float speedSq = velocity.getLengthSQ();
        vector3df hit;
        vector3df normal;
        const vector3df& from = m_owner->GetPosition();
        // Without any velocity there is no direction to probe, and the division by speedSq below
        // would fail, so the speed is tested before the ray is cast.
        if (speedSq > 0.0f &&
            world->RayTest(from, from + velocity * kLandingLookAhead, hit, normal, kProbeGroup, kLandingMask)) {
            // Projecting the hit on the velocity and dividing by the squared speed gives the
            // seconds to contact, less the present update. Falling at 10 with the ground 0.9 below
            // and a 20 ms update, that is 9 / 100 - 0.02 = 0.07 s, so the clip is set to about 30
            // ms. With more than 0.1 s left the clip is not moved.
            const float t = (hit - from).dotProduct(velocity) / speedSq - static_cast<float>(elapsedMs) * 0.001f;
            if (t > 0.0f && t <= kLandingClipSeconds) {
                // The clip's first part ends as the feet touch the ground.
                m_animation->SeekLayer(Layer(m_nonInterruptibleLayer),
                                       static_cast<int32_t>((kLandingClipSeconds - t) * 1000.0f), false);
            }
        }
        return;
    }
    if (Plays(m_nonInterruptibleLayer, ANIM_ATTACK_IDLE)) {
        if (m_mode == kModeGroundAttack) {
            SetState(kStateFire) || SetState(kStateGroundReposition);
        } else {
            SetState(kStateGroundReposition) || SetState(kStateIdle);
        }
    }
}

void CRedFuryAiComponent::UpdateFlyBlend() {
    // The flight layers show the velocity relative to the faster of the cruise and the air speed.
    const float reference = m_air != nullptr ? std::max(m_furyData->airSpeed, m_air->GetSpeed()) : 0.0f;
    // Without air navigation the reference is 0, so this test also protects the use of m_air. With
    // an airSpeed of 8, a velocity of 4 shows as 0.5, while one of 10 is divided by itself and
    // shows as 1.
    if (reference > 0.0f) {
        SetFlyBlend(m_air->GetVelocity() / reference);
    }
}

void CRedFuryAiComponent::UpdateAirReposition(int elapsedMs) {
    UpdateFlyBlend();
    if (m_mode == kModeAirAttack) {
        // Firing is done from a standstill, so the path is stopped once the fire state has been
        // accepted. If it is refused, strafing is tried instead.
        if (SetState(kStateAirFire)) {
            if (m_air != nullptr) {
                m_air->Stop();
            }
            return;
        }
        SetState(kStateAirStrafe);
    }
    if (InModes(m_mode, kModeScriptedFlight, kModeExit)) {
        SetState(kStateAirStrafe);
        return;
    }
    // The strafe request above may have been accepted, and the rest of this step must not disturb
    // the new state's clips or timer.
    if (m_state != kStateAirReposition) {
        return;
    }
    // An upper body still held in the attack pose is let go here. Since the action layer then
    // changes to ANIM_IDLE, this is not repeated on every update.
    if (GetBodyMixer() > 0.0f && Plays(m_actionLayer, ANIM_ATTACK_IDLE)) {
        PlayActionState(m_rows[ANIM_IDLE], kFadeMs);
        ReleaseUpperBody(kFadeMs);
        PlayMoveState(m_rows[ANIM_FLY_FRONT], kFadeMs);
    }
    m_stateTimer -= elapsedMs;
    if (m_stateTimer < 0) {
        SetState(kStateAirStrafe) || SetState(kStateFlightIdle);
    }
}

void CRedFuryAiComponent::UpdateAirFire(int elapsedMs) {
    if (m_mode == kModeAirRest && (SetState(kStateAirReposition) || SetState(kStateAirStrafe))) {
        return;
    }
    if (InModes(m_mode, kModeScriptedFlight, kModeExit) && SetState(kStateAirStrafe)) {
        return;
    }
    m_stateTimer -= elapsedMs;
    if (m_stateTimer < 0 && (SetState(kStateAirStrafe) || SetState(kStateFlightIdle))) {
        return;
    }
    // The answer is taken once and shared, so aiming, facing and the burst agree within an update.
    // The facing below uses GetTarget() without a test and relies on CanShoot() being false when
    // there is no target.
    const bool shoot = CanShoot();
    if (shoot) {
        SetAimTarget(ComputeAimAngles(), kFadeMs);
        if (m_air != nullptr) {
            m_air->FacePoint(GetTarget()->GetPosition(), false);
        }
    }
    RunActionBurst(elapsedMs, ANIM_FLY_FIRE, ANIM_FLY_FIRE_IDLE, shoot);
}

void CRedFuryAiComponent::FollowRoute() {
    const CWayPointObject* route = GetRouteWaypoint();
    // Until the arrival is armed the current path is left alone, so this can be called on every
    // update.
    if (route == nullptr || m_air == nullptr || !m_air->IsArrivalArmed()) {
        return;
    }
    // The next object may be missing or may not be a waypoint. In both cases the cast gives null
    // and the route ends.
    const auto* next = dynamic_cast<const CWayPointObject*>(route->GetNext());
    CZone* zone = next != nullptr ? (next->GetZone() != nullptr ? next->GetZone() : m_owner->GetZone()) : nullptr;
    // The destination changes only if navigation accepts the longer path. Otherwise the waypoint
    // handle is cleared, which ends the route and leaves the destination as it was.
    if (next != nullptr && m_air->ContinuePathTo(next->GetPosition(), zone, true)) {
        m_destinationPoint = next->GetPosition();
    } else {
        m_routeWaypoint = WaypointHandle();
    }
}

void CRedFuryAiComponent::UpdateFlyForward() {
    UpdateFlyBlend();
    if (GetTarget() != nullptr && SetState(kStateAirStrafe)) {
        return;
    }
    if (m_mode == kModeScriptedFlight || m_mode == kModeScriptedAttack) {
        FollowRoute();
    }
}

void CRedFuryAiComponent::UpdateAirStrafe(int elapsedMs) {
    UpdateFlyBlend();
    const bool aiming = m_mode == kModeGroundAttack || m_mode == kModeAirAttack || m_mode == kModeScriptedAttack;
    // When the mode does not call for aiming, the aim fades back to the centre instead of staying
    // on its last angles.
    SetAimTarget(aiming ? ComputeAimAngles() : vantor::core::vector2df(0.0f, 0.0f), kFadeMs);
    RunActionBurst(elapsedMs, ANIM_FLY_FIRE, ANIM_FLY_FIRE_IDLE, aiming && CanShoot());
    if (const CGameObject* target = GetTarget()) {
        if (m_air != nullptr) {
            m_air->FacePoint(target->GetPosition(), false);
        }
        // With a target in a scripted mode the trooper keeps facing it while still following the
        // route.
        if (m_mode == kModeScriptedFlight || m_mode == kModeScriptedAttack) {
            FollowRoute();
        }
    } else if (SetState(kStateFlyForward)) {
        return;
    }
    // A non-null m_destinationZone marks a destination that has not yet been passed on. It is
    // cleared after MoveTo, so the order is given once and not restarted on every update.
    if (m_state == kStateAirStrafe && m_destinationZone != nullptr && m_air != nullptr) {
        m_air->MoveTo(m_destinationPoint, m_destinationZone);
        m_destinationZone = nullptr;
        // In the two ground modes the trooper is on its way down, so it is made to reach the point
        // from straight above.
        if (m_mode == kModeGroundRest || m_mode == kModeGroundAttack) {
            m_air->SetApproachDirection({0.0f, 0.0f, -1.0f});
        }
    }
}

void CRedFuryAiComponent::UpdateAirDeath(int elapsedMs) {
    m_stateTimer -= elapsedMs;
    if (m_stateTimer < 0) {
        // The lie timer starts before the state becomes dead. With no ragdoll the state still
        // changes when the time is up.
        if (m_ragdoll != nullptr) {
            m_ragdoll->StartLieTimer();
        }
        SetState(kStateDead);
        return;
    }
    CRagdoll* ragdoll = m_ragdoll != nullptr ? m_ragdoll->GetRagdoll() : nullptr;
    const CBodyPart* body = ragdoll != nullptr ? ragdoll->FindBodyByBone(kSpinBodyBone) : nullptr;
    if (body == nullptr) {
        return;
    }
    // Two pushes in the body's frame set it spinning one way or the other as it falls.
    const vantor::core::quaternion q = body->GetRotation();
    // The vector is taken by value because the rotation works in place. The body's rotation is
    // read anew on each update, so the pushes turn with the body as it tumbles.
    const auto turned = [&q](vector3df v) {
        RotateVectorByQuaternion(v, q);
        return v;
    };
    // The circling side picks the direction of the spin. It mirrors the second vector of each push
    // and leaves the first unchanged.
    const float side = m_circlingSide == 0 ? 1.0f : -1.0f;
    ragdoll->ApplyForce(kSpinForceBone, turned({0.0f, -180.0f, 0.0f}), turned({0.0f, 0.0f, 0.1f * side}));
    ragdoll->ApplyForce(kSpinForceBone, turned({6.0f, 0.0f, 0.0f}), turned({0.0f, 0.0f, side}));
}

void CRedFuryAiComponent::UpdateHurt() {
    if (m_flying != 0) {
        // The end of the hurt clip shows as a different rest clip in the air than on foot:
        // ANIM_FLY_FIRE_IDLE here, ANIM_ATTACK_IDLE below.
        if (!Plays(m_nonInterruptibleLayer, ANIM_FLY_FIRE_IDLE)) {
            return;
        }
        if (m_mode == kModeAirAttack) {
            SetState(kStateAirFire) || SetState(kStateAirStrafe) || SetState(kStateFlyForward);
        } else if (m_mode != kModeMelee && m_mode != kModeToCover && m_mode != kModeIdle && m_mode != kModeDead) {
            SetState(kStateAirStrafe) || SetState(kStateFlyForward);
        }
        return;
    }
    if (!Plays(m_nonInterruptibleLayer, ANIM_ATTACK_IDLE)) {
        return;
    }
    if (InModes(m_mode, kModeAirRest, kModeExit)) {
        SetState(kStateTakeOff) || SetState(kStateGroundReposition) || SetState(kStateIdle);
    } else if (m_mode == kModeToCover) {
        // If the way to cover is refused, the trooper idles and the action is marked as finished,
        // so the order does not stay open.
        if (!SetState(kStateToCover)) {
            SetState(kStateIdle);
            m_actionFinished = 1;
        }
    } else if (InModes(m_mode, kModeIdle, kModeMelee)) {
        SetState(kStateGroundReposition) || SetState(kStateIdle);
    }
}

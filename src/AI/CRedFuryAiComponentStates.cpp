// The red fury's action states: the guard that may refuse a state, what leaving a state undoes, and what entering
// one starts (the clips, the navigation agents, the timers). The per-update steps and the navigation stops that
// move between the states are in CRedFuryAiComponentActions.cpp.
#include "AI/CRedFuryAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CPhysicsWorld.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// Runs every change of action state through SetState: the guard is asked first, then the old state
// is undone, then the new one is started, and only then is m_state written. The guard is not a
// plain query. While deciding it may request a path, claim an attack slot, switch the air agent on
// or change m_phaseWish and m_actionFinished, and EnterState relies on that work, for example by
// starting motion on a path the guard has just planned. The Plan methods are also used by
// OnNavigationStopped to chain a further move without leaving the state.
constexpr int32_t kFadeMs = 300;
// The fast blend of the cover turn and of the melee clip.
constexpr int32_t kCoverFadeMs = 100;
constexpr int32_t kMeleeFadeMs = 200;
// Shared by the idle on the ground and the idle in flight.
constexpr int32_t kIdleTimerMs = 1000;
constexpr int32_t kAirDeathMs = 1500;
// The aim and cover states want this many shots in the first gun, else they reload on entry.
constexpr int32_t kEntryAmmo = 5;
constexpr int32_t kBarkTakeOff = 30;
constexpr int32_t kBarkLanding = 31;
// 180 divided by pi, for the result of atan2: 1.5708 radians becomes 90 degrees.
constexpr float kRadiansToDegrees = 57.29578f;

} // namespace

// Asking for the current state succeeds without replaying its clip or restarting its timer, so a
// caller that wants another leg of the same move has to plan and start it itself. A false result
// leaves m_state as it was, yet the guard may already have changed m_actionFinished or m_phaseWish
// on the way to refusing.
bool CRedFuryAiComponent::SetState(int32_t state) {
    if (state == m_state) {
        return true;
    }
    if (IsInert() || !CanEnterState(state)) {
        return false;
    }
    const int32_t previous = m_state;
    // The guard has to come before this step, because leaving a state gives up things such as the
    // cover point that a refused change must keep.
    ExitState(state);
    EnterState(state, previous);
    // Written last, so ExitState can still switch on the state being left.
    m_state = state;
    return true;
}

// Undoes only what would outlive the state: a layer weight and filter, a flight speed, a claimed
// cover point. Clips and timers are left for the next entry to replace.
void CRedFuryAiComponent::ExitState(int32_t /*next*/) {
    switch (m_state) {
    case kStateHurt:
        // Drops whatever is left of the blend that OnGotUp starts at weight 1, so a get-up cut
        // short does not keep the ragdoll pose mixed into the next clip.
        SetWeightNow(TRANS_PHYSICS_ROOT, 0.0f);
        if (m_animation != nullptr) {
            m_animation->ResetLayerFilter(Layer(LAYER_PHYSICS));
        }
        break;
    case kStateAirReposition:
        if (m_air != nullptr) {
            // Entering this state switched the agent to repositionAirSpeed; without the reset,
            // later flights would keep that speed.
            m_air->SetSpeed(m_furyData->airSpeed);
        }
        break;
    case kStateInCover:
        if (CCoverPoint* cover = GetCoverPoint()) {
            // The point is vacated before the pointer to it is dropped, otherwise it would stay
            // marked as occupied by a trooper who has left.
            cover->SetOccupant(nullptr);
        }
        SetCoverPoint(nullptr);
        break;
    default:
        break;
    }
}

// --- Guards ------------------------------------------------------------------------------------------------

float CRedFuryAiComponent::TargetDistanceSq() const {
    const CGameObject* target = GetTarget();
    // Zero stands for "no target" as well as for standing on it, so callers that care test the
    // target separately.
    return target != nullptr ? (target->GetPosition() - m_owner->GetPosition()).getLengthSQ() : 0.0f;
}

// Compares squares to spare a square root: a range of 4 to 12 becomes 16 to 144, so a squared
// distance of 100 is inside. The guards ask with strict limits, the planners with inclusive ones.
// Needs m_aggroEntry, which CanEnterState and OnNavigationStopped check before they get here.
bool CRedFuryAiComponent::InGroundBand(float d2, bool inclusive) const {
    const float lo = m_aggroEntry->groundRangeMin * m_aggroEntry->groundRangeMin;
    const float hi = m_aggroEntry->groundRangeMax * m_aggroEntry->groundRangeMax;
    return inclusive ? lo <= d2 && d2 <= hi : lo < d2 && d2 < hi;
}

bool CRedFuryAiComponent::InAirBand(float d2, bool inclusive) const {
    const float lo = m_aggroEntry->airRangeMin * m_aggroEntry->airRangeMin;
    const float hi = m_aggroEntry->airRangeMax * m_aggroEntry->airRangeMax;
    return inclusive ? lo <= d2 && d2 <= hi : lo < d2 && d2 < hi;
}

// Once granted, the slot is remembered in m_attackSlotHeld and the controller is not asked again
// while the flag stays set. A missing controller counts as a refusal.
bool CRedFuryAiComponent::TakeAttackSlot() {
    if (m_attackSlotHeld != 0) {
        return true;
    }
    CAIController* ai = GetAIController();
    if (ai != nullptr && ai->RequestAttackSlot(m_owner, GetTarget(), nullptr)) {
        m_attackSlotHeld = 1;
    }
    return m_attackSlotHeld != 0;
}

// The slot comes last on purpose: it is claimed only after the cone and the line of fire have
// passed, so a trooper who could not shoot anyway does not take one.
bool CRedFuryAiComponent::CanShoot() {
    const CGameObject* target = GetTarget();
    return target != nullptr && IsTargetInCone(target, 60.0f) &&
           HasLineOfFire(m_owner->GetPosition(), target, false) && TakeAttackSlot();
}

// Picks a point and hands it to the ground agent, but does not start moving; the caller follows up
// with StartMotion. The distance band only decides which pair of fractions goes into the choice of
// point.
bool CRedFuryAiComponent::PlanGroundReposition() {
    const bool inBand = InGroundBand(TargetDistanceSq(), true);
    // A quarter of the way into the band from its near edge: with a range of 4 to 12 this gives 3
    // + 3 = 6.
    const float preferred = 0.75f * m_aggroEntry->groundRangeMin + 0.25f * m_aggroEntry->groundRangeMax;
    const float step = RandomFloatRange(m_aggroEntry->groundStepMin, m_aggroEntry->groundStepMax);
    const TReposition spot =
        inBand ? ChooseGroundRepositionPoint(preferred, step, m_aggroEntry->groundFractionInsideA,
                                             m_aggroEntry->groundFractionInsideB)
               : ChooseGroundRepositionPoint(preferred, step, m_aggroEntry->groundFractionOutsideA,
                                             m_aggroEntry->groundFractionOutsideB);
    // The path is requested only for a point that was found, and a refusal by the agent counts as
    // no plan.
    return spot.found && m_ground != nullptr && m_ground->MoveTo(spot.point, spot.zone);
}

// Unlike the strafe, this aims for the near edge of the air band and uses fixed fractions, whether
// or not the trooper is inside the band. A true result also tells the caller that m_air exists.
bool CRedFuryAiComponent::PlanAirReposition(bool mirror) {
    const float step = RandomFloatRange(m_aggroEntry->airRepositionStepMin, m_aggroEntry->airRepositionStepMax);
    const TReposition spot = ChooseAirRepositionPoint(m_aggroEntry->airRangeMin, step, 0.9f, 1.0f, mirror);
    return spot.found && m_air != nullptr && m_air->MoveTo(spot.point, spot.zone);
}

// The air counterpart of PlanGroundReposition, with the same quarter-way preferred distance.
bool CRedFuryAiComponent::PlanAirStrafe(bool mirror, bool afresh) {
    const bool inBand = InAirBand(TargetDistanceSq(), true);
    const float preferred = 0.75f * m_aggroEntry->airRangeMin + 0.25f * m_aggroEntry->airRangeMax;
    const float step = RandomFloatRange(m_aggroEntry->airStepMin, m_aggroEntry->airStepMax);
    const TReposition spot =
        inBand ? ChooseAirRepositionPoint(preferred, step, m_aggroEntry->airFractionInsideA,
                                          m_aggroEntry->airFractionInsideB, mirror)
               : ChooseAirRepositionPoint(preferred, step, m_aggroEntry->airFractionOutsideA,
                                          m_aggroEntry->airFractionOutsideB, mirror);
    if (!spot.found || m_air == nullptr) {
        return false;
    }
    // The guard plans with afresh false and goes through ContinuePathTo; a strafe that has just
    // ended plans the next leg with afresh true and goes through MoveTo.
    return afresh ? m_air->MoveTo(spot.point, spot.zone) : m_air->ContinuePathTo(spot.point, spot.zone, true);
}

// Expects m_air to be set, which both callers check. When planning fails m_destinationZone is
// kept, so the request stays pending. Once it is null, OnNavigationStopped may treat the end of a
// strafe as the arrival; m_destinationPoint is kept because the landing still needs it.
bool CRedFuryAiComponent::PlanPathToDestination() {
    if (!m_air->ContinuePathTo(m_destinationPoint, m_destinationZone, true)) {
        return false;
    }
    // The pending request is planned.
    m_destinationZone = nullptr;
    return true;
}

// Call this only when the change is really meant, since several cases act as well as test. The
// conditions are ordered so that the cheap tests of target and distance come before those that
// request a path or claim a slot. States that need no target, such as idle, death and the jump,
// pass once the trooper is not inert and has an aggro entry.
bool CRedFuryAiComponent::CanEnterState(int32_t state) {
    if (IsInert() || m_aggroEntry == nullptr) {
        return false;
    }
    const CGameObject* target = GetTarget();
    const float d2 = TargetDistanceSq();
    switch (state) {
    case kStateIdle:
    case kStateMeleeBlow:
    case kStateJump:
    case kStateFlightIdle:
    case kStateAirDeath:
    case kStateHurt:
    case kStateDead:
        return true;
    case kStateInCover: {
        // Without a cover point held there is nothing to hide behind.
        const CCoverPoint* cover = GetCoverPoint();
        if (cover == nullptr || target == nullptr) {
            return false;
        }
        // The offset to the target must not point along the cover's facing. With a facing of (1,
        // 0, 0), a target 5 units away on the negative x side gives -5 and passes, while one on
        // the positive side gives +5 and fails. Even then, a target that can be fired at from here
        // rules the cover out.
        return (target->GetPosition() - m_owner->GetPosition()).dotProduct(cover->GetFacing()) <= 0.0f &&
               !HasLineOfFire(m_owner->GetPosition(), target, true);
    }
    case kStateAim:
        return target != nullptr && InGroundBand(d2, false);
    case kStateFire:
        return target != nullptr && InGroundBand(d2, false) && CanShoot();
    case kStateToCover: {
        // After a jump the run to cover resumes without a new path request.
        if (m_state == kStateJump) {
            return true;
        }
        const CCoverPoint* cover = GetCoverPoint();
        const CGameObject* carrier = cover != nullptr ? cover->GetOwner() : nullptr;
        // A carrier can only come from a cover point, so cover is known to be set when its
        // position is read.
        if (carrier == nullptr || m_ground == nullptr ||
            !m_ground->MoveTo(cover->GetWorldPosition(), carrier->GetZone())) {
            // Without a path the order is reported as finished, although the state does not
            // change.
            m_actionFinished = 1;
            return false;
        }
        return true;
    }
    case kStateGroundReposition:
        if (target == nullptr) {
            return false;
        }
        // As with cover, returning from a jump skips the planning.
        return m_state == kStateJump || PlanGroundReposition();
    case kStateTakeOff: {
        if (m_air == nullptr) {
            return false;
        }
        // The agent is switched on before it is asked for the projection and stays on when the
        // guard passes, so the take-off starts with it enabled. Only the blocked case switches it
        // off again.
        m_air->SetEnabled(true);
        vector3df up;
        m_air->ProjectOnZoneNavSpace(m_owner->GetPosition(), m_owner->GetZone(), up);
        vector3df hit;
        vector3df normal;
        CPhysicsWorld* world = CPhysicsWorld::Get();
        if (world != nullptr && world->RayTest(m_owner->GetPosition(), up, hit, normal, kProbeGroup, kLineOfFireMask)) {
            // The way up is blocked: the trooper stays on foot.
            m_phaseWish = 1;
            m_air->SetEnabled(false);
            return false;
        }
        return true;
    }
    case kStateLanding: {
        vector3df hit;
        vector3df normal;
        CPhysicsWorld* world = CPhysicsWorld::Get();
        // The landing flies a straight line to the destination, so that same line is probed first.
        // A hit turns the wish back to staying in the air. Without a physics world the way counts
        // as clear.
        if (world != nullptr &&
            world->RayTest(m_owner->GetPosition(), m_destinationPoint, hit, normal, kProbeGroup, kLineOfFireMask)) {
            m_phaseWish = 0;
            return false;
        }
        return true;
    }
    case kStateAirReposition:
        return target != nullptr && InAirBand(d2, false) &&
               PlanAirReposition(RandomInt(100) < m_aggroEntry->airSideSwitchChance);
    case kStateAirFire:
        return target != nullptr && InAirBand(d2, false) && CanShoot();
    case kStateFlyForward:
        // Coming out of a hurt or a strafe, the flight goes on without planning again.
        if (m_state == kStateHurt || m_state == kStateAirStrafe) {
            return true;
        }
        if (m_air == nullptr) {
            return false;
        }
        // The previous path query is dropped unless the trooper has just taken off.
        if (m_state != kStateTakeOff) {
            m_air->ResetPathQuery();
        }
        return PlanPathToDestination();
    case kStateAirStrafe:
        if (target == nullptr || m_air == nullptr) {
            return false;
        }
        if (m_state == kStateFlyForward) {
            return true;
        }
        if (m_state != kStateTakeOff) {
            m_air->ResetPathQuery();
        }
        // Scripted modes fly to the ordered destination; the others get a strafe point around the
        // target.
        if (m_mode == kModeScriptedFlight || m_mode == kModeScriptedAttack) {
            return PlanPathToDestination();
        }
        return PlanAirStrafe(false, false);
    default:
        return false;
    }
}

// --- Entries -----------------------------------------------------------------------------------------------

bool CRedFuryAiComponent::IsShortOfAmmo(int32_t shots) const {
    const CGameObject* weapon = GetWeapon(0);
    const auto* gun =
        weapon != nullptr ? static_cast<const CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                          : nullptr;
    // Looks at the first weapon only. With no weapon, or one without a gun component, the answer
    // is no, so no reload is started for it.
    return gun != nullptr && gun->LacksAmmo(shots);
}

// A negative layer or row counts as not playing, so unset ids are not compared with each other.
bool CRedFuryAiComponent::Plays(ELayer layer, EAnim anim) const {
    return m_states != nullptr && Layer(layer) >= 0 && m_rows[anim] >= 0 &&
           m_states->GetCurrentState(Layer(layer)) == m_rows[anim];
}

// Copies the playing time and the end-reached flag from one layer to another. It keeps a clip in
// step when it moves between layers, so call it after the clip has been put on the receiving
// layer.
void CRedFuryAiComponent::SeekLike(ELayer layer, ELayer source) {
    if (m_animation != nullptr && Layer(layer) >= 0 && Layer(source) >= 0) {
        m_animation->SeekLayer(Layer(layer), m_animation->GetCurrentTime(Layer(source)),
                               m_animation->HasLayerReachedEnd(Layer(source)));
    }
}

// Runs after the guard has passed and while m_state still holds the old state. It reads
// m_aggroEntry and the cover point without testing them, because the guard has done so. The
// previous state mainly decides whether a clip carries on from where it was or needs its lead-in.
void CRedFuryAiComponent::EnterState(int32_t state, int32_t previous) {
    switch (state) {
    case kStateIdle:
        PlayNonInterruptibleState(m_rows[ANIM_IDLE], kFadeMs);
        m_stateTimer = kIdleTimerMs;
        break;
    case kStateInCover: {
        // Turn on the spot to the cover's facing, seen from the trooper.
        const vector3df facing = GetCoverPoint()->GetFacing();
        const float side = facing.dotProduct(m_owner->GetRightAxis());
        const float ahead = facing.dotProduct(m_owner->GetForwardAxis());
        // Right is negative: a facing straight to the right has side 1 and ahead 0, which gives
        // -90 degrees, and one straight to the left gives +90.
        const int32_t turn = ChooseTurn(std::atan2(-side, ahead) * kRadiansToDegrees);
        int32_t upper = m_rows[ANIM_IDLE];
        if (IsShortOfAmmo(kEntryAmmo)) {
            ReloadWeapons();
            upper = m_rows[ANIM_RELOAD];
        }
        // Legs and upper body are driven apart, so the trooper can reload while turning. A
        // negative result from ChooseTurn means there is no turn clip to play, and the legs idle
        // instead.
        PlayMoveAndAction(turn >= 0 ? turn : m_rows[ANIM_IDLE], upper, kCoverFadeMs);
        if (m_ground != nullptr) {
            m_ground->SetMoveMode(2);
        }
        m_stateTimer = m_aggroEntry->coverTime;
        break;
    }
    case kStateAim:
        m_stateTimer = m_aggroEntry->aimTime;
        if (IsShortOfAmmo(kEntryAmmo)) {
            ReloadWeapons();
            PlayNonInterruptibleState(m_rows[ANIM_RELOAD], kFadeMs);
        } else {
            PlayNonInterruptibleState(m_rows[ANIM_IDLE], kFadeMs);
        }
        if (m_ground != nullptr) {
            m_ground->SetMoveMode(2);
        }
        break;
    case kStateFire:
        m_stateTimer = m_aggroEntry->aimTime;
        if (m_ground != nullptr) {
            m_ground->SetMoveMode(2);
        }
        if (previous == kStateToCover || previous == kStateGroundReposition) {
            // A reload begun on the run is not cut off. The legs join the same clip at the upper
            // body's time, and the lower-body weight goes to 1 at once so both halves show one
            // motion.
            if (Plays(m_actionLayer, ANIM_RELOAD)) {
                PlayMoveState(m_rows[ANIM_RELOAD], kFadeMs);
                SeekLike(m_moveLayer, m_actionLayer);
                SetWeightNow(TRANS_LOWER_BODY, 1.0f);
            } else {
                PlayMoveAndAction(m_rows[ANIM_FIRE], m_rows[ANIM_FIRE], kFadeMs);
            }
        } else {
            // From a standing state the weapon has to be raised first; the moving states above go
            // straight to the firing clip.
            PlayMoveAndAction(m_rows[ANIM_PREP_FIRE], m_rows[ANIM_PREP_FIRE], kFadeMs);
        }
        // Clears what an earlier burst left behind, so firing starts from a fresh count. The other
        // states that can shoot do the same.
        m_burstTimer = 0;
        m_burstFiring = 0;
        break;
    case kStateToCover:
        if (m_ground != nullptr) {
            m_ground->SetMoveMode(1);
            m_ground->SetFaceMoveDirection(false);
            m_ground->StartMotion();
        }
        // Only the attack mode keeps the weapon up during the run, and the lead-in is skipped when
        // coming from a reposition. Other modes run with the whole body.
        if (m_mode == kModeGroundAttack) {
            PlayMoveAndAction(m_rows[ANIM_RUN],
                              m_rows[previous == kStateGroundReposition ? ANIM_FIRE : ANIM_PREP_FIRE], kFadeMs);
        } else {
            PlayFullBodyMove(m_rows[ANIM_RUN], kFadeMs);
        }
        if (previous == kStateGroundReposition) {
            // The reposition runs on the direction layers and this state on the move layer, so the
            // stride is carried over to keep the feet from jumping. The reverse change does the
            // same for both direction layers.
            SeekLike(m_moveLayer, LAYER_RUN_DIRECTION_1);
        }
        if (m_ground != nullptr) {
            m_ground->SetMoveDir(m_owner->GetForwardAxis());
        }
        m_burstTimer = 0;
        m_burstFiring = 0;
        break;
    case kStateGroundReposition:
        if (m_mode == kModeGroundAttack) {
            PlayUpperBodyAction(m_rows[previous == kStateFire ? ANIM_FIRE : ANIM_PREP_FIRE], kFadeMs);
        } else {
            ReleaseUpperBody(kFadeMs);
            PlayActionState(m_rows[ANIM_ATTACK_IDLE], kFadeMs);
        }
        SetAimTarget({0.0f, 0.0f}, kFadeMs);
        if (previous == kStateToCover) {
            SeekLike(LAYER_RUN_DIRECTION_1, m_moveLayer);
            SeekLike(LAYER_RUN_DIRECTION_2, m_moveLayer);
        }
        if (m_ground != nullptr) {
            m_ground->SetMoveMode(1);
            m_ground->StartMotion();
            // Coming from a run to cover, the current heading is kept as the move direction;
            // otherwise it is taken from the path the guard has planned.
            if (previous == kStateToCover) {
                m_ground->SetMoveDir(m_owner->GetForwardAxis());
            } else {
                m_ground->UpdateMoveDirFromPath();
            }
            m_ground->SetFaceMoveDirection(true);
        }
        m_burstTimer = 0;
        m_burstFiring = 0;
        break;
    case kStateMeleeBlow:
        // Even odds for the left or the right blow.
        PlayNonInterruptibleState(m_rows[RandomInt(100) < 50 ? ANIM_MELEE_LEFT : ANIM_MELEE_RIGHT], kMeleeFadeMs);
        if (m_ground != nullptr) {
            m_ground->SetMoveMode(2);
        }
        break;
    case kStateJump:
        PlayNonInterruptibleState(m_rows[ANIM_JUMP_START], kFadeMs);
        if (m_ground != nullptr) {
            m_ground->SetMoveMode(3);
            // Whoever orders the jump must set m_destinationPoint before the state changes, as
            // OnJumpOrder does.
            m_ground->FacePoint(m_destinationPoint, false, true);
        }
        m_jumpInFlight = 0;
        m_jumpFlown = 0.0f;
        break;
    case kStateTakeOff:
        PlayNonInterruptibleState(m_rows[ANIM_FLY_PREP_TAKE_OFF], kFadeMs);
        Bark(kBarkTakeOff);
        break;
    case kStateLanding:
        if (m_air != nullptr) {
            // A direct line replaces any planned path, with a downward approach direction that
            // LeaveFlight clears again.
            m_air->SetDirectPath(m_owner->GetPosition(), m_destinationPoint, m_owner->GetZone());
            m_air->SetApproachDirection({0.0f, 0.0f, -1.0f});
            m_air->StartMotion();
            m_air->ResumePreviousVelocity();
        }
        PlayNonInterruptibleState(m_rows[ANIM_FLY_PREP_LAND], kFadeMs);
        // The landing clip holds its first frame until the ground is near.
        if (m_states != nullptr) {
            m_states->SetLayerSpeed(Layer(m_nonInterruptibleLayer), 0.0f);
        }
        Bark(kBarkLanding);
        break;
    case kStateFlightIdle:
        PlayNonInterruptibleState(m_rows[ANIM_FLY_IDLE], kFadeMs);
        m_stateTimer = kIdleTimerMs;
        break;
    case kStateAirReposition:
        // Air reposition and air fire share one countdown: going back and forth between them
        // leaves m_stateTimer running, and only arriving from another state restarts it at
        // aimTime.
        if (previous != kStateAirFire) {
            m_stateTimer = m_aggroEntry->aimTime;
        }
        if (IsShortOfAmmo(kEntryAmmo)) {
            ReloadWeapons();
            SetAimTarget({0.0f, 0.0f}, kFadeMs);
            PlayUpperBodyAction(m_rows[ANIM_RELOAD], kFadeMs);
        } else {
            ReleaseUpperBody(kFadeMs);
            PlayMoveState(m_rows[ANIM_FLY_FRONT], kFadeMs);
        }
        if (m_air != nullptr) {
            m_air->ResumePreviousVelocity();
            m_air->StartMotion();
            m_air->SetSpeed(m_furyData->repositionAirSpeed);
        }
        break;
    case kStateAirFire:
        if (previous == kStateAirReposition) {
            PlayMoveAndAction(m_rows[ANIM_FLY_PREP_FIRE], m_rows[ANIM_FLY_PREP_FIRE], kFadeMs);
        } else {
            m_stateTimer = m_aggroEntry->aimTime;
            // A trooper who was flying forward or strafing fires at once; from any other state the
            // lead-in clip comes first.
            const EAnim row = previous == kStateFlyForward || previous == kStateAirStrafe ? ANIM_FLY_FIRE
                                                                                            : ANIM_FLY_PREP_FIRE;
            PlayMoveAndAction(m_rows[row], m_rows[row], kFadeMs);
        }
        m_burstTimer = 0;
        m_burstFiring = 0;
        break;
    case kStateFlyForward:
        if (m_air != nullptr) {
            m_air->StartMotion();
            m_air->SetFaceMovement(true);
            // The flight begins along the current heading.
            m_air->SetVelocity(m_owner->GetForwardAxis());
        }
        SetAimTarget({0.0f, 0.0f}, kFadeMs);
        PlayUpperBodyAction(m_rows[ANIM_FLY_IDLE], kFadeMs);
        PlayMoveState(m_rows[ANIM_FLY_FRONT], kFadeMs);
        break;
    case kStateAirStrafe:
        if (m_air != nullptr) {
            m_air->StartMotion();
            m_air->SetFaceMovement(false);
        }
        // Attack modes keep the weapon raised, without the lead-in when the trooper was already
        // firing. In the other modes the upper body is released and a ready pose plays.
        if (m_mode == kModeAirAttack || m_mode == kModeScriptedAttack) {
            PlayUpperBodyAction(m_rows[previous == kStateAirFire ? ANIM_FLY_FIRE : ANIM_FLY_PREP_FIRE], kFadeMs);
        } else {
            ReleaseUpperBody(kFadeMs);
            PlayActionState(m_rows[ANIM_FLY_FIRE_IDLE], kFadeMs);
        }
        if (previous == kStateAirReposition && m_air != nullptr) {
            m_air->ResumePreviousVelocity();
        }
        PlayMoveState(m_rows[ANIM_FLY_FRONT], kFadeMs);
        m_burstTimer = 0;
        m_burstFiring = 0;
        break;
    case kStateAirDeath:
        // Draws one of two sides at random for the fall, which is timed by kAirDeathMs.
        m_circlingSide = RandomInt(2) != 0 ? 1 : 0;
        m_stateTimer = kAirDeathMs;
        if (m_ragdoll != nullptr) {
            m_ragdoll->StartFromHistory();
        }
        break;
    case kStateDead:
        // Shuts down the jetpack's effect and loop as LeaveFlight does, but without the end sound
        // or the change of navigation agent.
        if (m_effects != nullptr) {
            m_effects->StopEffect(kJetpackEffect);
        }
        StopJetpackLoop();
        break;
    default:
        break;
    }
}

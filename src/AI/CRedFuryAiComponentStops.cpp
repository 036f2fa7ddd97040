// The red fury's moves coming to an end and the orders that start one: what each state does when its navigation
// agent stops (arrived, or without a path), touching down, the melee blow, the jump link and getting up after a
// ragdoll.
#include "AI/CRedFuryAiComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include <cstring>

using vantor::core::vector3df;

namespace {

// Decides what follows when a move ends. OnNavigationStopped tries the successors of the current
// state in order, and a refusal from SetState simply leads to the next choice, down to an idle or
// another leg of the same move. Another leg is planned and started by hand, because SetState does
// nothing for the state already held. Landings pass through Touchdown and LeaveFlight, which hand
// control from the air agent to the ground agent; OnGotUp uses LeaveFlight too when a flying
// trooper was knocked down.
constexpr int32_t kFadeMs = 300;
constexpr int32_t kMeleeRepathMs = 500;
// Melee: the blow's damage and kind.
constexpr float kMeleeDamage = 30.0f;
constexpr int32_t kMeleeDamageKind = 5;
// Squared distance: the trooper counts as arrived within 0.1 units.
constexpr float kMeleeSectorArrivalSq = 0.01f;
// The ground probe below a destination: from 1 unit above, 2 units down.
constexpr float kProbeRise = 1.0f;
constexpr float kProbeDepth = 2.0f;
constexpr int32_t kGetUpFadeMs = 500;

} // namespace

// --- Navigation stops --------------------------------------------------------------------------------------

bool CRedFuryAiComponent::DestinationHasGround() const {
    // Without a physics world the answer is no, which keeps the trooper in the air.
    CPhysicsWorld* world = CPhysicsWorld::Get();
    if (world == nullptr) {
        return false;
    }
    // Starting above the point lets the ray meet ground lying slightly higher than the
    // destination. For a height of 10 it runs from 11 down to 9.
    const vector3df from = m_destinationPoint + vector3df(0.0f, 0.0f, kProbeRise);
    vector3df hit;
    vector3df normal;
    return world->RayTest(from, from + vector3df(0.0f, 0.0f, -kProbeDepth), hit, normal, kProbeGroup, kProbeMask);
}

// Ends a flight to an ordered point, by landing where there is ground and hovering where there is
// none. With targetMode the scripted mode is also swapped for a resting one; without it the mode
// stays.
void CRedFuryAiComponent::SettleAtDestination(bool targetMode) {
    if (DestinationHasGround()) {
        // Set before SetState, because the landing guard may find the way down blocked and turn
        // the wish back to 0.
        m_phaseWish = 1;
        m_phaseTimer = RandomPhase(true);
        if (targetMode) {
            SetMode(GetTarget() != nullptr ? kModeGroundRest : kModeIdle);
        }
        SetState(kStateLanding);
    } else {
        m_phaseWish = 0;
        m_phaseTimer = RandomPhase(false);
        if (targetMode) {
            SetMode(kModeAirRest);
        }
        SetState(kStateFlightIdle);
    }
    // The order counts as done even if the state change was refused.
    m_actionFinished = 1;
}

// Does not call SetState, so the landing clip starts while the state is still kStateLanding.
void CRedFuryAiComponent::Touchdown() {
    if (m_mode == kModeScriptedFlight || m_mode == kModeScriptedAttack) {
        m_actionFinished = 1;
    }
    LeaveFlight();
    PlayNonInterruptibleState(m_rows[ANIM_FLY_LAND], kFadeMs);
}

// Ends everything tied to flying and swaps the agents: the air agent is stopped and disabled
// before the ground agent is enabled, so the two do not steer the trooper together.
void CRedFuryAiComponent::LeaveFlight() {
    m_flying = 0;
    BindRunBlend(false);
    StopJetpackLoop();
    if (CSoundManager* sound = CSoundManager::Get()) {
        if (m_jetpackEndSound >= 0) {
            sound->PlaySound3D(m_jetpackEndSound, m_owner->GetPosition(), 0, 0);
        }
    }
    if (m_effects != nullptr) {
        m_effects->StopEffect(kJetpackEffect);
    }
    if (m_air != nullptr) {
        // Removes the downward approach set for the landing, which would otherwise carry over into
        // the next flight.
        m_air->ClearApproachDirection();
        m_air->Stop();
        m_air->SetEnabled(false);
    }
    if (m_ground != nullptr) {
        m_ground->SetEnabled(true);
    }
}

// The null check on m_aggroEntry covers the whole switch, including the planners it calls, which
// read the entry untested.
void CRedFuryAiComponent::OnNavigationStopped() {
    if (IsInert() || m_aggroEntry == nullptr) {
        return;
    }
    switch (m_state) {
    case kStateToCover: {
        if (SetState(kStateInCover)) {
            break;
        }
        // The cover turned out not to hide the trooper, so it is given up before another one is
        // looked for.
        CCoverPoint* old = GetCoverPoint();
        if (old != nullptr) {
            old->SetOccupant(nullptr);
        }
        SetCoverPoint(nullptr);
        if (RandomInt(100) < m_aggroEntry->coverChance) {
            if (CCoverPoint* cover = FindCover(m_aggroEntry->coverRadius)) {
                // The state stays kStateToCover, so path and motion are started here. The new
                // point is claimed only once the agent has accepted the path, which avoids
                // blocking a cover nobody is running to.
                if (m_ground != nullptr && m_ground->MoveTo(cover->GetWorldPosition(), m_owner->GetZone())) {
                    SetCoverPoint(cover);
                    cover->SetOccupant(m_owner);
                    m_ground->StartMotion();
                    break;
                }
            }
        }
        m_actionFinished = 1;
        SetState(kStateGroundReposition);
        break;
    }
    case kStateGroundReposition: {
        CGameObject* target = GetTarget();
        if (m_mode == kModeMelee) {
            // Without a sector the melee order is finished, and the code falls through to the
            // general choices below.
            m_actionFinished = TakeMeleeSector() ? 0 : 1;
        }
        if (m_mode == kModeMelee && m_meleeSector >= 0 && target != nullptr) {
            auto* ring = static_cast<CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE));
            const vector3df sector = ring->GetMeleeSectorPos(m_meleeSector);
            // Close enough to the sector means striking. Otherwise the trooper follows it, since
            // it may have moved along with the target, and the order ends if there is no way
            // there.
            if ((sector - m_owner->GetPosition()).getLengthSQ() < kMeleeSectorArrivalSq) {
                SetState(kStateMeleeBlow);
            } else if (MoveToMeleeSector()) {
                m_ground->StartMotion();
            } else {
                m_actionFinished = 1;
            }
            m_meleeRepathTimer = kMeleeRepathMs;
            break;
        }
        if (GetCoverPoint() != nullptr && SetState(kStateInCover)) {
            break;
        }
        if (m_mode == kModeGroundAttack && SetState(kStateFire)) {
            break;
        }
        if (m_mode == kModeGroundRest && SetState(kStateAim)) {
            break;
        }
        // Reached when no cover, fire or aim state would take over: another leg is started while
        // there is a target and a path, else the trooper idles.
        if (target != nullptr && m_ground != nullptr && PlanGroundReposition()) {
            m_ground->StartMotion();
        } else {
            SetState(kStateIdle);
        }
        break;
    }
    case kStateLanding:
        Touchdown();
        break;
    case kStateAirReposition:
        // A successful plan implies that m_air exists, so it is used without a test.
        if (GetTarget() != nullptr && PlanAirReposition(RandomInt(100) < m_aggroEntry->airSideSwitchChance)) {
            m_air->ResumePreviousVelocity();
            m_air->StartMotion();
        } else {
            SetState(kStateFlightIdle);
        }
        break;
    case kStateFlyForward:
        if (m_mode == kModeScriptedFlight || m_mode == kModeScriptedAttack) {
            SettleAtDestination(false);
        } else if (m_mode == kModeExit) {
            m_actionFinished = 1;
            m_owner->SetActive(false);
        } else {
            SetState(kStateFlightIdle);
        }
        break;
    case kStateAirStrafe: {
        // In attack mode each finished leg first tries to open fire; a refusal, for instance
        // outside the air band, ends in another strafe.
        if (m_mode == kModeAirAttack && SetState(kStateAirFire)) {
            break;
        }
        if (m_mode == kModeAirRest && SetState(kStateAirReposition)) {
            break;
        }
        // A null m_destinationZone means the flight to the destination has already been planned,
        // so this stop can be the arrival. While a request is pending, the trooper does not land.
        if ((m_mode == kModeGroundRest || m_mode == kModeGroundAttack) && m_destinationZone == nullptr &&
            SetState(kStateLanding)) {
            break;
        }
        if ((m_mode == kModeScriptedFlight || m_mode == kModeScriptedAttack) && m_destinationZone == nullptr) {
            SettleAtDestination(true);
            break;
        }
        if (m_mode == kModeExit) {
            m_actionFinished = 1;
            m_owner->SetActive(false);
            break;
        }
        // The draw against airSideSwitchChance decides whether the next leg is mirrored.
        if (GetTarget() != nullptr && PlanAirStrafe(RandomInt(100) < m_aggroEntry->airSideSwitchChance, true)) {
            m_air->ResumePreviousVelocity();
            m_air->StartMotion();
        } else {
            SetState(kStateFlightIdle);
        }
        break;
    }
    default:
        break;
    }
}

// --- Melee, jump order, getting up -------------------------------------------------------------------------

void CRedFuryAiComponent::MeleeHit() {
    // Reach is tested at the moment of the blow, so a target that has stepped away or died takes
    // no damage.
    CGameObject* target = GetTarget();
    if (target == nullptr || target->IsDead() || !IsTargetInMeleeReach(target)) {
        return;
    }
    TDamageInfo damage;
    damage.amount = kMeleeDamage;
    damage.kind = kMeleeDamageKind;
    target->ApplyDamage(&damage, false, false);
}

// Turns a jump link into a destination: the link data begins with a waypoint id, and the trooper
// jumps to the waypoint that follows it. An unknown id, or a waypoint without a successor of the
// right type, drops the order.
void CRedFuryAiComponent::OnJumpOrder(uint8_t linkType, const uint8_t* linkData) {
    CZone* zone = m_owner->GetZone();
    if (linkType != kJumpLinkType || linkData == nullptr || zone == nullptr) {
        return;
    }
    int32_t id = 0;
    // Copied bytewise because the data need not be aligned for an int32_t; at least four bytes
    // must be there.
    std::memcpy(&id, linkData, sizeof(id));
    const CWayPointObject* waypoint = nullptr;
    for (const TWayPoint& entry : zone->GetPathPoints()) {
        if (entry.waypoint != nullptr && entry.waypoint->GetId() == id) {
            waypoint = entry.waypoint;
            break;
        }
    }
    const auto* next = waypoint != nullptr ? dynamic_cast<const CWayPointObject*>(waypoint->GetNext()) : nullptr;
    if (next == nullptr) {
        return;
    }
    // Must precede the state change, whose entry turns the trooper towards this point.
    m_destinationPoint = next->GetPosition();
    SetState(kStateJump);
}

void CRedFuryAiComponent::OnGotUp() {
    // Knocked out of the air, the trooper gets up on foot, so the phase, the agents and the mode
    // are all switched to the ground.
    if (m_flying != 0) {
        m_phaseWish = 1;
        m_phaseTimer = RandomPhase(true);
        LeaveFlight();
        SetMode(kModeGroundRest);
    }
    // The get-up blends out of the ragdoll's last pose.
    if (m_animation != nullptr) {
        m_animation->ApplyLayerFilter(Layer(LAYER_PHYSICS));
    }
    // Full weight first, then a fade over kGetUpFadeMs. The get-up clip below starts with no blend
    // of its own, because this fade already does the blending.
    SetWeightNow(TRANS_PHYSICS_ROOT, 1.0f);
    Transition(TRANS_PHYSICS_ROOT, -1, kGetUpFadeMs);
    PlayNonInterruptibleState(m_rows[ANIM_GET_UP_AFTER_REPEL], 0);
}


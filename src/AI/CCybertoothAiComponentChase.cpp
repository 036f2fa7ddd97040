// The cybertooth on the move: idling until its mode sends it off, walking its patrol chain or running its waypoint
// chain, running at its target's melee approach point and circling the target on a ring, with what it does when its
// navigation stops.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CBigSpiderAiComponent.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Player/CTargetableComponent.h"

using vantor::core::vector3df;

namespace {

// Idling, chasing and circling count down the same m_stateTimer, each refilling it with its own
// interval; what a long frame overshoots is dropped, not carried over.
constexpr int32_t kIdleTimerMs = 1000;
constexpr int32_t kChaseRepathMs = 300;
constexpr int32_t kCircleTimerMs = 10000;
// A chase whose path ends this near (squared) has nowhere left to run: it circles.
constexpr float kArrivedNearSq = 6.0f;
// How far a ring point may be moved onto the mesh.
constexpr float kRingSearchLimit = 3.0f;

} // namespace

// --- Melee places and rings ----------------------------------------------------------------------------------

bool CCybertoothAiComponent::MeleeApproachPoint(vector3df& out) {
    // A melee sector has to be held before a point can be asked for; without one the result is
    // false and out keeps its old value.
    if (!TakeMeleeSector()) {
        return false;
    }
    const auto* targetable = static_cast<CTargetableComponent*>(m_target.Get()->GetComponent(COMPONENT_TARGETABLE));
    // The distance asked for is the middle of the attack range: limits of 2 and 4 give 3.
    out = targetable->GetMeleeSectorPoint(
        m_meleeSector, (m_cybertoothData->attackDistanceMin + m_cybertoothData->attackDistanceMax) * 0.5f);
    return true;
}

void CCybertoothAiComponent::FaceTargetFrom(const vector3df& point) {
    const CGameObject* target = m_target.Get();
    if (target == nullptr || m_navigation == nullptr) {
        return;
    }
    vector3df face = target->GetPosition() - point;
    face.Z = 0.0f;
    // Height is dropped so that the facing stays level. A point straight above or below the target
    // leaves no direction, and the navigation keeps the one it had.
    if (face.getLengthSQ() > 0.0f) {
        m_navigation->SetOverrideDir(face.normalize());
    }
}

// The two results differ: the return value says whether a melee point was obtained, pathFound
// whether a path leads to it. The point also stays in m_jumpPoint, which the jump code reads.
bool CCybertoothAiComponent::ApproachTarget(bool keepStep, bool& pathFound) {
    pathFound = false;
    vector3df point;
    if (m_navigation == nullptr || !MeleeApproachPoint(point)) {
        return false;
    }
    m_jumpPoint = point;
    pathFound = m_navigation->ContinuePathTo(point, m_target.Get()->GetZone(), keepStep);
    // The facing is worked out from the approach point, not from where the creature stands now, so
    // it suits the moment of arrival.
    FaceTargetFrom(point);
    return true;
}

bool CCybertoothAiComponent::ChooseRepositionPoint(const vector3df& centre, float radius, CZone*& outZone,
                                                   vector3df& outPoint) {
    if (m_navigation == nullptr) {
        return false;
    }
    CBigSpiderAiComponent::SRingChoice choice;
    // From where the path leads, so that a ring point planned on the move follows on from it.
    if (!m_navigation->GetPathEnd(choice.from)) {
        choice.from = m_owner->GetPosition();
    }
    choice.centre = centre;
    choice.radius = radius;
    choice.stepMin = m_cybertoothData->stepMin;
    choice.stepMax = m_cybertoothData->stepMax;
    choice.fractionLow = m_cybertoothData->approachFractionLow;
    choice.fractionHigh = m_cybertoothData->approachFractionHigh;
    choice.searchLimit = kRingSearchLimit;
    choice.flipPercent = m_cybertoothData->sideFlipPercent;
    return CBigSpiderAiComponent::ChooseRingPoint(choice, *m_navigation, m_owner->GetZone(), m_circlingSide, outZone,
                                                  outPoint);
}

// Lays a path to a random ring point around the target without starting the motion, so a caller
// has to follow true with StartMotion. True also proves that m_navigation is set, which is why
// callers use it then without a check.
bool CCybertoothAiComponent::PlanRing() {
    const CGameObject* target = m_target.Get();
    if (target == nullptr || m_navigation == nullptr) {
        return false;
    }
    const float radius = RandomFloatRange(m_cybertoothData->ringRadiusMin, m_cybertoothData->ringRadiusMax);
    CZone* zone = nullptr;
    vector3df point;
    if (!ChooseRepositionPoint(target->GetPosition(), radius, zone, point) || !m_navigation->MoveTo(point, zone)) {
        return false;
    }
    FaceTargetFrom(m_owner->GetPosition());
    return true;
}

// --- States 0, 1 and 2 -------------------------------------------------------------------------------------

void CCybertoothAiComponent::UpdateIdle(int elapsedMs) {
    m_stateTimer -= elapsedMs;
    // The timer must drop below zero, not just reach it: from 1000 in steps of 250 the fourth
    // update leaves 0 and returns, and the fifth goes on.
    if (m_stateTimer >= 0) {
        return;
    }
    m_stateTimer = kIdleTimerMs;
    // The leap comes first, as it needs no path laid; when it is refused, the check below still
    // runs in the same update.
    if (m_mode == MODE_CHASE && TryJumpAttack()) {
        return;
    }
    if (m_mode == MODE_CHASE || m_mode == MODE_SEARCH) {
        const CGameObject* target = m_target.Get();
        // This only asks whether the target can be reached. With no path it stays idle and asks
        // again when the timer next runs out.
        if (target != nullptr && m_navigation != nullptr &&
            m_navigation->QueryPath(target->GetPosition(), target->GetZone())) {
            Enter({STATE_CIRCLE, STATE_MOVE});
        }
    } else if (m_mode == MODE_PATROL || m_mode == MODE_RUN) {
        SetBehaviourState(STATE_MOVE);
    }
}

void CCybertoothAiComponent::UpdateMoving(int elapsedMs) {
    // ContinueChain and UpdateChasing use m_navigation without testing it, so this check has to
    // stay ahead of them.
    if (m_navigation == nullptr) {
        return;
    }
    switch (m_mode) {
    case MODE_PATROL:
    case MODE_RUN:
        ContinueChain();
        break;
    case MODE_IMMOBILE:
        SetBehaviourState(STATE_IDLE);
        break;
    case MODE_EXIT:
        break;
    // Chase and search land here, as does a mode not named above.
    default:
        UpdateChasing(elapsedMs);
        break;
    }
}

void CCybertoothAiComponent::UpdateChasing(int elapsedMs) {
    // The bite is tried on every update, ahead of the timer, so it doesn't wait for the next
    // repath.
    if (SetBehaviourState(STATE_BITE)) {
        return;
    }
    m_stateTimer -= elapsedMs;
    if (m_stateTimer <= 0) {
        m_stateTimer = kChaseRepathMs;
        if (TryJumpAttack()) {
            return;
        }
        bool pathFound = false;
        // Only the lack of a melee point ends the chase here. A missing path is left to the
        // arrival test below, so pathFound goes unread.
        if (!ApproachTarget(false, pathFound)) {
            Enter({STATE_CIRCLE, STATE_IDLE});
            return;
        }
    }
    vector3df end;
    // Tested on every update, not just after a repath. The limit is squared: stopped 2.4 from the
    // path's end gives 5.76 and counts as arrived, 2.5 gives 6.25 and does not.
    if (!m_navigation->IsMoving() && m_navigation->GetPathEnd(end) &&
        end.getDistanceFromSQ(m_owner->GetPosition()) < kArrivedNearSq) {
        Enter({STATE_CIRCLE, STATE_IDLE});
    }
}

void CCybertoothAiComponent::UpdateCircling(int elapsedMs) {
    if (m_mode == MODE_IMMOBILE) {
        SetBehaviourState(STATE_IDLE);
        return;
    }
    if (m_mode == MODE_RUN) {
        SetBehaviourState(STATE_MOVE);
        return;
    }
    // Runs before the navigation check, so the blend advances even without a navigation component.
    UpdateMoveBlend(elapsedMs);
    if (m_navigation == nullptr) {
        return;
    }
    if (const CGameObject* target = m_target.Get(); target != nullptr && !m_navigation->IsMoving()) {
        if (SetBehaviourState(STATE_BITE)) {
            return;
        }
        const float distanceSq = target->GetPosition().getDistanceFromSQ(m_owner->GetPosition());
        const float jumpNearest = m_cybertoothData->jumpDistanceMin;
        const float ringNearest = m_cybertoothData->ringRadiusMin;
        // A negative cooldown means the leap is ready. Both limits must be undercut: with a leap
        // minimum of 5 and a ring minimum of 4, a target at 4.5 still gets a new ring point, one
        // at 3.5 is run at.
        if (m_jumpCooldown < 0 && distanceSq < jumpNearest * jumpNearest && distanceSq < ringNearest * ringNearest) {
            // Its leap is ready but the target too near for it: it runs in to bite.
            if (SetBehaviourState(STATE_MOVE)) {
                // Written after the switch, so it replaces whatever the timer held and the first
                // repath comes one chase interval later.
                m_stateTimer = kChaseRepathMs;
            }
            return;
        }
        const float radius = RandomFloatRange(m_cybertoothData->ringRadiusMin, m_cybertoothData->ringRadiusMax);
        CZone* zone = nullptr;
        vector3df point;
        if (ChooseRepositionPoint(target->GetPosition(), radius, zone, point) &&
            m_navigation->ContinuePathTo(point, zone, true)) {
            FaceTargetFrom(m_owner->GetPosition());
            m_navigation->StartMotion();
        }
        // Restarted even when no ring point was found; while the creature stands still, this
        // branch tries again on the next update anyway.
        m_stateTimer = kCircleTimerMs;
    }
    // The leap has been ready a while: it stops circling.
    if (static_cast<float>(m_jumpCooldown) < -m_cybertoothData->jumpCooldownMax) {
        SetBehaviourState(STATE_MOVE);
        return;
    }
    m_stateTimer -= elapsedMs;
    // Reached mostly while still moving, since a stop has just refilled the timer: a ring walk
    // that lasts this long gets a fresh point.
    if (m_stateTimer <= 0) {
        if (PlanRing()) {
            m_navigation->StartMotion();
        }
        m_stateTimer = kCircleTimerMs;
    }
}

void CCybertoothAiComponent::ContinueChain() {
    if (m_navigation->IsMoving()) {
        return;
    }
    // The result is dropped here; it is OnNavigationStopped that acts on the end of a waypoint
    // chain.
    if (m_mode == MODE_RUN) {
        ContinueWaypointChain(*m_navigation, *m_owner, m_waypoint, m_movePoint, m_moveZone);
        return;
    }
    CZone* zone = m_owner->GetZone();
    // The id is looked up afresh in the owner's present zone, and -1 stands for no patrol point.
    const CPatrolPointObject* point =
        zone != nullptr && m_patrolPointId >= 0 ? zone->FindPatrolPoint(m_patrolPointId) : nullptr;
    const auto* next = point != nullptr ? static_cast<const CPatrolPointObject*>(point->GetNext()) : nullptr;
    if (next == nullptr) {
        m_patrolPointId = -1;
        return;
    }
    // The id names the point being walked to, not the last one reached: heading for 5 after 4, it
    // already holds 5, and the next stop looks up what follows 5.
    m_patrolPointId = next->GetId();
    if (m_navigation->ContinuePathTo(next->GetPosition(), zone, true)) {
        m_navigation->StartMotion();
    } else {
        m_patrolPointId = -1;
    }
}

// --- The navigation stopped (states 1 and 2) -----------------------------------------------------------------

void CCybertoothAiComponent::OnNavigationStopped() {
    if (m_state == STATE_CIRCLE) {
        if (PlanRing()) {
            m_navigation->StartMotion();
        } else {
            // With no new ring the creature goes idle and returns, so the mode below has no say.
            SetBehaviourState(STATE_IDLE);
            return;
        }
    }
    switch (m_mode) {
    case MODE_PATROL: {
        CZone* zone = m_owner->GetZone();
        const CPatrolPointObject* point =
            zone != nullptr && m_patrolPointId >= 0 ? zone->FindPatrolPoint(m_patrolPointId) : nullptr;
        const auto* next = point != nullptr ? static_cast<const CPatrolPointObject*>(point->GetNext()) : nullptr;
        if (next == nullptr) {
            // The end of the chain ends the patrol mode itself here, whereas ContinueChain only
            // clears the id.
            SetMode(MODE_IDLE);
            break;
        }
        m_patrolPointId = next->GetId();
        if (m_navigation->ContinuePathTo(next->GetPosition(), zone, true)) {
            m_navigation->StartMotion();
        } else {
            SetBehaviourState(STATE_IDLE);
        }
        break;
    }
    case MODE_CHASE: {
        if (SetBehaviourState(STATE_BITE)) {
            break;
        }
        bool pathFound = false;
        // Stricter than UpdateChasing: having stopped, it needs both a point and a path, as there
        // is no earlier path left to run on.
        if (!ApproachTarget(false, pathFound) || !pathFound) {
            Enter({STATE_CIRCLE, STATE_IDLE});
            break;
        }
        m_navigation->StartMotion();
        m_stateTimer = kChaseRepathMs;
        break;
    }
    case MODE_RUN:
        if (!ContinueWaypointChain(*m_navigation, *m_owner, m_waypoint, m_movePoint, m_moveZone)) {
            m_modeFlag = true;
        }
        // Tested apart from the call above, so a flag that was already set ends the run even if
        // the chain could continue.
        if (m_modeFlag) {
            Enter({STATE_CIRCLE, STATE_IDLE});
        }
        break;
    case MODE_EXIT:
        break;
    default:
        Enter({STATE_CIRCLE, STATE_IDLE});
        break;
    }
}

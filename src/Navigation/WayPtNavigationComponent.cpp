// The waypoint navigation's life cycle, its modes, the chain of points across zones and the straight-line
// advance of modes 0 and 1. The surface crawl of modes 2 and 3 is in WayPtNavigationComponentSurfaces.cpp.
#include "Navigation/WayPtNavigationComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Math/GameMath.h"
#include "Navigation/NavigationFacing.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentWayPtNavigation.h"

#include "bkf/DebugOutput.h"

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The ray that keeps a straight-line agent on the ground: from half a unit above its new position, one unit
// down.
constexpr uint16_t kWayPtGroundRayGroup = 1;
constexpr uint16_t kWayPtGroundRayMask = 2;
constexpr float kWayPtGroundRayLift = 0.5f;
// Turns run at 100 degrees a second.
constexpr float kWayPtTurnDegreesPerMs = 0.1f;

CAnimationComponent* WayPtAnimationOf(const CGameObject* owner) {
    return owner != nullptr ? dynamic_cast<CAnimationComponent*>(owner->GetComponent(COMPONENT_ANIMATED)) : nullptr;
}

} // namespace

WayPtNavigationComponent::~WayPtNavigationComponent() {
    if (m_owner == nullptr) {
        return;
    }
    // Undoes the registration made in Init.
    m_owner->RemoveMessageListener(this);
    // The animation may outlive this component; it must not call a listener that is gone.
    if (CAnimationComponent* animation = WayPtAnimationOf(m_owner)) {
        animation->RemoveRootMotionListener(this);
    }
}

const CComponentWayPtNavigation* WayPtNavigationComponent::GetWayPtData() const {
    return ComponentDataCast<CComponentWayPtNavigation>(m_data);
}

// --- Life cycle ------------------------------------------------------------------------------------------

void WayPtNavigationComponent::Init() {
    m_owner->AddMessageListener(this);
    m_isActive = 0;
    m_anim = WayPtAnimationOf(m_owner);
    const CComponentWayPtNavigation* data = GetWayPtData();
    // m_anim has to be set by now: SetMode registers for root motion only when there is an
    // animation.
    SetMode(data != nullptr ? data->mode : 0);
    OnNodesChanged();
}

// Clears the turn and the surface-motion state and forgets the current point. The mode and
// m_isActive are not touched.
void WayPtNavigationComponent::Reset() {
    m_isTurning = 0;
    m_goalShift = 0.0f;
    m_freeRotation = 0;
    m_transitionTimeLeft = 0;
    m_forward = vector3df();
    m_currentPoint.id = -1;
}

void WayPtNavigationComponent::OnSceneNodeLoaded() {
    if (m_anim == nullptr) {
        return;
    }
    // Also an empty name: the animation then has no root-motion node.
    const CComponentWayPtNavigation* data = GetWayPtData();
    m_anim->SetRootMotionNode(data != nullptr ? data->RootMotionNode.c_str() : "");
}

void WayPtNavigationComponent::SetEnabled(bool enabled) {
    if (enabled) {
        OnSceneNodeLoaded();
    } else {
        OnSceneNodeUnloaded();
    }
    IComponent::SetEnabled(enabled);
}

// Modes 0 and 2 move here by their own speed, which is in units per millisecond; the root-motion
// modes wait for OnMessage. The turn runs even when no chain is active.
void WayPtNavigationComponent::Update(int elapsedMs) {
    if (m_isActive != 0) {
        const float distance = m_speed * static_cast<float>(elapsedMs);
        if (m_wayMode == 2) {
            // The step lies along local Y, the forward axis, with no rotation of its own.
            MoveOnSurfaces(vector3df(0.0f, distance, 0.0f), quaternion(), elapsedMs);
        } else if (m_wayMode == 0) {
            AdvanceAlongWaypoints(distance);
        }
    }
    UpdateTurn(elapsedMs);
}

void WayPtNavigationComponent::OnMessage(int message, void* parameter) {
    if (message != kMessageRootMotion || parameter == nullptr || m_isActive == 0 || !IsRootMotionMode(m_wayMode)) {
        return;
    }
    if (m_anim == nullptr || m_anim->GetRootMotionNode() == nullptr) {
        ReportMissingRootMotion();
        return;
    }
    const SRootMotionInfo& motion = *static_cast<const SRootMotionInfo*>(parameter);
    if (m_wayMode == 3) {
        MoveOnSurfaces(motion.translation, motion.rotation, motion.elapsedMs);
    } else {
        // Only the forward part of the animation's step counts, as a distance along the way. Its
        // sideways and vertical parts and its rotation are dropped.
        AdvanceAlongWaypoints(motion.translation.Y);
    }
}

void WayPtNavigationComponent::ReportMissingRootMotion() {
    if (!IsRootMotionMode(m_wayMode) || m_missingRootMotionReported ||
        (m_anim != nullptr && m_anim->GetRootMotionNode() != nullptr)) {
        return;
    }
    // Root-motion messages can come every frame; the flag keeps the report to a single line.
    m_missingRootMotionReported = true;
    bkf::Printf("[ai] object %d: waypoint mode %d moves by root motion but the object has %s; it does not move",
                m_owner->GetId(), m_wayMode, m_anim == nullptr ? "no animation" : "no root-motion node");
}

// --- Modes and listeners ---------------------------------------------------------------------------------

void WayPtNavigationComponent::SetMode(int32_t mode) {
    // Setting the same mode again must not register the listener a second time.
    if (mode == m_wayMode) {
        return;
    }
    const bool fromOwnMotion = m_wayMode == 0 || m_wayMode == 2;
    const bool fromRootMotion = IsRootMotionMode(m_wayMode);
    const bool toOwnMotion = mode == 0 || mode == 2;
    // The listener changes only when the source of the motion does: going from 0 to 3 adds it and
    // from 3 to 2 removes it, while going from 0 to 2 leaves it alone.
    if (IsRootMotionMode(mode) && fromOwnMotion && m_anim != nullptr) {
        m_anim->AddRootMotionListener(this);
    } else if (toOwnMotion && fromRootMotion && m_anim != nullptr) {
        m_anim->RemoveRootMotionListener(this);
    }
    m_wayMode = mode;
    if (m_isActive != 0) {
        ReportMissingRootMotion();
    }
}

void WayPtNavigationComponent::EndChain() {
    if (m_isActive == 0) {
        return;
    }
    // Cleared before the listeners are told, so that one of them can start a new chain from its
    // callback without having it switched off again afterwards.
    m_isActive = 0;
    m_listeners.Tell(kMessageChainEnded, nullptr);
}

// --- The chain -------------------------------------------------------------------------------------------

const CNavPoints* WayPtNavigationComponent::ZonePoints() const {
    const CZone* zone = m_owner->GetZone();
    return zone != nullptr ? zone->GetNavPoints() : nullptr;
}

bool WayPtNavigationComponent::SetCurrentWaypoint(int32_t id) {
    // The old point is dropped before the search, so that its link is not left behind to be
    // followed when there are no points to search. Only the owner's own zone is searched.
    m_currentPoint.id = -1;
    m_currentPoint.nextId = -1;
    const CNavPoints* points = ZonePoints();
    return points != nullptr && points->FindPoint(id, m_currentPoint);
}

bool WayPtNavigationComponent::SetNearestWaypoint(float maxDistance) {
    m_currentPoint.id = -1;
    m_currentPoint.nextId = -1;
    const CNavPoints* points = ZonePoints();
    return points != nullptr && points->FindNearestPoint(m_owner->GetPosition(), maxDistance, m_currentPoint);
}

// Looks in the owner's zone first and then in the zones one portal away, so a chain can cross a
// zone border. If several neighbours hold the id, the first portal in the list decides. A negative
// id fails at once, which is how a chain comes to its end.
bool WayPtNavigationComponent::FindChainPoint(int32_t id, CNavPoints::SNavPoint& out) const {
    const CZone* zone = m_owner->GetZone();
    if (id < 0 || zone == nullptr) {
        return false;
    }
    if (const CNavPoints* points = zone->GetNavPoints(); points != nullptr && points->FindPoint(id, out)) {
        return true;
    }
    for (const CZonePortal* portal : zone->GetPortals()) {
        const CZone* other = portal != nullptr ? portal->GetOtherZone(zone) : nullptr;
        const CNavPoints* points = other != nullptr && other != zone ? other->GetNavPoints() : nullptr;
        if (points != nullptr && points->FindPoint(id, out)) {
            return true;
        }
    }
    return false;
}

bool WayPtNavigationComponent::NextPoint() {
    // Searched into a local copy, so that a failure leaves the current point as it was.
    CNavPoints::SNavPoint next;
    if (!FindChainPoint(m_currentPoint.nextId, next)) {
        return false;
    }
    m_currentPoint = next;
    return true;
}

// Starts the way to the current point, which must have been chosen beforehand, as its position
// becomes the leg's target.
void WayPtNavigationComponent::StartMotion() {
    m_isActive = 1;
    m_freeRotation = 0;
    m_transitionTimeLeft = 0;
    // The ground under the agent, along its own up axis.
    const vector3df position = m_owner->GetPosition();
    const vector3df up = m_owner->GetUpAxis();
    vector3df ground = position;
    vector3df hit;
    vector3df normal;
    const CLevel* level = GetLevel();
    if (level != nullptr && level->RayCast(position + up * kWayPtGroundRayLift, up * -1.0f, hit, normal, 39, 38)) {
        m_groundPlane.normal = normal;
        ground = hit;
    }
    // Puts the plane through the ground point: a normal of (0, 0, 1) and ground at height 3 give
    // an offset of -3. If the ray misses, the earlier normal stays and the plane goes through the
    // agent's position.
    m_groundPlane.offset = -m_groundPlane.normal.dotProduct(ground);
    m_goalKind = kGoalArrival;
    m_legStart = position;
    m_legTarget = m_currentPoint.position;
    m_forward = m_owner->GetForwardAxis();
    PlanLeg();
    ReportMissingRootMotion();
}

// One straight step towards the current point, shared by Update, with speed times time, and by
// OnMessage, with the animation's forward step.
void WayPtNavigationComponent::AdvanceAlongWaypoints(float distance) {
    const vector3df position = m_owner->GetPosition();
    // Both sides are squared, which saves a square root. At most one point is passed in a call,
    // and when there is no next one the chain ends without a further step.
    if (position.getDistanceFromSQ(m_currentPoint.position) < kArrivalDistanceSq) {
        if (!NextPoint()) {
            EndChain();
            return;
        }
        m_legTarget = m_currentPoint.position;
    }
    // The direction is taken afresh from the present position, so shifts caused by the ground ray
    // do not add up to a lasting error.
    vector3df next = position + NormalisedOrZero(m_legTarget - position) * distance;
    vector3df hit;
    vector3df normal;
    const CLevel* level = GetLevel();
    // Starting above the new point lets the agent step up onto ground as much as half a unit
    // higher. If nothing is hit, the height on the straight line stays.
    if (level != nullptr && level->RayCast(vector3df(next.X, next.Y, next.Z + kWayPtGroundRayLift),
                                           vector3df(0.0f, 0.0f, -1.0f), hit, normal, kWayPtGroundRayGroup,
                                           kWayPtGroundRayMask)) {
        next = hit;
    }
    m_owner->SetPosition(next);
}

// --- Turning ---------------------------------------------------------------------------------------------

void WayPtNavigationComponent::UpdateTurn(int elapsedMs) {
    // A frame of 16 ms allows 1.6 degrees on each axis, so a turn of 90 degrees takes 900 ms.
    if (m_isTurning != 0 &&
        StepEulerTurn(*m_owner, m_targetRotation, static_cast<float>(elapsedMs) * kWayPtTurnDegreesPerMs)) {
        m_isTurning = 0;
    }
}

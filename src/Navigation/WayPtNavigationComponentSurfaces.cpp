// The waypoint navigation's crawl over surfaces (modes 2 and 3): each leg ends at a goal plane, either the
// arrival plane through the current point or the next surface, found by a ray where the next leg leaves the
// ground plane. Crossing a surface goal makes that surface the ground, tells the listeners its normal and turns
// the agent's up vector onto it, at once or over the owner's transition time.
#include "Navigation/WayPtNavigationComponent.h"

#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"

#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The ray that finds the surface of the next leg: from half a unit up that leg and half a unit before the
// surface, one unit towards it.
constexpr uint16_t kWayPtSurfaceRayGroup = 1;
constexpr uint16_t kWayPtSurfaceRayMask = 2;
constexpr float kWayPtSurfaceRayReach = 0.5f;
// A next leg whose rise off the ground plane stays below this stays on the ground.
constexpr float kWayPtSameSurfaceRise = 0.1f;
// The leg's target lies this far beyond the goal plane, so that crossing it is certain.
constexpr float kWayPtGoalOvershoot = 0.01f;
// The forward direction turns towards the leg's target by at most this much a millisecond (unit vectors).
constexpr float kWayPtForwardTurnPerMs = 0.001f;
// Below this squared length a cross product counts as parallel directions.
constexpr float kWayPtParallelLengthSq = 1e-8f;

vector3df WayPtRotated(vector3df v, const quaternion& q) {
    RotateVectorByQuaternion(v, q);
    return v;
}

// The unit direction, or the fallback for a zero vector.
vector3df WayPtDirectionOr(const vector3df& v, const vector3df& fallback) {
    return v.getLengthSQ() > 0.0f ? NormalisedOrZero(v) : fallback;
}

} // namespace

void WayPtNavigationComponent::PlanLeg() {
    const vector3df point = m_currentPoint.position;
    const vector3df ground = m_groundPlane.normal;
    // A zero-length direction faces the plane back along the agent's way.
    const vector3df back = m_forward * -1.0f;
    vector3df normal = m_goalPlane.normal;
    float offset = m_goalPlane.offset;
    CNavPoints::SNavPoint next;
    if (!FindChainPoint(m_currentPoint.nextId, next)) {
        m_goalKind = kGoalArrival;
        normal = WayPtDirectionOr(m_legStart - point, back);
        offset = -normal.dotProduct(point);
    } else if (const vector3df leg = next.position - point; std::fabs(ground.dotProduct(leg)) < kWayPtSameSurfaceRise) {
        m_goalKind = kGoalArrival;
        normal = WayPtDirectionOr(m_legStart - next.position, back);
        offset = -normal.dotProduct(point);
    } else {
        // The next leg leaves the ground: a ray across the corner, from just before the surface into it.
        const vector3df along = NormalisedOrZero(leg);
        const vector3df across = NormalisedOrZero(leg.crossProduct((point - m_legStart).crossProduct(ground)));
        vector3df hit;
        vector3df hitNormal;
        const CLevel* level = GetLevel();
        const vector3df start = point + along * kWayPtSurfaceRayReach - across * kWayPtSurfaceRayReach;
        if (across.getLengthSQ() > 0.0f && level != nullptr &&
            level->RayCast(start, across, hit, hitNormal, kWayPtSurfaceRayGroup, kWayPtSurfaceRayMask)) {
            if (ground.dotProduct(leg) >= 0.0f) {
                m_goalKind = kGoalClimb;
                normal = hitNormal;
            } else {
                m_goalKind = kGoalDrop;
                normal = hitNormal * -1.0f;
            }
            offset = -normal.dotProduct(hit) - m_goalShift;
        }
    }
    m_goalPlane = {normal, offset};
    m_legTarget = point - normal * (normal.dotProduct(point) + offset + kWayPtGoalOvershoot);
}

void WayPtNavigationComponent::MoveOnSurfaces(const vector3df& translation, const quaternion& rotation,
                                              int elapsedMs) {
    quaternion current;
    m_owner->GetRotationQuat(current);
    vector3df position = m_owner->GetPosition() + WayPtRotated(translation, current);
    bool smoothForward = true;
    if (m_goalPlane.DistanceTo(position) < 0.0f) {
        m_legStart = m_currentPoint.position;
        if (!NextPoint()) {
            EndChain();
            return;
        }
        // A free or smooth turn still running is finished on the old ground first.
        if (m_freeRotation != 0 || m_transitionTimeLeft > 0) {
            position = m_groundPlane.Project(position);
            SetOwnerUp(m_groundPlane.normal, m_goalPlane.normal * -1.0f);
            m_owner->GetRotationQuat(current);
            m_transitionTimeLeft = 0;
        }
        if (m_goalKind == kGoalArrival) {
            PlanLeg();
        } else {
            const vector3df normal = m_goalPlane.normal;
            const float through = normal.dotProduct(m_legStart);
            if (m_goalKind == kGoalClimb) {
                m_groundPlane = {normal, -through};
            } else {
                m_groundPlane = {normal * -1.0f, through};
            }
            vector3df groundNormal = m_groundPlane.normal;
            m_listeners.Tell(kMessageSurfaceChanged, &groundNormal);
            PlanLeg();
            m_forward = WayPtDirectionOr(m_legTarget - position, m_forward);
            smoothForward = false;
        }
    }
    AlignToGround(position, current, rotation, elapsedMs, smoothForward);
    m_owner->SetPosition(position);
}

void WayPtNavigationComponent::AlignToGround(vector3df& position, const quaternion& current,
                                             const quaternion& rotation, int elapsedMs, bool smoothForward) {
    const vector3df ground = m_groundPlane.normal;
    if (m_freeRotation != 0) {
        m_owner->SetRotationQuat(current * rotation);
        return;
    }
    if (m_transitionTimeLeft <= 0) {
        // Towards the leg's target within the ground plane; on the target itself the forward stays.
        const vector3df toTarget = m_legTarget - position;
        const vector3df direction = toTarget - ground * ground.dotProduct(toTarget);
        if (direction.getLengthSQ() > 0.0f) {
            const vector3df wanted = NormalisedOrZero(direction);
            const vector3df turn = wanted - m_forward;
            const float maxTurn = kWayPtForwardTurnPerMs * static_cast<float>(elapsedMs);
            const float turnLength = turn.getLength();
            if (!smoothForward || turnLength <= maxTurn) {
                m_forward = wanted;
            } else {
                m_forward = WayPtDirectionOr(m_forward + turn * (maxTurn / turnLength), m_forward);
            }
        }
        position = m_groundPlane.Project(position);
        SetOwnerUp(ground, m_forward);
    } else if (elapsedMs > 0 && elapsedMs < m_transitionTimeLeft) {
        const float fraction = static_cast<float>(elapsedMs) / static_cast<float>(m_transitionTimeLeft);
        position += (m_groundPlane.Project(position) - position) * fraction;
        const vector3df up = WayPtRotated(m_owner->GetUpAxis(), rotation);
        const vector3df forward = WayPtRotated(m_owner->GetForwardAxis(), rotation);
        SetOwnerUp(up + (ground - up) * fraction, forward + (m_forward - forward) * fraction);
        m_transitionTimeLeft -= elapsedMs;
    } else if (elapsedMs >= m_transitionTimeLeft) {
        position = m_groundPlane.Project(position);
        SetOwnerUp(ground, m_forward);
        m_transitionTimeLeft = 0;
    }
}

void WayPtNavigationComponent::SetOwnerUp(const vector3df& up, const vector3df& forward) {
    if (up.getLengthSQ() <= 0.0f) {
        return;
    }
    // The first of the candidates that is not along the up vector gives the forward direction.
    const vector3df candidates[] = {forward, m_owner->GetForwardAxis(), m_owner->GetUpAxis(), m_owner->GetRightAxis()};
    for (const vector3df& candidate : candidates) {
        if (candidate.crossProduct(up).getLengthSQ() > kWayPtParallelLengthSq * up.getLengthSQ() * candidate.getLengthSQ()) {
            m_owner->SetUpDirection(up, candidate);
            return;
        }
    }
}

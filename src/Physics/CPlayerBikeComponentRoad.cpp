// The bike's road of waypoints and its scripted moves along a curve.
#include "Physics/CPlayerBikeComponent.h"

#include "Level/CWayPointObject.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// A scripted move samples its curve once per this many world units of the distance to its end.
constexpr float kBikeCurveSampleDistance = 500.0f;

// The cubic Hermite curve between two points with their tangents.
vector3df BikeHermitePoint(const vector3df& p0, const vector3df& m0, const vector3df& p1, const vector3df& m1,
                           float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return p0 * h00 + m0 * h10 + p1 * h01 + m1 * h11;
}

} // namespace

void CPlayerBikeComponent::SetRoad(const CWayPointObject* start) {
    if (!TakeRoad(start)) {
        m_roadWaypoint = WaypointHandle();
    }
}

bool CPlayerBikeComponent::TakeRoad(const CWayPointObject* from) {
    const CWayPointObject* next = from != nullptr ? from->GetNextWaypoint() : nullptr;
    if (next == nullptr) {
        return false;
    }
    m_roadWaypoint = next->GetHandle();
    const vector3df along = next->GetPosition() - from->GetPosition();
    // Two waypoints at one place give no direction: the bike keeps the one it had.
    if (along.getLengthSQ() > 0.0f) {
        m_roadDirection = NormalisedOrZero(along);
    }
    const CWayPointObject* after = next->GetNextWaypoint();
    vector3df normal = after != nullptr ? along + (after->GetPosition() - next->GetPosition()) : along;
    if (normal.getLengthSQ() <= 0.0f) {
        normal = m_roadDirection;
    }
    m_roadPlaneNormal = NormalisedOrZero(normal);
    m_roadPlaneDistance = -m_roadPlaneNormal.dotProduct(next->GetPosition());
    return true;
}

void CPlayerBikeComponent::AdvanceRoad() {
    if (!TakeRoad(m_roadWaypoint.Get())) {
        m_roadWaypoint = WaypointHandle();
    }
}

void CPlayerBikeComponent::MoveTo(const vector3df& point, const vector3df& direction, const char* clip) {
    m_curveStart = m_owner->GetPosition();
    m_curvePoint = m_curveStart;
    m_curveEnd = point;
    const float distance = (m_curveEnd - m_curveStart).getLength();
    m_curveStartTangent = m_forward * (2.0f * distance);
    m_curveEndTangent = NormalisedOrZero(direction) * (2.0f * distance);
    // A move to where the bike stands has a single point.
    m_curveStep = distance > 0.0f ? kBikeCurveSampleDistance / distance : 1.0f;
    m_curveT = 0.0f;
    if (m_model != nullptr && clip != nullptr) {
        m_model->PlayAnimationEx(clip, false, false);
    }
    m_state = STATE_SCRIPTED_MOVE;
}

void CPlayerBikeComponent::UpdateScriptedMove(int elapsedMs) {
    float budget = m_maxSpeed * static_cast<float>(elapsedMs);
    if (budget <= 0.0f) {
        return;
    }
    vector3df position = m_owner->GetPosition();
    // Points closer than the frame's budget are passed; the last point (the end) is never passed.
    while (m_curveT <= 1.0f && (m_curvePoint - position).getLengthSQ() < budget * budget) {
        budget -= (m_curvePoint - position).getLength();
        position = m_curvePoint;
        const float previous = m_curveT;
        m_curveT += m_curveStep;
        // A step past the end lands on it, so the move always arrives at its point.
        if (m_curveT <= 1.0f || previous < 1.0f) {
            m_curvePoint = BikeHermitePoint(m_curveStart, m_curveStartTangent, m_curveEnd, m_curveEndTangent,
                                            std::min(m_curveT, 1.0f));
        }
    }
    const vector3df toPoint = m_curvePoint - position;
    const float remaining = toPoint.getLength();
    if (remaining > 0.0f) {
        const vector3df heading = toPoint * (1.0f / remaining);
        position += heading * std::min(budget, remaining);
        m_forward = heading;
        m_owner->SetDirection(heading, {0.0f, 0.0f, 1.0f});
    }
    m_owner->SetPosition(position);
    CopyPlacementToModel();
}

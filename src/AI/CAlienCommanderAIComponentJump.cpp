// The alien commander's jump between jump points: the search for a free point within range, the take-off at the
// end of "StartJump" with the launch speed that lands a ballistic arc at the data's angle on the point, and the
// flight, whose arc runs at twice the game's time.
#include "AI/CAlienCommanderAIComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"

#include "bkf/DebugOutput.h"

#include <cmath>
#include <vector>

using vantor::core::vector3df;

namespace {

constexpr size_t kJumpCandidates = 2;
constexpr float kJumpGravity = 9.8f;
constexpr float kJumpHalfGravity = 4.9f;
constexpr float kDegreesToRadians = 0.017453292f;
// Seconds of the arc per millisecond of game time.
constexpr float kJumpArcSecondsPerMs = 0.002f;

// |R D| for the rotation R of the quaternion (D.y s, -D.x s, 0, c) by the unit-quaternion formula, the quaternion
// taken as it is: the factor the launch speed gets for a jump that is not level.
float LaunchTilt(const vector3df& d, float halfSine, float halfCosine) {
    const float x = d.Y * halfSine;
    const float y = -d.X * halfSine;
    const float w = halfCosine;
    const vector3df column0(1.0f - 2.0f * y * y, 2.0f * x * y, -2.0f * y * w);
    const vector3df column1(2.0f * x * y, 1.0f - 2.0f * x * x, 2.0f * x * w);
    const vector3df column2(2.0f * y * w, -2.0f * x * w, 1.0f - 2.0f * (x * x + y * y));
    return (column0 * d.X + column1 * d.Y + column2 * d.Z).getLength();
}

} // namespace

bool CAlienCommanderAIComponent::TryJump() {
    CZone* zone = m_owner->GetZone();
    if (zone == nullptr) {
        return false;
    }
    const float range = m_commanderData->jumpRange;
    std::vector<TWayPoint*> found;
    zone->FindFreeWaypoints(m_owner->GetPosition(), found, m_jumpPoint.Get(), range * range, kJumpCandidates);
    if (found.empty()) {
        return false;
    }
    found.front()->taken = 1;
    CWayPointObject* waypoint = found.front()->waypoint;
    if (waypoint == nullptr) {
        return false;
    }
    Enter(ST_START_JUMP);
    SetJumpPoint(waypoint);
    return true;
}

void CAlienCommanderAIComponent::SetJumpPoint(CWayPointObject* waypoint) {
    if (const CWayPointObject* current = m_jumpPoint.Get(); current != nullptr && m_owner->GetZone() != nullptr) {
        m_owner->GetZone()->ReleaseWaypoint(current);
    }
    m_jumpPoint = waypoint != nullptr ? waypoint->GetHandle() : WaypointHandle{};
}

void CAlienCommanderAIComponent::TakeOff() {
    vector3df lift;
    int status = -1;
    m_states->GetStateRootMotion(m_rows[ST_START_JUMP], &lift, &status);
    m_owner->SetPosition(m_owner->GetPosition() + lift);
    Enter(ST_JUMP);
    if (IComponent* animation = m_owner->GetComponent(COMPONENT_ANIMATED)) {
        animation->Update(0);
    }
    m_owner->SetAttachedNodesVisible(false);
    m_jumpTimer = 0;
    const CWayPointObject* point = m_jumpPoint.Get();
    m_jumpStart = m_owner->GetPosition();
    m_landingPoint = point != nullptr ? point->GetPosition() : m_jumpStart;
    vector3df direction = m_landingPoint - m_jumpStart;
    const float distance = direction.getLength();
    if (distance > 0.0f) {
        direction = direction * (1.0f / distance);
    }
    const float angle = static_cast<float>(m_commanderData->jumpAngle) * kDegreesToRadians;
    const double doubleSine = std::sin(2.0 * static_cast<double>(angle));
    m_jumpVelocity = vector3df();
    m_jumpVerticalVelocity = vector3df();
    m_flightTime = 0.0f;
    if (!(doubleSine > 0.0)) {
        // No launch speed reaches the point at this angle: the commander lands at once.
        bkf::Printf("alien commander %d: a jump angle of %d degrees cannot reach a point; it lands at once",
                    m_owner->GetId(), m_commanderData->jumpAngle);
        return;
    }
    const auto speed = static_cast<float>(std::sqrt(static_cast<double>(kJumpGravity * distance) / doubleSine));
    const float launch = speed * LaunchTilt(direction, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    m_jumpVelocity = direction * (launch * std::cos(angle));
    m_jumpVerticalVelocity = vector3df(0.0f, 0.0f, launch * std::sin(angle));
    m_flightTime = 2.0f * std::fabs(launch * std::sin(angle)) / kJumpGravity;
}

void CAlienCommanderAIComponent::UpdateJump(int elapsedMs) {
    m_jumpTimer += elapsedMs;
    const float t = static_cast<float>(m_jumpTimer) * kJumpArcSecondsPerMs;
    if (t <= m_flightTime) {
        m_owner->SetPosition(m_jumpStart + (m_jumpVelocity + m_jumpVerticalVelocity) * t +
                             vector3df(0.0f, 0.0f, -kJumpHalfGravity * t * t));
        return;
    }
    Enter(ST_IDLE);
    m_owner->SetPosition(m_landingPoint);
    if (IComponent* animation = m_owner->GetComponent(COMPONENT_ANIMATED)) {
        animation->Update(0);
    }
    if (m_cloakState == CLOAK_VISIBLE) {
        m_owner->SetAttachedNodesVisible(true);
    }
}

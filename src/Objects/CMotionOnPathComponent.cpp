/*
 * Carries its owner from waypoint to waypoint, with the rows of the owner's state set deciding
 * whether it speeds up, brakes or rests. Init finds the path object and the state rows; StartMove
 * lays out the first segment as four control points, m_p0 to m_p3, with movement from m_p1 to
 * m_p2. Update then sets m_speed from the current state, and Move turns it into progress m_t,
 * which runs from 0 to 1 along the segment. At the end, ReachSegmentEnd either shifts the points
 * on by one or places the owner at its stop waypoint.
 */
#include "Objects/CMotionOnPathComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"
#include "Objects/CPathComponent.h"
#include "Objects/Records/CComponentMotionOnPath.h"
#include "Physics/SPhysicsUserData.h"

#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// Two places are one when they differ by no more than this on every axis.
constexpr float kPathSamePlace = 1e-6f;

bool IsSamePlace(const vector3df& a, const vector3df& b) {
    return std::fabs(a.X - b.X) <= kPathSamePlace && std::fabs(a.Y - b.Y) <= kPathSamePlace &&
           std::fabs(a.Z - b.Z) <= kPathSamePlace;
}

vector3df PositionAfter(const CWayPointObject* waypoint, const vector3df& otherwise) {
    const CWayPointObject* next = waypoint != nullptr ? waypoint->GetNextWaypoint() : nullptr;
    return next != nullptr ? next->GetPosition() : otherwise;
}

} // namespace

const CComponentMotionOnPath* CMotionOnPathComponent::GetRecord() const {
    return ComponentDataCast<CComponentMotionOnPath>(m_data);
}

CStatesSetComponent* CMotionOnPathComponent::GetStates() const {
    return static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

CPathComponent* CMotionOnPathComponent::GetPath() const {
    CGameObject* object = m_pathObject.Get();
    return object != nullptr ? static_cast<CPathComponent*>(object->GetComponent(CPathComponent::kTypeId)) : nullptr;
}

int CMotionOnPathComponent::CurrentState() const {
    const CStatesSetComponent* states = GetStates();
    return states != nullptr ? states->GetCurrentState(0) : -1;
}

void CMotionOnPathComponent::SwitchState(int row) {
    CStatesSetComponent* states = GetStates();
    if (states != nullptr && row >= 0) {
        states->SetState(0, row, 0, -1);
    }
}

// The test for a negative row matters because a row member may itself be negative, and the -1 that
// CurrentState gives without a state set could then match it.
bool CMotionOnPathComponent::IsMovingState(int row) const {
    return row >= 0 &&
           (row == m_stateMoveStart || row == m_stateMove || row == m_stateMoveStop || row == m_stateMoveStopAt);
}

void CMotionOnPathComponent::SwitchToStart() {
    SwitchState(m_stateMoveStart >= 0 ? m_stateMoveStart : m_stateMove);
}

void CMotionOnPathComponent::Init() {
    const CComponentMotionOnPath* record = GetRecord();
    CZone* zone = m_owner->GetZone();
    CGameObject* pathObject = record != nullptr && zone != nullptr ? zone->FindObject(record->pathObjectId) : nullptr;
    if (pathObject == nullptr || pathObject->GetComponent(CPathComponent::kTypeId) == nullptr) {
        return;
    }
    m_pathObject = pathObject->GetHandle();
    if (const CStatesSetComponent* states = GetStates()) {
        m_stateIdle = states->FindState("Idle");
        m_stateMoveStart = states->FindState("MoveStart");
        m_stateMove = states->FindState("Move");
        m_stateMoveStop = states->FindState("MoveStop");
        m_stateMoveStopAt = states->FindState("MoveStopAt");
        m_stateMoveStopEnd = states->FindState("MoveStopEnd");
    }
    OnNodesChanged();
}

// Puts back the record's speed limits, so a value from SetMaxSpeed is lost, and forgets both
// waypoints, so that the next StartMove begins at the first waypoint instead of resuming.
// m_orientation is taken from the owner because Orient turns onward from it.
void CMotionOnPathComponent::OnNodesChanged() {
    if (const CComponentMotionOnPath* record = GetRecord()) {
        m_maxSpeed = record->maxSpeed;
        m_acceleration = record->acceleration;
        m_deceleration = record->deceleration;
    }
    m_followTarget.Reset();
    m_followDistance = 0.0f;
    m_owner->GetRotationQuat(m_orientation);
    m_fromWaypoint = nullptr;
    m_toWaypoint = nullptr;
}

bool CMotionOnPathComponent::StartMove() {
    const CPathComponent* path = GetPath();
    if (path == nullptr || !path->IsReady() || IsMovingState(CurrentState())) {
        return false;
    }
    if (m_fromWaypoint != nullptr || m_toWaypoint != nullptr) {
        // Resuming steps on to the next segment; after a stop at the end of an open path there is none.
        if (m_toWaypoint == nullptr || m_toWaypoint->GetNextWaypoint() == nullptr) {
            return false;
        }
        // An old stop has to be cleared before moving on: Move picks a stop waypoint only while
        // none is set, and ReachSegmentEnd would put the owner back at the old one.
        m_stopWaypoint = nullptr;
        m_stopAtWaypointId = -1;
        SwitchToStart();
        AdvanceSegment();
        return true;
    }
    m_stopWaypoint = nullptr;
    m_stopAtWaypointId = -1;
    CWayPointObject* first = path->GetFirstWaypoint();
    const vector3df& position = m_owner->GetPosition();
    // An owner already standing on the first waypoint sets out for the second. Any other first
    // travels a segment from where it stands to the first waypoint, with m_fromWaypoint null.
    if (IsSamePlace(position, first->GetPosition())) {
        m_fromWaypoint = first;
        m_toWaypoint = first->GetNextWaypoint();
        m_p1 = first->GetPosition();
    } else {
        m_fromWaypoint = nullptr;
        m_toWaypoint = first;
        m_p1 = position;
    }
    m_p2 = m_toWaypoint->GetPosition();
    m_p3 = PositionAfter(m_toWaypoint, m_p2);
    // A point 32 units behind the owner (its model faces +Y), so that a curve leaves the way it faces.
    vector3df behind(0.0f, -1.0f, 0.0f);
    RotateVectorByQuaternion(behind, m_orientation);
    m_p0 = position + behind * 32.0f;
    m_t = 0.0f;
    ComputeStep();
    ComputeCurveCoefficients();
    SwitchToStart();
    return true;
}

// A negative id brakes at once through the MoveStop state. Another id is just noted; Move acts on
// it when a segment ending at that waypoint is under way, unless a stop waypoint has already been
// chosen.
void CMotionOnPathComponent::Stop(int32_t waypointId) {
    if (waypointId < 0) {
        SwitchState(m_stateMoveStop);
        return;
    }
    m_stopAtWaypointId = waypointId;
}

void CMotionOnPathComponent::SetFollowTarget(int32_t objectId, float distance) {
    CZone* zone = m_owner->GetZone();
    CGameObject* target = zone != nullptr ? zone->FindObject(objectId) : nullptr;
    m_followTarget = target != nullptr ? target->GetHandle() : ObjectHandle();
    m_followDistance = distance;
}

void CMotionOnPathComponent::SetMaxSpeed(float speed) {
    if (speed > 0.0f) {
        m_maxSpeed = speed;
    }
}

// m_tPerStep is the share of the segment that one step length covers: a segment four step lengths
// long gives 0.25.
void CMotionOnPathComponent::ComputeStep() {
    m_stepLength = kStepLength;
    const float chord = (m_p2 - m_p1).getLength();
    // Two waypoints in one place: any step crosses the segment (no division by its zero length).
    m_tPerStep = chord > 0.0f ? kStepLength / chord : 1.0f;
}

void CMotionOnPathComponent::ComputeCurveCoefficients() {
    const CPathComponent* path = GetPath();
    if (path == nullptr || !path->IsReady() || path->GetPathKind() != CPathComponent::kKindCurve) {
        return;
    }
    // These are the coefficients of a uniform Catmull-Rom curve. It passes through m_p1 at t = 0
    // and m_p2 at t = 1, while m_p0 and m_p3 shape its direction there.
    m_coefA = m_p1 * 2.0f;
    m_coefB = m_p2 - m_p0;
    m_coefC = m_p0 * 2.0f - m_p1 * 5.0f + m_p2 * 4.0f - m_p3;
    m_coefD = -m_p0 + m_p1 * 3.0f - m_p2 * 3.0f + m_p3;
}

vector3df CMotionOnPathComponent::CurvePoint(float t) const {
    return (m_coefA + m_coefB * t + m_coefC * (t * t) + m_coefD * (t * t * t)) * 0.5f;
}

// Leaves out CurvePoint's factor 0.5, so the result is twice the derivative; it serves as a
// direction and is normalised by the caller.
vector3df CMotionOnPathComponent::CurveTangent(float t) const {
    return m_coefB + m_coefC * (2.0f * t) + m_coefD * (3.0f * t * t);
}

// m_toWaypoint must not be null. The points shift from m_p0 upwards, since each takes the old
// value of the next, and m_p3 is read last because it depends on the new m_toWaypoint. The owner
// is put at the start of the new segment, so distance beyond the old end is not carried over.
void CMotionOnPathComponent::AdvanceSegment() {
    m_fromWaypoint = m_toWaypoint;
    m_toWaypoint = m_toWaypoint->GetNextWaypoint();
    m_p0 = m_p1;
    m_p1 = m_p2;
    m_p2 = m_p3;
    m_p3 = PositionAfter(m_toWaypoint, m_p2);
    m_t = 0.0f;
    ComputeStep();
    ComputeCurveCoefficients();
    m_owner->SetPosition(m_p1);
}

void CMotionOnPathComponent::Update(int elapsedMs) {
    const CPathComponent* path = GetPath();
    if (path == nullptr) {
        return;
    }
    const float dt = static_cast<float>(elapsedMs) * 0.001f;
    UpdateSpeed(dt);
    Move(dt, path->GetPathKind());
    // An owner with collision bodies has the event sent when its bodies follow the node.
    if (m_owner->GetCollisionComponent() == nullptr) {
        SendMoved();
    }
}

void CMotionOnPathComponent::SendMoved() {
    GlobalEventManager* global = GlobalEventManager::Get();
    if (global == nullptr) {
        return;
    }
    const SPhysicsUserData user{SPhysicsUserData::KIND_GAME_OBJECT, m_owner};
    EvDynamicObjectMoved moved;
    moved.userData = &user;
    global->SendEvent(moved);
}

void CMotionOnPathComponent::UpdateSpeed(float dt) {
    const int state = CurrentState();
    if (state < 0) {
        return;
    }
    if (state == m_stateIdle || state == m_stateMoveStopEnd) {
        m_speed = 0.0f;
    } else if (state == m_stateMoveStart || state == m_stateMove) {
        const CGameObject* target = m_followTarget.Get();
        if (target == nullptr) {
            m_speed += m_acceleration * dt;
        } else {
            // ahead is the target's distance measured along the mean of both facings, negative
            // when it is behind. With a follow distance of 10, a value of 25 speeds up, -25
            // brakes, and 4 matches the target's speed.
            const vector3df heading = (target->GetForwardAxis() + m_owner->GetForwardAxis()) * 0.5f;
            const float ahead = heading.dotProduct(target->GetPosition() - m_owner->GetPosition());
            if (ahead > m_followDistance) {
                m_speed += m_acceleration * dt;
            } else if (ahead < -m_followDistance) {
                m_speed -= m_deceleration * dt;
            } else {
                // Match the leader's speed. The step is compared by its size: taken with its sign, a slowing
                // step never seemed large enough, and the speed swung round the leader's every frame.
                vector3df velocity;
                target->GetVelocity(velocity);
                const float leader = velocity.getLength();
                const float rate = m_speed > leader ? -m_deceleration : m_acceleration;
                // At speed 5 with the leader at 4, a deceleration of 20 over 0.1 seconds is a step
                // of 2, larger than the gap of 1, so the speed is set to 4 directly.
                if (std::fabs(m_speed - leader) > std::fabs(rate * dt)) {
                    m_speed += rate * dt;
                } else {
                    m_speed = leader;
                }
            }
        }
        if (m_speed > m_maxSpeed) {
            m_speed = m_maxSpeed;
        }
        if (m_speed < 0.0f) {
            m_speed = 0.0f;
        }
    } else if (state == m_stateMoveStop) {
        m_speed -= m_deceleration * dt;
        if (m_speed < 0.0f) {
            m_speed = 0.0f;
        }
    } else if (state == m_stateMoveStopAt) {
        // Without a stop waypoint or a deceleration there is nothing to brake for: run on to the end.
        const float left =
            m_stopWaypoint != nullptr ? (m_stopWaypoint->GetPosition() - m_owner->GetPosition()).getLength() : 0.0f;
        // Braking distance is v * v / (2 * a): at speed 10 and deceleration 5 it is 10 units, so
        // with 8 left the owner brakes and with 12 left it still accelerates.
        const float braking = m_deceleration > 0.0f ? m_speed * (m_speed / m_deceleration) * 0.5f : 0.0f;
        if (left < braking) {
            m_speed -= m_deceleration * dt;
        } else {
            m_speed += m_acceleration * dt;
            if (m_speed > m_maxSpeed) {
                m_speed = m_maxSpeed;
            }
        }
        if (m_speed < 0.0f) {
            m_speed = 0.0f;
        }
    }
}

void CMotionOnPathComponent::Move(float dt, int32_t kind) {
    if (!IsMovingState(CurrentState())) {
        m_owner->SetVelocity(vector3df());
        return;
    }
    if (m_toWaypoint == nullptr) {
        return;
    }
    // The stop is chosen while the owner heads for the waypoint, before the step below, so that
    // ReachSegmentEnd finds it set. It also means that AdvanceSegment is reached from there only
    // when a next waypoint exists.
    if (m_stopWaypoint == nullptr &&
        (m_toWaypoint->GetNextWaypoint() == nullptr || m_toWaypoint->GetId() == m_stopAtWaypointId)) {
        m_stopWaypoint = m_toWaypoint;
        SwitchState(m_stateMoveStopAt);
    }
    const float s = m_speed * dt;
    bool inside = true;
    if (kind == CPathComponent::kKindStraight) {
        inside = MoveStraight(s, dt);
    } else if (kind == CPathComponent::kKindCurve) {
        inside = MoveOnCurve(s, dt);
    }
    if (!inside) {
        ReachSegmentEnd();
    }
}

bool CMotionOnPathComponent::MoveStraight(float s, float dt) {
    // On a segment 64 long, moving 16 adds 0.25; the step length cancels out.
    m_t += (s / m_stepLength) * m_tPerStep;
    if (m_t >= 1.0f) {
        return false;
    }
    vector3df u = m_toWaypoint->GetPosition() - m_owner->GetPosition();
    u.normalize();
    m_owner->SetPosition(m_owner->GetPosition() + u * s);
    // A frame of no time moves nothing and divides by nothing.
    m_owner->SetVelocity(dt > 0.0f ? u * (s / dt) : vector3df());
    if (GetRecord() != nullptr && GetRecord()->orientAlongPath) {
        Orient(u, 0.1f);
    }
    return true;
}

// Walks the curve in steps of m_tPerStep and adds up the chords until the distance s is used. With
// s = 5 and chords of 3 and 4, the first step is taken whole and the second for 2 / 4 of its
// length.
bool CMotionOnPathComponent::MoveOnCurve(float s, float dt) {
    vector3df previous = m_owner->GetPosition();
    float travelled = 0.0f;
    for (;;) {
        const float next = m_t + m_tPerStep;
        // Negated so that a NaN ends the loop too.
        if (!(next <= 1.0f)) {
            // The segment ends before the distance is used up; the rest is dropped.
            return false;
        }
        const vector3df point = CurvePoint(next);
        const float chord = (point - previous).getLength();
        const float rest = s - travelled;
        if (chord <= rest) {
            m_t = next;
            previous = point;
            travelled += chord;
            continue;
        }
        m_t += m_tPerStep * (rest / chord);
        break;
    }
    vector3df tangent = CurveTangent(m_t);
    tangent.normalize();
    m_owner->SetPosition(CurvePoint(m_t));
    m_owner->SetVelocity(dt > 0.0f ? tangent * (s / dt) : vector3df());
    if (GetRecord() != nullptr && GetRecord()->orientAlongPath) {
        Orient(tangent, 0.5f);
    }
    return true;
}

void CMotionOnPathComponent::ReachSegmentEnd() {
    // The state set names the state that follows the current one. m_stopWaypoint stays set until
    // StartMove clears it.
    if (m_stopWaypoint != nullptr) {
        m_owner->SetPosition(m_stopWaypoint->GetPosition());
        if (const CStatesSetComponent* states = GetStates()) {
            SwitchState(states->GetCurrentStateNext(0));
        }
        return;
    }
    AdvanceSegment();
}

// direction must have unit length; both callers normalise it first. The turn is split into a
// heading about the vertical and a pitch: (0.6, 0, 0.8) gives the heading (1, 0, 0) and the pitch
// direction (0, 0.6, 0.8).
void CMotionOnPathComponent::Orient(const vector3df& direction, float factor) {
    vector3df horizontal(direction.X, direction.Y, 0.0f);
    // Straight up or down: no heading to turn to, so the orientation stays.
    if (horizontal.getLengthSQ() == 0.0f) {
        return;
    }
    horizontal.normalize();
    const vector3df forward(0.0f, 1.0f, 0.0f);
    quaternion yaw;
    QuaternionFromTo(yaw, forward, horizontal);
    yaw.normalize();
    // Rounding can push Z slightly past 1, and the square root below would then be of a negative
    // number.
    const float z = std::fmax(-1.0f, std::fmin(1.0f, direction.Z));
    quaternion pitch;
    QuaternionFromTo(pitch, forward, vector3df(0.0f, std::sqrt(1.0f - z * z), z));
    pitch.normalize();
    const quaternion target = yaw * pitch;
    // Each call closes the share factor of the remaining turn and continues from m_orientation, so
    // a rotation given to the owner elsewhere is overwritten.
    m_orientation.slerp(m_orientation, target, factor);
    m_owner->SetRotationQuat(m_orientation);
}

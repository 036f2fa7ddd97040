#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CComponentMotionOnPath;
class CPathComponent;
class CStatesSetComponent;
class CWayPointObject;

// The behaviour of component type id 22: moves its owner along the waypoint chain of the path behaviour of
// another object of its zone, on straight segments or, for a curved path, on a Catmull-Rom curve through
// the waypoints. Speed follows acceleration and deceleration limits; the owner can face its direction of
// travel, stop at a chosen waypoint with room to brake, and keep pace with another object. Six named states
// of layer 0 of the owner's state set decide what it does, and it switches between them itself:
// "MoveStart" and "Move" accelerate, "MoveStop" brakes, "MoveStopAt" runs to the stop waypoint and brakes
// in time, "Idle" and "MoveStopEnd" hold it still. The path object and the followed object are kept as
// handles; the waypoints are the zone's, which outlives the objects it lists.
class CMotionOnPathComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 22;
    // Distance along the chord that one step of the curve walk covers.
    static constexpr float kStepLength = 0.01f;

    explicit CMotionOnPathComponent(CGameObject* owner) : IComponent(owner) {}

    // Finds the path and the six states, then takes the data's settings.
    void Init() override;
    // Settings from the data again, no follow target, the owner's rotation, no segment.
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Starts, or resumes after a stop; false when the path is not ready, when the owner is moving already,
    // or when a stop at the end of an open path leaves nowhere to go.
    bool StartMove();
    // A negative id brakes at once (MoveStop); otherwise the motion ends at the waypoint of that id.
    void Stop(int32_t waypointId);
    // Keeps pace with the object of that id in the owner's zone (none when absent), staying within the
    // distance ahead of or behind it.
    void SetFollowTarget(int32_t objectId, float distance);
    // Ignored unless above 0.
    void SetMaxSpeed(float speed);

    float GetSpeed() const { return m_speed; }
    float GetMaxSpeed() const { return m_maxSpeed; }
    float GetSegmentParameter() const { return m_t; }
    CWayPointObject* GetFromWaypoint() const { return m_fromWaypoint; }
    CWayPointObject* GetToWaypoint() const { return m_toWaypoint; }
    CWayPointObject* GetStopWaypoint() const { return m_stopWaypoint; }
    // The path behaviour of the path object while that object exists.
    CPathComponent* GetPath() const;
    CGameObject* GetFollowTarget() const { return m_followTarget.Get(); }

    // The curve point C(t) of the current segment and its tangent direction (not of unit length).
    vantor::core::vector3df CurvePoint(float t) const;
    vantor::core::vector3df CurveTangent(float t) const;

private:
    const CComponentMotionOnPath* GetRecord() const;
    CStatesSetComponent* GetStates() const;
    int CurrentState() const;
    // Switches layer 0 to the row (flags 0, the state's choice of variant); nothing for -1.
    void SwitchState(int row);
    bool IsMovingState(int row) const;
    // The start of the motion or of a resumed motion: MoveStart, or Move without it.
    void SwitchToStart();
    // 0.01 divided by the chord of the segment; a segment of no length is crossed by any step.
    void ComputeStep();
    void ComputeCurveCoefficients();
    void AdvanceSegment();
    void UpdateSpeed(float dt);
    void Move(float dt, int32_t kind);
    // Moves on a straight segment; false when the segment's end is reached.
    bool MoveStraight(float s, float dt);
    bool MoveOnCurve(float s, float dt);
    void ReachSegmentEnd();
    void Orient(const vantor::core::vector3df& direction, float factor);
    void SendMoved();

    ObjectHandle m_pathObject;
    CWayPointObject* m_fromWaypoint = nullptr;
    CWayPointObject* m_toWaypoint = nullptr;
    CWayPointObject* m_stopWaypoint = nullptr;
    int32_t m_stopAtWaypointId = -1;
    float m_t = 0.0f;
    float m_tPerStep = 0.0f;
    float m_stepLength = kStepLength;
    vantor::core::vector3df m_p0;
    vantor::core::vector3df m_p1;
    vantor::core::vector3df m_p2;
    vantor::core::vector3df m_p3;
    vantor::core::vector3df m_coefA;
    vantor::core::vector3df m_coefB;
    vantor::core::vector3df m_coefC;
    vantor::core::vector3df m_coefD;
    float m_speed = 0.0f;
    float m_maxSpeed = 32.0f;
    float m_acceleration = 8.0f;
    float m_deceleration = 4.0f;
    vantor::core::quaternion m_orientation;
    ObjectHandle m_followTarget;
    float m_followDistance = 0.0f;
    int m_stateIdle = -1;
    int m_stateMoveStart = -1;
    int m_stateMove = -1;
    int m_stateMoveStop = -1;
    int m_stateMoveStopAt = -1;
    int m_stateMoveStopEnd = -1;
};

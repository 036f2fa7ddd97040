#pragma once

#include "Navigation/CRootMotionRelay.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CComponentAirNavigation;
class CNavSpace;
class CNavSpaceQuery;
class CZone;

// The behaviour of component type id 27: how a flying agent moves through the voxel navigation spaces of its
// level. While its owner's scene node is loaded (and it is enabled) it holds one query from the program-wide
// pool, through which its owner AI plans routes (MoveTo, ContinuePathTo, SetDirectPath); the AI starts the
// agent, sets its cruise speed and is told by message 5 when the agent stops, arrived or without a path.
//
// Each frame, while it moves, it follows the path by line of sight, steers its velocity towards the current
// step with a limited acceleration (aiming behind the step along the path's heading, so that it rounds the
// step on a curve), swerves around the other flying active enemies on a collision course, moves through the
// grid sliding along walls, stops at the arrival plane of the last step, and turns the agent towards its
// flight at the designer's turn rate. Networked NPCs queue their facing changes for the peers (command 12).
class AirNavigationComponent : public IComponent {
public:
    // Told to the listeners when the agent stops.
    static constexpr int kMessageStopped = 5;
    // The NPC command of a facing change.
    static constexpr int32_t kNpcCommandFace = 12;
    // Facing modes: idle, turning to the target angles at the turn rate, timed turn to the target rotation.
    static constexpr int32_t kFacingIdle = 0;
    static constexpr int32_t kFacingEuler = 1;
    static constexpr int32_t kFacingTimed = 2;
    // The agent has arrived within this of the arrival plane (or beyond it); a stop step is passed once the
    // agent is within this along the heading.
    static constexpr float kArrivalTolerance = 0.1f;
    static constexpr float kStopStepReach = 0.2f;

    explicit AirNavigationComponent(CGameObject* owner);
    // Gives the query back and leaves the owner's message and root-motion listeners.
    ~AirNavigationComponent() override;

    // Listens to the owner's messages and its animation's root motion; not moving, no velocity, the data's
    // steering acceleration, the owner's rotation as the target angles.
    void Init() override;
    void Reset() override;
    // While moving the agent follows its path; then the facing turns.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_AIR_NAVIGATION; }
    // Binds the data's root-motion node and takes a query from the pool.
    void OnSceneNodeLoaded() override;
    // Not moving (silently); the query goes back to the pool.
    void OnSceneNodeUnloaded() override;
    // Enabling takes a query, disabling stops silently and gives it back.
    void SetEnabled(bool enabled) override;
    // The animation's root motion (message 2, SRootMotionInfo): its translation, turned by the owner's
    // orientation, moves the owner.
    void OnRootMotion(int message, void* parameter);

    const CComponentAirNavigation* GetNavigationData() const;

    // --- Planning and motion --------------------------------------------------------------------------

    // Plans afresh from the owner's position in its zone's space to the point in the zone's space (null:
    // the zone whose space holds it); false, with an empty path, when the owner is outside every space or
    // no route is found. Motion does not start.
    bool MoveTo(const vantor::core::vector3df& point, CZone* zone);
    // Plans from the end of the path (or the owner's position) and appends; markStop leaves the old end as a
    // stop. False leaves the path as it was.
    bool ContinuePathTo(const vantor::core::vector3df& point, CZone* zone, bool markStop);
    // The path becomes one direct step from `from` to `to` in the zone's space (null: the owner's zone);
    // false without a space.
    bool SetDirectPath(const vantor::core::vector3df& from, const vantor::core::vector3df& to, CZone* zone);
    void StartMotion();
    // When moving: stops, keeps the velocity as the previous one and tells the listeners (message 5).
    void Stop();
    void ResetPathQuery();
    // The base steering acceleration (times the avoidance factor while avoiding); and back to the data's.
    void SetAcceleration(float acceleration);
    void RestoreAcceleration();
    // The velocity of the frame before the last stop flies on (an owner that plans its next leg at once).
    void ResumePreviousVelocity() { m_velocity = m_prevVelocity; }

    // --- Facing ---------------------------------------------------------------------------------------

    // Faces the direction at once, or turns to it at the turn rate; a zero direction is ignored.
    void FaceDirection(const vantor::core::vector3df& direction, bool immediate);
    void FacePoint(const vantor::core::vector3df& point, bool immediate);
    // A turn towards the direction at the turn rate (duration 0) or over the duration.
    void SetTargetFacing(const vantor::core::vector3df& direction, int32_t durationMs);
    // The owner's Euler rotation becomes the target angles.
    void SyncRotation();

    // --- The spaces -----------------------------------------------------------------------------------

    // The point clamped into its nearest open cell of the owner's zone's space (or the zone's); without a
    // space the point is copied and the answer is false.
    bool ProjectOnNavSpace(const vantor::core::vector3df& point, vantor::core::vector3df& out) const;
    bool ProjectOnZoneNavSpace(const vantor::core::vector3df& point, const CZone* zone,
                               vantor::core::vector3df& out) const;
    // The point lies in an open or link cell of the owner's zone's space (false without one).
    bool IsPointFree(const vantor::core::vector3df& point) const;
    // The zones join from the owner's position to the point; plans nothing.
    bool IsReachable(const vantor::core::vector3df& point, CZone* zone);
    // Nothing blocks the straight flight from `from` to `to`, starting in the zone's space (null: the
    // owner's zone): from and zone become where the test ended.
    bool IsPathClear(vantor::core::vector3df& from, CZone*& zone, const vantor::core::vector3df& to);
    bool GetPathEnd(vantor::core::vector3df& out) const;
    // The same with the zone of the last step's space; false when that space has no zone.
    bool GetPathEndZone(vantor::core::vector3df& out, CZone*& zone) const;
    float GetRemainingLength() const;
    float GetPathLength() const;

    // --- Listeners and avoidance ----------------------------------------------------------------------

    void AddListener(IComponent* component) { m_listeners.Add(component); }
    void RemoveListener(IComponent* component) { m_listeners.Remove(component); }
    // Another flying active enemy is on a collision course within the horizon.
    bool IsCollisionImminent() const;
    // The push away from the live, active flyers on a collision course.
    vantor::core::vector3df GetAvoidanceForce() const;

    // --- Frame steps ----------------------------------------------------------------------------------

    void UpdateMotion(int elapsedMs);
    void UpdateFacing(int elapsedMs);

    // --- State ----------------------------------------------------------------------------------------

    bool IsMoving() const { return m_moving != 0; }
    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }
    const vantor::core::vector3df& GetPrevVelocity() const { return m_prevVelocity; }
    // The cruise speed.
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetAcceleration() const { return m_acceleration; }
    float GetBaseAcceleration() const { return m_baseAcceleration; }
    bool IsAvoiding() const { return m_avoiding != 0; }
    const vantor::core::vector3df& GetPivotOffset() const { return m_pivotOffset; }
    void SetPivotOffset(const vantor::core::vector3df& offset) { m_pivotOffset = offset; }
    bool GetFaceMovement() const { return m_faceMovement != 0; }
    void SetFaceMovement(bool on) { m_faceMovement = on ? 1 : 0; }
    bool IsUpright() const { return m_upright != 0; }
    void SetUpright(bool on) { m_upright = on ? 1 : 0; }
    bool GetOwnerMark() const { return m_ownerMark != 0; }
    void SetOwnerMark(bool on) { m_ownerMark = on ? 1 : 0; }
    // The last step is approached along the direction.
    void SetApproachDirection(const vantor::core::vector3df& direction) {
        m_approachDirection = direction;
        m_useApproachDirection = 1;
    }
    void ClearApproachDirection() { m_useApproachDirection = 0; }
    bool UsesApproachDirection() const { return m_useApproachDirection != 0; }
    const vantor::core::vector3df& GetApproachDirection() const { return m_approachDirection; }
    // The arrival plane of the last step is set: the agent flies its last leg.
    bool IsArrivalArmed() const { return m_arrivalArmed != 0; }
    int32_t GetFacingMode() const { return m_facingMode; }
    int32_t GetFacingTime() const { return m_facingTime; }
    const vantor::core::vector3df& GetTargetAngles() const { return m_targetAngles; }
    const vantor::core::quaternion& GetTargetRotation() const { return m_targetRotation; }
    CNavSpaceQuery* GetQuery() const { return m_query; }

private:
    // The nav space of the owner's zone, and of a zone (null: the owner's); null without one.
    CNavSpace* GetAgentSpace() const;
    CNavSpace* SpaceOf(const CZone* zone) const;
    // The query held, or a free one from the pool for the length of one question.
    template <class Ask> auto WithQuery(Ask&& ask) const;

    CListenerSet m_listeners;
    CRootMotionRelay<AirNavigationComponent> m_rootMotionListener{*this};
    int32_t m_moving = 0;
    uint8_t m_faceMovement = 1;
    uint8_t m_ownerMark = 0;
    uint8_t m_upright = 1;
    int32_t m_facingMode = kFacingIdle;
    int32_t m_facingTime = 0;
    // Degrees
    vantor::core::vector3df m_targetAngles;
    vantor::core::quaternion m_targetRotation;
    CNavSpaceQuery* m_query = nullptr;
    uint8_t m_arrivalArmed = 0;
    // The points X with normal · X + distance = 0
    vantor::core::vector3df m_arrivalNormal{0.0f, 1.0f, 0.0f};
    float m_arrivalDistance = 0.0f;
    // World units per second
    vantor::core::vector3df m_velocity;
    vantor::core::vector3df m_prevVelocity;
    // From the owner's position to the point that navigates
    vantor::core::vector3df m_pivotOffset;
    float m_speed = 0.0f;
    // The current limit on the change of velocity per second
    float m_acceleration = 0.0f;
    uint8_t m_avoiding = 0;
    float m_baseAcceleration = 0.0f;
    uint8_t m_useApproachDirection = 0;
    vantor::core::vector3df m_approachDirection;
};

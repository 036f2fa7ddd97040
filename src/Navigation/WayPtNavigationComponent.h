#pragma once

#include "Navigation/CNavPoints.h"
#include "Objects/CListenerSet.h"
#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CAnimationComponent;
class CComponentWayPtNavigation;
class CZone;

// The behaviour of component type id 28: moves an agent along a chain of navigation points, each naming the
// next by id, in its zone and on through the zone's portals into the neighbouring zones' points. Crawling
// agents (drones, spiders) use it on floors, walls and ceilings: besides following the chain in a straight
// line it keeps the agent on a ground plane, finds from a physics ray the next surface to climb onto or drop
// to, and turns the agent's up vector onto it.
//
// The motion comes from the owner's Speed (modes 0 and 2, each update) or from the root motion of the owner's
// animation (modes 1 and 3, message 2). Modes 0 and 1 advance in a straight line towards the next point and
// keep the agent on the ground below; modes 2 and 3 crawl over the surfaces. Listeners hear message 5 when the
// chain ends and message 6 (the new ground normal) when the agent changes surface. A chain that comes back on
// itself is a patrol, followed round for ever.
//
// The owner picks the first point (SetCurrentWaypoint, SetNearestWaypoint), sets Speed and the mode, then
// calls StartMotion.
class WayPtNavigationComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 28;
    static constexpr int kMessageRootMotion = 2;
    // Told to the listeners: the chain ended (no parameter); the agent changed surface (the new ground normal).
    static constexpr int kMessageChainEnded = 5;
    static constexpr int kMessageSurfaceChanged = 6;
    // What crossing the goal plane means: arrival at the current point; a surface to climb onto (it becomes
    // the ground); a surface to step down onto (its reverse becomes the ground).
    static constexpr int32_t kGoalArrival = 0;
    static constexpr int32_t kGoalClimb = 1;
    static constexpr int32_t kGoalDrop = 2;
    // Within this squared distance of its point the agent in mode 0 or 1 has arrived (0.5 units).
    static constexpr float kArrivalDistanceSq = 0.25f;

    // A plane: the points p with normal . p + offset = 0; positive on the side the normal points to.
    struct SPlane {
        vantor::core::vector3df normal{0.0f, 1.0f, 0.0f};
        float offset = 0.0f;

        float DistanceTo(const vantor::core::vector3df& point) const { return normal.dotProduct(point) + offset; }
        // The point moved along the normal onto the plane.
        vantor::core::vector3df Project(const vantor::core::vector3df& point) const {
            return point - normal * DistanceTo(point);
        }
    };

    explicit WayPtNavigationComponent(CGameObject* owner) : IComponent(owner) {}
    // Leaves the owner's message listeners and, in a root-motion mode, the animation's root-motion listeners.
    ~WayPtNavigationComponent() override;

    // Listens to the owner's messages, finds its animation, not active, the data's mode.
    void Init() override;
    void Reset() override;
    // Modes 0 and 2 move by Speed while active; then the turn goes on.
    void Update(int elapsedMs) override;
    // Message 2 (root motion) moves an active agent in modes 1 and 3.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The data's root-motion node becomes the animation's root-motion source.
    void OnSceneNodeLoaded() override;
    // Enabling binds the root-motion node again.
    void SetEnabled(bool enabled) override;

    const CComponentWayPtNavigation* GetWayPtData() const;

    // --- The chain --------------------------------------------------------------------------------------

    // Modes 0 to 3; the component joins the animation's root-motion listeners on entering mode 1 or 3 from 0
    // or 2 and leaves them on going back. Values above 3 are kept without listener changes.
    void SetMode(int32_t mode);
    void AddListener(IComponent* component) { m_listeners.Add(component); }
    void RemoveListener(IComponent* component) { m_listeners.Remove(component); }
    // The point of that id of the owner's zone becomes the current one; false (no current point) when the zone
    // has no points or none of that id.
    bool SetCurrentWaypoint(int32_t id);
    // The point of the owner's zone nearest to the owner, strictly within the distance.
    bool SetNearestWaypoint(float maxDistance);
    // Active from the owner's position towards the current point, on the ground below the owner.
    void StartMotion();
    // The goal plane, its kind and the leg's target for the current point and the one after it.
    void PlanLeg();
    // Modes 0 and 1: the distance in a straight line towards the current point, onto the ground below; on
    // arrival (within 0.5) the next point is taken, or the chain ends and the agent stays.
    void AdvanceAlongWaypoints(float distance);
    // Modes 2 and 3: the local translation and rotation over the surfaces, taking the next point (and the next
    // surface) on crossing the goal plane.
    void MoveOnSurfaces(const vantor::core::vector3df& translation, const vantor::core::quaternion& rotation,
                        int elapsedMs);
    // The point after the current one, in the owner's zone, else in the zones behind its portals in portal
    // order; true when found (it becomes the current point).
    bool NextPoint();
    // One step of a running turn to TargetRotation, at 100 degrees a second on each axis the short way round.
    void UpdateTurn(int elapsedMs);

    // --- What the owner sets ----------------------------------------------------------------------------

    // Units per millisecond, for modes 0 and 2.
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    // A turn to the Euler angles (degrees) starts.
    void TurnTo(const vantor::core::vector3df& degrees) {
        m_targetRotation = degrees;
        m_isTurning = 1;
    }
    void SetGoalShift(float shift) { m_goalShift = shift; }
    void SetFreeRotation(bool on) { m_freeRotation = on ? 1 : 0; }
    // The time of a smooth turn onto a new surface, in milliseconds.
    void SetTransitionTimeLeft(int32_t ms) { m_transitionTimeLeft = ms; }

    // --- State ------------------------------------------------------------------------------------------

    bool IsActive() const { return m_isActive != 0; }
    int32_t GetMode() const { return m_wayMode; }
    bool IsTurning() const { return m_isTurning != 0; }
    const vantor::core::vector3df& GetTargetRotation() const { return m_targetRotation; }
    // Id -1: none.
    const CNavPoints::SNavPoint& GetCurrentPoint() const { return m_currentPoint; }
    const vantor::core::vector3df& GetLegTarget() const { return m_legTarget; }
    const vantor::core::vector3df& GetLegStart() const { return m_legStart; }
    const vantor::core::vector3df& GetForward() const { return m_forward; }
    const SPlane& GetGroundPlane() const { return m_groundPlane; }
    const SPlane& GetGoalPlane() const { return m_goalPlane; }
    int32_t GetGoalKind() const { return m_goalKind; }
    float GetGoalShift() const { return m_goalShift; }
    bool GetFreeRotation() const { return m_freeRotation != 0; }
    int32_t GetTransitionTimeLeft() const { return m_transitionTimeLeft; }

private:
    static bool IsRootMotionMode(int32_t mode) { return mode == 1 || mode == 3; }
    // The owner's zone's points (null without a zone or points).
    const CNavPoints* ZonePoints() const;
    // The point of that id in the owner's zone, else behind its portals.
    bool FindChainPoint(int32_t id, CNavPoints::SNavPoint& out) const;
    // Not active any more, and the listeners hear message 5; nothing when not active.
    void EndChain();
    // In a root-motion mode without an animation or its root-motion node the agent cannot move: said once.
    void ReportMissingRootMotion();
    // Step 3 of a surface move: the rotation, the forward direction and the position on the ground plane.
    void AlignToGround(vantor::core::vector3df& position, const vantor::core::quaternion& current,
                       const vantor::core::quaternion& rotation, int elapsedMs, bool smoothForward);
    // The owner's up onto the ground normal with the forward direction; a forward along the normal keeps the
    // owner's own forward.
    void SetOwnerUp(const vantor::core::vector3df& up, const vantor::core::vector3df& forward);

    CAnimationComponent* m_anim = nullptr;
    CListenerSet m_listeners;
    int32_t m_isActive = 0;
    int32_t m_wayMode = 0;
    uint8_t m_isTurning = 0;
    vantor::core::vector3df m_targetRotation;
    CNavPoints::SNavPoint m_currentPoint{-1, {}, false, -1};
    vantor::core::vector3df m_legTarget;
    vantor::core::vector3df m_legStart;
    vantor::core::vector3df m_forward;
    SPlane m_groundPlane;
    SPlane m_goalPlane;
    int32_t m_goalKind = kGoalArrival;
    float m_speed = 0.0f;
    float m_goalShift = 0.0f;
    uint8_t m_freeRotation = 0;
    int32_t m_transitionTimeLeft = 0;
    bool m_missingRootMotionReported = false;
};

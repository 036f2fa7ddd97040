#pragma once

#include "Navigation/CNavMeshQuery.h"
#include "Navigation/CRootMotionRelay.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CComponentGroundNavigation;
class CNavMesh;
class CZone;

// The behaviour of component type id 29: how a walking agent moves over the navigation mesh of its zone.
// While its owner's scene node is loaded it holds one query from the program-wide pool, through which it
// plans paths (MoveTo, ContinuePathTo, AppendPathTo) and follows them; it starts and stops the agent, turns
// it (at once, at a designer rate or over a given time), answers the mesh questions of the agent's AI and
// tells its listeners when the agent stops (message 5) or reaches a cell link of its path (message 7).
// Networked NPCs queue their facing changes for the peers (NPC commands 12 and 15).
//
// Each frame it turns the agent to its target facing and, while it moves, follows the path: by steering
// alone (mode 0: MoveDir is the output, the agent's AI moves it) or by bending the animation's root motion
// along the path (mode 1), avoiding walls and the other active enemies, deciding arrival at a vertical plane
// through the destination and keeping the agent on the mesh and on the ground. Modes 2 to 4 apply root
// motion on the mesh, freely, or in a reference frame.
class GroundNavigationComponent : public IComponent {
public:
    // Told to the listeners: the agent stopped (no parameter); it reached a cell link (SLinkReached).
    static constexpr int kMessageStopped = 5;
    static constexpr int kMessageLinkReached = 7;
    struct SLinkReached {
        uint8_t linkType = 0;
        // The link's data bytes (CNavMesh::kLinkDataSize), owned by the mesh
        const uint8_t* linkData = nullptr;
    };
    // NPC commands queued for the peers: a facing, and the face-move-direction switch.
    static constexpr int32_t kNpcCommandFace = 12;
    static constexpr int32_t kNpcCommandFaceMoveDirection = 15;
    // FacingState: idle, turning to TargetRotation at TurnSpeed, timed turn to TargetQuat.
    static constexpr int32_t kFacingIdle = 0;
    static constexpr int32_t kFacingEuler = 1;
    static constexpr int32_t kFacingTimed = 2;
    // The move mode after Init (free root motion).
    static constexpr int32_t kInitialMoveMode = 3;
    // A point beside the mesh within this squared planar distance counts as on it.
    static constexpr float kOnNavMeshDistanceSq = 0.040000003f;

    explicit GroundNavigationComponent(CGameObject* owner);
    // Gives the query back and leaves the owner's message and root-motion listeners.
    ~GroundNavigationComponent() override;
    GroundNavigationComponent(const GroundNavigationComponent&) = delete;
    GroundNavigationComponent& operator=(const GroundNavigationComponent&) = delete;

    // Listens to the owner's messages and its animation's root motion; not moving, move mode 3, the
    // owner's rotation as the target rotation.
    void Init() override;
    void Reset() override;
    // While moving in mode 0 the path is followed by steering; then the facing turns.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_GROUND_NAVIGATION; }
    // Binds the data's root-motion node and takes a query from the pool (with the allowed links and a link
    // reach of twice the arrival distance).
    void OnSceneNodeLoaded() override;
    // Not moving (silently); the query goes back to the pool.
    void OnSceneNodeUnloaded() override;
    // Takes or gives back the query as a scene-node load or unload does.
    void SetEnabled(bool enabled) override;
    // Draws nothing and touches no material: the agent's path is never shown in the game.
    void PostUpdate() override {}

    const CComponentGroundNavigation* GetNavigationData() const;

    // --- Moving ---------------------------------------------------------------------------------------

    static bool ZoneHasNavMesh(const CZone* zone);
    // The cell link types (bit k: type k) that the agent's path searches may use.
    void SetAllowedLinks(uint32_t mask);
    // At most one listener per component type and ten in all.
    void AddListener(IComponent* component) { m_listeners.Add(component); }
    void RemoveListener(IComponent* component) { m_listeners.Remove(component); }
    // How the animation's root motion is applied (0 to 5); modes 2, 3 and 4 clear the root-motion
    // direction. The path and the moving state are kept.
    void SetMoveMode(int32_t mode);
    void StartMotion();
    // When moving: stops and tells the listeners (message 5). The path is kept.
    void Stop();
    // Plans afresh from the owner's position to the point on the zone's mesh; false (and no path) without
    // a zone, a mesh on either side or a way. Motion does not start.
    bool MoveTo(const vantor::core::vector3df& point, CZone* zone);
    // Plans from the end of the current path (or the owner's position) and appends; keepPrevious leaves
    // the old end as a stop.
    bool ContinuePathTo(const vantor::core::vector3df& point, CZone* zone, bool keepPrevious);
    // The same with one direct step to the point, without a search.
    void AppendPathTo(const vantor::core::vector3df& point, CZone* zone, bool keepPrevious);
    // Whether the zones join from the owner's position to the point; plans nothing.
    bool QueryPath(const vantor::core::vector3df& point, CZone* zone);
    void ResetPathQuery();
    bool GetPathEnd(vantor::core::vector3df& out) const;
    // The remaining path's length from the point (CNavMeshQuery::kNoPathLength without one); points, when
    // given, is refilled with the point and the path's corners.
    float GetPathLength(const vantor::core::vector3df& point, std::vector<vantor::core::vector3df>* points) const;
    // The override direction when set, else the unit direction of the path's last leg (zero without one).
    void GetFinalDirection(vantor::core::vector3df& out) const;
    // MoveDir towards the next corner; false (MoveDir unchanged) without one. A corner where the owner
    // stands gives no direction and leaves MoveDir as it is.
    bool UpdateMoveDirFromPath();
    void SetMoveDir(const vantor::core::vector3df& direction) { m_moveDir = direction; }
    // The common start of each frame's path following: the query's progress from the owner's position. No
    // path left stops the agent (message 5); a cell link reached is told to the listeners (message 7).
    int UpdatePathProgress(CNavMeshQuery::SMoveTarget& target);

    // --- Mesh questions -------------------------------------------------------------------------------

    // The position moved towards the target over the agent's mesh, sliding along walls; FirstMove first
    // brings a position off the mesh onto it, and is cleared.
    void MoveOnMesh(vantor::core::vector3df& position, const vantor::core::vector3df& target);
    // Walks straight from `from` towards `to` over the zone's mesh and on across portals: from and zone
    // become where it ended; true when `to` was reached.
    bool FindPathNear(CZone*& zone, vantor::core::vector3df& from, const vantor::core::vector3df& to);
    // Whether the straight walk from one point reaches the other on the zone's mesh (walls stop it).
    bool IsReachable(const vantor::core::vector3df& from, CZone* zone, const vantor::core::vector3df& to) const;
    bool IsReachableFromAgent(const vantor::core::vector3df& to) const;
    // Inside its nearest cell, or within 0.2 of the mesh in XY.
    bool IsOnNavMesh(const vantor::core::vector3df& point) const;
    // The point moved onto the nearest cell; true whenever the zone has a mesh, else the point is copied
    // and the answer is false.
    bool ProjectOnNavMesh(const vantor::core::vector3df& point, vantor::core::vector3df& out) const;
    bool ProjectOnZoneNavMesh(const vantor::core::vector3df& point, const CZone* zone,
                              vantor::core::vector3df& out) const;
    // The point moved vertically onto the cell under it; false (the point copied) when none is.
    bool ProjectOnNavMeshVertical(const vantor::core::vector3df& point, vantor::core::vector3df& out) const;
    // The nearest point among the cells of the sections that `from`'s cell reaches through cell links.
    bool ProjectReachable(const vantor::core::vector3df& point, const vantor::core::vector3df& from, const CZone* zone,
                          vantor::core::vector3df& out) const;
    // The nearest spot to the point with room for a disc of the radius.
    bool FindClearPoint(const vantor::core::vector3df& point, float radius, vantor::core::vector3df& out);
    // A vertical ray through the level from height above the point to height below it (group 1, mask 2);
    // the surface hit (-1 for none) becomes the owner's ground surface.
    bool RaycastGround(const vantor::core::vector3df& point, vantor::core::vector3df& hit,
                       vantor::core::vector3df& normal, float height) const;

    // --- Facing ---------------------------------------------------------------------------------------

    // A turn towards the direction: at TurnSpeed when the duration is 0 or less, else over the duration.
    // A direction that leaves nothing to face (zero, or vertical with planar facing) is ignored.
    void SetTargetFacing(const vantor::core::vector3df& direction, int32_t durationMs);
    // Faces the direction at once (a running turn is abandoned) or turns at TurnSpeed; replicate queues
    // NPC command 12 for a visible networked NPC.
    void FaceDirection(const vantor::core::vector3df& direction, bool immediate, bool replicate);
    void FaceDirectionSynced(const vantor::core::vector3df& direction, int32_t durationMs);
    void FacePoint(const vantor::core::vector3df& point, bool immediate, bool replicate);
    void SetFaceMoveDirection(bool faceMoveDirection);
    // The agent's velocity (units a second): a client's copy of a host's NPC takes it from the host's commands,
    // and its 2-D blend reads it.
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }
    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    // A turn under way is dropped where it stands.
    void CancelFacing() { m_facingState = kFacingIdle; }

    // --- Motion ---------------------------------------------------------------------------------------

    // The animation's root motion (message 2, SRootMotionInfo) in the move modes 1 to 4. It comes through a
    // listener of its own: the owner's messages (which the component also hears) use 2 for another record.
    void OnRootMotion(int message, void* parameter);

    // One step of the facing turn (Euler at TurnSpeed, or timed).
    void UpdateFacing(int elapsedMs);
    // Root motion applied freely in the owner's frame (mode 3), in the reference frame (mode 4), or over
    // the mesh with ground contact (mode 2).
    void ApplyRootMotion(const vantor::core::vector3df& translation, const vantor::core::quaternion& rotation);
    void ApplyRootMotionInFrame(const vantor::core::vector3df& translation, const vantor::core::quaternion& rotation);
    void ApplyRootMotionOnMesh(const vantor::core::vector3df& translation, const vantor::core::quaternion& rotation);
    // Mode 0: progress, arrival and MoveDir; the owner is not moved.
    void UpdateSteering(int elapsedMs);
    // Mode 1: the root motion bent along the path, on the mesh and the ground.
    void UpdateMotionParams(const vantor::core::vector3df& translation, const vantor::core::quaternion& rotation,
                            const vantor::core::vector3df& direction, int elapsedMs);
    // The push away from the wall ahead and from the actors on a collision course.
    void ComputeAvoidance(vantor::core::vector3df& push) const;
    // Some other active enemy is on a collision course within the look-ahead.
    bool IsBlocked() const;

    // --- State ----------------------------------------------------------------------------------------

    bool IsMoving() const { return m_isMoving != 0; }
    int32_t GetMoveMode() const { return m_moveMode; }
    bool GetFaceMoveDirection() const { return m_faceMoveDirection != 0; }
    bool GetPlanarFacing() const { return m_planarFacing != 0; }
    void SetPlanarFacing(bool on) { m_planarFacing = on ? 1 : 0; }
    bool GetAlignToGround() const { return m_alignToGround != 0; }
    void SetAlignToGround(bool on) { m_alignToGround = on ? 1 : 0; }
    bool GetGroundSnap() const { return m_groundSnap != 0; }
    // The ground probe: a downward ray keeps the agent on the ground it walks (off for a jump's flight).
    void SetGroundSnap(bool on) { m_groundSnap = on ? 1 : 0; }
    int32_t GetFacingState() const { return m_facingState; }
    int32_t GetFacingTimeLeft() const { return m_facingTimeLeft; }
    const vantor::core::vector3df& GetTargetRotation() const { return m_targetRotation; }
    const vantor::core::quaternion& GetTargetQuat() const { return m_targetQuat; }
    CNavMeshQuery* GetQuery() const { return m_query; }
    bool IsArrivalPlaneSet() const { return m_arrivalPlaneSet != 0; }
    const vantor::core::vector3df& GetMoveDir() const { return m_moveDir; }
    float GetSteerRate() const { return m_steerRate; }
    // The blocked state the last steering step found.
    bool GetBlocked() const { return m_blocked != 0; }
    // The world-space root-motion direction of the last frame: the agent's motion vector for others.
    const vantor::core::vector3df& GetRootMotionDir() const { return m_rootMotionDir; }
    void SetOverrideDir(const vantor::core::vector3df& direction);
    void ClearOverrideDir() { m_hasOverrideDir = 0; }
    uint32_t GetAllowedLinks() const { return m_allowedLinks; }
    const vantor::core::vector3df& GetRootMotionAxisScale() const { return m_rootMotionAxisScale; }
    void SetRootMotionAxisScale(const vantor::core::vector3df& scale) { m_rootMotionAxisScale = scale; }
    const vantor::core::quaternion& GetReferenceFrame() const { return m_referenceFrame; }
    void SetReferenceFrame(const vantor::core::quaternion& frame) { m_referenceFrame = frame; }
    bool GetFirstMove() const { return m_firstMove; }
    void SetFirstMove(bool on) { m_firstMove = on; }
    // The normal of the ground under the agent ((0, 0, 1) until the navigation finds another); the character
    // shadow plane turns to it.
    const vantor::core::vector3df& GetGroundNormal() const { return m_groundNormal; }
    void SetGroundNormal(const vantor::core::vector3df& normal) { m_groundNormal = normal; }

private:
    // The navigation mesh of the owner's zone, and of a zone; null without one.
    CNavMesh* GetAgentMesh() const;
    static CNavMesh* MeshOf(const CZone* zone);
    // The start of a path that goes on: the end of the current one, else the owner on the agent's mesh.
    bool GetContinueStart(vantor::core::vector3df& start, CNavMesh*& mesh) const;
    // Sends the message to each listener that is still in the set and enabled, once, in the set's order;
    // listeners may leave the set from their handler.
    void TellListeners(int message, void* parameter);
    bool IsVisibleNetworkedNpc() const;
    // The steering shared by modes 0 and 1: MoveDir towards the corner heading, avoidance while blocked,
    // and the blocked state.
    void SteerTowards(const vantor::core::vector3df& position, const CNavMeshQuery::SMoveTarget& target, int elapsedMs);
    // The heading at the current corner: the override, else the two legs' mean direction.
    vantor::core::vector3df CornerHeading(const CNavMeshQuery::SMoveTarget& target) const;
    // The vertical plane through the destination, facing where the agent comes from (once per last leg).
    void SetUpArrivalPlane(const vantor::core::vector3df& position, const CNavMeshQuery::SMoveTarget& target);
    // On the last step: stops the agent (message 5) once it is within ArrivalDistance of the plane.
    void TestArrival();
    // The time of closest approach to another actor: false unless it is on a collision course within the
    // look-ahead with the extra radius.
    bool ApproachOf(const CGameObject* other, float extraRadius, float& tNear, vantor::core::vector3df& away) const;
    bool IsNetworkedNpc() const;
    void QueueNpcCommand(int32_t command, int32_t parameter, const vantor::core::vector3df& direction) const;

    CListenerSet m_listeners;
    CRootMotionRelay<GroundNavigationComponent> m_rootMotionListener{*this};
    int32_t m_isMoving = 0;
    int32_t m_moveMode = 0;
    uint8_t m_faceMoveDirection = 1;
    vantor::core::vector3df m_velocity;
    uint8_t m_planarFacing = 1;
    uint8_t m_alignToGround = 0;
    uint8_t m_groundSnap = 1;
    int32_t m_facingState = kFacingIdle;
    int32_t m_facingTimeLeft = 0;
    vantor::core::vector3df m_targetRotation;
    vantor::core::quaternion m_targetQuat;
    CNavMeshQuery* m_query = nullptr;
    uint8_t m_arrivalPlaneSet = 0;
    // Normal x, y, z and offset of the vertical plane through the destination
    float m_arrivalPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    vantor::core::vector3df m_moveDir;
    float m_steerRate = 0.0f;
    uint8_t m_blocked = 0;
    vantor::core::vector3df m_rootMotionDir;
    uint8_t m_hasOverrideDir = 0;
    vantor::core::vector3df m_overrideDir;
    uint32_t m_allowedLinks = 0;
    vantor::core::vector3df m_rootMotionAxisScale{1.0f, 1.0f, 1.0f};
    vantor::core::quaternion m_referenceFrame;
    bool m_firstMove = false;
    vantor::core::vector3df m_groundNormal{0.0f, 0.0f, 1.0f};
};

/*
 * Carries a walking agent's requests to its path query, supplying the mesh of the owner's zone,
 * the owner's position and the listeners to tell. The query is held from a scene-node load or
 * enable until the unload or disable, so the path methods must cope with a null m_query and then
 * answer with a failure value. Planning does not start motion: StartMotion does, and
 * UpdatePathProgress ends it through Stop when no path is left. Facing is separate state, kept as
 * a target plus the kind of turn, and networked NPCs also queue it for their peers.
 */
#include "Navigation/GroundNavigationComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/NavigationFacing.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Physics/CPhysicsWorld.h"

#include "vantor/core/QuaternionFromMatrix.h"


using vantor::core::vector3df;

namespace {

// The ground ray's collision group and mask.
constexpr uint16_t kGroundRayGroup = 1;
constexpr uint16_t kGroundRayMask = 2;
// Z is the vertical axis throughout: this is the up vector for immediate facing and the ground
// normal after Reset.
const vector3df kUp(0.0f, 0.0f, 1.0f);

// Null for a missing owner, for an owner without an animated component and for one of another
// class, so callers test the result before using it.
CAnimationComponent* AnimationOf(const CGameObject* owner) {
    return owner != nullptr ? dynamic_cast<CAnimationComponent*>(owner->GetComponent(COMPONENT_ANIMATED)) : nullptr;
}

} // namespace

GroundNavigationComponent::GroundNavigationComponent(CGameObject* owner) : IComponent(owner) {}

GroundNavigationComponent::~GroundNavigationComponent() {
    // The pool owns the query, so it is handed back here and not deleted.
    ReleaseNavMeshQuery(m_query);
    m_query = nullptr;
    if (m_owner != nullptr) {
        m_owner->RemoveMessageListener(this);
        // The animation may outlive this component; it must not call a listener that is gone.
        if (CAnimationComponent* animation = AnimationOf(m_owner)) {
            animation->RemoveRootMotionListener(&m_rootMotionListener);
        }
    }
}

const CComponentGroundNavigation* GroundNavigationComponent::GetNavigationData() const {
    return ComponentDataCast<CComponentGroundNavigation>(m_data);
}

// --- Life cycle ------------------------------------------------------------------------------------------

void GroundNavigationComponent::Init() {
    m_owner->AddMessageListener(this);
    if (CAnimationComponent* animation = AnimationOf(m_owner)) {
        animation->AddRootMotionListener(&m_rootMotionListener);
    }
    m_isMoving = 0;
    m_moveMode = kInitialMoveMode;
    m_targetRotation = m_owner->GetRotation();
    m_rootMotionAxisScale = vector3df(1.0f, 1.0f, 1.0f);
}

// Restores facing, ground and direction state. The moving flag, move mode, query and its path,
// allowed links and arrival plane stay as they are, so a reset does not stop an agent under way.
void GroundNavigationComponent::Reset() {
    m_facingState = kFacingIdle;
    m_faceMoveDirection = 1;
    m_alignToGround = 0;
    m_groundSnap = 1;
    m_moveDir = vector3df();
    m_hasOverrideDir = 0;
    m_firstMove = false;
    m_groundNormal = kUp;
}

void GroundNavigationComponent::OnSceneNodeLoaded() {
    const CComponentGroundNavigation* data = GetNavigationData();
    CAnimationComponent* animation = AnimationOf(m_owner);
    if (animation != nullptr && data != nullptr && !data->rootMotionNode.empty()) {
        animation->SetRootMotionNode(data->rootMotionNode.c_str());
    }
    // Both a scene-node load and SetEnabled(true) come through here. Without this test the second
    // of them would reserve another query and lose the pointer to the first, which would never
    // return to the pool.
    if (m_query == nullptr) {
        m_query = ReserveNavMeshQuery();
        // SetAllowedLinks may have been called while no query was held; the remembered mask takes
        // effect here.
        m_query->SetLinkMask(static_cast<int32_t>(m_allowedLinks));
        m_query->SetLinkReach(data != nullptr ? 2.0f * data->arrivalDistance : 0.0f);
    }
}

void GroundNavigationComponent::OnSceneNodeUnloaded() {
    // Cleared directly instead of through Stop, which would send message 5 to the listeners.
    m_isMoving = 0;
    ReleaseNavMeshQuery(m_query);
    m_query = nullptr;
}

void GroundNavigationComponent::SetEnabled(bool enabled) {
    if (enabled) {
        OnSceneNodeLoaded();
    } else {
        OnSceneNodeUnloaded();
    }
    IComponent::SetEnabled(enabled);
}

// --- Meshes ----------------------------------------------------------------------------------------------

CNavMesh* GroundNavigationComponent::MeshOf(const CZone* zone) {
    return zone != nullptr ? zone->GetNavMesh() : nullptr;
}

// Looked up on each call and not cached, so the answer follows the owner when it changes zone. The
// owner must not be null.
CNavMesh* GroundNavigationComponent::GetAgentMesh() const {
    return MeshOf(m_owner->GetZone());
}

bool GroundNavigationComponent::ZoneHasNavMesh(const CZone* zone) {
    return MeshOf(zone) != nullptr;
}

// --- Moving ----------------------------------------------------------------------------------------------

void GroundNavigationComponent::SetAllowedLinks(uint32_t mask) {
    // Stored even without a query, because OnSceneNodeLoaded copies it into the next one reserved.
    m_allowedLinks = mask;
    if (m_query != nullptr) {
        m_query->SetLinkMask(static_cast<int32_t>(mask));
    }
}

void GroundNavigationComponent::SetMoveMode(int32_t mode) {
    // Setting the current mode again must not wipe the root-motion direction that other code reads
    // as the agent's motion.
    if (mode == m_moveMode) {
        return;
    }
    if (mode == 2 || mode == 3 || mode == 4) {
        m_rootMotionDir = vector3df();
    }
    m_moveMode = mode;
}

void GroundNavigationComponent::StartMotion() {
    m_isMoving = 1;
    const CComponentGroundNavigation* data = GetNavigationData();
    // Each start takes the steering rate from the data again, so a rate changed during an earlier
    // motion does not carry over.
    m_steerRate = data != nullptr ? data->acceleration : 0.0f;
    m_blocked = 0;
}

void GroundNavigationComponent::Stop() {
    // Makes message 5 go out once per motion: UpdatePathProgress may call Stop repeatedly on an
    // agent without a path.
    if (m_isMoving == 0) {
        return;
    }
    // The state is settled before the listeners hear of it. A handler that calls Stop again
    // returns at once, and one that calls StartMotion is not overruled afterwards.
    m_isMoving = 0;
    m_rootMotionDir = vector3df();
    TellListeners(kMessageStopped, nullptr);
}

void GroundNavigationComponent::TellListeners(int message, void* parameter) {
    m_listeners.Tell(message, parameter);
}

bool GroundNavigationComponent::MoveTo(const vector3df& point, CZone* zone) {
    // The arrival plane and the override direction belong to the old destination. They are dropped
    // even if planning then fails, so a caller that wants an override must set it after this call.
    m_arrivalPlaneSet = 0;
    m_hasOverrideDir = 0;
    if (m_query == nullptr) {
        return false;
    }
    // The old path goes before the meshes are checked, so a false answer leaves the agent with no
    // path instead of its former one.
    m_query->Reset();
    CNavMesh* start = GetAgentMesh();
    CNavMesh* goal = MeshOf(zone);
    return start != nullptr && goal != nullptr && m_query->PlanPath(start, m_owner->GetPosition(), goal, point, false);
}

// Dereferences m_query without a test; callers must check it first. When the query has a
// destination, its mesh decides the answer, and the owner's position is not tried as a substitute.
bool GroundNavigationComponent::GetContinueStart(vector3df& start, CNavMesh*& mesh) const {
    if (m_query->GetDestination(start, mesh)) {
        return mesh != nullptr;
    }
    start = m_owner->GetPosition();
    mesh = GetAgentMesh();
    return mesh != nullptr;
}

bool GroundNavigationComponent::ContinuePathTo(const vector3df& point, CZone* zone, bool keepPrevious) {
    m_arrivalPlaneSet = 0;
    m_hasOverrideDir = 0;
    vector3df start;
    CNavMesh* startMesh = nullptr;
    CNavMesh* goal = MeshOf(zone);
    // The order of these conditions matters: m_query is tested before GetContinueStart uses it,
    // and PlanPath needs the start that GetContinueStart fills in.
    return m_query != nullptr && goal != nullptr && GetContinueStart(start, startMesh) &&
           m_query->PlanPath(startMesh, start, goal, point, keepPrevious);
}

void GroundNavigationComponent::AppendPathTo(const vector3df& point, CZone* zone, bool keepPrevious) {
    m_arrivalPlaneSet = 0;
    m_hasOverrideDir = 0;
    vector3df start;
    CNavMesh* startMesh = nullptr;
    CNavMesh* goal = MeshOf(zone);
    if (m_query != nullptr && goal != nullptr && GetContinueStart(start, startMesh)) {
        m_query->AppendPoint(startMesh, start, goal, point, keepPrevious);
    }
}

// Leaves the arrival plane and override alone, unlike the planning methods, so it can be asked
// while a path is being followed.
bool GroundNavigationComponent::QueryPath(const vector3df& point, CZone* zone) {
    CNavMesh* start = GetAgentMesh();
    CNavMesh* goal = MeshOf(zone);
    return m_query != nullptr && start != nullptr && goal != nullptr &&
           m_query->IsPathPossible(start, m_owner->GetPosition(), goal, point);
}

void GroundNavigationComponent::ResetPathQuery() {
    if (m_query != nullptr) {
        m_query->Reset();
    }
}

bool GroundNavigationComponent::GetPathEnd(vector3df& out) const {
    CNavMesh* mesh = nullptr;
    return m_query != nullptr && m_query->GetDestination(out, mesh);
}

float GroundNavigationComponent::GetPathLength(const vector3df& point, std::vector<vector3df>* points) const {
    if (m_query == nullptr) {
        if (points != nullptr) {
            // Without a query the list still holds its starting point, replacing whatever the
            // caller had in it.
            points->assign(1, point);
        }
        return CNavMeshQuery::kNoPathLength;
    }
    return m_query->GetPathLength(point, points);
}

void GroundNavigationComponent::GetFinalDirection(vector3df& out) const {
    if (m_hasOverrideDir != 0) {
        out = m_overrideDir;
        return;
    }
    // Zeroed first, so that the caller gets a zero vector and not its own old value when there is
    // no query.
    out = vector3df();
    if (m_query != nullptr) {
        m_query->GetFinalDirection(m_owner->GetPosition(), out);
    }
}

void GroundNavigationComponent::SetOverrideDir(const vector3df& direction) {
    m_overrideDir = direction;
    m_hasOverrideDir = 1;
}

// The result tells whether a corner exists, not whether the direction changed: on the corner
// itself it is true with MoveDir untouched.
bool GroundNavigationComponent::UpdateMoveDirFromPath() {
    vector3df toCorner;
    if (m_query == nullptr || !m_query->GetVectorToNextCorner(m_owner->GetPosition(), toCorner)) {
        return false;
    }
    // Standing on the corner gives no direction to turn to: the agent keeps its own.
    if (toCorner.getLengthSQ() > 0.0f) {
        m_moveDir = toCorner.normalize();
    }
    return true;
}

int GroundNavigationComponent::UpdatePathProgress(CNavMeshQuery::SMoveTarget& target) {
    // A missing query counts as having no path, so an agent that is still moving is stopped in
    // that case too.
    const int result = m_query != nullptr ? m_query->UpdateProgress(m_owner->GetPosition(), target)
                                          : CNavMeshQuery::kProgressNone;
    if (result == CNavMeshQuery::kProgressNone) {
        Stop();
    } else if (target.kind == CNavMeshQuery::kTargetLink) {
        // This record lives on the stack for the length of the call. A listener that needs the
        // link later must copy the fields, not keep the pointer.
        SLinkReached reached{target.linkType, target.linkData};
        TellListeners(kMessageLinkReached, &reached);
    }
    return result;
}

// --- Mesh questions --------------------------------------------------------------------------------------

void GroundNavigationComponent::MoveOnMesh(vector3df& position, const vector3df& target) {
    if (m_query != nullptr) {
        // The first-move flag goes along as a variable because the slide both reads and clears it.
        m_query->SlideAlongMesh(GetAgentMesh(), position, target, m_firstMove);
    }
}

bool GroundNavigationComponent::FindPathNear(CZone*& zone, vector3df& from, const vector3df& to) {
    CNavMesh* mesh = MeshOf(zone);
    if (mesh == nullptr) {
        return false;
    }
    const bool reached = CNavMeshQuery::MoveAlongMesh(mesh, from, to);
    // The walk can cross into another mesh, so the zone is read back from the mesh it ended on.
    // Zone and position are updated on a false answer too, and then tell how far the walk came.
    zone = mesh->GetZone();
    return reached;
}

bool GroundNavigationComponent::IsReachable(const vector3df& from, CZone* zone, const vector3df& to) const {
    CNavMesh* mesh = MeshOf(zone);
    // Needs no query: the test runs on the mesh alone, so it also works while the scene node is
    // unloaded.
    return mesh != nullptr && CNavMeshQuery::IsStraightWalkable(mesh, from, to);
}

bool GroundNavigationComponent::IsReachableFromAgent(const vector3df& to) const {
    return IsReachable(m_owner->GetPosition(), m_owner->GetZone(), to);
}

bool GroundNavigationComponent::IsOnNavMesh(const vector3df& point) const {
    const CNavMesh* mesh = GetAgentMesh();
    vector3df nearest;
    uint8_t inside = 0;
    if (mesh == nullptr || mesh->FindNearestCell(point, nearest, inside) < 0) {
        return false;
    }
    const float dx = nearest.X - point.X;
    const float dy = nearest.Y - point.Y;
    // Height is ignored. A point 0.15 beside the mesh gives 0.0225 and counts as on it; one 0.25
    // away gives 0.0625 and does not. A point inside its cell passes without the distance test.
    return inside != 0 || dx * dx + dy * dy < kOnNavMeshDistanceSq;
}

bool GroundNavigationComponent::ProjectOnNavMesh(const vector3df& point, vector3df& out) const {
    return ProjectOnZoneNavMesh(point, m_owner->GetZone(), out);
}

bool GroundNavigationComponent::ProjectOnZoneNavMesh(const vector3df& point, const CZone* zone, vector3df& out) const {
    out = point;
    const CNavMesh* mesh = MeshOf(zone);
    if (mesh == nullptr) {
        return false;
    }
    uint8_t inside = 0;
    mesh->FindNearestCell(point, out, inside);
    // True means that the zone has a mesh, not that the point was on it; IsOnNavMesh answers that.
    return true;
}

bool GroundNavigationComponent::ProjectOnNavMeshVertical(const vector3df& point, vector3df& out) const {
    out = point;
    const CNavMesh* mesh = GetAgentMesh();
    return mesh != nullptr && mesh->FindCellUnder(point, out) >= 0;
}

bool GroundNavigationComponent::ProjectReachable(const vector3df& point, const vector3df& from, const CZone* zone,
                                                 vector3df& out) const {
    out = point;
    const CNavMesh* mesh = MeshOf(zone);
    if (mesh == nullptr) {
        return false;
    }
    vector3df fromOnMesh;
    uint8_t inside = 0;
    // The cell nearest to the start limits the second search to cells linked with it. A closer
    // cell on an unconnected part of the mesh is therefore passed over.
    const int16_t fromCell = mesh->FindNearestCell(from, fromOnMesh, inside);
    return mesh->FindNearestLinkedCell(point, out, fromCell, inside) >= 0;
}

bool GroundNavigationComponent::FindClearPoint(const vector3df& point, float radius, vector3df& out) {
    return m_query != nullptr && m_query->FindClearPoint(GetAgentMesh(), point, radius, out);
}

bool GroundNavigationComponent::RaycastGround(const vector3df& point, vector3df& hit, vector3df& normal,
                                              float height) const {
    const CLevel* level = GetLevel();
    // The ray vector is a displacement, not an end point: with the point at Z 5 and height 2 it
    // starts at 7, runs 4 down and ends at 3.
    const vector3df start(point.X, point.Y, point.Z + height);
    const bool found = level != nullptr && level->RayCast(start, vector3df(0.0f, 0.0f, -2.0f * height), hit, normal,
                                                         kGroundRayGroup, kGroundRayMask);
    // The surface under the agent chooses its footsteps.
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    // Although the method is const, it changes the owner: each probe, even one made for some other
    // point, replaces the surface. The material is that of the last hit, so it must be read before
    // another ray is cast.
    m_owner->SetGroundSurface(found && physics != nullptr ? physics->GetLastHitMaterial() : -1);
    return found;
}

// --- Facing ----------------------------------------------------------------------------------------------

void GroundNavigationComponent::SetTargetFacing(const vector3df& direction, int32_t durationMs) {
    vantor::core::matrix4 rotation;
    // A direction with nothing to face returns before any state changes, so a turn already under
    // way goes on.
    if (!FacingRotation(direction, m_planarFacing != 0, rotation)) {
        return;
    }
    // The two kinds of turn keep separate targets, Euler degrees for the rate turn and a
    // quaternion for the timed one. The state must be set together with its own target, or the
    // turn would run towards a stale one.
    if (durationMs <= 0) {
        m_targetRotation = rotation.getRotationDegrees();
        m_facingState = kFacingEuler;
        return;
    }
    QuaternionFromMatrix(m_targetQuat, rotation);
    m_facingState = kFacingTimed;
    m_facingTimeLeft = durationMs;
}

void GroundNavigationComponent::FaceDirection(const vector3df& direction, bool immediate, bool replicate) {
    const vector3df forward = m_planarFacing != 0 ? vector3df(direction.X, direction.Y, 0.0f) : direction;
    // With planar facing, (0, 0, 5) flattens to zero and ends here, before anything is turned or
    // queued.
    if (forward.getLengthSQ() == 0.0f) {
        return;
    }
    if (immediate) {
        m_owner->SetDirection(forward, kUp);
        // Ends any running turn, which would otherwise rotate the owner away from the direction
        // just set.
        m_facingState = kFacingIdle;
    } else {
        SetTargetFacing(direction, 0);
    }
    if (replicate && IsVisibleNetworkedNpc()) {
        // The parameter tells the peers how to turn: -1 at once, 0 at the turn speed, and a
        // positive value, from FaceDirectionSynced, a duration in milliseconds. The direction goes
        // out as given, not flattened.
        QueueNpcCommand(kNpcCommandFace, immediate ? -1 : 0, direction);
    }
}

void GroundNavigationComponent::FaceDirectionSynced(const vector3df& direction, int32_t durationMs) {
    SetTargetFacing(direction, durationMs);
    if (IsVisibleNetworkedNpc()) {
        QueueNpcCommand(kNpcCommandFace, durationMs, direction);
    }
}

void GroundNavigationComponent::FacePoint(const vector3df& point, bool immediate, bool replicate) {
    // A point exactly at the owner's position gives a zero direction, which FaceDirection ignores.
    FaceDirection(point - m_owner->GetPosition(), immediate, replicate);
}

void GroundNavigationComponent::SetFaceMoveDirection(bool faceMoveDirection) {
    const uint8_t value = faceMoveDirection ? 1 : 0;
    // Compared before the new value is stored, so that setting the same value again queues no
    // command. Unlike a facing, the switch is queued for a hidden NPC as well.
    const bool changed = value != m_faceMoveDirection;
    m_faceMoveDirection = value;
    if (changed && IsNetworkedNpc()) {
        QueueNpcCommand(kNpcCommandFaceMoveDirection, value, vector3df());
    }
}

// --- Replication -----------------------------------------------------------------------------------------

bool GroundNavigationComponent::IsNetworkedNpc() const {
    return IsReplicatedNpc(m_owner);
}

bool GroundNavigationComponent::IsVisibleNetworkedNpc() const {
    return IsNetworkedNpc() && m_owner->IsVisible();
}

void GroundNavigationComponent::QueueNpcCommand(int32_t command, int32_t parameter, const vector3df& direction) const {
    QueueNpcDirectionCommand(m_owner, command, parameter, direction);
}

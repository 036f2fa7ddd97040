#include "Physics/CPhysicsWorld.h"

#include "Physics/CConstraintSolver.h"
#include "Physics/CDynamicsWorld.h"
#include "Physics/StepArraysWarmUp.h"

#include "Device/DeviceOptions.h"
#include "Level/CCollisionObject.h"
#include "Level/CZone.h"
#include "Navigation/CCharacterController.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentCollisionTypesInfos.h"
#include "Objects/SColTriGroup.h"
#include "Physics/BulletVectors.h"
#include "Physics/CGameCollisionDispatcher.h"
#include "Physics/CPhysicsWorldMember.h"
#include "Physics/CRayCandidates.h"
#include "Physics/PhysicsQueryCallbacks.h"
#include "Player/THitRecord.h"

#include "bkf/DebugOutput.h"
#include "bkf/Semaphore.h"
#include "vantor/memory/VantorAlloc.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btMultimaterialTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexMaterialArray.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <mutex>

CPhysicsWorld* CPhysicsWorld::s_instance = nullptr;

namespace {

// Bodies and joints the member list holds without growing.
constexpr size_t kMemberRoom = 1024;

// The material table: one entry of friction, restitution and two pad words per surface type 0 to
// 127, and after them the entry that every other surface type uses.
constexpr int kMaterialEntryFloats = 4;
constexpr int kNamedMaterials = 128;
constexpr int kDefaultMaterialIndex = kNamedMaterials;
constexpr int kMaterialCount = kNamedMaterials + 1;
constexpr float kDefaultFriction = 0.94f;
constexpr float kDefaultRestitution = 0.9f;

// A long ray is cut into segments of at least this length, at most eight of them.
constexpr float kRaySegmentLength = 64.0f;
constexpr int kMaxRaySegments = 8;

// A sliding sphere sweeps at most this often and backs off each surface it meets by this much.
constexpr int kSlideSweeps = 5;
constexpr float kSlideBackOff = 0.01f;
// A capsule sweep's hit whose normal leans less than this out of level (about 3 degrees) is on the capsule's
// side: a wall.
constexpr float kWallNormalZ = 0.05f;

// Bullet's own allocations (worlds, pairs, manifolds, arrays) come from the engine's allocator like every other.
void* BulletAlloc(size_t size) {
    return VantorAlloc(size, vantor::memory::EMH_DEFAULT);
}

void BulletFree(void* pointer) {
    VantorFree(pointer);
}

// Bullet keeps one pair of hooks for the process; they are set before the first world allocates anything, and
// never changed again, so no block is freed by another allocator than the one that gave it.
void InstallBulletAllocator() {
    static std::once_flag installed;
    std::call_once(installed, [] { btAlignedAllocSetCustom(&BulletAlloc, &BulletFree); });
}

// The device profile's "Use physics thread", applied to the world that exists when it is set.
void SetWorldThreaded(bool threaded) {
    if (CPhysicsWorld* world = CPhysicsWorld::Get()) {
        world->SetThreaded(threaded);
    }
}

// A level mesh's shape: a multimaterial mesh that presents itself as a plain tree mesh. Bullet walks the mesh's
// tree along a ray or a sweep only for shapes of the plain type; for any other concave shape it tests every
// triangle whose box meets the query's box, which for a long shot over a floor is most of the level. The tree
// is the same and its walk reports the same triangles in the same order, so the answers do not change.
class CLevelMeshShape : public btMultimaterialTriangleMeshShape {
public:
    explicit CLevelMeshShape(btStridingMeshInterface* mesh) : btMultimaterialTriangleMeshShape(mesh, true, true) {
        m_shapeType = TRIANGLE_MESH_SHAPE_PROXYTYPE;
    }
};

// Widens the box to the object's shape at its place in the world.
void AddWorldBounds(vantor::core::aabbox3df& box, const btCollisionObject& object) {
    btVector3 min;
    btVector3 max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    box.addInternalPoint(FromBullet(min));
    box.addInternalPoint(FromBullet(max));
}

// The closest convex hit, passing over level-mesh triangles that do not face against the sweep: those whose
// normal in the collision file's winding (the mesh keeps each triangle's corners reversed) makes a product of
// more than the margin with the sweep's direction.
class CFacingConvexResultCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    static constexpr btScalar kFacingMargin = btScalar(-0.005);

    CFacingConvexResultCallback(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_direction((to - from).normalized()) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        if (result.m_localShapeInfo != nullptr && !Faces(result)) {
            return m_closestHitFraction;
        }
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    bool Faces(const btCollisionWorld::LocalConvexResult& result) const {
        const btCollisionObject* object = result.m_hitCollisionObject;
        const btCollisionShape* shape = object->getCollisionShape();
        if (!IsTriangleMesh(shape)) {
            return true;
        }
        const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
        const btStridingMeshInterface* data = mesh->getMeshInterface();
        const unsigned char* vertices = nullptr;
        const unsigned char* indices = nullptr;
        int vertexCount = 0;
        int faceCount = 0;
        int vertexStride = 0;
        int indexStride = 0;
        PHY_ScalarType vertexType = PHY_FLOAT;
        PHY_ScalarType indexType = PHY_INTEGER;
        const int part = result.m_localShapeInfo->m_shapePart;
        const int triangle = result.m_localShapeInfo->m_triangleIndex;
        data->getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType, vertexStride, &indices, indexStride,
                                               faceCount, indexType, part);
        bool faces = true;
        if (triangle >= 0 && triangle < faceCount && vertexType == PHY_FLOAT && indexType == PHY_INTEGER) {
            const auto* face = reinterpret_cast<const int*>(indices + static_cast<size_t>(triangle) * indexStride);
            btVector3 corner[3];
            for (int i = 0; i < 3; ++i) {
                const auto* v = reinterpret_cast<const float*>(vertices + static_cast<size_t>(face[i]) * vertexStride);
                corner[i] = object->getWorldTransform().getBasis() *
                            (btVector3(v[0], v[1], v[2]) * data->getScaling() * mesh->getLocalScaling());
            }
            // Reversed corners: the file's normal is the opposite of this winding's.
            const btVector3 normal = -(corner[1] - corner[0]).cross(corner[2] - corner[0]);
            const btScalar length = normal.length();
            faces = length <= btScalar(0) || normal.dot(m_direction) / length <= kFacingMargin;
        }
        data->unLockReadOnlyVertexBase(part);
        return faces;
    }

    btVector3 m_direction;
};

// Appends the triangles a mesh reports for a box to the record, in world space and in the winding of the
// collision file (the world's meshes hold it reversed).
class CTrianglesInBoxCallback : public btTriangleCallback {
public:
    CTrianglesInBoxCallback(const btTransform& transform, const SPhysicsUserData* object, const CCollisionObject* mesh,
                            STrianglesInBox& out)
        : m_transform(transform), m_object(object), m_mesh(mesh), m_out(out) {}

    void processTriangle(btVector3* triangle, int /*partId*/, int triangleIndex) override {
        const vantor::core::triangle3df world(FromBullet(m_transform * triangle[2]),
                                              FromBullet(m_transform * triangle[1]),
                                              FromBullet(m_transform * triangle[0]));
        vantor::core::vector3df normal = world.getNormal();
        if (normal.getLengthSQ() > 0.0f) {
            normal.normalize();
        }
        m_out.triangles.push_back(world);
        m_out.normals.push_back(normal);
        m_out.objects.push_back(m_object);
        m_out.materials.push_back(m_mesh != nullptr ? m_mesh->GetSurfaceType(triangleIndex) : -1);
    }

private:
    const btTransform& m_transform;
    const SPhysicsUserData* m_object;
    const CCollisionObject* m_mesh;
    STrianglesInBox& m_out;
};

} // namespace

CGameObject* GetGameObjectOfCollider(const SPhysicsUserData* userData) {
    if (userData == nullptr || userData->pointer == nullptr) {
        return nullptr;
    }
    switch (userData->kind) {
    case SPhysicsUserData::KIND_GAME_OBJECT:
        return static_cast<CGameObject*>(userData->pointer);
    case SPhysicsUserData::KIND_COLLISION_OBJECT:
        return static_cast<const CPhysicsBody*>(userData->pointer)->GetOwner();
    default:
        return nullptr;
    }
}

// The Bullet objects of a level, freed in the reverse of their making.
struct CPhysicsWorld::SBulletWorld {
    btDefaultCollisionConfiguration configuration;
    CGameCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    CConstraintSolver solver;
    CDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // What the broad phase finds along a long ray, kept for its segments (and its room for the next ray).
    CRayCandidates rayCandidates;

    static btDefaultCollisionConstructionInfo ConstructionInfo() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    SBulletWorld() : configuration(ConstructionInfo()) {
        btContactSolverInfo& solverInfo = world.getSolverInfo();
        solverInfo.m_numIterations = 3;
        solverInfo.m_splitImpulse = 1;
        solverInfo.m_erp = 1.0f;
        solverInfo.m_linearSlop = 0.0f;
        solverInfo.m_erp2 = 1.0f;
        solverInfo.m_tau = 0.01f;
        WarmUpStepArrays(world);
    }
};

// The buffers of one mesh collision object: vertices (every triangle its own three, scaled), indices
// with the file's winding reversed, the material table index of each triangle, the interface and the shape:
// a CLevelMeshShape, held by its Bullet base, as a member of the world's type may not have a type that only
// this file knows.
struct CPhysicsWorld::SMesh {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<int> materialIndices;
    std::unique_ptr<btTriangleIndexVertexMaterialArray> interface;
    std::unique_ptr<btMultimaterialTriangleMeshShape> shape;
};

// The physics worker's body: one step of the world each time the game thread raises the start signal, then the
// done signal. Signals hold at most one count, so a second start before the step begins starts no second step.
class CPhysicsWorld::CStepJob : public bkf::Runnable {
public:
    explicit CStepJob(CPhysicsWorld& physics) : m_physics(physics) {}

    void Run() override {
        while (m_running.load(std::memory_order_acquire)) {
            m_start.Wait();
            if (!m_running.load(std::memory_order_acquire)) {
                break;
            }
            // Written by the game thread before it raised the start signal, whose lock orders the two.
            m_physics.RunStep(m_elapsedMs);
            m_done.Signal();
        }
    }

    void Begin(int32_t elapsedMs) {
        m_elapsedMs = elapsedMs;
        m_start.Signal();
    }
    void WaitDone() { m_done.Wait(); }
    // Ends the loop: the worker wakes, sees the flag and returns.
    void Stop() {
        m_running.store(false, std::memory_order_release);
        m_start.Signal();
    }

private:
    CPhysicsWorld& m_physics;
    std::atomic<bool> m_running{true};
    bkf::Semaphore m_start{0, 1};
    bkf::Semaphore m_done{0, 1};
    int32_t m_elapsedMs = 0;
};

void CPhysicsWorldMember::JoinedWorld(CPhysicsWorld& physics) {
    LeftWorld();
    physics.m_members.push_back(this);
    m_physics = &physics;
}

void CPhysicsWorldMember::LeftWorld() {
    if (m_physics == nullptr) {
        return;
    }
    std::vector<CPhysicsWorldMember*>& members = m_physics->m_members;
    members.erase(std::remove(members.begin(), members.end(), this), members.end());
    m_physics = nullptr;
}

btDiscreteDynamicsWorld* CPhysicsWorldMember::AddBodyToWorld(btRigidBody* body, uint16_t group, uint16_t mask) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    btDiscreteDynamicsWorld* world = physics != nullptr ? physics->GetDynamicsWorld() : nullptr;
    if (world == nullptr || body == nullptr) {
        return nullptr;
    }
    world->addRigidBody(body, static_cast<int>(group), static_cast<int>(mask));
    JoinedWorld(*physics);
    return world;
}

void CPhysicsWorldMember::RemoveBodyFromWorld(btRigidBody* body, btDiscreteDynamicsWorld*& world) {
    CPhysicsWorld::AssertIdle();
    if (world != nullptr) {
        world->removeRigidBody(body);
    }
    world = nullptr;
    LeftWorld();
}

CPhysicsWorld::CPhysicsWorld() : m_materialTable(static_cast<size_t>(kMaterialCount * kMaterialEntryFloats)) {
    InstallBulletAllocator();
    s_instance = this;
    DeviceOptions::SetPhysicsThreadSwitch(&SetWorldThreaded);
    LoadMaterialTable(nullptr);
}

CPhysicsWorld::~CPhysicsWorld() {
    SetThreaded(false);
    DestroyWorld();
    if (s_instance == this) {
        s_instance = nullptr;
        DeviceOptions::SetPhysicsThreadSwitch(nullptr);
    }
}

void CPhysicsWorld::AssertNoStepInFlight() const {
    assert(!m_stepPending.load(std::memory_order_acquire) && "the game thread reached into the world while it steps");
}

void CPhysicsWorld::CreateWorld() {
    DestroyWorld();
    m_world = std::make_unique<SBulletWorld>();
    // Room for a level's bodies and joints: joining the world mid-game (a ragdoll's joints) takes no memory.
    m_members.reserve(kMemberRoom);
    for (std::shared_ptr<CCharacterController>& controller : m_characterControllers) {
        if (controller == nullptr) {
            controller = std::make_shared<CCharacterController>();
        }
    }
    m_timeScale = 2.0f;
    m_maxSubSteps = 4;
    m_fixedStepCount = 1;
}

void CPhysicsWorld::DestroyWorld() {
    // The worker's step must end before the world goes; a step that was not begun has nothing left to step.
    m_stepDue = false;
    WaitStep();
    // Bodies that outlive the world are taken out of it while it still exists, and so told it is gone.
    const std::vector<CPhysicsWorldMember*> members = std::move(m_members);
    m_members.clear();
    for (CPhysicsWorldMember* member : members) {
        member->m_physics = nullptr;
        member->RemoveFromWorld();
    }
    for (std::unique_ptr<CCollisionObject>& object : m_meshObjects) {
        if (CCollisionComponent* component = object->GetComponent()) {
            component->ForgetBody(object.get());
        }
        object->RemoveFromWorld();
    }
    m_meshObjects.clear();
    m_meshes.clear();
    m_world.reset();
    m_lastHitUserData = nullptr;
    m_lastHitObject = nullptr;
    m_lastHitMaterial = -1;
    // The surface type list belongs to the level's object library, which goes with the level; the table keeps
    // its copy of the values.
    m_surfaceTypes = nullptr;
}

std::shared_ptr<CCharacterController> CPhysicsWorld::ClaimCharacterController(ECharacterSlot slot) {
    if (slot < 0 || slot >= kCharacterControllerCount) {
        return nullptr;
    }
    std::shared_ptr<CCharacterController>& controller = m_characterControllers[static_cast<size_t>(slot)];
    // Held when a holder keeps a pointer beside the world's own.
    if (controller == nullptr || controller.use_count() > 1) {
        return nullptr;
    }
    // Nothing of the previous holder's motion, tuning or modes carries over to the next.
    *controller = CCharacterController();
    return controller;
}

CCharacterController* CPhysicsWorld::GetCharacterController(int slot) const {
    if (slot < 0 || slot >= kCharacterControllerCount) {
        return nullptr;
    }
    return m_characterControllers[static_cast<size_t>(slot)].get();
}

bool CPhysicsWorld::HasWorld() const {
    return m_world != nullptr;
}

btCollisionWorld* CPhysicsWorld::GetCollisionWorld() const {
    AssertNoStepInFlight();
    return m_world != nullptr ? &m_world->world : nullptr;
}

void CPhysicsWorld::GetWorldBounds(vantor::core::aabbox3df& box) const {
    const btCollisionWorld* world = GetCollisionWorld();
    if (world == nullptr) {
        return;
    }
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btVector3 minimum;
        btVector3 maximum;
        objects[i]->getCollisionShape()->getAabb(objects[i]->getWorldTransform(), minimum, maximum);
        box.addInternalPoint({minimum.x(), minimum.y(), minimum.z()});
        box.addInternalPoint({maximum.x(), maximum.y(), maximum.z()});
    }
}

btDiscreteDynamicsWorld* CPhysicsWorld::GetDynamicsWorld() const {
    AssertNoStepInFlight();
    return m_world != nullptr ? &m_world->world : nullptr;
}

void CPhysicsWorld::LoadMaterialTable(const CComponentCollisionTypesInfos* types) {
    for (int entry = 0; entry < kMaterialCount; ++entry) {
        float* material = &m_materialTable[static_cast<size_t>(entry * kMaterialEntryFloats)];
        material[0] = kDefaultFriction;
        material[1] = kDefaultRestitution;
    }
    m_surfaceTypes = types;
    if (types == nullptr) {
        return;
    }
    for (const CContainerTypeInfo& type : types->types) {
        // Surface types are bytes of the collision files; an id outside them names no triangle.
        if (type.type < 0 || type.type >= kNamedMaterials) {
            continue;
        }
        float* material = &m_materialTable[static_cast<size_t>(type.type * kMaterialEntryFloats)];
        material[0] = type.friction;
        material[1] = type.restitution;
    }
}

void CPhysicsWorld::GetMaterialFlag(int32_t position, bool skip, bool* out) const {
    if (skip || out == nullptr || m_surfaceTypes == nullptr || position < 0 ||
        static_cast<size_t>(position) >= m_surfaceTypes->types.size()) {
        return;
    }
    *out = m_surfaceTypes->types[static_cast<size_t>(position)].flag;
}

void CPhysicsWorld::SetGravity(const vantor::core::vector3df& gravity) {
    AssertNoStepInFlight();
    if (m_world != nullptr) {
        m_world->world.setGravity(ToBullet(gravity));
    }
}

vantor::core::vector3df CPhysicsWorld::GetGravity() const {
    AssertNoStepInFlight();
    return m_world != nullptr ? FromBullet(m_world->world.getGravity()) : vantor::core::vector3df();
}

void CPhysicsWorld::SetTimeScale(float scale) {
    if (std::isfinite(scale)) {
        m_timeScale = std::max(scale, 0.0f);
    }
}

void CPhysicsWorld::StepSimulation(int32_t elapsedMs) {
    AssertNoStepInFlight();
    RunStep(elapsedMs);
}

void CPhysicsWorld::RunStep(int32_t elapsedMs) {
    if (m_world == nullptr) {
        return;
    }
    const float dt = m_timeScale * static_cast<float>(elapsedMs) * 0.001f;
    m_world->world.stepSimulation(dt, m_maxSubSteps, static_cast<float>(m_fixedStepCount) / 60.0f);
    m_world->dispatcher.DispatchContacts();
}

void CPhysicsWorld::ScheduleStep(int32_t elapsedMs) {
    m_dueStepMs = elapsedMs;
    m_stepDue = true;
}

void CPhysicsWorld::BeginStep() {
    if (m_stepJob == nullptr || !m_stepDue || IsStepPending()) {
        return;
    }
    m_stepDue = false;
    m_stepPending.store(true, std::memory_order_release);
    m_stepJob->Begin(m_dueStepMs);
}

void CPhysicsWorld::WaitStep() {
    if (IsStepPending()) {
        m_stepJob->WaitDone();
        m_stepPending.store(false, std::memory_order_release);
    }
    if (m_stepDue) {
        m_stepDue = false;
        RunStep(m_dueStepMs);
    }
}

void CPhysicsWorld::SetThreaded(bool threaded) {
    if (threaded && m_stepJob == nullptr) {
        m_stepJob = std::make_unique<CStepJob>(*this);
        if (!m_workerThread.Start(m_stepJob.get(), bkf::Thread::kDefaultPriority)) {
            // No thread to be had: the world goes on stepping on the game thread.
            bkf::Printf("[physics] the worker thread could not start; the world steps on the game thread");
            m_stepJob.reset();
            return;
        }
        bkf::Printf("[physics] the world steps on its worker thread");
    } else if (!threaded && m_stepJob != nullptr) {
        WaitStep();
        m_stepJob->Stop();
        m_workerThread.Join();
        m_stepJob.reset();
    }
}

void CPhysicsWorld::OptimizeBroadphase() {
    AssertNoStepInFlight();
    if (m_world != nullptr) {
        m_world->broadphase.optimize();
    }
}

// --- Level meshes ----------------------------------------------------------------------------------

void CPhysicsWorld::CreateMeshCollisionObject(CCollisionComponent* component) {
    AssertNoStepInFlight();
    if (component == nullptr || m_world == nullptr) {
        return;
    }
    for (const SColTriGroup& group : component->GetTriangleGroups()) {
        const auto total = static_cast<int32_t>(group.triangles.size());
        const int32_t shootThrough = group.shootThroughCount;
        AddMesh(component, group, false, total - shootThrough);
        AddMesh(component, group, true, shootThrough);
    }
}

void CPhysicsWorld::AddMesh(CCollisionComponent* component, const SColTriGroup& group, bool shootThrough,
                            int32_t count) {
    if (count <= 0) {
        return;
    }
    CGameObject* owner = component->GetOwner();
    const vantor::core::vector3df& scale = owner->GetScale();
    auto mesh = std::make_unique<SMesh>();
    mesh->vertices.reserve(static_cast<size_t>(count) * 12);
    mesh->indices.reserve(static_cast<size_t>(count) * 3);
    mesh->materialIndices.reserve(static_cast<size_t>(count));
    std::vector<int32_t> surfaceTypes;
    surfaceTypes.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < group.triangles.size(); ++i) {
        const int32_t surface = group.surfaceTypes[i];
        if (IsShootThroughMaterial(surface) != shootThrough) {
            continue;
        }
        const int t = static_cast<int>(surfaceTypes.size());
        surfaceTypes.push_back(surface);
        // A surface type without an entry of its own uses the default entry, never memory past the table.
        mesh->materialIndices.push_back(surface >= 0 && surface < kNamedMaterials ? surface : kDefaultMaterialIndex);
        const vantor::core::triangle3df& triangle = group.triangles[i];
        for (const vantor::core::vector3df* corner : {&triangle.pointA, &triangle.pointB, &triangle.pointC}) {
            mesh->vertices.insert(mesh->vertices.end(),
                                  {corner->X * scale.X, corner->Y * scale.Y, corner->Z * scale.Z, btScalar(0)});
        }
        mesh->indices.insert(mesh->indices.end(), {3 * t + 2, 3 * t + 1, 3 * t});
    }
    mesh->interface = std::make_unique<btTriangleIndexVertexMaterialArray>(
        count, mesh->indices.data(), 3 * static_cast<int>(sizeof(int)), 3 * count, mesh->vertices.data(),
        kMaterialEntryFloats * static_cast<int>(sizeof(btScalar)), kMaterialCount,
        reinterpret_cast<unsigned char*>(m_materialTable.data()),
        kMaterialEntryFloats * static_cast<int>(sizeof(float)), mesh->materialIndices.data(),
        static_cast<int>(sizeof(int)));
    mesh->shape = std::make_unique<CLevelMeshShape>(mesh->interface.get());

    vantor::core::quaternion rotation;
    owner->GetRotationQuat(rotation);
    btTransform transform(ToBullet(rotation), ToBullet(owner->GetPosition()));
    auto bulletObject = std::make_unique<btCollisionObject>();
    bulletObject->setCollisionShape(mesh->shape.get());
    bulletObject->setWorldTransform(transform);
    const bool isStatic = component->IsStatic();
    bulletObject->setCollisionFlags(isStatic ? btCollisionObject::CF_STATIC_OBJECT
                                             : btCollisionObject::CF_KINEMATIC_OBJECT);
    bulletObject->setActivationState(DISABLE_DEACTIVATION);

    auto object = std::make_unique<CCollisionObject>(&m_world->world, std::move(bulletObject));
    uint16_t groupBits = shootThrough ? kShootThroughGroup : (isStatic ? kStaticMeshGroup : kMovableMeshGroup);
    uint16_t mask = kMeshMask;
    if (component->HasOwnCollisionFilter()) {
        groupBits = component->GetOwnCollisionGroup();
        mask = component->GetOwnCollisionMask();
    }
    object->SetGroupAndMask(groupBits, mask, false);
    object->SetOwner(owner);
    object->SetNodeName(vantor::core::stringc(group.name));
    object->SetSurfaceTypes(std::move(surfaceTypes));
    object->SetComponent(component);
    object->AddToWorld();
    CCollisionObject* added = object.get();
    m_meshes.push_back(std::move(mesh));
    m_meshObjects.push_back(std::move(object));
    component->AddBody(added);
}

// --- Queries ---------------------------------------------------------------------------------------

void CPhysicsWorld::RecordLastHit(const btCollisionObject* object, int32_t material) {
    m_lastHitUserData = UserDataOf(object);
    m_lastHitObject = GetGameObjectOfCollider(m_lastHitUserData);
    m_lastHitMaterial = material >= 0 ? material : BodyMaterialOf(object);
}

bool CPhysicsWorld::RayTestClosest(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                                   vantor::core::vector3df* point, vantor::core::vector3df* normal, THitRecord* record,
                                   uint16_t group, uint16_t mask, CGameObject* const* ignore) {
    AssertNoStepInFlight();
    m_lastHitUserData = nullptr;
    m_lastHitObject = nullptr;
    m_lastHitMaterial = -1;
    m_lastRaySegments = 0;
    if (record != nullptr) {
        record->object = nullptr;
    }
    if (m_world == nullptr) {
        return false;
    }
    const btVector3 start = ToBullet(from);
    const btVector3 end = ToBullet(to);
    const btScalar length = (end - start).length();
    int segments = 1;
    if (length * length > kRaySegmentLength * kRaySegmentLength) {
        segments = std::clamp(static_cast<int>(std::floor(length / kRaySegmentLength)), 1, kMaxRaySegments);
    }
    // The broad phase is asked once for the whole ray; each segment tests what it found.
    if (segments > 1) {
        m_world->rayCandidates.Gather(m_world->broadphase, start, end);
    }
    for (int segment = 0; segment < segments; ++segment) {
        const btVector3 a = start.lerp(end, btScalar(segment) / btScalar(segments));
        const btVector3 b = start.lerp(end, btScalar(segment + 1) / btScalar(segments));
        if (segments > 1 && !m_world->rayCandidates.AnyBoxMeets(a, b)) {
            ++m_lastRaySegments;
            continue;
        }
        CClosestRayResultCallback callback(a, b, group, mask, ignore);
        callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        if (segments > 1) {
            m_world->rayCandidates.TestSegment(a, b, callback);
        } else {
            m_world->world.rayTest(a, b, callback);
        }
        ++m_lastRaySegments;
        if (!callback.hasHit()) {
            continue;
        }
        RecordLastHit(callback.m_collisionObject, callback.m_material);
        if (record != nullptr) {
            record->object = m_lastHitObject;
            record->point = FromBullet(callback.m_hitPointWorld);
        } else {
            if (point != nullptr) {
                *point = FromBullet(callback.m_hitPointWorld);
            }
            if (normal != nullptr) {
                *normal = FromBullet(callback.m_hitNormalWorld);
            }
        }
        return true;
    }
    return false;
}

bool CPhysicsWorld::RayTest(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                            vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group,
                            uint16_t mask, CGameObject* const* ignore) {
    return RayTestClosest(from, to, &point, &normal, nullptr, group, mask, ignore);
}

bool CPhysicsWorld::RayTestHit(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                               THitRecord& record, uint16_t group, uint16_t mask, CGameObject* const* ignore) {
    return RayTestClosest(from, to, nullptr, nullptr, &record, group, mask, ignore);
}

bool CPhysicsWorld::RayTestAll(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                               std::vector<TRayHitPoint>& hits, uint16_t group, uint16_t mask) {
    AssertNoStepInFlight();
    if (m_world == nullptr) {
        return false;
    }
    CAllHitsRayResultCallback callback(ToBullet(from), ToBullet(to), group, mask);
    m_world->world.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
    if (!callback.hasHit()) {
        return false;
    }
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i) {
        TRayHitPoint hit;
        hit.object = GetGameObjectOfCollider(UserDataOf(callback.m_collisionObjects[i]));
        hit.point = FromBullet(callback.m_hitPointWorld[i]);
        hit.normal = FromBullet(callback.m_hitNormalWorld[i]);
        hit.fraction = callback.m_hitFractions[i];
        hits.push_back(hit);
        RecordLastHit(callback.m_collisionObjects[i], callback.m_materials[static_cast<size_t>(i)]);
    }
    return true;
}

bool CPhysicsWorld::SweepConvex(const btConvexShape& shape, const vantor::core::vector3df& from,
                                const vantor::core::vector3df& to, CClosestConvexResultCallback& callback) const {
    const btTransform start(btQuaternion::getIdentity(), ToBullet(from));
    const btTransform end(btQuaternion::getIdentity(), ToBullet(to));
    m_world->world.convexSweepTest(&shape, start, end, callback,
                                   m_world->world.getDispatchInfo().m_allowedCcdPenetration);
    return callback.hasHit() && callback.m_closestHitFraction < btScalar(1);
}

bool CPhysicsWorld::SphereSweepTest(float radius, const vantor::core::vector3df& from,
                                    const vantor::core::vector3df& to, vantor::core::vector3df& point,
                                    vantor::core::vector3df& normal, float& fraction, CGameObject*& object,
                                    uint16_t group, uint16_t mask, CGameObject* const* ignore) {
    AssertNoStepInFlight();
    if (m_world == nullptr) {
        return false;
    }
    btSphereShape sphere(radius);
    CClosestConvexResultCallback callback(ToBullet(from), ToBullet(to), group, mask, ignore);
    if (!SweepConvex(sphere, from, to, callback)) {
        return false;
    }
    RecordLastHit(callback.m_hitCollisionObject, callback.m_material);
    point = FromBullet(callback.m_hitPointWorld);
    normal = FromBullet(callback.m_hitNormalWorld);
    fraction = callback.m_closestHitFraction;
    object = m_lastHitObject;
    return true;
}

bool CPhysicsWorld::SphereSweepSlide(float radius, const vantor::core::vector3df& from,
                                     const vantor::core::vector3df& to, vantor::core::vector3df& end,
                                     vantor::core::vector3df& firstNormal, CGameObject*& firstObject, uint16_t group,
                                     uint16_t mask) {
    AssertNoStepInFlight();
    using vantor::core::vector3df;
    vector3df a = from;
    vector3df b = to;
    if (m_world == nullptr) {
        end = b;
        return false;
    }
    btSphereShape sphere(radius);
    for (int hit = 0; hit < kSlideSweeps; ++hit) {
        CClosestConvexResultCallback callback(ToBullet(a), ToBullet(b), group, mask);
        if (!SweepConvex(sphere, a, b, callback)) {
            end = b;
            return hit > 0;
        }
        const vector3df n = FromBullet(callback.m_hitNormalWorld);
        // Back off the surface, then project the rest of the motion onto the contact plane.
        a = a + (b - a) * callback.m_closestHitFraction + n * kSlideBackOff;
        b = b + n * n.dotProduct(a - b);
        if (hit == 0) {
            firstNormal = n;
            firstObject = GetGameObjectOfCollider(UserDataOf(callback.m_hitCollisionObject));
        }
    }
    end = a;
    return true;
}

bool CPhysicsWorld::ConvexSweepWithMaterial(float radius, float cylinderHeight, const vantor::core::vector3df& from,
                                            const vantor::core::vector3df& to, vantor::core::vector3df& point,
                                            vantor::core::vector3df& normal, int32_t& material, float& fraction,
                                            uint16_t group, uint16_t mask) {
    AssertNoStepInFlight();
    if (m_world == nullptr) {
        return false;
    }
    btCapsuleShapeZ capsule(radius, cylinderHeight);
    CClosestConvexResultCallback callback(ToBullet(from), ToBullet(to), group, mask);
    if (!SweepConvex(capsule, from, to, callback)) {
        return false;
    }
    point = FromBullet(callback.m_hitPointWorld);
    normal = FromBullet(callback.m_hitNormalWorld);
    material = callback.m_material;
    fraction = callback.m_closestHitFraction;
    return true;
}

bool CPhysicsWorld::ConvexSweepCollect(float radius, float cylinderHeight, const vantor::core::vector3df& from,
                                       const vantor::core::vector3df& motion, vantor::core::vector3df& end,
                                       float& distance, vantor::core::vector3df& lastPoint,
                                       vantor::core::vector3df& lastNormal, std::vector<CGameObject*>& touched,
                                       uint16_t group, uint16_t mask, int iterations, float skin) {
    AssertNoStepInFlight();
    using vantor::core::vector3df;
    vector3df s = from;
    vector3df e = from + motion;
    distance = 0.0f;
    if (m_world == nullptr) {
        end = e;
        lastNormal = vector3df();
        return true;
    }
    btCapsuleShapeZ capsule(radius, cylinderHeight);
    // Bullet reports a hit once the capsule is as deep in the surface as its allowed penetration. A hit on the
    // capsule's side (a wall: the normal about level) backs off by that depth too, so that the capsule never
    // ends inside a wall; hits under or over it (floors, the edges of steps it rides over) keep the skin alone.
    const float penetration = m_world->world.getDispatchInfo().m_allowedCcdPenetration;
    for (int i = 0; i < iterations; ++i) {
        CClosestConvexResultCallback callback(ToBullet(s), ToBullet(e), group, mask);
        if (!SweepConvex(capsule, s, e, callback)) {
            distance += (e - s).getLength();
            lastNormal = vector3df();
            end = e;
            return true;
        }
        const vector3df n = FromBullet(callback.m_hitNormalWorld);
        lastPoint = FromBullet(callback.m_hitPointWorld);
        lastNormal = n;
        if (CGameObject* object = GetGameObjectOfCollider(UserDataOf(callback.m_hitCollisionObject))) {
            touched.push_back(object);
        }
        const float backOff = std::fabs(n.Z) < kWallNormalZ ? skin + penetration : skin;
        const vector3df moved = (e - s) * callback.m_closestHitFraction + n * backOff;
        s += moved;
        distance += moved.getLength();
        e += n * n.dotProduct(s - e);
    }
    end = s;
    return false;
}

bool CPhysicsWorld::ConvexSweepFacing(float radius, float cylinderHeight, const vantor::core::vector3df& from,
                                      const vantor::core::vector3df& to, vantor::core::vector3df& point,
                                      vantor::core::vector3df& normal, float& fraction, uint16_t group,
                                      uint16_t mask) const {
    AssertNoStepInFlight();
    if (m_world == nullptr || from == to) {
        return false;
    }
    btCapsuleShapeZ capsule(radius, cylinderHeight);
    const btTransform start(btQuaternion::getIdentity(), ToBullet(from));
    const btTransform end(btQuaternion::getIdentity(), ToBullet(to));
    CFacingConvexResultCallback callback(start.getOrigin(), end.getOrigin());
    callback.m_collisionFilterGroup = group;
    callback.m_collisionFilterMask = mask;
    m_world->world.convexSweepTest(&capsule, start, end, callback, btScalar(0));
    if (!callback.hasHit() || callback.m_closestHitFraction >= btScalar(1)) {
        return false;
    }
    point = FromBullet(callback.m_hitPointWorld);
    normal = FromBullet(callback.m_hitNormalWorld);
    fraction = callback.m_closestHitFraction;
    return true;
}

bool CPhysicsWorld::ContactTestWithMaterial(btCollisionObject* object, std::vector<SContactPoint>& contacts) {
    AssertNoStepInFlight();
    if (m_world == nullptr || object == nullptr) {
        return false;
    }
    CSimpleContactWithMaterialResultCallBack callback(object, contacts);
    m_world->world.contactTest(object, callback);
    return false;
}

void CPhysicsWorld::CollectMeshTriangles(STrianglesInBox& out, const vantor::core::aabbox3df& box, uint16_t group,
                                         uint16_t mask) const {
    AssertNoStepInFlight();
    out.clear();
    if (m_world == nullptr || box.isEmpty()) {
        return;
    }
    const btCollisionObjectArray& objects = m_world->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* object = objects[i];
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (proxy == nullptr || (proxy->m_collisionFilterGroup & mask) == 0 ||
            (proxy->m_collisionFilterMask & group) == 0 || !IsTriangleMesh(object->getCollisionShape())) {
            continue;
        }
        // The box in the mesh's own frame: the local box around the world box's eight corners.
        const btTransform& transform = object->getWorldTransform();
        const btTransform inverse = transform.inverse();
        btVector3 localMin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 localMax = -localMin;
        for (int corner = 0; corner < 8; ++corner) {
            const btVector3 point = inverse * btVector3((corner & 1) != 0 ? box.MaxEdge.X : box.MinEdge.X,
                                                        (corner & 2) != 0 ? box.MaxEdge.Y : box.MinEdge.Y,
                                                        (corner & 4) != 0 ? box.MaxEdge.Z : box.MinEdge.Z);
            localMin.setMin(point);
            localMax.setMax(point);
        }
        CTrianglesInBoxCallback callback(transform, UserDataOf(object), LevelMeshOf(object), out);
        static_cast<const btConcaveShape*>(object->getCollisionShape())->processAllTriangles(&callback, localMin,
                                                                                             localMax);
    }
}

namespace {

// Up to six corners: a triangle cut by three planes.
using ClipPolygon = std::array<vantor::core::vector3df, 8>;

// Keeps the part of the polygon where normal · (p − origin) ≥ 0 (Sutherland–Hodgman against one plane).
int ClipPolygonByPlane(const ClipPolygon& in, int count, const vantor::core::vector3df& origin,
                       const vantor::core::vector3df& normal, ClipPolygon& out) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const vantor::core::vector3df& a = in[static_cast<size_t>(i)];
        const vantor::core::vector3df& b = in[static_cast<size_t>((i + 1) % count)];
        const float da = normal.dotProduct(a - origin);
        const float db = normal.dotProduct(b - origin);
        if (da >= 0.0f) {
            out[static_cast<size_t>(written++)] = a;
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            out[static_cast<size_t>(written++)] = a + (b - a) * (da / (da - db));
        }
    }
    return written;
}

// Whether every corner lies beyond the margin on one side of the plane through origin.
bool WhollyOnOneSide(const vantor::core::triangle3df& triangle, const vantor::core::vector3df& origin,
                     const vantor::core::vector3df& normal) {
    constexpr float kMargin = 0.01f;
    const float a = normal.dotProduct(triangle.pointA - origin);
    const float b = normal.dotProduct(triangle.pointB - origin);
    const float c = normal.dotProduct(triangle.pointC - origin);
    return (a > kMargin && b > kMargin && c > kMargin) || (a < -kMargin && b < -kMargin && c < -kMargin);
}

} // namespace

bool CPhysicsWorld::IntersectTriangles(const vantor::core::triangle3df& first, const vantor::core::triangle3df& second,
                                       std::vector<vantor::core::vector3df>& out) {
    vantor::core::vector3df firstNormal = first.getNormal();
    vantor::core::vector3df secondNormal = second.getNormal();
    if (firstNormal.getLengthSQ() <= 0.0f || secondNormal.getLengthSQ() <= 0.0f) {
        return false;
    }
    firstNormal.normalize();
    secondNormal.normalize();
    if (WhollyOnOneSide(second, first.pointA, firstNormal) || WhollyOnOneSide(first, second.pointA, secondNormal)) {
        return false;
    }
    ClipPolygon polygon{second.pointA, second.pointB, second.pointC};
    ClipPolygon clipped;
    int count = 3;
    const vantor::core::vector3df corners[3] = {first.pointA, first.pointB, first.pointC};
    for (int edge = 0; edge < 3 && count > 0; ++edge) {
        const vantor::core::vector3df& from = corners[edge];
        const vantor::core::vector3df& to = corners[(edge + 1) % 3];
        // The normal of the triangle's own winding turns every edge inwards.
        count = ClipPolygonByPlane(polygon, count, from, firstNormal.crossProduct(to - from), clipped);
        polygon = clipped;
    }
    out.insert(out.end(), polygon.begin(), polygon.begin() + count);
    return count > 0;
}

void CPhysicsWorld::ExpandBoundsByMeshes(vantor::core::aabbox3df& box) const {
    AssertNoStepInFlight();
    for (const std::unique_ptr<CCollisionObject>& mesh : m_meshObjects) {
        AddWorldBounds(box, *mesh->GetBulletObject());
    }
}

void CPhysicsWorld::ExpandBoundsByZoneMeshes(vantor::core::aabbox3df& box, int32_t zoneId) const {
    AssertNoStepInFlight();
    for (const std::unique_ptr<CCollisionObject>& mesh : m_meshObjects) {
        const CGameObject* owner = mesh->GetOwner();
        if (owner == nullptr || owner->GetZone() == nullptr || owner->GetZone()->GetId() != zoneId) {
            continue;
        }
        AddWorldBounds(box, *mesh->GetBulletObject());
    }
}

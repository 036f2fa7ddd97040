#pragma once

#include "Physics/SPhysicsUserData.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/triangle3d.h"
#include "vantor/core/vector3d.h"

#include "bkf/Thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionWorld;
class btConvexShape;
class btDiscreteDynamicsWorld;
class CCollisionComponent;
class CCharacterController;
class CClosestConvexResultCallback;
class CCollisionObject;
class CComponentCollisionTypesInfos;
class CGameObject;
class CPhysicsWorldMember;
struct THitRecord;

// Where a ray of RayTestAll met something.
struct TRayHitPoint {
    CGameObject* object = nullptr;
    vantor::core::vector3df point;
    vantor::core::vector3df normal;
    float fraction = 0.0f;
};

// The triangles of CollectMeshTriangles, in world space, in four parallel lists: the corners (in the winding
// of the collision file), the unit normal of that winding, the user record of the collision object and the
// triangle's surface type (-1 when its object is no level mesh).
struct STrianglesInBox {
    std::vector<vantor::core::triangle3df> triangles;
    std::vector<vantor::core::vector3df> normals;
    std::vector<const SPhysicsUserData*> objects;
    std::vector<int32_t> materials;

    void clear() {
        triangles.clear();
        normals.clear();
        objects.clear();
        materials.clear();
    }
};

// One contact of ContactTestWithMaterial, on the other object.
struct SContactPoint {
    vantor::core::vector3df position;
    vantor::core::vector3df normal;
    float distance = 0.0f;
    // The surface type of the mesh triangle touched, -1 when it was no level mesh.
    int32_t material = -1;
    const SPhysicsUserData* userData = nullptr;
};

// The one physics world on Bullet. The object lives as long as the application; CreateWorld and
// DestroyWorld build and free the Bullet side for every level. It owns the level's mesh collision
// objects (built from the objects' ".col" files), answers the game's ray, sweep and contact queries
// with a 16-bit collision group and mask (an object is considered when its group shares a bit with the
// query's mask and the query's group with its mask) and remembers what the last closest query hit.
// Its constructor publishes it through Get(); destroying it clears that pointer.
//
// Game thread only; the step may run on the physics worker while no object updates. Between BeginStep and
// WaitStep the game thread leaves the Bullet world, its bodies and the objects' touching lists alone: every
// entry that touches them asserts so.
class CPhysicsWorld {
public:
    // Surface types 18 and 19 are triangles that shots pass through.
    static constexpr int32_t kShootThroughMaterialA = 18;
    static constexpr int32_t kShootThroughMaterialB = 19;
    // Groups and mask of the level meshes; a collision component may give its own pair.
    static constexpr uint16_t kStaticMeshGroup = 0x0002;
    static constexpr uint16_t kMovableMeshGroup = 0x0020;
    static constexpr uint16_t kShootThroughGroup = 0x0800;
    static constexpr uint16_t kMeshMask = 0xF7D9;
    // The worker's stack: Bullet's convex penetration solver alone keeps about 14 KB on it.
    static constexpr uint32_t kWorkerStackBytes = 256 * 1024;

    CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    // Frees the level's world.
    virtual ~CPhysicsWorld();

    static CPhysicsWorld* Get() { return s_instance; }
    // Stops the program (in builds with assertions) when the game thread reaches into the world while the worker
    // steps it.
    void AssertNoStepInFlight() const;
    // The same for the running world, from bodies and objects that reach it without holding it.
    static void AssertIdle() {
        if (const CPhysicsWorld* physics = Get()) {
            physics->AssertNoStepInFlight();
        }
    }

    // --- The level's world -------------------------------------------------------------------------

    // Frees the previous level's world, then builds an empty one.
    void CreateWorld();
    // Takes every mesh collision object out of the world and frees it (telling its collision component),
    // then the meshes and the Bullet world. The material table survives.
    void DestroyWorld();
    bool HasWorld() const;
    btCollisionWorld* GetCollisionWorld() const;
    // Grows the box by the bounding box of every collision object the world holds; without a world, nothing.
    void GetWorldBounds(vantor::core::aabbox3df& box) const;
    // The same world as a dynamics world, for rigid bodies; null without a world.
    btDiscreteDynamicsWorld* GetDynamicsWorld() const;
    // Fills the friction and restitution of each surface type from the object library's list (template
    // 4527, type id 26); types the list does not name keep friction 0.94 and restitution 0.9.
    // The list is kept (it is the object library's) for GetMaterialFlag.
    void LoadMaterialTable(const CComponentCollisionTypesInfos* types);
    // Writes the flag of the surface type list's entry at the position into out when the position names an
    // entry and skip is false; leaves out as it was otherwise.
    void GetMaterialFlag(int32_t position, bool skip, bool* out) const;
    void SetGravity(const vantor::core::vector3df& gravity);
    vantor::core::vector3df GetGravity() const;
    static bool IsShootThroughMaterial(int32_t material) {
        return material == kShootThroughMaterialA || material == kShootThroughMaterialB;
    }
    // One step for a frame of elapsedMs: the world advances time scale x elapsed time in fixed steps of
    // 1/60 s, at most four, then every contact between two game objects makes each touch the other.
    void StepSimulation(int32_t elapsedMs);
    // Rebuilds the broad phase's trees from the boxes they hold now. Built one object at a time while a
    // level loads, they are deeper than they need be and every ray and sweep walks them; the loading
    // screen calls this once everything is in. Queries answer the same, only sooner.
    void OptimizeBroadphase();
    float GetTimeScale() const { return m_timeScale; }
    // A level script's factor: a value that is no number or infinite changes nothing, one below 0 stops time.
    void SetTimeScale(float scale);

    // The frame's step when the physics worker runs it: the game-play update schedules it with the frame's
    // elapsed time, and the level begins it on the worker when the frame starts drawing (BeginStep). A step
    // that was never begun (a frame that did not draw) runs at the next WaitStep on the calling thread, so
    // the worker loses no frame's step.
    void ScheduleStep(int32_t elapsedMs);
    bool IsStepDue() const { return m_stepDue; }
    // With the worker and a step scheduled: starts it on the worker and returns at once; the game thread
    // leaves the world alone until WaitStep. Nothing otherwise, and nothing while a step is pending.
    void BeginStep();
    // Returns once no step is pending or due (at once without a worker or a step).
    virtual void WaitStep();
    bool IsStepPending() const { return m_stepPending.load(std::memory_order_acquire); }
    // Starts or stops the physics worker thread that runs the steps (the device profile's "Use physics
    // thread"). Stopping waits for a pending step first. With the worker the game-play update does not
    // step the world itself: the level begins the step when the frame starts drawing.
    virtual void SetThreaded(bool threaded);
    bool IsThreaded() const { return m_stepJob != nullptr; }

    // --- Level meshes ------------------------------------------------------------------------------

    // Turns every triangle group of the component into at most two collision objects (its ordinary and
    // its shoot-through triangles), scaled by the owner's scale and placed at its position and rotation,
    // static or kinematic by the data's static flag, with the component's own group and mask when it set
    // them. Each joins the world, is listed here and is handed to the component (AddBody).
    void CreateMeshCollisionObject(CCollisionComponent* component);
    const std::vector<std::unique_ptr<CCollisionObject>>& GetMeshCollisionObjects() const { return m_meshObjects; }
    // Widens the box to hold the world bounds of every mesh collision object.
    void ExpandBoundsByMeshes(vantor::core::aabbox3df& box) const;
    // The same for the mesh collision objects whose owner lies in the zone with the id.
    void ExpandBoundsByZoneMeshes(vantor::core::aabbox3df& box, int32_t zoneId) const;

    // --- Character controllers ---------------------------------------------------------------------

    // The world's two movers, made by the first CreateWorld and kept across levels: the player's and the
    // player mech's. A holder takes one by claiming its slot and gets it fresh (as a new mover); the slot
    // stays its holder's while the holder keeps the pointer, and a second claimant gets null (two player
    // objects that exist at once, as at a restart, must not share one mover's motion). The holder's pointer
    // keeps the mover alive even when the world goes first. Null before the first CreateWorld.
    enum ECharacterSlot : int { kPlayerController = 0, kPlayerMechController = 1, kCharacterControllerCount = 2 };
    std::shared_ptr<CCharacterController> ClaimCharacterController(ECharacterSlot slot);
    // The slot's mover whether held or not (null before the first CreateWorld or for a slot out of range).
    CCharacterController* GetCharacterController(int slot) const;

    // --- Queries -----------------------------------------------------------------------------------

    // The closest hit between two points, facing triangles only; sets the last-hit record (a body hit off the
    // level meshes gets its surface type from its group). Objects of the ignore list (null-terminated, may be
    // null) are passed through. A ray longer than 64 is cut into floor(length / 64) equal segments, at most
    // eight, tested in order until one hits. With a record, the object hit (null without a hit) and the point
    // go into it and point and normal are left alone; without one, point and normal are written (each when
    // given).
    bool RayTestClosest(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                        vantor::core::vector3df* point, vantor::core::vector3df* normal, THitRecord* record,
                        uint16_t group, uint16_t mask, CGameObject* const* ignore = nullptr);
    // RayTestClosest with a record only.
    bool RayTestHit(const vantor::core::vector3df& from, const vantor::core::vector3df& to, THitRecord& record,
                    uint16_t group, uint16_t mask, CGameObject* const* ignore = nullptr);
    // The segments the last closest ray tested before it hit or ended.
    int GetLastRaySegments() const { return m_lastRaySegments; }
    // RayTestClosest without a record.
    bool RayTest(const vantor::core::vector3df& from, const vantor::core::vector3df& to, vantor::core::vector3df& point,
                 vantor::core::vector3df& normal, uint16_t group, uint16_t mask, CGameObject* const* ignore = nullptr);
    // Every hit between two points, appended in Bullet's order; the last-hit record becomes the last one.
    bool RayTestAll(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                    std::vector<TRayHitPoint>& hits, uint16_t group, uint16_t mask);
    // The closest hit of a sphere swept between two points; sets the last-hit record.
    bool SphereSweepTest(float radius, const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                         vantor::core::vector3df& point, vantor::core::vector3df& normal, float& fraction,
                         CGameObject*& object, uint16_t group, uint16_t mask, CGameObject* const* ignore = nullptr);
    // A sphere swept between two points that slides along what it meets, at most five sweeps: each hit backs
    // the sphere off the surface by 0.01 and projects the rest of the motion onto the contact plane. The first
    // hit's normal and object are written; the end is where the motion ran out, or where the fifth hit left
    // the sphere. True when anything was hit.
    bool SphereSweepSlide(float radius, const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                          vantor::core::vector3df& end, vantor::core::vector3df& firstNormal, CGameObject*& firstObject,
                          uint16_t group, uint16_t mask);
    // The closest hit of an upright capsule (radius, cylinder height between its sphere centres), not rotated,
    // swept between two centre points: true with the hit point, normal, surface material and fraction below 1.
    bool ConvexSweepWithMaterial(float radius, float cylinderHeight, const vantor::core::vector3df& from,
                                 const vantor::core::vector3df& to, vantor::core::vector3df& point,
                                 vantor::core::vector3df& normal, int32_t& material, float& fraction, uint16_t group,
                                 uint16_t mask);
    // Moves the capsule from the point by the motion, sliding along what it meets: each hit backs off along the
    // normal and the rest of the motion is projected onto the hit plane, at most iterations sweeps. The back-off
    // is the skin, and for a wall (a level normal) the skin plus Bullet's allowed penetration, which a hit comes
    // as deep as: the capsule never ends inside a wall.
    // Appends the game object of every hit to touched (duplicates kept). True when the motion was completed;
    // the end, the distance moved, and the last hit's point and normal (0 when the last sweep was free).
    bool ConvexSweepCollect(float radius, float cylinderHeight, const vantor::core::vector3df& from,
                            const vantor::core::vector3df& motion, vantor::core::vector3df& end, float& distance,
                            vantor::core::vector3df& lastPoint, vantor::core::vector3df& lastNormal,
                            std::vector<CGameObject*>& touched, uint16_t group, uint16_t mask, int iterations,
                            float skin);
    // The closest hit of the capsule swept between two centre points, for the level's shape mover: level-mesh
    // triangles count only when they face against the sweep (their normal in the collision file's winding
    // makes a product of at most -0.005 with its direction), and no penetration is allowed at the contact.
    bool ConvexSweepFacing(float radius, float cylinderHeight, const vantor::core::vector3df& from,
                           const vantor::core::vector3df& to, vantor::core::vector3df& point,
                           vantor::core::vector3df& normal, float& fraction, uint16_t group, uint16_t mask) const;
    // Appends every contact of the object with the world (query group 1, mask all); always false.
    bool ContactTestWithMaterial(btCollisionObject* object, std::vector<SContactPoint>& contacts);

    // Clears out, then collects every triangle of the triangle-mesh collision objects whose group shares a
    // bit with the mask and whose mask shares a bit with the group that overlaps the box (as the mesh's
    // tree reports them for it).
    void CollectMeshTriangles(STrianglesInBox& out, const vantor::core::aabbox3df& box, uint16_t group,
                              uint16_t mask) const;
    // The part of the second triangle inside the prism erected on the first (cut by the three planes
    // through its edges perpendicular to it), appended to out as an ordered polygon. False, with nothing
    // appended, when either triangle lies wholly on one side of the other's plane by more than 0.01, when
    // either is degenerate or when nothing remains.
    static bool IntersectTriangles(const vantor::core::triangle3df& first, const vantor::core::triangle3df& second,
                                   std::vector<vantor::core::vector3df>& out);

    // What the last closest query hit: its user record, game object and surface type (-1 when none).
    const SPhysicsUserData* GetLastHitUserData() const { return m_lastHitUserData; }
    CGameObject* GetLastHitObject() const { return m_lastHitObject; }
    int32_t GetLastHitMaterial() const { return m_lastHitMaterial; }

private:
    friend class CPhysicsWorldMember;
    struct SBulletWorld;
    struct SMesh;
    class CStepJob;

    // The step itself, on whichever thread runs it.
    void RunStep(int32_t elapsedMs);
    void RecordLastHit(const btCollisionObject* object, int32_t material);
    // Sweeps the shape, not rotated, between the points with Bullet's allowed penetration: true on a hit short
    // of the end.
    bool SweepConvex(const btConvexShape& shape, const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                     CClosestConvexResultCallback& callback) const;
    // Builds the collision object of one kind of one group's triangles.
    void AddMesh(CCollisionComponent* component, const struct SColTriGroup& group, bool shootThrough, int32_t count);

    static CPhysicsWorld* s_instance;

    const SPhysicsUserData* m_lastHitUserData = nullptr;
    CGameObject* m_lastHitObject = nullptr;
    int32_t m_lastHitMaterial = -1;
    int m_lastRaySegments = 0;
    std::unique_ptr<SBulletWorld> m_world;
    std::vector<std::unique_ptr<SMesh>> m_meshes;
    std::vector<std::unique_ptr<CCollisionObject>> m_meshObjects;
    std::array<std::shared_ptr<CCharacterController>, kCharacterControllerCount> m_characterControllers;
    // Friction and restitution per surface type, as Bullet's multimaterial meshes read them; its
    // storage never moves, since every mesh keeps its address.
    std::vector<float> m_materialTable;
    float m_timeScale = 2.0f;
    int32_t m_maxSubSteps = 4;
    int32_t m_fixedStepCount = 1;
    // Bodies that hold a place in the Bullet world (not the level meshes, which the world owns).
    std::vector<CPhysicsWorldMember*> m_members;
    // The surface type list of the object library, not owned.
    const CComponentCollisionTypesInfos* m_surfaceTypes = nullptr;
    // The worker: its thread object lives as long as the world, its job while the worker runs.
    bkf::ThreadT<kWorkerStackBytes> m_workerThread;
    std::unique_ptr<CStepJob> m_stepJob;
    int32_t m_dueStepMs = 0;
    bool m_stepDue = false;
    // Set by BeginStep, cleared by WaitStep once the worker's step has ended.
    std::atomic<bool> m_stepPending{false};
};

#pragma once

#include "Physics/SPhysicsUserData.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <cstdint>
#include <vector>

class CCollisionObject;
struct SContactPoint;

// The result callbacks of the physics world's queries. Each finds the surface type of what it hit: the level
// mesh triangle's (the hit-on-mesh flag then set), else -1. Queries take 16-bit groups and masks, zero-extended
// into Bullet's ints. The closest kinds may pass over the objects of an ignore list (null-terminated, may be
// null), resolved through their user records.

// The user record of a collision object (null for none).
const SPhysicsUserData* UserDataOf(const btCollisionObject* object);
// A plain or a multimaterial triangle mesh (the level's meshes present themselves as plain ones).
bool IsTriangleMesh(const btCollisionShape* shape);
// The level mesh that a collision object holds, null when it is none.
const CCollisionObject* LevelMeshOf(const btCollisionObject* object);
// The surface type of the triangle of a level mesh, -1 when the object is no level mesh.
int32_t MeshMaterialOf(const btCollisionObject* object, int triangleIndex);
// A body's surface type when no mesh triangle was hit, from its collision group: the player's hit bodies
// (0x0010) 21, or 30 while the player drives a mech; enemy mechs (0x0100) 23; actors (0x0040) 22; else -1.
int32_t BodyMaterialOf(const btCollisionObject* object);

class CClosestRayResultCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    CClosestRayResultCallback(const btVector3& from, const btVector3& to, uint16_t group, uint16_t mask,
                              CGameObject* const* ignore = nullptr);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    int32_t m_material = 0;
    bool m_hitOnMesh = false;

private:
    CGameObject* const* m_ignore;
};

class CClosestConvexResultCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    CClosestConvexResultCallback(const btVector3& from, const btVector3& to, uint16_t group, uint16_t mask,
                                 CGameObject* const* ignore = nullptr);

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

    int32_t m_material = 0;
    bool m_hitOnMesh = false;

private:
    CGameObject* const* m_ignore;
};

// Every hit along a ray with, per hit, its hit-on-mesh flag and surface type.
class CAllHitsRayResultCallback : public btCollisionWorld::AllHitsRayResultCallback {
public:
    CAllHitsRayResultCallback(const btVector3& from, const btVector3& to, uint16_t group, uint16_t mask);

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    std::vector<bool> m_hitsOnMesh;
    std::vector<int32_t> m_materials;
};

// Every contact of the tested object (query group 1, mask all), appended as seen on the other object: its
// position, normal (a single triangle's own face normal when Bullet reports one), distance and surface type.
class CSimpleContactWithMaterialResultCallBack : public btCollisionWorld::ContactResultCallback {
public:
    CSimpleContactWithMaterialResultCallBack(const btCollisionObject* tested, std::vector<SContactPoint>& contacts);

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int part0, int index0,
                             const btCollisionObjectWrapper* wrapper1, int part1, int index1) override;

private:
    const btCollisionObject* m_tested;
    std::vector<SContactPoint>& m_contacts;
};

/*
 * Adds surface types and object filtering to Bullet's ray, convex sweep and contact queries. A
 * reported collision object leads through its user record to a level mesh, which gives the type of
 * the struck triangle; a hit on anything else gets -1. The closest-hit callbacks reject objects in
 * needsCollision before they are tested and then remember the latest reported hit, while the
 * all-hits and contact callbacks append one entry per report. BodyMaterialOf stands apart: no
 * callback here calls it, so it is for a caller that wants a type for a hit without a mesh.
 */
#include "Physics/PhysicsQueryCallbacks.h"

#include "Level/CCollisionObject.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponent.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CPlayerMechComponent.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace {

// Collision groups whose bodies give a hit its surface type, and those surface types.
constexpr int kPlayerBodyGroup = 0x0010;
constexpr int kEnemyMechGroup = 0x0100;
constexpr int kActorBodyGroup = 0x0040;
constexpr int32_t kPlayerBodyMaterial = 21;
constexpr int32_t kPlayerInMechMaterial = 30;
constexpr int32_t kActorBodyMaterial = 22;
constexpr int32_t kEnemyMechMaterial = 23;

// A collider that resolves to no game object is never ignored. The loop ends only at a match or at
// the null entry, so the list must have that terminator.
bool IsOnIgnoreList(const btCollisionObject* object, CGameObject* const* ignore) {
    if (ignore == nullptr) {
        return false;
    }
    CGameObject* owner = GetGameObjectOfCollider(UserDataOf(object));
    if (owner == nullptr) {
        return false;
    }
    for (CGameObject* const* entry = ignore; *entry != nullptr; ++entry) {
        if (*entry == owner) {
            return true;
        }
    }
    return false;
}

// Bullet passes no shape info for shapes without parts, so -1 then stands for no triangle.
int TriangleOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info != nullptr ? info->m_triangleIndex : -1;
}

} // namespace

const SPhysicsUserData* UserDataOf(const btCollisionObject* object) {
    return object != nullptr ? static_cast<const SPhysicsUserData*>(object->getUserPointer()) : nullptr;
}

bool IsTriangleMesh(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == TRIANGLE_MESH_SHAPE_PROXYTYPE || type == MULTIMATERIAL_TRIANGLE_MESH_PROXYTYPE;
}

const CCollisionObject* LevelMeshOf(const btCollisionObject* object) {
    const SPhysicsUserData* user = UserDataOf(object);
    // The order matters: a null object yields a null record, which ends the test before the shape
    // is read, and the kind is checked before the record's pointer is cast.
    if (user == nullptr || user->kind != SPhysicsUserData::KIND_COLLISION_OBJECT ||
        !IsTriangleMesh(object->getCollisionShape())) {
        return nullptr;
    }
    // The dynamic cast turns a body of another class into null, even when its shape is a triangle
    // mesh.
    return dynamic_cast<const CCollisionObject*>(static_cast<const CPhysicsBody*>(user->pointer));
}

int32_t MeshMaterialOf(const btCollisionObject* object, int triangleIndex) {
    const CCollisionObject* mesh = LevelMeshOf(object);
    return mesh != nullptr ? mesh->GetSurfaceType(triangleIndex) : -1;
}

int32_t BodyMaterialOf(const btCollisionObject* object) {
    // The group is stored in the broadphase proxy, which an object has only while it is in a
    // world; outside one the answer is -1.
    const btBroadphaseProxy* proxy = object != nullptr ? object->getBroadphaseHandle() : nullptr;
    if (proxy == nullptr) {
        return -1;
    }
    const int group = proxy->m_collisionFilterGroup;
    // The groups are bits and the first match wins, so a body with both 0x0010 and 0x0040 counts
    // as a player's.
    if ((group & kPlayerBodyGroup) != 0) {
        const CGameObject* owner = GetGameObjectOfCollider(UserDataOf(object));
        const IComponent* mech = owner != nullptr ? owner->GetComponent(CPlayerMechComponent::kTypeId) : nullptr;
        // The component's presence is not enough: a player whose mech component is disabled still
        // gives 21.
        return mech != nullptr && mech->IsEnabled() ? kPlayerInMechMaterial : kPlayerBodyMaterial;
    }
    if ((group & kEnemyMechGroup) != 0) {
        return kEnemyMechMaterial;
    }
    if ((group & kActorBodyGroup) != 0) {
        return kActorBodyMaterial;
    }
    return -1;
}

CClosestRayResultCallback::CClosestRayResultCallback(const btVector3& from, const btVector3& to, uint16_t group,
                                                     uint16_t mask, CGameObject* const* ignore)
    : ClosestRayResultCallback(from, to), m_ignore(ignore) {
    m_collisionFilterGroup = group;
    m_collisionFilterMask = mask;
}

bool CClosestRayResultCallback::needsCollision(btBroadphaseProxy* proxy) const {
    // Bullet's own group and mask test runs first, so the owner lookup is made only for objects
    // that pass it.
    return ClosestRayResultCallback::needsCollision(proxy) &&
           !IsOnIgnoreList(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_ignore);
}

btScalar CClosestRayResultCallback::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    // Each report overwrites the last. The base call shortens the closest fraction and Bullet then
    // reports only nearer hits, so the final values belong to the closest one: a mesh at 0.8
    // followed by a body at 0.5 ends with -1 and false.
    m_material = MeshMaterialOf(result.m_collisionObject, TriangleOf(result.m_localShapeInfo));
    m_hitOnMesh = m_material >= 0;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
}

CClosestConvexResultCallback::CClosestConvexResultCallback(const btVector3& from, const btVector3& to, uint16_t group,
                                                           uint16_t mask, CGameObject* const* ignore)
    : ClosestConvexResultCallback(from, to), m_ignore(ignore) {
    m_collisionFilterGroup = group;
    m_collisionFilterMask = mask;
}

bool CClosestConvexResultCallback::needsCollision(btBroadphaseProxy* proxy) const {
    return ClosestConvexResultCallback::needsCollision(proxy) &&
           !IsOnIgnoreList(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_ignore);
}

btScalar CClosestConvexResultCallback::addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                                       bool normalInWorldSpace) {
    // As for the ray, these fields must be replaced on every report, also by -1, or a nearer body
    // would keep the surface type of a mesh behind it.
    m_material = MeshMaterialOf(result.m_hitCollisionObject, TriangleOf(result.m_localShapeInfo));
    m_hitOnMesh = m_material >= 0;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
}

CAllHitsRayResultCallback::CAllHitsRayResultCallback(const btVector3& from, const btVector3& to, uint16_t group,
                                                     uint16_t mask)
    : AllHitsRayResultCallback(from, to) {
    m_collisionFilterGroup = group;
    m_collisionFilterMask = mask;
}

btScalar CAllHitsRayResultCallback::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    const int32_t material = MeshMaterialOf(result.m_collisionObject, TriangleOf(result.m_localShapeInfo));
    // One entry goes into each list per report, in step with the base class's own arrays, so one
    // index describes one hit. Hits come in the order Bullet finds them, not sorted by distance.
    m_hitsOnMesh.push_back(material >= 0);
    m_materials.push_back(material);
    return AllHitsRayResultCallback::addSingleResult(result, normalInWorldSpace);
}

// The contact list is held by reference: it must outlive the query, and earlier entries in it are
// kept.
CSimpleContactWithMaterialResultCallBack::CSimpleContactWithMaterialResultCallBack(const btCollisionObject* tested,
                                                                                   std::vector<SContactPoint>& contacts)
    : m_tested(tested), m_contacts(contacts) {
    m_collisionFilterGroup = 1;
    // All mask bits are set, but the filter works both ways: an object whose own mask lacks group
    // 1 is still skipped.
    m_collisionFilterMask = -1;
}

btScalar CSimpleContactWithMaterialResultCallBack::addSingleResult(btManifoldPoint& point,
                                                                   const btCollisionObjectWrapper* wrapper0,
                                                                   int /*part0*/, int index0,
                                                                   const btCollisionObjectWrapper* wrapper1,
                                                                   int /*part1*/, int index1) {
    // Bullet may hand over the tested object as either side, so the side is worked out for each
    // contact and the other one's point and triangle index are taken.
    const bool testedFirst = wrapper0->getCollisionObject() == m_tested;
    const btCollisionObjectWrapper* other = testedFirst ? wrapper1 : wrapper0;
    const int triangle = testedFirst ? index1 : index0;
    SContactPoint contact;
    contact.position = FromBullet(testedFirst ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
    // Bullet's normal points from B towards A. It is flipped when the tested object is B, so that
    // it leads from the other object to the tested one in both cases.
    contact.normal = FromBullet(point.m_normalWorldOnB * (testedFirst ? btScalar(1) : btScalar(-1)));
    contact.distance = point.getDistance();
    contact.material = MeshMaterialOf(other->getCollisionObject(), triangle);
    contact.userData = UserDataOf(other->getCollisionObject());
    // For a mesh, Bullet wraps the single triangle being tested, so its corners can be read here
    // and moved into world space.
    if (other->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        const auto* shape = static_cast<const btTriangleShape*>(other->getCollisionShape());
        const btTransform& transform = other->getWorldTransform();
        const btVector3 a = transform * shape->m_vertices1[0];
        const btVector3 b = transform * shape->m_vertices1[1];
        const btVector3 c = transform * shape->m_vertices1[2];
        // The direction follows the winding of the corners: (0,0,0), (1,0,0), (0,1,0) give +Z,
        // whichever side the tested object is on.
        btVector3 face = (b - a).cross(c - a);
        // A triangle without area has no face normal, so the contact's normal stays.
        if (face.length2() > btScalar(0)) {
            contact.normal = FromBullet(face.normalized());
        }
    }
    m_contacts.push_back(contact);
    return 0;
}

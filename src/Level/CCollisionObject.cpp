/*
 * Hands the world and the ownership of the object to CPhysicsBody, and looks up surface types by
 * triangle index with a range check.
 */
#include "Level/CCollisionObject.h"

#include <btBulletCollisionCommon.h>

CCollisionObject::CCollisionObject(btCollisionWorld* world, std::unique_ptr<btCollisionObject> object)
    : CPhysicsBody(world, std::move(object)) {}

CCollisionObject::~CCollisionObject() = default;

int32_t CCollisionObject::GetSurfaceType(int32_t triangleIndex) const {
    if (triangleIndex < 0 || static_cast<size_t>(triangleIndex) >= m_surfaceTypes.size()) {
        return -1;
    }
    return m_surfaceTypes[static_cast<size_t>(triangleIndex)];
}

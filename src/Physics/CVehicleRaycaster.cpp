/*
 * Casts one filtered ray through Bullet for a vehicle wheel and passes on the nearest hit.
 */
#include "Physics/CVehicleRaycaster.h"

#include <btBulletDynamicsCommon.h>

void* CVehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    if (m_world == nullptr) {
        return nullptr;
    }
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    hit.m_collisionFilterGroup = kRayGroup;
    hit.m_collisionFilterMask = kRayMask;
    m_world->rayTest(from, to, hit);
    if (!hit.hasHit()) {
        return nullptr;
    }
    // The result is written on a hit only, so after a null return it still holds what the caller
    // put there.
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld;
    result.m_hitNormalInWorld.safeNormalize();
    result.m_distFraction = hit.m_closestHitFraction;
    return const_cast<btCollisionObject*>(hit.m_collisionObject);
}

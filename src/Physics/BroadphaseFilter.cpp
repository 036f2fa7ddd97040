/*
 * Rewrites the filter bits of a collision object where they are stored and, given a world, frees
 * the collision algorithms cached for its pairs.
 */
#include "Physics/BroadphaseFilter.h"

#include <btBulletCollisionCommon.h>

void SetBroadphaseFilter(btCollisionObject& object, uint16_t group, uint16_t mask, btCollisionWorld* dropPairsIn) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (proxy == nullptr) {
        return;
    }
    proxy->m_collisionFilterGroup = group;
    proxy->m_collisionFilterMask = mask;
    if (dropPairsIn != nullptr) {
        // The dispatcher is passed because it does the freeing.
        dropPairsIn->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy,
                                                                                    dropPairsIn->getDispatcher());
    }
}

/*
 * Splits one ray query into a wide search and many narrow ones. Gather walks the broad phase once
 * for the whole ray and stores borrowed object pointers; AnyBoxMeets and TestSegment then read
 * that list together with each object's live broadphase proxy. The gathered objects must therefore
 * stay alive and in the world until the last segment is tested, and a new ray needs a new Gather.
 */
#include "Physics/CRayCandidates.h"

#include <LinearMath/btAabbUtil2.h>

namespace {

// Collects what the broad phase's ray walk visits, with the ray data its box tests read set up as Bullet's
// own ray test sets them.
struct SGatheringCallback : btBroadphaseRayCallback {
    SGatheringCallback(const btVector3& from, const btVector3& to, std::vector<btCollisionObject*>& objects)
        : m_objects(objects) {
        btVector3 direction = to - from;
        direction.normalize();
        for (int axis = 0; axis < 3; ++axis) {
            // An axis the ray does not move along gets a huge inverse instead of a division by
            // zero. A direction of (0.6, 0, -0.8) gives about 1.667, BT_LARGE_FLOAT and -1.25,
            // with signs 0, 0 and 1.
            m_rayDirectionInverse[axis] =
                direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < btScalar(0) ? 1u : 0u;
        }
        // The unit direction dotted with the full span is the ray's length: from the origin to (3,
        // 4, 0) it is 0.6 * 3 + 0.8 * 4 = 5. The two ends must differ, or there is no direction to
        // normalise.
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        m_objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

    std::vector<btCollisionObject*>& m_objects;
};

} // namespace

void CRayCandidates::Gather(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to) {
    m_objects.clear();
    SGatheringCallback callback(from, to, m_objects);
    broadphase.rayTest(from, to, callback);
}

bool CRayCandidates::AnyBoxMeets(const btVector3& a, const btVector3& b) const {
    btVector3 low = a;
    btVector3 high = a;
    low.setMin(b);
    high.setMax(b);
    for (const btCollisionObject* object : m_objects) {
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        // The segment's box is wider than the segment: one from (0, 0, 0) to (10, 10, 0) also
        // meets a small box at (9, 1, 0). True therefore means a possible hit, false a certain
        // miss.
        if (TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax)) {
            return true;
        }
    }
    return false;
}

void CRayCandidates::TestSegment(const btVector3& a, const btVector3& b,
                                 btCollisionWorld::RayResultCallback& callback) const {
    btTransform fromTransform;
    fromTransform.setIdentity();
    fromTransform.setOrigin(a);
    btTransform toTransform;
    toTransform.setIdentity();
    toTransform.setOrigin(b);
    btVector3 low = a;
    btVector3 high = a;
    low.setMin(b);
    high.setMax(b);
    for (btCollisionObject* object : m_objects) {
        // A hit at the segment's start cannot be bettered.
        if (callback.m_closestHitFraction == btScalar(0)) {
            return;
        }
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!callback.needsCollision(proxy) || !TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax)) {
            continue;
        }
        // The hit fraction runs along a-b, not along the gathered ray: with a at 20 and b at 30 on
        // one axis, 0.5 means 25.
        btCollisionWorld::rayTestSingle(fromTransform, toTransform, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback);
    }
}

#include "Physics/CGameCollisionDispatcher.h"

#include "Objects/CGameObject.h"
#include "Physics/SPhysicsUserData.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace {

CGameObject* GameObjectOf(const btCollisionObject* object) {
    return GetGameObjectOfCollider(static_cast<const SPhysicsUserData*>(object->getUserPointer()));
}

} // namespace

CGameCollisionDispatcher::CGameCollisionDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {}

bool CGameCollisionDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    return NeedsCollision(body0, body1);
}

bool CGameCollisionDispatcher::NeedsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    // A moving physics object would hand its impact to a ragdoll here; the game has neither yet, so
    // Bullet's answer is the whole answer.
    return btCollisionDispatcher::needsCollision(body0, body1);
}

void CGameCollisionDispatcher::DispatchContacts() {
    const int count = getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = getManifoldByIndexInternal(i);
        CGameObject* a = GameObjectOf(manifold->getBody0());
        CGameObject* b = GameObjectOf(manifold->getBody1());
        if (a != nullptr && b != nullptr && a != b && manifold->getNumContacts() > 0) {
            a->AddTouchingObject(b);
            b->AddTouchingObject(a);
        }
    }
}

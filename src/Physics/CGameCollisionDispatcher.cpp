/*
 * Decides for Bullet which pairs of bodies may collide, and reports the touches that come of it to
 * the game objects. Colliders are traced back to their game object through the user pointer, and
 * the object's components then tell whether it is a loose physics object, a target with a ragdoll
 * or a holder. The filter has a side effect: a pair that passes may ask a ragdoll to fall.
 * DispatchContacts reads the finished manifolds, so it belongs after the step's collision pass.
 */
#include "Physics/CGameCollisionDispatcher.h"

#include "Objects/CGameObject.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CRigidBody.h"
#include "Physics/SPhysicsUserData.h"
#include "Player/CTargetableComponent.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace {

// The user pointer must be null or point to an SPhysicsUserData, since the cast checks nothing.
// Callers have to expect a null result.
CGameObject* GameObjectOf(const btCollisionObject* object) {
    return GetGameObjectOfCollider(static_cast<const SPhysicsUserData*>(object->getUserPointer()));
}

// The body of a free physics object that is not held (a held body has no group or mask), else null.
const btRigidBody* LoosePhysicsObjectBody(const btCollisionObject* object) {
    const CGameObject* owner = GameObjectOf(object);
    const auto* component = owner != nullptr ? static_cast<const CPhysicsObjectComponent*>(
                                                   owner->GetComponent(CPhysicsObjectComponent::kTypeId))
                                             : nullptr;
    const CRigidBody* body = component != nullptr ? component->GetRigidBody() : nullptr;
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    // An owner can have other collision objects, so only its rigid body's own one counts. An
    // object outside the world has no broad-phase proxy, which is why that is tested before the
    // filter is read.
    if (body == nullptr || body->GetBulletBody() != object || proxy == nullptr ||
        proxy->m_collisionFilterGroup == 0 || proxy->m_collisionFilterMask == 0) {
        return nullptr;
    }
    return body->GetBulletBody();
}

// The ragdoll of a character whose hit shapes are active, else null.
CPhysicsRagdollComponent* TargetRagdoll(const btCollisionObject* object) {
    CGameObject* owner = GameObjectOf(object);
    const auto* targetable =
        owner != nullptr ? dynamic_cast<const CTargetableComponent*>(owner->GetComponent(COMPONENT_TARGETABLE)) : nullptr;
    if (targetable == nullptr || !targetable->IsActive()) {
        return nullptr;
    }
    return dynamic_cast<CPhysicsRagdollComponent*>(owner->GetComponent(CPhysicsRagdollComponent::kTypeId));
}

// A flying object that meets a character who holds nothing asks its ragdoll to knock it down.
void HandImpactToRagdoll(const btCollisionObject* flying, const btCollisionObject* other) {
    const btRigidBody* body = LoosePhysicsObjectBody(flying);
    CPhysicsRagdollComponent* ragdoll = body != nullptr ? TargetRagdoll(other) : nullptr;
    // The velocity is read only here, after both sides are known: body is not null whenever
    // ragdoll is set, because ragdoll is looked up only for a loose body.
    if (ragdoll != nullptr && ragdoll->HoldsNoObject()) {
        ragdoll->RequestKnockDown(FromBullet(body->getWorldTransform().getOrigin()),
                                  FromBullet(body->getLinearVelocity()));
    }
}

// A physics object meeting a limb of the character that holds or threw it: the pair never collides.
bool HolderIgnores(const btCollisionObject* object, const btCollisionObject* limb) {
    const CGameObject* held = GameObjectOf(object);
    const CGameObject* holder = GameObjectOf(limb);
    // The order of arguments matters: the first must own a physics object component and the second
    // a ragdoll. An object is never its own holder.
    if (held == nullptr || holder == nullptr || held == holder ||
        held->GetComponent(CPhysicsObjectComponent::kTypeId) == nullptr) {
        return false;
    }
    const auto* ragdoll =
        dynamic_cast<const CPhysicsRagdollComponent*>(holder->GetComponent(CPhysicsRagdollComponent::kTypeId));
    return ragdoll != nullptr && ragdoll->IgnoresCollision(*held, limb);
}

} // namespace

CGameCollisionDispatcher::CGameCollisionDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {}

bool CGameCollisionDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    return NeedsCollision(body0, body1);
}

bool CGameCollisionDispatcher::NeedsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    // Bullet turns away two inactive bodies and pairs set to ignore each other, so neither the
    // holder test nor the knock-down is reached for those.
    const bool needed = btCollisionDispatcher::needsCollision(body0, body1);
    // Bullet gives the two bodies in no fixed order, so each is tried as the held object. This
    // comes before the impact, so that a thrown object does not knock down its own thrower.
    if (needed && (HolderIgnores(body0, body1) || HolderIgnores(body1, body0))) {
        return false;
    }
    if (needed) {
        // The filter is asked before contact points are worked out, so passing it means a possible
        // meeting, not a proven touch.
        HandImpactToRagdoll(body0, body1);
        HandImpactToRagdoll(body1, body0);
    }
    return needed;
}

void CGameCollisionDispatcher::DispatchContacts() {
    const int count = getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = getManifoldByIndexInternal(i);
        CGameObject* a = GameObjectOf(manifold->getBody0());
        CGameObject* b = GameObjectOf(manifold->getBody1());
        // A manifold can exist with no points while only the bounding boxes overlap. Two objects
        // linked by several manifolds, such as two limbs on one crate, are reported once for each.
        if (a != nullptr && b != nullptr && a != b && manifold->getNumContacts() > 0) {
            a->AddTouchingObject(b);
            b->AddTouchingObject(a);
        }
    }
}

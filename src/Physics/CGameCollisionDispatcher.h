#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

// The physics world's collision dispatcher. Its pair filter keeps Bullet's answer, but for a physics
// object and the limbs of the character holding or throwing it; after every physics step DispatchContacts tells each pair of touching game objects about each other.
//
// Runs inside the physics step, which may run on the physics worker: the touching lists it fills are
// read by the game thread only after the step has ended.
class CGameCollisionDispatcher : public btCollisionDispatcher {
public:
    explicit CGameCollisionDispatcher(btCollisionConfiguration* configuration);

    // Bullet's pair filter, through NeedsCollision.
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    // Bullet's own answer, except that an object on a character's held list passes through that
    // character's ragdoll limbs; a flying physics object hands its impact to a ragdoll that holds nothing.
    bool NeedsCollision(const btCollisionObject* body0, const btCollisionObject* body1);

    // For every manifold, in index order, that holds contact points between two different game
    // objects: each of them touches the other (CGameObject::AddTouchingObject).
    void DispatchContacts();
};

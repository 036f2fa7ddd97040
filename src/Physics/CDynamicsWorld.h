#pragma once

#include <btBulletDynamicsCommon.h>

// Bullet's discrete dynamics world whose list of swept (predictive) contacts keeps its room from step to step.
// Bullet empties that list with clear(), which frees it, so every step in which a fast body (a falling ragdoll's
// limb) met something took memory anew; this world empties it without freeing.
//
// Bullet keeps a step's swept contacts until the next step begins and forgets nothing of them when a body
// leaves the world; this world lets go of a body's swept contacts as it leaves, so that no contact list (the
// dispatcher's included, which the game walks after each step) outlives a body destroyed after it.
class CDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Lets go of the swept contacts of the last step, which otherwise live until the next step begins.
    void ReleaseSweptContacts();

    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* object) override;

protected:
    void createPredictiveContacts(btScalar timeStep) override;

private:
    void ReleaseSweptContactsOf(const btCollisionObject* object);
};

#pragma once

#include <btBulletDynamicsCommon.h>

// Bullet's discrete dynamics world whose list of swept (predictive) contacts keeps its room from step to step.
// Bullet empties that list with clear(), which frees it, so every step in which a fast body (a falling ragdoll's
// limb) met something took memory anew; this world empties it without freeing.
class CDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Lets go of the swept contacts of the last step, which otherwise live until the next step begins: bodies
    // taken out of the world may be destroyed after it.
    void ReleaseSweptContacts();

protected:
    void createPredictiveContacts(btScalar timeStep) override;
};

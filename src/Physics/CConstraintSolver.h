#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

// Bullet's sequential impulse solver that solves an island's contacts in as many passes as its joints. Bullet gives
// a joint that asks for more passes than the world's (a ragdoll's) those passes for the joints alone, and solves
// the contacts and their friction in the world's few: a limb resting on the floor by its joint was then pulled into
// the floor by the joint and pushed out by a contact that never converged, and chattered without end, so the
// ragdoll never slept. Islands without such joints are solved as before.
class CConstraintSolver : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                               btPersistentManifold** manifolds, int numManifolds,
                                               btTypedConstraint** constraints, int numConstraints,
                                               const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
};

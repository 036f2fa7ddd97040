/*
 * Raises the pass count of a whole island to the highest one its joints ask for, then leaves the
 * solving itself to Bullet's own loop.
 */
#include "Physics/CConstraintSolver.h"

btScalar CConstraintSolver::solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                                              btPersistentManifold** manifolds, int numManifolds,
                                                              btTypedConstraint** constraints, int numConstraints,
                                                              const btContactSolverInfo& info,
                                                              btIDebugDraw* debugDrawer) {
    // The most passes any joint of the island asked for, counted when the island was set up.
    if (m_maxOverrideNumSolverIterations <= info.m_numIterations) {
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    }
    // info is const, so the raised count goes into a copy used for this call alone. With 3 passes
    // in info and a joint asking for 10, the contacts get 10 as well.
    btContactSolverInfo islandInfo = info;
    islandInfo.m_numIterations = m_maxOverrideNumSolverIterations;
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, islandInfo, debugDrawer);
}

/*
 * Lets go of swept contact manifolds at two moments: all of them before a step makes new ones, and
 * those of a single object before it leaves the world.
 */
#include "Physics/CDynamicsWorld.h"

void CDynamicsWorld::ReleaseSweptContacts() {
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
    }
    // The pointers are dead once released; resize(0) drops them but keeps the array's memory.
    m_predictiveManifolds.resize(0);
}

void CDynamicsWorld::ReleaseSweptContactsOf(const btCollisionObject* object) {
    // Runs backwards so that the last entry, swapped into slot i, has been checked already: with
    // three entries and a match at 1, entry 2 moves to 1 and the loop goes on at 0.
    for (int i = m_predictiveManifolds.size(); i-- > 0;) {
        btPersistentManifold* manifold = m_predictiveManifolds[i];
        if (manifold->getBody0() == object || manifold->getBody1() == object) {
            m_dispatcher1->releaseManifold(manifold);
            m_predictiveManifolds.swap(i, m_predictiveManifolds.size() - 1);
            m_predictiveManifolds.pop_back();
        }
    }
}

void CDynamicsWorld::removeRigidBody(btRigidBody* body) {
    ReleaseSweptContactsOf(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void CDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    ReleaseSweptContactsOf(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void CDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // As Bullet's own, but the list of last step's contacts is emptied, not freed.
    ReleaseSweptContacts();
    if (m_nonStaticRigidBodies.size() > 0) {
        createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), timeStep);
    }
}

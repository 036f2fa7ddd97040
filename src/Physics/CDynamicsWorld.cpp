#include "Physics/CDynamicsWorld.h"

void CDynamicsWorld::ReleaseSweptContacts() {
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
    }
    m_predictiveManifolds.resize(0);
}

void CDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // As Bullet's own, but the list of last step's contacts is emptied, not freed.
    ReleaseSweptContacts();
    if (m_nonStaticRigidBodies.size() > 0) {
        createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), timeStep);
    }
}

#include "Physics/CPhysicsWorld.h"

CPhysicsWorld* CPhysicsWorld::s_instance = nullptr;

CPhysicsWorld::CPhysicsWorld() {
    s_instance = this;
}

CPhysicsWorld::~CPhysicsWorld() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

#include "Physics/CPhysicsWorld.h"

#include "Device/DeviceOptions.h"

CPhysicsWorld* CPhysicsWorld::s_instance = nullptr;

namespace {

// The device profile's "Use physics thread", applied to the world that exists when it is set.
void SetWorldThreaded(bool threaded) {
    if (CPhysicsWorld* world = CPhysicsWorld::Get()) {
        world->SetThreaded(threaded);
    }
}

} // namespace

CPhysicsWorld::CPhysicsWorld() {
    s_instance = this;
    DeviceOptions::SetPhysicsThreadSwitch(&SetWorldThreaded);
}

CPhysicsWorld::~CPhysicsWorld() {
    if (s_instance == this) {
        s_instance = nullptr;
        DeviceOptions::SetPhysicsThreadSwitch(nullptr);
    }
}

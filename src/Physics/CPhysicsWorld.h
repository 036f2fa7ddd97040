#pragma once

// The one physics world. So far what the application's frame asks of it: the step that its worker
// runs during the frame's rendering is waited for before the next frame's update. Its constructor
// publishes it through Get(); destroying it clears that pointer.
class CPhysicsWorld {
public:
    CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    virtual ~CPhysicsWorld();

    static CPhysicsWorld* Get() { return s_instance; }

    // Returns once no step is pending (at once without a worker).
    virtual void WaitStep() {}

private:
    static CPhysicsWorld* s_instance;
};

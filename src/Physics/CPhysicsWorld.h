#pragma once

// The one physics world. So far what the application's frame and the device profile ask of it: the
// step that its worker runs during the frame's rendering is waited for before the next frame's
// update, and the worker can be switched on and off. Its constructor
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
    // Whether the step runs on the physics worker thread; the device profile's "Use physics thread".
    virtual void SetThreaded(bool threaded) { m_threaded = threaded; }
    bool IsThreaded() const { return m_threaded; }

private:
    static CPhysicsWorld* s_instance;
    bool m_threaded = false;
};

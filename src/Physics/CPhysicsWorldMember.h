#pragma once

#include <cstdint>

class btDiscreteDynamicsWorld;
class btRigidBody;
class CPhysicsWorld;

// A body that holds a place in the level's Bullet world and keeps a pointer to it. The physics world lists
// its members and, before DestroyWorld frees the Bullet world, takes each one out (RemoveFromWorld): no body
// is left pointing at a freed world. Afterwards the body is out of the world and does nothing there until
// it is added to a new one. Game thread only.
class CPhysicsWorldMember {
public:
    CPhysicsWorldMember() = default;
    CPhysicsWorldMember(const CPhysicsWorldMember&) = delete;
    CPhysicsWorldMember& operator=(const CPhysicsWorldMember&) = delete;

    // Leaves the Bullet world; must end with LeftWorld.
    virtual void RemoveFromWorld() = 0;

protected:
    // Leaves the physics world's list (the derived class has already left the Bullet world).
    ~CPhysicsWorldMember() { LeftWorld(); }

    // To be called once the body has joined the Bullet world of this physics world, and once it has left.
    void JoinedWorld(CPhysicsWorld& physics);
    void LeftWorld();
    // Puts the body into the running level's Bullet world with the group and mask and joins the list: that
    // world, or null (nothing done) without a world or a body.
    btDiscreteDynamicsWorld* AddBodyToWorld(btRigidBody* body, uint16_t group, uint16_t mask);
    // Takes the body out of the world it was put into (when any), forgets that world and leaves the list.
    void RemoveBodyFromWorld(btRigidBody* body, btDiscreteDynamicsWorld*& world);

private:
    friend class CPhysicsWorld;

    CPhysicsWorld* m_physics = nullptr;
};

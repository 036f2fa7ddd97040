// The physics world's step on its worker thread, which must give what the step on the game thread gives, and
// the bodies that outlive the Bullet world they were in (the suite runs under AddressSanitizer in CI).
#include "Physics/CPhysicsWorld.h"

#include "Navigation/CCharacterBody.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CRigidBody.h"
#include "Physics/CVehicleChassis.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

// Twenty boxes dropped in a heap onto a ground plane, as raw Bullet bodies in the level's world.
class FallingBoxes {
public:
    explicit FallingBoxes(btDiscreteDynamicsWorld& world) : m_world(world) {
        m_ground = std::make_unique<btRigidBody>(0.0f, nullptr, &m_plane);
        m_world.addRigidBody(m_ground.get());
        for (int i = 0; i < 20; ++i) {
            btTransform start(btQuaternion(btVector3(1, 1, 0).normalized(), 0.1f * static_cast<float>(i)),
                              btVector3(static_cast<float>(i % 3) * 0.8f, static_cast<float>(i % 2) * 0.7f,
                                        1.0f + 1.1f * static_cast<float>(i)));
            m_states.push_back(std::make_unique<btDefaultMotionState>(start));
            btVector3 inertia;
            m_box.calculateLocalInertia(1.0f, inertia);
            m_boxes.push_back(std::make_unique<btRigidBody>(1.0f, m_states.back().get(), &m_box, inertia));
            m_world.addRigidBody(m_boxes.back().get());
        }
    }
    ~FallingBoxes() {
        for (const std::unique_ptr<btRigidBody>& box : m_boxes) {
            m_world.removeRigidBody(box.get());
        }
        m_world.removeRigidBody(m_ground.get());
    }

    std::vector<btTransform> Transforms() const {
        std::vector<btTransform> transforms;
        for (const std::unique_ptr<btRigidBody>& box : m_boxes) {
            transforms.push_back(box->getWorldTransform());
        }
        return transforms;
    }

private:
    btDiscreteDynamicsWorld& m_world;
    btStaticPlaneShape m_plane{btVector3(0, 0, 1), 0.0f};
    btBoxShape m_box{btVector3(0.4f, 0.4f, 0.4f)};
    std::unique_ptr<btRigidBody> m_ground;
    std::vector<std::unique_ptr<btDefaultMotionState>> m_states;
    std::vector<std::unique_ptr<btRigidBody>> m_boxes;
};

// The boxes after 120 frames of varied length, stepped on the game thread or as the game does with the
// worker: scheduled by the update, begun when the frame draws, waited for at the next frame's start. Every
// seventh frame does not draw: its step runs at the wait.
std::vector<btTransform> FallFor120Frames(bool threaded) {
    CPhysicsWorld physics;
    physics.CreateWorld();
    physics.SetGravity({0.0f, 0.0f, -9.8f});
    physics.SetThreaded(threaded);
    EXPECT_EQ(physics.IsThreaded(), threaded);
    FallingBoxes boxes(*physics.GetDynamicsWorld());
    for (int frame = 0; frame < 120; ++frame) {
        const int32_t elapsedMs = 12 + frame % 9;
        if (!threaded) {
            physics.StepSimulation(elapsedMs);
            continue;
        }
        physics.WaitStep();
        EXPECT_FALSE(physics.IsStepPending());
        physics.ScheduleStep(elapsedMs);
        if (frame % 7 != 3) {
            physics.BeginStep();
            EXPECT_TRUE(physics.IsStepPending());
            physics.BeginStep(); // a second begin starts no second step
        }
    }
    physics.WaitStep();
    return boxes.Transforms();
}

TEST(CPhysicsWorldTest, TheWorkerStepsAsTheGameThreadDoes) {
    const std::vector<btTransform> unthreaded = FallFor120Frames(false);
    const std::vector<btTransform> threaded = FallFor120Frames(true);
    ASSERT_EQ(threaded.size(), unthreaded.size());
    for (size_t i = 0; i < unthreaded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(unthreaded[i].getOrigin().z(), 1.0f + 1.1f * static_cast<float>(i)) << "the box fell";
        EXPECT_EQ(threaded[i].getOrigin(), unthreaded[i].getOrigin());
        EXPECT_EQ(threaded[i].getRotation(), unthreaded[i].getRotation());
    }
}

TEST(CPhysicsWorldTest, TheWorkerStartsOnceAndStopsAfterItsStep) {
    CPhysicsWorld physics;
    physics.CreateWorld();
    physics.WaitStep(); // nothing begun: returns at once
    physics.SetThreaded(true);
    physics.SetThreaded(true);
    EXPECT_TRUE(physics.IsThreaded());
    physics.ScheduleStep(16);
    physics.BeginStep();
    physics.SetThreaded(false); // waits for the step first
    EXPECT_FALSE(physics.IsThreaded());
    EXPECT_FALSE(physics.IsStepPending());
    physics.SetThreaded(false);
    // Without the worker nothing is begun.
    physics.ScheduleStep(16);
    physics.BeginStep();
    EXPECT_FALSE(physics.IsStepPending());
    physics.WaitStep();
    EXPECT_FALSE(physics.IsStepDue());
    // A world destroyed with a step under way waits for it; the worker goes with the world's owner.
    physics.SetThreaded(true);
    physics.ScheduleStep(16);
    physics.BeginStep();
    physics.DestroyWorld();
    EXPECT_FALSE(physics.IsStepPending());
}

// One body of each kind that keeps a pointer to the Bullet world, seen through what they have in common.
class BodyProbe {
public:
    virtual ~BodyProbe() = default;
    virtual void Add(CPhysicsWorld& physics) = 0;
    virtual bool InWorld() const = 0;
    // What a component does with its body every frame.
    virtual void Use() = 0;
};

class RigidBodyProbe : public BodyProbe {
public:
    void Add(CPhysicsWorld& /*physics*/) override { m_body.AddToWorld(); }
    bool InWorld() const override { return m_body.IsInWorld(); }
    void Use() override {
        m_body.SetPosition({1.0f, 2.0f, 3.0f});
        m_body.ApplyImpulse({0.0f, 0.0f, 1.0f}, {});
        m_body.RemoveFromWorld();
    }

private:
    CRigidBody m_body{CRigidBody::SHAPE_CAPSULE, 0.5f, 1.0f, 2.0f, 0.5f, {}, quaternion(), nullptr, 1, 0xFFFF};
};

class CollisionBodyProbe : public BodyProbe {
public:
    void Add(CPhysicsWorld& physics) override { m_body.AddToWorld(physics); }
    bool InWorld() const override { return m_body.IsInWorld(); }
    void Use() override {
        m_body.Translate({0.0f, 0.0f, 1.0f});
        m_body.RemoveFromWorld();
    }

private:
    CPhysicsCollisionBody m_body{nullptr, CPhysicsCollisionBody::KIND_CAPSULE, 0.5f, 1.0f, 1, 0xFFFF};
};

class CharacterBodyProbe : public BodyProbe {
public:
    CharacterBodyProbe() { m_body.Create(nullptr, 0, 0.5f, 1.0f, 0.0f); }
    void Add(CPhysicsWorld& physics) override { m_body.AddToWorld(physics, 1, 0xFFFF); }
    bool InWorld() const override { return m_body.IsInWorld(); }
    void Use() override {
        m_body.SetPosition({1.0f, 2.0f, 3.0f});
        m_body.SetCapsule(0.6f, 1.2f, 0.0f);
        m_body.RemoveFromWorld();
    }

private:
    CCharacterBody m_body;
};

class ChassisProbe : public BodyProbe {
public:
    void Add(CPhysicsWorld& /*physics*/) override {
        m_chassis.AddToWorld(CVehicleChassis::kDefaultGroup, CVehicleChassis::kDefaultMask);
    }
    bool InWorld() const override { return m_chassis.IsInWorld(); }
    void Use() override {
        m_chassis.SetEngineForce(100.0f);
        m_chassis.Activate();
        m_chassis.RemoveFromWorld();
    }

private:
    static CComponentVehicleCar Car() {
        CComponentVehicleCar car;
        car.mass = 800.0f;
        car.values[8] = car.values[9] = car.values[10] = 2.0f;
        car.wheels.resize(2);
        car.wheels[0].front = true;
        for (CContainerWheel& wheel : car.wheels) {
            wheel.radius = 0.4f;
            wheel.suspensionRestLength = 0.3f;
        }
        return car;
    }
    CVehicleChassis m_chassis{Car(), nullptr, {{-1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}}, {}, quaternion()};
};

std::vector<std::unique_ptr<BodyProbe>> OneBodyOfEachKind() {
    std::vector<std::unique_ptr<BodyProbe>> bodies;
    bodies.push_back(std::make_unique<RigidBodyProbe>());
    bodies.push_back(std::make_unique<CollisionBodyProbe>());
    bodies.push_back(std::make_unique<CharacterBodyProbe>());
    bodies.push_back(std::make_unique<ChassisProbe>());
    return bodies;
}

TEST(CPhysicsWorldTest, BodiesThatOutliveTheWorldAreTakenOutAndJoinTheNextOne) {
    auto physics = std::make_unique<CPhysicsWorld>();
    physics->CreateWorld();
    std::vector<std::unique_ptr<BodyProbe>> bodies = OneBodyOfEachKind();
    for (const std::unique_ptr<BodyProbe>& body : bodies) {
        body->Add(*physics);
        EXPECT_TRUE(body->InWorld());
    }
    EXPECT_EQ(physics->GetCollisionWorld()->getNumCollisionObjects(), 4);
    physics->StepSimulation(16);

    physics->DestroyWorld();
    for (const std::unique_ptr<BodyProbe>& body : bodies) {
        EXPECT_FALSE(body->InWorld());
        body->Use(); // nothing reaches the freed world
    }
    // The next level's world takes them again, and each leaves it when destroyed.
    physics->CreateWorld();
    for (const std::unique_ptr<BodyProbe>& body : bodies) {
        body->Add(*physics);
        EXPECT_TRUE(body->InWorld());
    }
    physics->StepSimulation(16);
    bodies.pop_back();
    EXPECT_EQ(physics->GetCollisionWorld()->getNumCollisionObjects(), 3);
    // A physics world that goes first tells the rest.
    physics.reset();
    for (const std::unique_ptr<BodyProbe>& body : bodies) {
        EXPECT_FALSE(body->InWorld());
        body->Use();
    }
}

} // namespace

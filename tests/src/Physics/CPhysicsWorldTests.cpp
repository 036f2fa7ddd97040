// The physics world's step (fixed steps at the time scale, the time carried and dropped), the same step on its
// worker thread, which must give what the step on the game thread gives, the guard against touching the world
// while the worker steps it, Bullet's allocations, and the bodies that outlive the Bullet world they were in (the
// suite runs under AddressSanitizer in CI, and its threaded frames under ThreadSanitizer in the tsan preset).
#include "Physics/CPhysicsWorld.h"

#include "Navigation/CCharacterBody.h"
#include "Navigation/CCharacterController.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CBodyPart.h"
#include "Physics/CJoint.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CRigidBody.h"
#include "Physics/CVehicleChassis.h"

#include "tests/support/AllocationCounter.h"
#include "vantor/memory/VantorAlloc.h"

#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

// Twenty boxes dropped in a heap onto a ground mesh, as raw Bullet bodies in the level's world.
class FallingBoxes {
public:
    explicit FallingBoxes(btDiscreteDynamicsWorld& world) : m_world(world) {
        m_groundMesh.addTriangle({-20, -20, 0}, {20, -20, 0}, {20, 20, 0});
        m_groundMesh.addTriangle({-20, -20, 0}, {20, 20, 0}, {-20, 20, 0});
        m_groundShape = std::make_unique<btBvhTriangleMeshShape>(&m_groundMesh, true);
        m_ground = std::make_unique<btRigidBody>(0.0f, nullptr, m_groundShape.get());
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
    btTriangleMesh m_groundMesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_groundShape;
    btBoxShape m_box{btVector3(0.4f, 0.4f, 0.4f)};
    std::unique_ptr<btRigidBody> m_ground;
    std::vector<std::unique_ptr<btDefaultMotionState>> m_states;
    std::vector<std::unique_ptr<btRigidBody>> m_boxes;
};

// The boxes after 120 and after 200 frames of 33 ms, stepped on the game thread or as the game does with the
// worker: scheduled by the update, begun when the frame draws, waited for at the next frame's start. Every
// seventh frame does not draw: its step runs at the wait.
std::vector<btTransform> FallFor200Frames(bool threaded) {
    CPhysicsWorld physics;
    physics.CreateWorld();
    physics.SetGravity({0.0f, 0.0f, -9.8f});
    physics.SetThreaded(threaded);
    EXPECT_EQ(physics.IsThreaded(), threaded);
    FallingBoxes boxes(*physics.GetDynamicsWorld());
    std::vector<btTransform> snapshots;
    for (int frame = 0; frame < 200; ++frame) {
        const int32_t elapsedMs = 33;
        if (frame == 120) {
            physics.WaitStep();
            snapshots = boxes.Transforms();
        }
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
    const std::vector<btTransform> end = boxes.Transforms();
    snapshots.insert(snapshots.end(), end.begin(), end.end());
    return snapshots;
}

TEST(CPhysicsWorldTest, TheWorkerStepsAsTheGameThreadDoes) {
    const std::vector<btTransform> unthreaded = FallFor200Frames(false);
    const std::vector<btTransform> threaded = FallFor200Frames(true);
    ASSERT_EQ(threaded.size(), unthreaded.size());
    ASSERT_EQ(unthreaded.size(), 40u);
    for (size_t i = 0; i < unthreaded.size(); ++i) {
        SCOPED_TRACE(i);
        const float start = 1.0f + 1.1f * static_cast<float>(i % 20);
        EXPECT_LT(unthreaded[i].getOrigin().z(), start - 0.1f) << "the box fell";
        EXPECT_GT(unthreaded[i].getOrigin().z(), 0.0f) << "and stays on the mesh";
        EXPECT_EQ(threaded[i].getOrigin(), unthreaded[i].getOrigin());
        EXPECT_EQ(threaded[i].getRotation(), unthreaded[i].getRotation());
    }
}

void CountStep(btDynamicsWorld* world, btScalar /*timeStep*/) {
    ++*static_cast<int*>(world->getWorldUserInfo());
}

// Whether a manifold of the world's dispatcher still names the body.
bool AnyContactNames(btDiscreteDynamicsWorld& world, const btCollisionObject* body) {
    btDispatcher& dispatcher = *world.getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getBody0() == body || manifold->getBody1() == body) {
            return true;
        }
    }
    return false;
}

// The falling ball's removal from the world (then it is destroyed), between steps or in the first fixed step's
// tick callback.
struct SRemovalDuringStep {
    std::unique_ptr<btRigidBody>* ball;
    bool asObject;
    bool named = true; // whether a contact named the ball right after it left
};

void RemoveBall(btDiscreteDynamicsWorld& dynamics, SRemovalDuringStep& removal) {
    if (*removal.ball == nullptr) {
        return;
    }
    if (removal.asObject) {
        dynamics.removeCollisionObject(removal.ball->get());
    } else {
        dynamics.removeRigidBody(removal.ball->get());
    }
    removal.named = AnyContactNames(dynamics, removal.ball->get());
    removal.ball->reset();
}

void RemoveBallAfterTick(btDynamicsWorld* world, btScalar /*timeStep*/) {
    RemoveBall(static_cast<btDiscreteDynamicsWorld&>(*world), *static_cast<SRemovalDuringStep*>(world->getWorldUserInfo()));
}

// A box floor and a fast ball just above it, falling with swept contacts, both added to the world; the shapes live
// as long as the bodies (members go in reverse order).
struct SFallingBall {
    explicit SFallingBall(btDiscreteDynamicsWorld& world) {
        floor = std::make_unique<btRigidBody>(0.0f, nullptr, &floorShape);
        floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, 0.0f, -1.0f)));
        world.addRigidBody(floor.get());
        btVector3 inertia;
        ballShape.calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &ballShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(0.0f, 0.0f, 0.3f));
        ball = std::make_unique<btRigidBody>(info);
        ball->setCcdMotionThreshold(0.01f);
        ball->setCcdSweptSphereRadius(0.04f);
        ball->setLinearVelocity(btVector3(0.0f, 0.0f, -40.0f));
        world.addRigidBody(ball.get());
    }

    btBoxShape floorShape{btVector3(10.0f, 10.0f, 1.0f)};
    btSphereShape ballShape{0.05f};
    std::unique_ptr<btRigidBody> floor;
    std::unique_ptr<btRigidBody> ball;
};

// A fast ball with swept contacts meets a box; it leaves the world (as a rigid body or as a collision object)
// between two frames' steps or inside a step, after its first fixed step, and is destroyed at once. No contact
// list names it afterwards, and the steps after it (the game's walk of the contacts included) read nothing freed.
TEST(CPhysicsWorldTest, SweptContactsLeaveTheWorldWithTheirBody) {
    struct Case {
        const char* name;
        bool duringStep;
        bool asObject;
    };
    const Case cases[] = {{"rigid body between steps", false, false},
                          {"collision object between steps", false, true},
                          {"rigid body during a step", true, false},
                          {"collision object during a step", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhysicsWorld physics;
        physics.CreateWorld();
        physics.SetGravity({0.0f, 0.0f, -9.8f});
        btDiscreteDynamicsWorld& world = *physics.GetDynamicsWorld();
        SFallingBall scene(world);

        SRemovalDuringStep removal{&scene.ball, c.asObject};
        if (c.duringStep) {
            world.setInternalTickCallback(&RemoveBallAfterTick, &removal);
            physics.StepSimulation(50); // several fixed steps: the ball leaves after the first
        } else {
            physics.StepSimulation(16);
            ASSERT_TRUE(AnyContactNames(world, scene.ball.get())) << "the ball's sweep met the box";
            RemoveBall(world, removal);
        }
        EXPECT_EQ(scene.ball, nullptr);
        EXPECT_FALSE(removal.named);
        world.setInternalTickCallback(nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            physics.StepSimulation(16);
        }
        world.removeRigidBody(scene.floor.get());
    }
}

// The level's teardown while a fast ball's swept contacts stand: the world goes first, then the ball and the box it
// met, and nothing reads a freed body or contact (AddressSanitizer in the test build).
TEST(CPhysicsWorldTest, TheLevelsTeardownWithSweptContactsStandingReadsNothingFreed) {
    auto physics = std::make_unique<CPhysicsWorld>();
    physics->CreateWorld();
    physics->SetGravity({0.0f, 0.0f, -9.8f});
    btDiscreteDynamicsWorld& world = *physics->GetDynamicsWorld();
    SFallingBall scene(world);
    physics->StepSimulation(16);
    ASSERT_TRUE(AnyContactNames(world, scene.ball.get())) << "the ball's sweep met the box";

    physics->DestroyWorld();
    EXPECT_FALSE(physics->HasWorld());
    physics.reset();
}

TEST(CPhysicsWorldTest, FramesStepAtTwiceRealTimeInFixedStepsCarryingTheRestAndDroppingBeyondFour) {
    // A frame's fixed steps of 1/60 s, and those of a short frame after it, which runs one step only when the
    // time left over by the first is carried (and none when the first's surplus steps were dropped).
    const struct {
        int32_t firstMs;
        int firstSteps;
        int32_t nextMs;
        int nextSteps;
    } cases[] = {
        {0, 0, 9, 1},  // dt 0: nothing moves
        {16, 1, 1, 1}, // dt 0.032: one step, 0.0153 s carried
        {40, 4, 2, 1}, // dt 0.08: four steps, 0.0133 s carried
        {50, 4, 2, 0}, // dt 0.1: six due, four run, two dropped, nothing carried
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstMs);
        CPhysicsWorld physics;
        physics.CreateWorld();
        EXPECT_EQ(physics.GetTimeScale(), 2.0f);
        int steps = 0;
        physics.GetDynamicsWorld()->setInternalTickCallback(&CountStep, &steps);
        physics.StepSimulation(c.firstMs);
        EXPECT_EQ(steps, c.firstSteps);
        steps = 0;
        physics.StepSimulation(c.nextMs);
        EXPECT_EQ(steps, c.nextSteps);
    }
}

TEST(CPhysicsWorldTest, TheTimeFactorTakesOnlyNumbersAndStopsAtZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float factor;
        float expected;
    } cases[] = {{0.5f, 0.5f}, {nan, 2.0f}, {infinity, 2.0f}, {-infinity, 2.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        CPhysicsWorld physics;
        physics.CreateWorld();
        physics.SetTimeScale(c.factor);
        EXPECT_EQ(physics.GetTimeScale(), c.expected);
    }
}

TEST(CPhysicsWorldTest, WithoutAWorldQueriesFailAndStepsDoNothing) {
    CPhysicsWorld physics;
    vector3df point;
    vector3df normal;
    std::vector<TRayHitPoint> hits;
    EXPECT_FALSE(physics.RayTest({0, 0, 1}, {0, 0, -1}, point, normal, 1, 0xFFFF));
    EXPECT_FALSE(physics.RayTestAll({0, 0, 1}, {0, 0, -1}, hits, 1, 0xFFFF));
    EXPECT_EQ(physics.GetLastHitMaterial(), -1);
    EXPECT_EQ(physics.GetDynamicsWorld(), nullptr);
    EXPECT_EQ(physics.GetGravity(), vector3df());
    physics.StepSimulation(16);
    physics.SetGravity({0, 0, -9.8f});
    physics.OptimizeBroadphase();
}

TEST(CPhysicsWorldTest, BulletAllocatesThroughTheEnginesAllocator) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends every allocation to the system heap";
    }
    const CPhysicsWorld physics;
    const std::uint64_t before = tests::CountedAllocations();
    void* block = btAlignedAlloc(200, 16);
    EXPECT_EQ(tests::CountedAllocations() - before, 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    btAlignedFree(block);
}

// A ragdoll-like chain of thin capsules, built and put into a new world asleep, wakes, takes its joints and falls
// fast onto a box with swept contacts for a second: none of it takes memory, from the first fall on.
TEST(CPhysicsWorldTest, AFirstFallOfJointedLimbsInANewWorldTakesNoMemory) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends every allocation to the system heap";
    }
    CPhysicsWorld physics;
    physics.CreateWorld();
    physics.SetGravity({0.0f, 0.0f, -9.8f});
    btDiscreteDynamicsWorld& world = *physics.GetDynamicsWorld();
    btBoxShape floorShape(btVector3(10.0f, 10.0f, 1.0f));
    btRigidBody floor(0.0f, nullptr, &floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, 0.0f, -1.0f)));
    world.addRigidBody(&floor);
    constexpr int kLimbs = 13;
    btCapsuleShape limbShape(0.05f, 0.3f);
    btVector3 inertia;
    limbShape.calculateLocalInertia(2.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> limbs;
    std::vector<std::unique_ptr<btHingeConstraint>> joints;
    for (int i = 0; i < kLimbs; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(2.0f, nullptr, &limbShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(0.0f, 0.0f, 3.0f + 0.4f * static_cast<float>(i)));
        limbs.push_back(std::make_unique<btRigidBody>(info));
        limbs.back()->setCcdMotionThreshold(0.05f);
        limbs.back()->setCcdSweptSphereRadius(0.045f);
        world.addRigidBody(limbs.back().get());
        limbs.back()->forceActivationState(ISLAND_SLEEPING);
        if (i > 0) {
            const btVector3 pivot(0.0f, 0.2f, 0.0f);
            const btVector3 axis(1.0f, 0.0f, 0.0f);
            joints.push_back(std::make_unique<btHingeConstraint>(*limbs[static_cast<size_t>(i) - 1], *limbs.back(),
                                                                 pivot, -pivot, axis, axis));
            joints.back()->setOverrideNumSolverIterations(10);
        }
    }
    // As a ragdoll is built: its joints in and out of the world once, so that its limbs keep room for them.
    for (const auto& joint : joints) {
        world.addConstraint(joint.get(), true);
    }
    for (const auto& joint : joints) {
        world.removeConstraint(joint.get());
    }
    physics.StepSimulation(16);

    const std::uint64_t before = tests::CountedAllocations();
    for (const auto& joint : joints) {
        world.addConstraint(joint.get(), true);
    }
    for (const auto& limb : limbs) {
        limb->forceActivationState(ACTIVE_TAG);
        limb->setLinearVelocity(btVector3(0.0f, 0.0f, -20.0f));
    }
    for (int frame = 0; frame < 60; ++frame) {
        physics.StepSimulation(16);
    }
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
    EXPECT_LT(limbs.front()->getWorldTransform().getOrigin().z(), 0.5f) << "it fell onto the box";
    for (const auto& joint : joints) {
        world.removeConstraint(joint.get());
    }
    for (const auto& limb : limbs) {
        world.removeRigidBody(limb.get());
    }
    world.removeRigidBody(&floor);
}

TEST(CPhysicsWorldDeathTest, TheGameThreadMayNotReachIntoTheWorldWhileTheWorkerStepsIt) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto queryWhilePending = [] {
        CPhysicsWorld physics;
        physics.CreateWorld();
        physics.SetThreaded(true);
        physics.ScheduleStep(16);
        physics.BeginStep();
        vector3df point;
        vector3df normal;
        physics.RayTest({0, 0, 1}, {0, 0, -1}, point, normal, 1, 0xFFFF);
    };
    EXPECT_DEATH(queryWhilePending(), "reached into the world while it steps");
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
    RigidBodyProbe() {
        m_body.CreateWithShape(CRigidBody::SHAPE_CAPSULE_Z, 2.0f, 0.5f, {}, quaternion(), {{}, 0.5f, 1.0f}, nullptr, 1,
                               0xFFFF);
    }
    void Add(CPhysicsWorld& /*physics*/) override { m_body.AddToWorld(); }
    bool InWorld() const override { return m_body.IsInWorld(); }
    void Use() override {
        m_body.SetPosition({1.0f, 2.0f, 3.0f});
        m_body.ApplyImpulse({0.0f, 0.0f, 1.0f}, {});
        m_body.RemoveFromWorld();
    }

private:
    CRigidBody m_body;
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
    CharacterBodyProbe() { m_body.Create(nullptr, CCharacterBody::kKindCapsule, 0.5f, 1.0f, 0.0f); }
    void Add(CPhysicsWorld& physics) override { m_body.AddToWorld(physics, 1, 0xFFFF); }
    bool InWorld() const override { return m_body.IsInWorld(); }
    void Use() override {
        m_body.SetPosition({1.0f, 2.0f, 3.0f});
        m_body.Resize(0.6f, 1.2f, 0.0f);
        m_body.RemoveFromWorld();
    }

private:
    CCharacterBody m_body;
};

class BodyPartProbe : public BodyProbe {
public:
    BodyPartProbe() { m_part.Create(5.0f, 0.2f, 0.6f, {}, quaternion(), 1, 0xFFFF); }
    void Add(CPhysicsWorld& /*physics*/) override { m_part.AddToWorld(); }
    bool InWorld() const override { return m_part.IsInWorld(); }
    void Use() override {
        m_part.SetSimulating(true);
        m_part.SetCollisionFilter(2, 0xFFFF);
        m_part.RemoveFromWorld();
    }

private:
    CBodyPart m_part{0, nullptr};
};

// Two limbs and the hinge between them.
class JointProbe : public BodyProbe {
public:
    JointProbe() {
        m_upper.Create(5.0f, 0.2f, 0.6f, {}, quaternion(), 1, 0xFFFF);
        m_lower.Create(5.0f, 0.2f, 0.6f, {}, quaternion(), 1, 0xFFFF);
        m_joint.Create(CJoint::KIND_HINGE, *m_upper.GetBulletBody(), *m_lower.GetBulletBody(), {0.0f, -0.5f, 0.0f},
                       {0.0f, 0.5f, 0.0f}, {}, {}, {-1.0f, 1.0f, 0.0f});
    }
    void Add(CPhysicsWorld& /*physics*/) override {
        m_upper.AddToWorld();
        m_lower.AddToWorld();
        m_joint.AddToWorld();
    }
    bool InWorld() const override { return m_joint.IsInWorld(); }
    void Use() override {
        m_joint.SetLimits({-0.5f, 0.5f, 0.0f});
        m_joint.SetFrameAOrigin({0.0f, -0.4f, 0.0f});
        m_joint.RemoveFromWorld();
    }

private:
    // The joint goes before its limbs.
    CBodyPart m_upper{0, nullptr};
    CBodyPart m_lower{1, nullptr};
    CJoint m_joint{0};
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
        car.boxSizeX = car.boxSizeY = car.boxSizeZ = 2.0f;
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
    bodies.push_back(std::make_unique<BodyPartProbe>());
    bodies.push_back(std::make_unique<JointProbe>());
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
    EXPECT_EQ(physics->GetCollisionWorld()->getNumCollisionObjects(), 7);
    EXPECT_EQ(physics->GetDynamicsWorld()->getNumConstraints(), 1);
    physics->StepSimulation(16);

    physics->DestroyWorld();
    for (const std::unique_ptr<BodyProbe>& body : bodies) {
        EXPECT_FALSE(body->InWorld());
        body->Use(); // nothing reaches the freed world
    }
    // The next level's world takes them again, and each leaves it when destroyed; one that stayed out of it
    // takes nothing from it.
    physics->CreateWorld();
    std::unique_ptr<BodyProbe> leftOut = std::move(bodies.front());
    bodies.erase(bodies.begin());
    for (const std::unique_ptr<BodyProbe>& body : bodies) {
        body->Add(*physics);
        EXPECT_TRUE(body->InWorld());
    }
    leftOut.reset();
    EXPECT_EQ(physics->GetCollisionWorld()->getNumCollisionObjects(), 6);
    physics->StepSimulation(16);
    bodies.pop_back();
    EXPECT_EQ(physics->GetCollisionWorld()->getNumCollisionObjects(), 5);
    EXPECT_EQ(physics->GetDynamicsWorld()->getNumConstraints(), 1);
    // A physics world that goes first tells the rest.
    physics.reset();
    for (const std::unique_ptr<BodyProbe>& body : bodies) {
        EXPECT_FALSE(body->InWorld());
        body->Use();
    }
}

} // namespace

TEST(CPhysicsWorldTest, TheTwoCharacterControllersLastAcrossLevelsAndServeOneHolderEach) {
    auto physics = std::make_unique<CPhysicsWorld>();
    EXPECT_EQ(physics->GetCharacterController(CPhysicsWorld::kPlayerController), nullptr);
    EXPECT_EQ(physics->ClaimCharacterController(CPhysicsWorld::kPlayerController), nullptr) << "before any level";

    physics->CreateWorld();
    CCharacterController* player = physics->GetCharacterController(CPhysicsWorld::kPlayerController);
    CCharacterController* mech = physics->GetCharacterController(CPhysicsWorld::kPlayerMechController);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(mech, nullptr);
    EXPECT_NE(player, mech);
    EXPECT_EQ(physics->GetCharacterController(2), nullptr);

    std::shared_ptr<CCharacterController> first = physics->ClaimCharacterController(CPhysicsWorld::kPlayerController);
    ASSERT_EQ(first.get(), player);
    first->SetTuning(CCharacterController::kMaxSpeed, 7.0f);
    first->SetNoGravity(true);
    EXPECT_EQ(physics->ClaimCharacterController(CPhysicsWorld::kPlayerController), nullptr)
        << "a second player object at once gets none";
    EXPECT_NE(physics->ClaimCharacterController(CPhysicsWorld::kPlayerMechController), nullptr);

    // The next level keeps both; a holder gone, the next gets the same mover, fresh.
    physics->CreateWorld();
    EXPECT_EQ(physics->GetCharacterController(CPhysicsWorld::kPlayerController), player);
    EXPECT_EQ(physics->GetCharacterController(CPhysicsWorld::kPlayerMechController), mech);
    first.reset();
    std::shared_ptr<CCharacterController> next = physics->ClaimCharacterController(CPhysicsWorld::kPlayerController);
    ASSERT_EQ(next.get(), player);
    EXPECT_EQ(next->GetTuning(CCharacterController::kMaxSpeed), 0.0f);
    EXPECT_TRUE(next->IsAirborne());

    // A holder that outlives the world keeps a live mover.
    physics.reset();
    next->SetTuning(CCharacterController::kMaxSpeed, 1.0f);
    EXPECT_EQ(next->GetTuning(CCharacterController::kMaxSpeed), 1.0f);
}

// The physics world's frame step against Bullet's own stepSimulation on a world built the same way: a ground
// mesh of 50,000 triangles, 100 boxes and 10 ragdolls (the sample biped's 13 capsule limbs held by 12 cone-twist
// joints) that fall on it, stepped in frames of 16 ms at twice real time. The
// game's step adds the contact dispatch to the touching lists; it should cost about a tenth more. The worker's
// figure is the game thread's side of a step that runs beside other work: reported only.
#include "Physics/CPhysicsWorld.h"
#include "tools/bdae/SampleHumanoid.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace physicsstep {

constexpr int kGridSide = 158; // 158 x 158 cells of two triangles: 49,928 triangles
constexpr int kBoxes = 100;
constexpr int kRagdolls = 10;
constexpr int kFrameMs = 16;
// Frames before the boxes are lifted again, so that they keep falling and touching rather than sleep.
constexpr int kFramesPerDrop = 90;

// One ragdoll of the sample biped: a capsule from each bone's joint to its first child's (a short one for the
// limb ends), each child held to its parent at its joint by a cone-twist joint.
class Ragdoll {
public:
    explicit Ragdoll(btDiscreteDynamicsWorld& world) : m_world(world) {
        const std::vector<tools::SHumanoidBone>& bones = tools::SampleBipedBones();
        for (size_t i = 0; i < bones.size(); ++i) {
            const btVector3 joint = Joint(bones[i]);
            btVector3 end = joint + btVector3(0, 0, -0.15f);
            for (const tools::SHumanoidBone& child : bones) {
                if (child.parent == static_cast<int>(i)) {
                    end = Joint(child);
                    break;
                }
            }
            const btVector3 along = end - joint;
            const btScalar length = std::max(along.length(), btScalar(0.1f));
            m_shapes.push_back(std::make_unique<btCapsuleShape>(0.06f, length));
            const btQuaternion turn = along.length2() > 0 ? shortestArcQuat(btVector3(0, 1, 0), along.normalized())
                                                          : btQuaternion::getIdentity();
            m_rest.emplace_back(turn, joint + along * 0.5f);
            btVector3 inertia;
            m_shapes.back()->calculateLocalInertia(1.0f, inertia);
            m_bodies.push_back(std::make_unique<btRigidBody>(1.0f, nullptr, m_shapes.back().get(), inertia));
            m_world.addRigidBody(m_bodies.back().get());
        }
        for (size_t i = 0; i < bones.size(); ++i) {
            if (bones[i].parent < 0) {
                continue;
            }
            const auto parent = static_cast<size_t>(bones[i].parent);
            const btTransform atJoint(btQuaternion::getIdentity(), Joint(bones[i]));
            m_joints.push_back(std::make_unique<btConeTwistConstraint>(
                *m_bodies[parent], *m_bodies[i], m_rest[parent].inverse() * atJoint, m_rest[i].inverse() * atJoint));
            m_joints.back()->setLimit(0.7f, 0.7f, 0.3f);
            m_world.addConstraint(m_joints.back().get(), true);
        }
    }
    ~Ragdoll() {
        for (const std::unique_ptr<btConeTwistConstraint>& joint : m_joints) {
            m_world.removeConstraint(joint.get());
        }
        for (const std::unique_ptr<btRigidBody>& body : m_bodies) {
            m_world.removeRigidBody(body.get());
        }
    }
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;

    // Every limb back to its bind place moved by the offset, still.
    void Drop(const btVector3& offset) {
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            btTransform place = m_rest[i];
            place.setOrigin(place.getOrigin() + offset);
            m_bodies[i]->setWorldTransform(place);
            m_bodies[i]->setLinearVelocity(btVector3(0, 0, 0));
            m_bodies[i]->setAngularVelocity(btVector3(0, 0, 0));
            m_bodies[i]->activate(true);
        }
    }

private:
    static btVector3 Joint(const tools::SHumanoidBone& bone) { return {bone.joint[0], bone.joint[1], bone.joint[2]}; }

    btDiscreteDynamicsWorld& m_world;
    std::vector<std::unique_ptr<btCapsuleShape>> m_shapes;
    std::vector<btTransform> m_rest;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> m_joints;
};

// The ground, the boxes and the ragdolls, added to a world and taken out again before it goes.
class Scene {
public:
    explicit Scene(btDiscreteDynamicsWorld& world) : m_world(world) {
        for (int y = 0; y < kGridSide; ++y) {
            for (int x = 0; x < kGridSide; ++x) {
                const auto fx = static_cast<btScalar>(x - kGridSide / 2);
                const auto fy = static_cast<btScalar>(y - kGridSide / 2);
                // A gentle wave, so that the mesh is not one plane.
                const auto h = [](btScalar a, btScalar b) { return btScalar(0.1) * btSin(a * 0.3f) * btCos(b * 0.2f); };
                const btVector3 a(fx, fy, h(fx, fy));
                const btVector3 b(fx + 1, fy, h(fx + 1, fy));
                const btVector3 c(fx + 1, fy + 1, h(fx + 1, fy + 1));
                const btVector3 d(fx, fy + 1, h(fx, fy + 1));
                m_mesh.addTriangle(a, b, c);
                m_mesh.addTriangle(a, c, d);
            }
        }
        m_groundShape = std::make_unique<btBvhTriangleMeshShape>(&m_mesh, true);
        m_ground = std::make_unique<btRigidBody>(0.0f, nullptr, m_groundShape.get());
        m_world.addRigidBody(m_ground.get());
        btVector3 inertia;
        m_box.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBoxes; ++i) {
            m_boxes.push_back(std::make_unique<btRigidBody>(1.0f, nullptr, &m_box, inertia));
            m_world.addRigidBody(m_boxes.back().get());
        }
        for (int i = 0; i < kRagdolls; ++i) {
            m_ragdolls.push_back(std::make_unique<Ragdoll>(m_world));
        }
        Drop();
    }
    ~Scene() {
        m_ragdolls.clear();
        for (const std::unique_ptr<btRigidBody>& box : m_boxes) {
            m_world.removeRigidBody(box.get());
        }
        m_world.removeRigidBody(m_ground.get());
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Every box back to its place in a 10 x 10 grid above the ground, the ragdolls standing in a row beside it,
    // all still.
    void Drop() {
        for (int i = 0; i < kRagdolls; ++i) {
            m_ragdolls[static_cast<size_t>(i)]->Drop(btVector3(static_cast<float>(i) * 1.5f - 7.0f, 10.0f, 0.2f));
        }
        for (int i = 0; i < kBoxes; ++i) {
            btRigidBody& box = *m_boxes[static_cast<size_t>(i)];
            box.setWorldTransform(btTransform(
                btQuaternion(btVector3(1, 1, 0).normalized(), 0.05f * static_cast<float>(i)),
                btVector3(static_cast<float>(i % 10) * 1.5f - 7.0f, static_cast<float>(i / 10) * 1.5f - 7.0f, 1.0f)));
            box.setLinearVelocity(btVector3(0, 0, 0));
            box.setAngularVelocity(btVector3(0, 0, 0));
            box.activate(true);
        }
    }

private:
    btDiscreteDynamicsWorld& m_world;
    btTriangleMesh m_mesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_groundShape;
    std::unique_ptr<btRigidBody> m_ground;
    btBoxShape m_box{btVector3(0.4f, 0.4f, 0.4f)};
    std::vector<std::unique_ptr<btRigidBody>> m_boxes;
    std::vector<std::unique_ptr<Ragdoll>> m_ragdolls;
};

// Bullet's own world, with the physics world's pools and solver settings.
struct RawWorld {
    static btDefaultCollisionConstructionInfo Info() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration configuration{Info()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    RawWorld() {
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 3;
        info.m_splitImpulse = 1;
        info.m_erp = 1.0f;
        info.m_linearSlop = 0.0f;
        info.m_erp2 = 1.0f;
        info.m_tau = 0.01f;
        world.setGravity(btVector3(0, 0, -9.8f));
    }
};

// Steps a frame; every kFramesPerDrop frames the boxes are lifted again outside the timing.
template <class Step> void RunFrames(benchmark::State& state, Scene& scene, Step&& step) {
    int frame = 0;
    for (auto _ : state) {
        step();
        if (++frame == kFramesPerDrop) {
            state.PauseTiming();
            scene.Drop();
            frame = 0;
            state.ResumeTiming();
        }
    }
}

void BM_PhysicsStep_Bullet(benchmark::State& state) {
    RawWorld raw;
    Scene scene(raw.world);
    RunFrames(state, scene, [&] { raw.world.stepSimulation(2.0f * kFrameMs * 0.001f, 4, 1.0f / 60.0f); });
}
BENCHMARK(BM_PhysicsStep_Bullet);

void BM_PhysicsStep_World(benchmark::State& state) {
    CPhysicsWorld physics;
    physics.CreateWorld();
    physics.SetGravity({0.0f, 0.0f, -9.8f});
    {
        Scene scene(*physics.GetDynamicsWorld());
        RunFrames(state, scene, [&] { physics.StepSimulation(kFrameMs); });
    }
}
BENCHMARK(BM_PhysicsStep_World);

// The game thread's side with the worker: schedule, begin, then wait at the next frame's start.
void BM_PhysicsStep_WorkerHandoff(benchmark::State& state) {
    CPhysicsWorld physics;
    physics.CreateWorld();
    physics.SetGravity({0.0f, 0.0f, -9.8f});
    {
        Scene scene(*physics.GetDynamicsWorld());
        physics.SetThreaded(true);
        RunFrames(state, scene, [&] {
            physics.ScheduleStep(kFrameMs);
            physics.BeginStep();
            physics.WaitStep();
        });
        physics.SetThreaded(false);
    }
}
BENCHMARK(BM_PhysicsStep_WorkerHandoff);

} // namespace physicsstep

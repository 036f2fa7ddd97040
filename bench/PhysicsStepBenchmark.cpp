// The physics world's frame step against Bullet's own stepSimulation on a world built the same way: a ground
// mesh of 50,000 triangles and 100 boxes that fall on it, stepped in frames of 16 ms at twice real time. The
// game's step adds the contact dispatch to the touching lists; it should cost about a tenth more. The worker's
// figure is the game thread's side of a step that runs beside other work: reported only.
#include "Physics/CPhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace physicsstep {

constexpr int kGridSide = 158; // 158 x 158 cells of two triangles: 49,928 triangles
constexpr int kBoxes = 100;
constexpr int kFrameMs = 16;
// Frames before the boxes are lifted again, so that they keep falling and touching rather than sleep.
constexpr int kFramesPerDrop = 90;

// The ground and the boxes, added to a world and taken out again before it goes.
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
        Drop();
    }
    ~Scene() {
        for (const std::unique_ptr<btRigidBody>& box : m_boxes) {
            m_world.removeRigidBody(box.get());
        }
        m_world.removeRigidBody(m_ground.get());
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Every box back to its place in a 10 x 10 grid above the ground, still.
    void Drop() {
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

// The vehicles' wheel rays: 16 jeeps on Bullet's raycast vehicle stepped once by 1/60 s on a floor mesh of 20,000
// triangles, their wheels casting through our CVehicleRaycaster (closest hit under the level's filter), against the
// same 16 jeeps in the same world casting through Bullet's own btDefaultVehicleRaycaster; the figure is per step.
// Both worlds are built alike and step the same bodies; only the ray caster differs.
#include "Physics/CVehicleRaycaster.h"
#include "RaycastVehicleFleet.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace vehicleraycaster {

constexpr int kJeeps = 16;
constexpr int kFramesPerRun = 240; // then the jeeps start again, outside the timing
constexpr float kStepSeconds = 1.0f / 60.0f;
// The level's meshes are in a group the wheel rays' mask takes.
constexpr int kLevelGroup = 2;

// 16 jeeps (z up, metres) on a 100 x 100 floor of 100 x 100 cells, their wheels casting through the ray caster.
class JeepWorld {
public:
    explicit JeepWorld(bool ours) {
        world.setGravity(btVector3(0, 0, -9.8f));
        constexpr int kCells = 100;
        constexpr float kCell = 1.0f;
        for (int y = 0; y < kCells; ++y) {
            for (int x = 0; x < kCells; ++x) {
                const btVector3 a(x * kCell - 50.0f, y * kCell - 50.0f, 0.0f);
                const btVector3 b = a + btVector3(kCell, 0, 0);
                const btVector3 c = a + btVector3(kCell, kCell, 0);
                const btVector3 d = a + btVector3(0, kCell, 0);
                m_floorMesh.addTriangle(a, b, c);
                m_floorMesh.addTriangle(a, c, d);
            }
        }
        m_floorShape = std::make_unique<btBvhTriangleMeshShape>(&m_floorMesh, true);
        m_floor = std::make_unique<btRigidBody>(0.0f, nullptr, m_floorShape.get());
        world.addRigidBody(m_floor.get(), kLevelGroup, -1);
        if (ours) {
            m_raycaster = std::make_unique<CVehicleRaycaster>(&world);
        } else {
            m_raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        }
        benchvehicles::SVehicleLayout layout;
        layout.mass = 800.0f;
        layout.halfExtents = btVector3(0.7f, 1.5f, 0.4f);
        layout.rightAxis = 0;
        layout.upAxis = 2;
        layout.forwardAxis = 1;
        layout.firstWheel = btVector3(-0.7f, 1.1f, 0.3f);
        layout.wheelDown = btVector3(0, 0, -1);
        layout.wheelAxle = btVector3(1, 0, 0);
        layout.restLength = 0.6f;
        layout.wheelRadius = 0.4f;
        layout.frictionSlip = 10.5f;
        layout.maxSuspensionTravelCm = 100.0f;
        layout.group = 0x0100;
        layout.mask = 0x1B0E;
        m_jeeps = std::make_unique<benchvehicles::RaycastVehicleFleet>(world, *m_raycaster, layout, kJeeps);
        Start();
    }
    ~JeepWorld() {
        m_jeeps.reset();
        world.removeRigidBody(m_floor.get());
    }
    JeepWorld(const JeepWorld&) = delete;
    JeepWorld& operator=(const JeepWorld&) = delete;

    // Every jeep back at its start in its lane, full throttle and a little steering.
    void Start() {
        for (int n = 0; n < kJeeps; ++n) {
            m_jeeps->Restart(n, btTransform(btQuaternion::getIdentity(), btVector3(n * 5.0f - 40.0f, -40.0f, 0.8f)),
                             1500.0f, 0.05f);
        }
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

private:
    btTriangleMesh m_floorMesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_floorShape;
    std::unique_ptr<btRigidBody> m_floor;
    std::unique_ptr<btVehicleRaycaster> m_raycaster;
    std::unique_ptr<benchvehicles::RaycastVehicleFleet> m_jeeps;
};

void StepJeeps(benchmark::State& state, bool ours) {
    JeepWorld jeeps(ours);
    int frame = 0;
    for (auto _ : state) {
        jeeps.world.stepSimulation(kStepSeconds, 1, kStepSeconds);
        if (++frame == kFramesPerRun) {
            state.PauseTiming();
            jeeps.Start();
            frame = 0;
            state.ResumeTiming();
        }
    }
}

void BM_VehicleRaycaster_Jeeps16(benchmark::State& state) {
    StepJeeps(state, true);
}
BENCHMARK(BM_VehicleRaycaster_Jeeps16)->Unit(benchmark::kMicrosecond);

void BM_VehicleRaycaster_BulletDefault16(benchmark::State& state) {
    StepJeeps(state, false);
}
BENCHMARK(BM_VehicleRaycaster_BulletDefault16)->Unit(benchmark::kMicrosecond);

} // namespace vehicleraycaster

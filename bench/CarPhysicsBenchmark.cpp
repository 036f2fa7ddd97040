// The cars' own model against the usual ways of doing the same work.
// Triangles: the triangles a car gathers in a frame (its box reaching down to its wheel probes) from a level mesh of
// 50,000 triangles, through the physics world's mesh trees, against a plain loop over every triangle with a box
// test, both filling the same car-frame slots; 64 boxes along a drive across the level, one a frame.
// Drive: one step of 33 ms for 32 cars on a floor (wheel probes, drive model, move), against 32 of Bullet's raycast
// vehicles on the same floor stepped once by 33 ms; the figure is per car.
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Physics/CCarCollisionWorld.h"
#include "Physics/CCarSimulation.h"
#include "Physics/CPhysicsWorld.h"
#include "RaycastVehicleFleet.h"

#include "tools/objects/CarPhysicsRecords.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace carphysics {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

constexpr int kCars = 32;
constexpr int kFramesPerRun = 300; // then the cars start again, outside the timing
constexpr float kStepSeconds = 0.033f;

// A level object whose collision behaviour is handed its triangles.
class LevelMesh : public CCollisionComponent {
public:
    LevelMesh(CGameObject* owner, std::vector<SColTriGroup> groups) : CCollisionComponent(owner) {
        m_triangleGroups = std::move(groups);
    }
};

// The physics world holding one level mesh of the group, as the level builds it.
struct Level {
    explicit Level(const SColTriGroup& group) : triangles(group.triangles), surfaces(group.surfaceTypes) {
        physics.CreateWorld();
        CCarCollisionWorld::Destroy();
        mesh = new LevelMesh(&owner, {group});
        owner.AddComponent(mesh);
        physics.CreateMeshCollisionObject(mesh);
        physics.OptimizeBroadphase();
    }
    // The world frees the mesh's collision objects; the owner, its collision behaviour.
    ~Level() {
        physics.DestroyWorld();
        CCarCollisionWorld::Destroy();
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    CPhysicsWorld physics;
    CGameObject owner{1};
    LevelMesh* mesh = nullptr;
    std::vector<vantor::core::triangle3df> triangles;
    std::vector<int8_t> surfaces;
};

// --- Triangles --------------------------------------------------------------------------------------------------

// 125 x 200 cells of 80 x 50 units (two triangles each) over 100 x 100 m.
SColTriGroup LevelFloor() {
    return MakeGridGroup("level", 5000.0f, 5000.0f, 125, 200, 0.0f, 3);
}

// The boxes of a car driving diagonally across the level.
std::vector<CCarBox> DriveAcross() {
    CCarSimulation car(MakeTestCarRecord());
    car.SetUpBox({{-90.0f, -210.0f, 0.0f}, {90.0f, 220.0f, 150.0f}});
    std::vector<CCarBox> boxes;
    for (int i = 0; i < 64; ++i) {
        const float along = -4000.0f + 125.0f * static_cast<float>(i);
        car.Place({along, 0.0f, along * 0.5f}, 0.3f + 0.05f * static_cast<float>(i));
        boxes.push_back(car.GetBody().box);
    }
    return boxes;
}

// The plain way: every triangle's bounds against the box reaching down as the car's does, the ones that touch
// it copied into car-frame slots.
int PlainGather(const Level& level, const CCarBox& box, std::array<SCarTriangle, 500>& slots) {
    aabbox3df reach = box.worldBounds;
    reach.MinEdge.Y = std::max(reach.MinEdge.Y - CCarCollisionWorld::kProbeDrop, CCarCollisionWorld::kLowerBound);
    const aabbox3df scene({reach.MinEdge.X, reach.MinEdge.Z, reach.MinEdge.Y},
                          {reach.MaxEdge.X, reach.MaxEdge.Z, reach.MaxEdge.Y});
    int found = 0;
    for (size_t i = 0; i < level.triangles.size(); ++i) {
        const vantor::core::triangle3df& t = level.triangles[i];
        aabbox3df bounds(t.pointA, t.pointA);
        bounds.addInternalPoint(t.pointB);
        bounds.addInternalPoint(t.pointC);
        if (bounds.MaxEdge.X < scene.MinEdge.X || bounds.MinEdge.X > scene.MaxEdge.X ||
            bounds.MaxEdge.Y < scene.MinEdge.Y || bounds.MinEdge.Y > scene.MaxEdge.Y ||
            bounds.MaxEdge.Z < scene.MinEdge.Z || bounds.MinEdge.Z > scene.MaxEdge.Z) {
            continue;
        }
        if (found < static_cast<int>(slots.size())) {
            SCarTriangle& slot = slots[static_cast<size_t>(found)];
            slot.corners = {vector3df(t.pointA.X, t.pointA.Z, t.pointA.Y),
                            vector3df(t.pointB.X, t.pointB.Z, t.pointB.Y),
                            vector3df(t.pointC.X, t.pointC.Z, t.pointC.Y)};
            const vector3df normal =
                (slot.corners[1] - slot.corners[0]).crossProduct(slot.corners[2] - slot.corners[0]);
            const float length = normal.getLength();
            slot.normal = length > 0.0f ? normal / length : vector3df();
            slot.planeDistance = slot.normal.dotProduct(slot.corners[0]);
            slot.surface = CarSurfaceOfMaterial(level.surfaces[i]);
        }
        ++found;
    }
    return found;
}

void BM_CarTriangles_World(benchmark::State& state) {
    const Level level(LevelFloor());
    const std::vector<CCarBox> boxes = DriveAcross();
    CCarCollisionWorld& world = CCarCollisionWorld::Get();
    bool logged = false;
    size_t frame = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += world.GatherTriangles(boxes[frame], CCarCollisionWorld::kProbeDrop, 0.0f, logged);
        frame = (frame + 1) % boxes.size();
    }
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CarTriangles_World);

void BM_CarTriangles_PlainLoop(benchmark::State& state) {
    const Level level(LevelFloor());
    const std::vector<CCarBox> boxes = DriveAcross();
    std::array<SCarTriangle, 500> slots{};
    size_t frame = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += PlainGather(level, boxes[frame], slots);
        benchmark::DoNotOptimize(slots.data());
        frame = (frame + 1) % boxes.size();
    }
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CarTriangles_PlainLoop);

// --- Drive ------------------------------------------------------------------------------------------------------

// 40 x 200 m of road in cells of 5 x 5 m, 3,200 triangles.
SColTriGroup Road() {
    return MakeGridGroup("road", 2000.0f, 10000.0f, 8, 40, 0.0f, 0);
}

// Lane of car n, in metres across the road.
float Lane(int car) {
    return -18.0f + 1.2f * static_cast<float>(car);
}

void BM_CarDrive_Step32(benchmark::State& state) {
    const Level level(Road());
    std::vector<std::unique_ptr<CCarSimulation>> cars;
    const auto start = [&] {
        cars.clear();
        for (int n = 0; n < kCars; ++n) {
            cars.push_back(std::make_unique<CCarSimulation>(MakeTestCarRecord()));
            CCarSimulation& car = *cars.back();
            car.SetUpBox({{-90.0f, -210.0f, 0.0f}, {90.0f, 220.0f, 150.0f}});
            car.Place({Lane(n) * 100.0f, 0.0f, -9000.0f}, 0.0f);
            car.SettleWheels();
            car.GetDrive().SetThrottle(100.0f);
            car.GetDrive().GetState().driveFlags = CCarDriveModel::kAccelerator;
            car.GetDrive().SetSteering(0.02f * static_cast<float>(n % 3 - 1));
        }
    };
    start();
    int frame = 0;
    for (auto _ : state) {
        for (const std::unique_ptr<CCarSimulation>& car : cars) {
            car->Step(33);
            car->GetDrive().DecideGear();
        }
        if (++frame == kFramesPerRun) {
            state.PauseTiming();
            start();
            frame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["per car"] =
        benchmark::Counter(kCars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CarDrive_Step32)->Unit(benchmark::kMicrosecond);

// Bullet's raycast vehicles: a 1,400 kg box body on four sprung wheels that cast rays at the ground, y up, metres.
class BulletCars {
public:
    BulletCars() {
        world.setGravity(btVector3(0, -9.8f, 0));
        const SColTriGroup road = Road();
        for (const vantor::core::triangle3df& t : road.triangles) {
            // Scene units and z up into metres and y up.
            const auto point = [](const vector3df& p) { return btVector3(p.X * 0.01f, p.Z * 0.01f, p.Y * 0.01f); };
            m_roadMesh.addTriangle(point(t.pointA), point(t.pointB), point(t.pointC));
        }
        m_roadShape = std::make_unique<btBvhTriangleMeshShape>(&m_roadMesh, true);
        m_road = std::make_unique<btRigidBody>(0.0f, nullptr, m_roadShape.get());
        world.addRigidBody(m_road.get());
        m_raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        benchvehicles::SVehicleLayout layout;
        layout.mass = 1400.0f;
        layout.halfExtents = btVector3(0.9f, 0.6f, 2.15f);
        layout.firstWheel = btVector3(0.7f, 0.2f, 1.3f);
        layout.wheelDown = btVector3(0, -1, 0);
        layout.wheelAxle = btVector3(-1, 0, 0);
        layout.restLength = 0.4f;
        layout.wheelRadius = 0.35f;
        layout.frictionSlip = 1.0f;
        layout.motionStates = true;
        m_cars = std::make_unique<benchvehicles::RaycastVehicleFleet>(world, *m_raycaster, layout, kCars);
        Start();
    }
    ~BulletCars() {
        m_cars.reset();
        world.removeRigidBody(m_road.get());
    }
    BulletCars(const BulletCars&) = delete;
    BulletCars& operator=(const BulletCars&) = delete;

    // Every car back at its start, standing, full throttle and a little steering.
    void Start() {
        for (int n = 0; n < kCars; ++n) {
            m_cars->Restart(n, btTransform(btQuaternion::getIdentity(), btVector3(Lane(n), 0.9f, -90.0f)), 1500.0f,
                            0.02f * static_cast<float>(n % 3 - 1));
        }
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

private:
    btTriangleMesh m_roadMesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_roadShape;
    std::unique_ptr<btRigidBody> m_road;
    std::unique_ptr<btDefaultVehicleRaycaster> m_raycaster;
    std::unique_ptr<benchvehicles::RaycastVehicleFleet> m_cars;
};

void BM_CarDrive_BulletRaycastVehicles32(benchmark::State& state) {
    BulletCars cars;
    int frame = 0;
    for (auto _ : state) {
        cars.world.stepSimulation(kStepSeconds, 0);
        if (++frame == kFramesPerRun) {
            state.PauseTiming();
            cars.Start();
            frame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["per car"] =
        benchmark::Counter(kCars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CarDrive_BulletRaycastVehicles32)->Unit(benchmark::kMicrosecond);

} // namespace carphysics

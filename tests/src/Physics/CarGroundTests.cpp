// Cars on the level's triangles: the triangles gathered around a car (in its frame, at most 500 and 50, their
// surface types), wheels that probe the ground and fall where there is none, a car that lands and settles, pitch
// on a ramp and walls that stop the car.
#include "CarLevelFixture.h"

#include "Level/LevelCollisionTriangles.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace carground {

using tests::CarLevelTest;
using tests::Pedals;
using vantor::core::vector3df;

constexpr uint32_t kBothInAir = CCarDriveModel::kFrontInAir | CCarDriveModel::kRearInAir;

TEST(CarGround, ALevelSurfaceTypeIsTheWheelsUnlessItMeansTheAir) {
    const struct {
        int32_t material;
        int32_t surface;
    } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {10, 10}, {11, 0}, {12, 12}, {13, 0}, {19, 0}, {21, 0}};
    for (const auto& test : cases) {
        EXPECT_EQ(CarSurfaceOfMaterial(test.material), test.surface) << test.material;
    }
}

TEST(CarGround, WithoutAPhysicsWorldThereIsNoGround) {
    ASSERT_EQ(CPhysicsWorld::Get(), nullptr);
    CCarCollisionWorld::Destroy();
    CCarSimulation car(MakeTestCarRecord());
    car.SetUpBox(tests::kTestCarModelBox);
    car.Place({0.0f, 0.0f, 0.0f}, 0.0f);
    bool logged = false;
    EXPECT_EQ(
        CCarCollisionWorld::Get().GatherTriangles(car.GetBody().box, CCarCollisionWorld::kProbeDrop, 0.0f, logged), 0);
    car.SettleWheels();
    for (const SCarWheel& wheel : car.GetWheels().wheels) {
        EXPECT_EQ(wheel.surface, CCarPhysicsTables::kSurfaceInAir);
    }
    CCarCollisionWorld::Destroy();
}

TEST_F(CarLevelTest, AWheelOverNothingFallsByItsAxlesFallEachStep) {
    // A level with a physics world but no mesh.
    auto car = MakeCar({0.0f, 500.0f, 0.0f});
    float lastFall = 0.0f;
    for (int step = 0; step < 5; ++step) {
        std::array<float, 4> before{};
        for (size_t i = 0; i < 4; ++i) {
            before[i] = car->GetWheels().wheels[i].position.Y;
        }
        car->Step(33);
        const CCarWheels& wheels = car->GetWheels();
        for (size_t i = 0; i < 4; ++i) {
            const size_t axle = i / 2;
            const float fall = 0.033f * wheels.fallRing[axle][static_cast<size_t>(wheels.ringIndex[axle])] * 100.0f;
            EXPECT_NEAR(wheels.wheels[i].position.Y, before[i] - fall, 1e-3f);
            EXPECT_EQ(wheels.wheels[i].surface, CCarPhysicsTables::kSurfaceInAir);
            EXPECT_GT(fall, lastFall);
        }
        lastFall = 0.033f * wheels.fallRing[0][0] * 100.0f;
        EXPECT_EQ(car->GetDrive().GetState().stateFlags & kBothInAir, kBothInAir);
    }
    // The body goes down with its wheels.
    EXPECT_LT(car->GetBody().position.Y, 500.0f);
}

TEST_F(CarLevelTest, ACarDroppedOverAFloorLandsAndSettlesOnItsSurface) {
    AddLevelMesh({MakeFloorGroup("floor", 2000.0f, 0.0f, 3)});
    for (const float height : {1.0f, 100.0f}) { // a unit, a metre
        SCOPED_TRACE(height);
        auto car = MakeCar({0.0f, height, 0.0f});
        bool fell = false;
        int settledSteps = 0;
        for (int step = 0; step < 61; ++step) { // 2 s
            car->Step(33);
            const bool inAir = (car->GetDrive().GetState().stateFlags & kBothInAir) != 0;
            fell = fell || inAir;
            const bool resting = !inAir && std::fabs(car->GetBody().position.Y) < 0.5f;
            settledSteps = resting ? settledSteps + 1 : 0;
        }
        EXPECT_EQ(fell, height > 50.0f); // a unit is within the first step's fall
        EXPECT_GE(settledSteps, 15);
        for (const SCarWheel& wheel : car->GetWheels().wheels) {
            EXPECT_EQ(wheel.surface, 3);
            EXPECT_TRUE(wheel.onGround);
            EXPECT_NEAR(wheel.position.Y, 0.0f, 1e-3f);
        }
        EXPECT_NEAR(car->GetBody().position.X, 0.0f, 1e-3f);
        EXPECT_NEAR(car->GetBody().position.Z, 0.0f, 1e-3f);
    }
}

TEST_F(CarLevelTest, TheFirstUpdateStandsTheWheelsOnTheGroundFarBelow) {
    AddLevelMesh({MakeFloorGroup("floor", 2000.0f, -30000.0f, 5)});
    auto car = MakeCar({0.0f, 0.0f, 0.0f});
    car->SettleWheels();
    for (const SCarWheel& wheel : car->GetWheels().wheels) {
        EXPECT_EQ(wheel.surface, 5);
        EXPECT_NEAR(wheel.position.Y, -30000.0f, 1e-2f);
    }
    EXPECT_NEAR(car->GetBody().position.Y, -30000.0f, 1e-2f);
}

TEST_F(CarLevelTest, TrianglesBeyondTheSlotsAreDroppedAndLoggedOncePerCar) {
    // 600 ordinary triangles of surface 2 and four shoot-through ones (glass, 19) under the car.
    AddLevelMesh({MakeGridGroup("grid", 100.0f, 100.0f, 20, 15, 0.0f, 2), MakeFloorGroup("glass", 50.0f, 20.0f, 19)});
    auto car = MakeCar({0.0f, 50.0f, 0.0f});
    CCarCollisionWorld& world = CCarCollisionWorld::Get();
    vantor::testing::ScopedCapturingLogSink log;
    bool logged = false;
    EXPECT_EQ(world.GatherTriangles(car->GetBody().box, CCarCollisionWorld::kProbeDrop, 0.0f, logged), 604);
    ASSERT_EQ(world.GetTriangles().size(), 500u);
    ASSERT_EQ(world.GetShootThroughTriangles().size(), 4u);
    for (const SCarTriangle& triangle : world.GetTriangles()) {
        EXPECT_EQ(triangle.surface, 2);
        // The scene's heights are the car frame's y.
        EXPECT_EQ(triangle.corners[0].Y, 0.0f);
        EXPECT_NEAR(std::fabs(triangle.normal.Y), 1.0f, 1e-6f);
    }
    EXPECT_EQ(world.GetShootThroughTriangles()[0].surface, 0);
    EXPECT_EQ(world.GetShootThroughTriangles()[0].corners[0].Y, 20.0f);
    EXPECT_TRUE(logged);
    world.GatherTriangles(car->GetBody().box, CCarCollisionWorld::kProbeDrop, 0.0f, logged);
    EXPECT_EQ(log->messages.size(), 1u);
    // Each car says it once, however often it gathers.
    auto other = MakeCar({0.0f, 50.0f, 0.0f});
    for (int step = 0; step < 3; ++step) {
        car->Step(33);
        other->Step(33);
    }
    EXPECT_EQ(log->messages.size(), 3u);
    EXPECT_TRUE(log->contains("Car collision: 600 and 4 triangles around a car, 500 and 50 kept\n"));
}

TEST_F(CarLevelTest, TheLevelQueryGivesTheTrianglesInTheBoxWithTheirSurfaces) {
    AddLevelMesh({MakeFloorGroup("floor", 100.0f, 0.0f, 4), MakeFloorGroup("glass", 100.0f, 50.0f, 18),
                  MakeFloorGroup("far", 100.0f, 5000.0f, 4)});
    STrianglesInBox found;
    CollectLevelCollisionTriangles({{-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 60.0f}}, found);
    // Both windings of each floor's two triangles, the far one left out.
    ASSERT_EQ(found.triangles.size(), 8u);
    ASSERT_EQ(found.materials.size(), 8u);
    EXPECT_EQ(std::count(found.materials.begin(), found.materials.end(), 4), 4);
    EXPECT_EQ(std::count(found.materials.begin(), found.materials.end(), 18), 4);
    for (size_t i = 0; i < found.triangles.size(); ++i) {
        EXPECT_EQ(found.triangles[i].pointA.Z, found.materials[i] == 18 ? 50.0f : 0.0f);
    }
    // The normal of a car-frame triangle follows its corners' winding.
    CCarCollisionWorld& world = CCarCollisionWorld::Get();
    auto car = MakeCar({0.0f, 25.0f, 0.0f});
    bool logged = false;
    EXPECT_EQ(world.GatherTriangles(car->GetBody().box, CCarCollisionWorld::kProbeDrop, 0.0f, logged), 8);
    for (const std::span<const SCarTriangle> triangles : {world.GetTriangles(), world.GetShootThroughTriangles()}) {
        ASSERT_EQ(triangles.size(), 4u);
        for (const SCarTriangle& t : triangles) {
            const vector3df winding = (t.corners[1] - t.corners[0]).crossProduct(t.corners[2] - t.corners[0]);
            vesk::test::expectNear(t.normal, winding / winding.getLength(), 1e-5f);
        }
    }
}

TEST_F(CarLevelTest, OnARampTheWheelsPitchTheCarNoseUp) {
    // 4 m long, rising 1 m along the scene's +y (the car's forward).
    AddLevelMesh({MakeRampGroup("ramp", 200.0f, 400.0f, 100.0f, 6)});
    auto car = MakeCar({0.0f, 50.0f, 200.0f});
    car->SettleWheels();
    Pedals(*car, 0.0f, 100.0f);
    car->Step(33);
    EXPECT_NEAR(car->GetWheels().pitch, -std::atan(0.25f), 0.01f);
    EXPECT_NEAR(car->GetWheels().roll, 0.0f, 1e-3f);
    for (const SCarWheel& wheel : car->GetWheels().wheels) {
        EXPECT_EQ(wheel.surface, 6);
    }
}

TEST_F(CarLevelTest, AWallStopsTheCarAndTellsOfTheImpact) {
    // A floor inside four 2 m walls 10 m from the middle; the car rolls at 10 m/s toward the +z wall.
    AddLevelMesh({MakeFloorGroup("floor", 1000.0f, 0.0f, 0), MakeWallsGroup("walls", 1000.0f, 200.0f, 0)});
    auto car = MakeCar({0.0f, 0.0f, 0.0f});
    car->SettleWheels();
    car->GetDrive().SetSpeed(10.0f);
    bool impact = false;
    for (int step = 0; step < 90; ++step) {
        car->Step(33);
        impact = impact || (car->GetDrive().GetState().stateFlags & CCarDriveModel::kImpact) != 0;
        const CCarBox& box = car->GetBody().box;
        EXPECT_LE(box.position.Z + box.frontLength, 1000.5f) << step;
    }
    EXPECT_TRUE(impact);
    EXPECT_GT(car->GetImpactCount(), 0);
    EXPECT_LE(car->GetDrive().GetState().localVelocity.Z, 0.01f);
    EXPECT_GT(car->GetBody().position.Z + car->GetBody().box.frontLength, 990.0f);
}

} // namespace carground

namespace carground {

// A car held at a steady steering angle at town speed goes round: its heading keeps turning, the way it steers,
// while its velocity slips only a little to the inside (as a car that turns on its rolling wheels does).
TEST_F(CarLevelTest, ASteadilySteeredCarKeepsTurning) {
    AddLevelMesh({MakeFloorGroup("floor", 20000.0f, 0.0f, 3)});
    for (const float steering : {-0.3f, 0.3f}) {
        SCOPED_TRACE(steering);
        auto car = MakeCar({0.0f, 0.0f, 0.0f});
        car->SettleWheels();
        float heading = car->GetBody().GetAngles().Y;
        float turned = 0.0f;
        for (int step = 0; step < 90; ++step) {
            const bool fast = car->GetDrive().GetState().bodySpeed > 25.0f;
            tests::Pedals(*car, fast ? 0.0f : 60.0f, 0.0f);
            car->GetDrive().SetSteering(steering);
            car->Step(33);
            const float now = car->GetBody().GetAngles().Y;
            turned += std::remainder(now - heading, 2.0f * 3.14159265f);
            heading = now;
        }
        // Three seconds at 20 to 25 km/h on a turn of a few metres' radius: well over a quarter turn.
        EXPECT_GT(turned * (steering > 0.0f ? 1.0f : -1.0f), 1.6f);
    }
}

} // namespace carground

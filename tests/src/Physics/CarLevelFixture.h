#pragma once

#include "Data/CDataStream.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CollisionMeshFile.h"
#include "Physics/CCarCollisionWorld.h"
#include "Physics/CCarSimulation.h"
#include "Physics/CPhysicsWorld.h"

#include "tools/objects/CarPhysicsRecords.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tests {

// A level object's collision behaviour handed its triangle groups directly.
class LevelMeshComponent : public CCollisionComponent {
public:
    LevelMeshComponent(CGameObject* owner, std::vector<SColTriGroup> groups) : CCollisionComponent(owner) {
        m_triangleGroups = std::move(groups);
    }
};

// The throttle and the brake with their pedal flags, as a driver sets them each step.
inline void Pedals(CCarSimulation& car, float throttle, float brake) {
    CCarDriveModel& drive = car.GetDrive();
    drive.SetThrottle(throttle);
    drive.SetBrake(brake);
    uint32_t& flags = drive.GetState().driveFlags;
    flags = (flags & ~(CCarDriveModel::kAccelerator | CCarDriveModel::kBrakePedal)) |
            (throttle > 0.0f ? CCarDriveModel::kAccelerator : 0u) | (brake > 0.0f ? CCarDriveModel::kBrakePedal : 0u);
}

// The test car's body model box around its position (scene space, z up): 4.3 m long, 1.8 m wide, 1.5 m high.
inline const vantor::core::aabbox3df kTestCarModelBox({-90.0f, -210.0f, 0.0f}, {90.0f, 220.0f, 150.0f});

// The level meshes of a car test in its physics world (their triangles are what cars drive on).
struct CarLevelMeshes {
    // A level mesh of the groups at the origin, written as a ".col" file and read back as the level reads it.
    void Add(CPhysicsWorld& physics, const std::vector<SColTriGroup>& groups) {
        std::string bytes = WriteCollisionMesh(groups);
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        std::vector<SColTriGroup> read;
        ASSERT_TRUE(ReadCollisionMesh(stream, read));
        meshes.push_back(std::make_unique<CGameObject>(1));
        auto* component = new LevelMeshComponent(meshes.back().get(), std::move(read));
        meshes.back()->AddComponent(component);
        physics.CreateMeshCollisionObject(component);
    }

    std::vector<std::unique_ptr<CGameObject>> meshes;
};

// A level for cars: the physics world with the level meshes a test adds, and a fresh car collision world.
class CarLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        physics.CreateWorld();
        CCarCollisionWorld::Destroy();
    }
    void TearDown() override {
        level.meshes.clear();
        physics.DestroyWorld();
        CCarCollisionWorld::Destroy();
    }

    void AddLevelMesh(const std::vector<SColTriGroup>& groups) { level.Add(physics, groups); }

    // A car of the data with the test car's box, at a point of the car frame (y up), facing +z (scene +y).
    static std::unique_ptr<CCarSimulation> MakeCar(const vantor::core::vector3df& position,
                                                   const CComponentCarPhysics& data = MakeTestCarRecord()) {
        auto car = std::make_unique<CCarSimulation>(data);
        car->SetUpBox(kTestCarModelBox);
        car->Place(position, 0.0f);
        return car;
    }

    CPhysicsWorld physics;
    CarLevelMeshes level;
};

} // namespace tests

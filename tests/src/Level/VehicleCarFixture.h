#pragma once

// A jeep standing on a flat floor with the player ready to drive it: the fixture of the vehicle car's tests.
#include "Physics/CVehicleCarComponent.h"

#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/PlayerComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "tests/src/Level/RecordingLevelUi.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tools/bdae/SampleJeep.h"
#include "tools/objects/SampleJeepRecord.h"

#include <array>
#include <string>

namespace vehicletest {

using vantor::core::vector3df;

inline constexpr float kMaxForce = 2000.0f;
inline constexpr float kBrakeForce = 100.0f;
inline constexpr float kMaxSteering = 0.5f;
inline constexpr float kSteeringRateDegrees = 90.0f;

// The sample jeep (800 kg on four wheels 2.2 apart, 1.4 wide), with the force and the speed limit these tests drive
// it with.
inline CComponentVehicleCar JeepData() {
    CComponentVehicleCar data = SampleJeepData();
    data.maxForce = kMaxForce;
    data.maxSpeed = 80.0f;
    return data;
}

// The HUD calls of the player's seat.
class VehicleHudUi : public leveltest::RecordingLevelUi {
public:
    bool vehicleDisplay = false;
    bool indicator = true;
    bool hudShown = false;
    bool useButton = false;
    float health = -1.0f;
    SHudVehicleAim aim;
    int aims = 0;
    std::array<bool, 2> steeringFlags{true, true};
    int steeringWrites = 0;
    bool schemeFlag = false;

    void ShowHudVehicleDisplay(bool shown) override { vehicleDisplay = shown; }
    void ShowHudIndicator(bool shown) override { indicator = shown; }
    void ShowHud(bool shown) override { hudShown = shown; }
    void ShowUseButton(bool shown) override { useButton = shown; }
    void SetHudVehicleHealth(float ratio) override { health = ratio; }
    void SetHudVehicleAim(const SHudVehicleAim& value) override {
        aim = value;
        ++aims;
    }
    bool GetMoveSteeringFlag(int32_t which) const override { return steeringFlags.at(static_cast<size_t>(which - 1)); }
    void SetMoveSteeringFlag(int32_t which, bool on) override {
        steeringFlags.at(static_cast<size_t>(which - 1)) = on;
        ++steeringWrites;
    }
    void SetControlSchemeFlag(bool on) override { schemeFlag = on; }
};

class CVehicleCarDriveTest : public tests::StaticWorld<tests::ComponentWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        RegisterVehicleComponents();
        RegisterPlayerComponents();
        BuildWorld(200.0f, 3, {});
    }
    void TearDown() override {
        level.SetPlayer(nullptr);
        StaticWorld::TearDown();
    }

    void MakeDriver(int32_t controlMode) {
        CGameObject& object = MakeObject(15);
        onFoot = new PlayerComponent(&object);
        object.AddComponent(onFoot);
        CComponentPlayerJeepComponent& data = Keep(CComponentPlayerJeepComponent{});
        data.controlMode = controlMode;
        jeep = AddComponent<CPlayerJeepComponent>(object, CPlayerJeepComponent::kTypeId, &data);
        jeep->SetEnabled(false);
        player = &object;
        MakePlayer(object);
    }
    // The jeep standing on the floor: the sample jeep's model nodes (all but the one named by `without`) as boxes.
    CVehicleCarComponent* MakeCar(const CComponentVehicleCar& data = JeepData(), const std::string& without = "") {
        CGameObject& object = MakeObject(40);
        object.SetPosition({0.0f, 0.0f, 0.5f});
        for (const tools::SNodeSource& source : tools::SampleJeepScene("paint", without).nodes) {
            vantor::Ptr<vantor::scene::ISceneNode> node(new tests::BoxNode({}));
            node->setName(source.id.c_str());
            node->setPosition({source.position[0], source.position[1], source.position[2]});
            object.GetSceneNode()->addChild(node);
        }
        auto* car = AddComponent<CVehicleCarComponent>(object, COMPONENT_VEHICLE_CAR, &Keep(data));
        car->Init();
        return car;
    }
    void Enter(CVehicleCarComponent* car) {
        onFoot->SetEnabled(false);
        jeep->EnterVehicle(car, true);
        jeep->SetEnabled(true);
    }
    // One game frame of 16 ms: the car's frame, then the physics step.
    void Frame(CVehicleCarComponent* car) {
        car->PreUpdate();
        car->Update(16);
        physics.StepSimulation(16);
    }
    void Frames(CVehicleCarComponent* car, int count) {
        for (int i = 0; i < count; ++i) {
            Frame(car);
        }
    }

    CGameObject* player = nullptr;
    PlayerComponent* onFoot = nullptr;
    CPlayerJeepComponent* jeep = nullptr;
};

// The level's gravity, as the loading screen sets it.
class CVehicleBaseTest : public CVehicleCarDriveTest {
protected:
    void SetUp() override {
        CVehicleCarDriveTest::SetUp();
        physics.SetGravity({0.0f, 0.0f, -9.8f});
    }
};

} // namespace vehicletest

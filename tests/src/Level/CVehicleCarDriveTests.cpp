// The car on its chassis under the player's inputs, and what the player's seat shows on the HUD.
#include "Physics/CVehicleCarComponent.h"

#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleChassis.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "tests/src/Level/RecordingLevelUi.h"
#include "tests/src/Navigation/StaticWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace {

using vantor::core::vector3df;

constexpr float kMaxForce = 2000.0f;
constexpr float kBrakeForce = 100.0f;
constexpr float kMaxSteering = 0.5f;
constexpr float kSteeringRateDegrees = 90.0f;

// A jeep of 800 kg on four wheels 2.4 apart, 1.6 wide.
CComponentVehicleCar JeepData() {
    CComponentVehicleCar data;
    data.mass = 800.0f;
    data.values = {kMaxForce, kBrakeForce, 80.0f,  0.5f,  2.0f, kMaxSteering, kSteeringRateDegrees,
                   0.0f,      1.6f,        3.0f,   1.0f,  0.3f, 10.5f,        10.5f,
                   0.0f,      0.002f,      0.003f, 0.01f, 0.9f};
    for (int i = 0; i < 4; ++i) {
        CContainerWheel wheel;
        wheel.front = i < 2;
        wheel.node1 = (std::string("wheel_") + std::to_string(i)).c_str();
        wheel.radius = 0.4f;
        wheel.values = {0.3f, 0.1f, 20.0f, 2.3f, 4.4f};
        wheel.suspensionRestLength = 0.6f;
        data.wheels.push_back(wheel);
    }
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
    // The jeep standing on the floor, its model's wheel nodes "wheel_0" to "wheel_3" at its corners.
    CVehicleCarComponent* MakeCar(const CComponentVehicleCar& data = JeepData()) {
        CGameObject& object = MakeObject(40);
        object.SetPosition({0.0f, 0.0f, 0.5f});
        const vector3df corners[] = {
            {-0.8f, 1.2f, 0.3f}, {0.8f, 1.2f, 0.3f}, {-0.8f, -1.2f, 0.3f}, {0.8f, -1.2f, 0.3f}};
        for (size_t i = 0; i < 4; ++i) {
            vantor::Ptr<vantor::scene::ISceneNode> node(new tests::BoxNode({}));
            node->setName(("wheel_" + std::to_string(i)).c_str());
            node->setPosition(corners[i]);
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

TEST_F(CVehicleCarDriveTest, TheCarsDataSetsItsDrivingValuesAndBuildsAWheelPerNode) {
    CVehicleCarComponent* car = MakeCar();
    const CVehicleCarComponent::SDriveValues& drive = car->GetDriveValues();
    EXPECT_EQ(drive.maxDrive, kMaxForce);
    EXPECT_EQ(drive.maxBrake, kBrakeForce);
    EXPECT_EQ(drive.topSpeed, 80.0f);
    EXPECT_EQ(drive.steeringLimit, kMaxSteering);
    EXPECT_EQ(drive.accelerationRate, 0.002f);
    EXPECT_EQ(drive.brakeRate, 0.003f);
    EXPECT_EQ(drive.dragFactor, 0.01f);
    EXPECT_EQ(drive.steeringScale, 0.9f);
    EXPECT_EQ(car->GetParameter(CVehicleComponent::PARAM_MAX_SPEED), 80.0f);
    EXPECT_EQ(car->GetParameter(CVehicleComponent::PARAM_STEERING_MAX), kMaxSteering);
    EXPECT_NEAR(car->GetParameter(CVehicleComponent::PARAM_STEERING_SPEED), 0.5f * 3.1415927f, 1e-5f);
    ASSERT_NE(car->GetChassis(), nullptr);
    EXPECT_TRUE(car->GetChassis()->IsInWorld());
    EXPECT_EQ(car->GetChassis()->GetWheelCount(), 4);

    // A model without the third wheel's node gets the wheels before it only.
    CComponentVehicleCar missing = JeepData();
    missing.wheels[2].node1 = "no_such_node";
    EXPECT_EQ(MakeCar(missing)->GetChassis()->GetWheelCount(), 2);
}

TEST_F(CVehicleCarDriveTest, ParkedTheCarSettlesOnItsWheelsAndHolds) {
    CVehicleCarComponent* car = MakeCar();
    Frames(car, 120);
    const vector3df at = car->GetOwner()->GetPosition();
    EXPECT_NEAR(at.X, 0.0f, 0.05f);
    EXPECT_NEAR(at.Y, 0.0f, 0.05f);
    EXPECT_GT(at.Z, 0.0f) << "the wheels hold the chassis off the floor";
    EXPECT_NEAR(car->GetSpeedKmH(), 0.0f, 0.5f);
    EXPECT_EQ(car->GetBrake(), kBrakeForce * 3.0f) << "parked, it holds with three times its brake";
}

TEST_F(CVehicleCarDriveTest, ThePlayersStickDrivesTurnsAndBrakesTheCar) {
    MakeDriver(CPlayerJeepComponent::CONTROL_STICK);
    CVehicleCarComponent* car = MakeCar();
    Frames(car, 30);
    Enter(car);
    jeep->forwardAxis = 1.0f;
    Frames(car, 60);
    const vector3df ahead = car->GetOwner()->GetPosition();
    EXPECT_GT(ahead.Y, 1.0f) << "full throttle drives the car forward";
    EXPECT_NEAR(ahead.X, 0.0f, 0.2f);
    EXPECT_GT(car->GetSpeedKmH(), 5.0f);
    EXPECT_EQ(car->GetEngineForce(), kMaxForce);
    EXPECT_EQ(player->GetPosition(), car->GetOwner()->GetPosition()) << "the player rides along";
    EXPECT_EQ(car->GetChassis()->GetGroup(), CVehicleChassis::kDefaultGroup) << "the camera gives the filter back";
    EXPECT_EQ(car->GetChassis()->GetMask(), CVehicleChassis::kDefaultMask);

    // Steering to one side takes the car that way.
    jeep->strafeAxis = -1.0f;
    jeep->forwardAxis = 0.5f;
    Frames(car, 60);
    ASSERT_GT(car->GetSteering(), 0.0f);
    EXPECT_LT(car->GetOwner()->GetPosition().X, ahead.X - 0.5f) << "positive steering turns to the left";

    // Let go while moving: the car brakes.
    jeep->strafeAxis = 0.0f;
    jeep->forwardAxis = 0.0f;
    Frame(car);
    EXPECT_EQ(car->GetEngineForce(), 0.0f);
    EXPECT_EQ(car->GetBrake(), kBrakeForce);
    const float moving = std::fabs(car->GetSpeedKmH());
    Frames(car, 60);
    EXPECT_LT(std::fabs(car->GetSpeedKmH()), moving);
}

TEST_F(CVehicleCarDriveTest, TheWheelsTurnByTheirRateUpToTheMaximum) {
    MakeDriver(CPlayerJeepComponent::CONTROL_STICK);
    CVehicleCarComponent* car = MakeCar();
    Enter(car);
    jeep->strafeAxis = -1.0f;
    Frame(car);
    // 90 degrees a second for 16 ms.
    const float step = kSteeringRateDegrees * 0.017453292f * 0.016f;
    EXPECT_NEAR(car->GetSteering(), step, 1e-5f);
    EXPECT_NEAR(car->GetChassis()->GetWheelSteering(0), step, 1e-5f);
    EXPECT_EQ(car->GetChassis()->GetWheelSteering(2), 0.0f) << "rear wheels do not steer";
    Frames(car, 60);
    EXPECT_NEAR(car->GetSteering(), kMaxSteering, 1e-5f);
}

TEST_F(CVehicleCarDriveTest, OverTheSpeedLimitTheEngineOnlyIdles) {
    MakeDriver(CPlayerJeepComponent::CONTROL_STICK);
    CVehicleCarComponent* car = MakeCar();
    Enter(car);
    car->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, 2.0f, 0);
    jeep->forwardAxis = 1.0f;
    for (int frame = 0; frame < 200 && std::fabs(car->GetSpeedKmH()) <= 2.0f; ++frame) {
        Frame(car);
    }
    ASSERT_GT(std::fabs(car->GetSpeedKmH()), 2.0f);
    Frame(car);
    EXPECT_EQ(car->GetEngineForce(), 1.0f);
}

TEST_F(CVehicleCarDriveTest, PedalsBrakeByTheBrakeShare) {
    MakeDriver(CPlayerJeepComponent::CONTROL_PEDALS);
    CVehicleCarComponent* car = MakeCar();
    Enter(car);
    jeep->SetPedals(false, true);
    Frame(car);
    EXPECT_EQ(car->GetEngineForce(), 0.0f);
    EXPECT_NEAR(car->GetBrake(), kBrakeForce * jeep->GetBrake(), 1e-3f);
    EXPECT_GT(jeep->GetBrake(), 0.0f);
}

TEST_F(CVehicleCarDriveTest, TheSeatShowsTheVehicleHudAndLeavingHidesIt) {
    auto owned = std::make_unique<VehicleHudUi>();
    VehicleHudUi* ui = owned.get();
    level.SetUi(std::move(owned));
    MakeDriver(CPlayerJeepComponent::CONTROL_STICK);
    CVehicleCarComponent* car = MakeCar();
    CComponentHealth& health = Keep(CComponentHealth{});
    health.maxHealth = 200.0f;
    AddComponent<CHealthComponent>(*car->GetOwner(), COMPONENT_HEALTH, &health)->Init();
    car->GetOwner()->SetHealth(50.0f);

    Enter(car);
    EXPECT_TRUE(ui->vehicleDisplay);
    EXPECT_FALSE(ui->indicator);
    EXPECT_TRUE(ui->hudShown);
    EXPECT_FALSE(ui->useButton) << "a car without an interactive behaviour offers no action button";
    jeep->Update(16);
    EXPECT_FLOAT_EQ(ui->health, 0.25f);
    ASSERT_EQ(ui->aims, 1);
    EXPECT_EQ(ui->aim.crosshairColor, vantor::video::SColor(255, 255, 0, 255)) << "nothing picked";
    EXPECT_EQ(ui->aim.crosshairX, jeep->GetCrosshairX());
    EXPECT_EQ(ui->aim.rect[2], jeep->GetAimRect()[2]);

    jeep->ExitVehicle(true);
    EXPECT_FALSE(ui->vehicleDisplay);
    EXPECT_FALSE(ui->indicator) << "the jetpack is not the selected power";
}

TEST_F(CVehicleCarDriveTest, TheMoveControlsSteeringFlagsFollowTheControlModeAndComeBackOnLeaving) {
    struct Case {
        int32_t mode;
        bool flag1;
        bool flag2;
        int writes;
    };
    const Case cases[] = {
        {CPlayerJeepComponent::CONTROL_CAMERA, false, true, 1},
        {CPlayerJeepComponent::CONTROL_PEDALS, true, false, 1},
        {CPlayerJeepComponent::CONTROL_STICK, true, true, 0},
    };
    for (const Case& c : cases) {
        auto owned = std::make_unique<VehicleHudUi>();
        VehicleHudUi* ui = owned.get();
        level.SetUi(std::move(owned));
        MakeDriver(c.mode);
        CVehicleCarComponent* car = MakeCar();
        Enter(car);
        EXPECT_TRUE(ui->schemeFlag) << "the single player mans the gun";
        jeep->Update(16);
        jeep->Update(16);
        EXPECT_EQ(ui->steeringFlags[0], c.flag1) << c.mode;
        EXPECT_EQ(ui->steeringFlags[1], c.flag2) << c.mode;
        EXPECT_EQ(ui->steeringWrites, c.writes) << "a flag is written only when it changes";
        jeep->ExitVehicle(true);
        EXPECT_TRUE(ui->steeringFlags[0] && ui->steeringFlags[1]) << c.mode;
        EXPECT_FALSE(ui->schemeFlag);
        level.SetPlayer(nullptr);
    }
}

} // namespace

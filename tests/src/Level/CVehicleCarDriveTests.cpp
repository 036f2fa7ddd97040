// The car on its chassis under the player's inputs, what the player's seat shows on the HUD, and the rules of the
// vehicle base.
#include "Physics/CVehicleCarComponent.h"

#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleChassis.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Scene/NodeSearch.h"

#include "tests/src/Level/RecordingLevelUi.h"
#include "tests/src/Level/VehicleCarFixture.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tools/bdae/SampleJeep.h"
#include "tools/objects/SampleJeepRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace vehicletest;
using vantor::core::vector3df;

namespace {

// The values are compared exactly because the car copies them from its record without scaling.
// MakeCar has to build the car first, since the chassis and its wheels exist only after a
// supported record and model have been read.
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
    // The steering speed is kept in radians a second: 0.5 * pi is about 1.5708, which is the 90
    // degrees a second the steering test below counts on. The conversion from degrees rounds,
    // hence a tolerance here and exact comparison above.
    EXPECT_NEAR(car->GetParameter(CVehicleComponent::PARAM_STEERING_SPEED), 0.5f * 3.1415927f, 1e-5f);
    ASSERT_NE(car->GetChassis(), nullptr);
    EXPECT_TRUE(car->GetChassis()->IsInWorld());
    EXPECT_EQ(car->GetChassis()->GetWheelCount(), 4);
}

// A vehicle whose data or model lacks what it needs is refused with a log line and stays a static object; the
// model's "HIDDEN_" nodes leave a vehicle that is built.
TEST_F(CVehicleCarDriveTest, AVehicleWithoutFourWheelsOrItsNamedNodesIsRefusedAndLogged) {
    // The complete car comes first as the control: it shows that the same fixture builds a
    // supported vehicle, so a refusal below is due to the one thing its case takes away.
    CVehicleCarComponent* whole = MakeCar();
    EXPECT_FALSE(whole->IsUnsupported());
    EXPECT_FALSE(FindNodeByName(tools::kSampleJeepHiddenNode, whole->GetOwner()->GetSceneNode().get()));
    EXPECT_TRUE(FindNodeByName("dummy_driver", whole->GetOwner()->GetSceneNode().get()));

    CComponentVehicleCar threeWheels = JeepData();
    // This drops one wheel from a separate copy of the record. The other two cases call JeepData()
    // afresh and keep their four wheels, so that they fail on the missing node and not on the
    // wheel count.
    threeWheels.wheels.pop_back();
    struct Case {
        const char* what;
        CComponentVehicleCar data;
        // Names the node that MakeCar is to leave out of the model; the wheel case relies on its
        // changed record instead.
        std::string without;
        const char* logged;
    };
    const Case cases[] = {
        {"three wheels", threeWheels, "", "is not supported: it has no four wheels"},
        {"no driver's seat", JeepData(), "dummy_driver", "is not supported: it has no dummy_driver"},
        {"no wheel node", JeepData(), "wheel_rear_left", "is not supported: it has no wheel_rear_left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Capturing starts before MakeCar because the refusal is logged while the car is being
        // built. It ends before the expectations, so that their own failure output is not
        // swallowed with the log.
        testing::internal::CaptureStdout();
        CVehicleCarComponent* car = MakeCar(c.data, c.without);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(car->IsUnsupported());
        EXPECT_EQ(car->GetChassis(), nullptr);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // The position is copied before the frames run and compared exactly afterwards. Without a
        // chassis there is no body to fall or roll, so even a tiny drift over the 30 frames would
        // mean that a refused car is still being moved.
        const vector3df at = car->GetOwner()->GetPosition();
        Frames(car, 30);
        EXPECT_EQ(car->GetOwner()->GetPosition(), at) << "it stays where it stands";
    }
}

TEST_F(CVehicleCarDriveTest, ParkedTheCarSettlesOnItsWheelsAndHolds) {
    CVehicleCarComponent* car = MakeCar();
    // At 16 ms a frame, 120 frames are 1.92 seconds, time enough for the drop onto the wheels and
    // its bouncing to die out before height, place and speed are read.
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
    // The car first gets 30 frames, about half a second, to settle with nobody aboard, so that the
    // distance measured later comes from the throttle and not from the landing.
    Frames(car, 30);
    Enter(car);
    jeep->forwardAxis = 1.0f;
    Frames(car, 60);
    // A copy, not a reference: the steering step below compares a later position with this one,
    // and ahead.X is the line the car was following before it turned.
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
    // Half throttle keeps the car rolling, since turned wheels move it sideways only while it
    // travels. The strafe axis and the steering have opposite signs: -1 on the axis gives positive
    // steering, and the car's X falls.
    jeep->forwardAxis = 0.5f;
    Frames(car, 60);
    ASSERT_GT(car->GetSteering(), 0.0f);
    EXPECT_LT(car->GetOwner()->GetPosition().X, ahead.X - 0.5f) << "positive steering turns to the left";

    // Let go while moving: the car brakes.
    jeep->strafeAxis = 0.0f;
    jeep->forwardAxis = 0.0f;
    // One frame is enough for the released stick to reach engine and brake. The speed is sampled
    // after that frame and again 60 frames later, by its absolute value, so the check does not
    // depend on the sign the speed has.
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
    // With 90 degrees a second the step is 90 * 0.017453292 * 0.016, about 0.0251 radians. Seeing
    // just that after one frame shows that the wheels do not jump to the stick's full deflection,
    // and the same angle must have reached front wheel 0 of the chassis.
    EXPECT_NEAR(car->GetSteering(), step, 1e-5f);
    EXPECT_NEAR(car->GetChassis()->GetWheelSteering(0), step, 1e-5f);
    EXPECT_EQ(car->GetChassis()->GetWheelSteering(2), 0.0f) << "rear wheels do not steer";
    // Together with the frame above these make 61 steps, which would add up to about 1.53 radians
    // if nothing stopped them. Ending at kMaxSteering shows the clamp.
    Frames(car, 60);
    EXPECT_NEAR(car->GetSteering(), kMaxSteering, 1e-5f);
}

TEST_F(CVehicleCarDriveTest, OverTheSpeedLimitTheEngineOnlyIdles) {
    MakeDriver(CPlayerJeepComponent::CONTROL_STICK);
    CVehicleCarComponent* car = MakeCar();
    Enter(car);
    // This replaces the 80 km/h from the record by 2 km/h, a limit the car passes within a short
    // run. It is set after Enter and before the first throttle frame, so the whole run is under
    // the low limit.
    car->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, 2.0f, 0);
    jeep->forwardAxis = 1.0f;
    // The run ends as soon as the speed passes the limit, or after 200 frames, which is 3.2
    // seconds. The ASSERT that follows tells the two ends apart, so the engine check is not made
    // on a car that was still too slow.
    for (int frame = 0; frame < 200 && std::fabs(car->GetSpeedKmH()) <= 2.0f; ++frame) {
        Frame(car);
    }
    ASSERT_GT(std::fabs(car->GetSpeedKmH()), 2.0f);
    // One more frame is needed. The frame that took the car past 2 km/h began below the limit and
    // still had the full force; this one begins above it, so the force it leaves is the limited
    // one.
    Frame(car);
    // The limited force is 1 and not 0. Full throttle over the limit thus differs from a released
    // stick, which gives a force of 0 together with the brake.
    EXPECT_EQ(car->GetEngineForce(), 1.0f);
}

TEST_F(CVehicleCarDriveTest, PedalsBrakeByTheBrakeShare) {
    MakeDriver(CPlayerJeepComponent::CONTROL_PEDALS);
    CVehicleCarComponent* car = MakeCar();
    Enter(car);
    // The second argument presses the brake pedal. The car then takes its brake as the record's
    // brake force times the share the jeep component reports, so a share of 0.5 would give half of
    // kBrakeForce.
    jeep->SetPedals(false, true);
    Frame(car);
    EXPECT_EQ(car->GetEngineForce(), 0.0f);
    EXPECT_NEAR(car->GetBrake(), kBrakeForce * jeep->GetBrake(), 1e-3f);
    // Without this check a share of 0 would satisfy the line above as 0 == 0, with no braking at
    // all.
    EXPECT_GT(jeep->GetBrake(), 0.0f);
}

TEST_F(CVehicleCarDriveTest, TheSeatShowsTheVehicleHudAndLeavingHidesIt) {
    auto owned = std::make_unique<VehicleHudUi>();
    // The level takes ownership of the UI below, so this plain pointer is the test's way to look
    // at what was recorded. It stays valid as long as the level keeps this UI.
    VehicleHudUi* ui = owned.get();
    level.SetUi(std::move(owned));
    MakeDriver(CPlayerJeepComponent::CONTROL_STICK);
    CVehicleCarComponent* car = MakeCar();
    // The component is handed the address of this record, so the record has to outlive it; Keep
    // gives back a lasting reference in place of the temporary.
    CComponentHealth& health = Keep(CComponentHealth{});
    health.maxHealth = 200.0f;
    AddComponent<CHealthComponent>(*car->GetOwner(), COMPONENT_HEALTH, &health)->Init();
    car->GetOwner()->SetHealth(50.0f);

    Enter(car);
    EXPECT_TRUE(ui->vehicleDisplay);
    EXPECT_FALSE(ui->indicator);
    EXPECT_TRUE(ui->hudShown);
    EXPECT_FALSE(ui->useButton) << "a car without an interactive behaviour offers no action button";
    // The health and the aim reach the HUD through the jeep component's own update, not through
    // Enter. With 50 of 200 health points the bar gets 50 / 200 = 0.25, and a single update sends
    // the aim once.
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
    // The flags begin as true, which the stick row shows with no write at all. Camera mode clears
    // the first flag and pedal mode the second, one write for each of the two modes.
    const Case cases[] = {
        {CPlayerJeepComponent::CONTROL_CAMERA, false, true, 1},
        {CPlayerJeepComponent::CONTROL_PEDALS, true, false, 1},
        {CPlayerJeepComponent::CONTROL_STICK, true, true, 0},
    };
    for (const Case& c : cases) {
        // A new UI for each mode starts the write counter and the flags afresh; otherwise the
        // second row would count the writes of the first.
        auto owned = std::make_unique<VehicleHudUi>();
        VehicleHudUi* ui = owned.get();
        level.SetUi(std::move(owned));
        MakeDriver(c.mode);
        CVehicleCarComponent* car = MakeCar();
        Enter(car);
        EXPECT_TRUE(ui->schemeFlag) << "the single player mans the gun";
        jeep->Update(16);
        // The second update runs with the mode unchanged. If the flags were written each time
        // instead of on a change, the counter would stand at 2 here for the camera and pedal
        // modes.
        jeep->Update(16);
        EXPECT_EQ(ui->steeringFlags[0], c.flag1) << c.mode;
        EXPECT_EQ(ui->steeringFlags[1], c.flag2) << c.mode;
        EXPECT_EQ(ui->steeringWrites, c.writes) << "a flag is written only when it changes";
        jeep->ExitVehicle(true);
        EXPECT_TRUE(ui->steeringFlags[0] && ui->steeringFlags[1]) << c.mode;
        EXPECT_FALSE(ui->schemeFlag);
        // Takes this round's player off the level before the next round makes a driver of its own.
        level.SetPlayer(nullptr);
    }
}

} // namespace

namespace {

TEST_F(CVehicleBaseTest, TheBaseKeepsItsStatesSeatRuleCollisionMaskAndSavedState) {
    CVehicleCarComponent* car = MakeCar();
    CGameObject& friendly = MakeObject(16);
    friendly.SetTeam(1);
    CGameObject& enemy = MakeObject(17);
    // The low seven bits carry the team number, the part that the driver model test below picks
    // out with 0x7F. This object is therefore of team 2 with the high bit set, against team 1 for
    // the friendly one.
    enemy.SetTeam(2 | 0x80);
    auto* zone = new CZone;
    zone->SetId(7);
    level.GetZoneManager()->AddZone(zone);

    struct Row {
        const char* what;
        std::function<void()> check;
    };
    // The rows run in this order on one shared car, so the first four undo what they set: the
    // state goes back to idle, the driver's seat is emptied, and the default filter and the empty
    // zone are restored. A new row has to do the same or go last.
    const Row rows[] = {
        {"a repeated state keeps sub-state and parameter",
         [&] {
             car->SetState(CVehicleComponent::STATE_FOLLOW_OBJECT, 5);
             car->SetSubState(2, 9);
             // Setting the state the car is already in is ignored as a whole: the 7 is dropped,
             // the parameter stays 5, and sub-state 2 with its parameter 9 survives.
             car->SetState(CVehicleComponent::STATE_FOLLOW_OBJECT, 7);
             EXPECT_EQ(car->GetStateParameter(), 5);
             EXPECT_EQ(car->GetSubState(), 2);
             EXPECT_EQ(car->GetSubStateParameter(), 9);
             // Both values lie outside the range of states. Such a value is dropped and not
             // clamped, so the follow state stands after each.
             for (const int32_t outside : {14, -1}) {
                 car->SetState(outside, 0);
                 EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_FOLLOW_OBJECT) << outside;
             }
             car->SetState(CVehicleComponent::STATE_STOPPED, 1);
             EXPECT_EQ(car->GetPreviousState(), CVehicleComponent::STATE_FOLLOW_OBJECT);
             EXPECT_EQ(car->GetSubState(), 0) << "a new state starts its sub-states over";
             car->SetState(CVehicleComponent::STATE_IDLE, 0);
         }},
        {"the gunner's seat follows the driver's team",
         [&] {
             // Seat 1 is the gunner's and seat 0 the driver's. For seat 1 the team counts only
             // while there is a driver to compare with; for seat 0 being of the right team does
             // not help once somebody sits there.
             EXPECT_TRUE(car->CanEnterSeat(&enemy, 1)) << "no driver: any team";
             car->SetDriver(&friendly);
             EXPECT_FALSE(car->CanEnterSeat(&enemy, 1)) << "a driver of another team";
             EXPECT_TRUE(car->CanEnterSeat(&friendly, 1));
             EXPECT_FALSE(car->CanEnterSeat(&friendly, 0)) << "the driver's seat is taken";
             car->SetDriver(nullptr);
         }},
        {"a mask of 0 is added as 0, any other with the vehicle group",
         [&] {
             // The second pair shows the group bit being joined in: 0x0002 | 0x0100 gives 0x0102.
             // A mask of 0 has to stay 0, because a chassis meant to collide with nothing would
             // otherwise meet the vehicle group again.
             for (const auto& [mask, added] : {std::pair<uint16_t, uint16_t>{0, 0}, {0x0002, 0x0102}}) {
                 // The car leaves the world before the filter changes, and OnSceneNodeLoaded adds
                 // it again. The flags going from 0 to WORLD_ALL prove that the mask read
                 // afterwards is the one it was added with.
                 car->RemoveFromWorld(CVehicleChassis::WORLD_ALL);
                 EXPECT_EQ(car->GetChassis()->GetWorldFlags(), 0u);
                 car->SetCollisionFilter(CVehicleChassis::kDefaultGroup, mask, false);
                 car->OnSceneNodeLoaded();
                 EXPECT_EQ(car->GetChassis()->GetWorldFlags(), CVehicleChassis::WORLD_ALL);
                 EXPECT_EQ(car->GetChassis()->GetMask(), added) << mask;
             }
             car->SetCollisionFilter(CVehicleChassis::kDefaultGroup, CVehicleChassis::kDefaultMask, false);
         }},
        {"a saved vehicle loads back into its zone with its velocities; one cut short is refused",
         [&] {
             car->GetOwner()->SetZone(zone);
             SVehicleBodyState moving;
             // The state is read before it is changed, so that the fields this row does not set,
             // such as the rotation, keep the values of the live body.
             car->GetBodyState(moving);
             moving.position[0] = 3.0f;
             moving.linearVelocity[1] = 4.0f;
             moving.angularVelocity[2] = 0.5f;
             car->SetBodyState(moving);
             car->GetOwner()->SetPosition({3.0f, 0.0f, 0.5f});
             CDataStream saved(1024);
             car->SaveState(saved);
             constexpr int32_t kBytes = CVehicleComponent::kSavedBytes + CVehicleCarComponent::kSavedCarBytes;
             // This has to hold before going on, since the two streams below are made over the
             // saved bytes with lengths counted from kBytes. The refused one is a byte short: 288
             // - 1 = 287, the number in its log line.
             ASSERT_EQ(saved.GetPosition(), kBytes);

             SVehicleBodyState elsewhere = moving;
             elsewhere.position[0] = -5.0f;
             elsewhere.linearVelocity[1] = 0.0f;
             // The body is moved to -5 and its zone cleared, so that both outcomes can be told
             // from doing nothing: after the refused load -5 and no zone must remain, after the
             // full one 3 and the zone must be back.
             car->SetBodyState(elsewhere);
             car->GetOwner()->SetZone(nullptr);
             testing::internal::CaptureStdout();
             CDataStream cut(saved.GetData(), kBytes - 1, false);
             car->LoadState(cut);
             EXPECT_NE(testing::internal::GetCapturedStdout().find("a saved car of 287 bytes was refused"),
                       std::string::npos);
             SVehicleBodyState unchanged;
             car->GetBodyState(unchanged);
             EXPECT_EQ(unchanged.position[0], -5.0f);
             EXPECT_EQ(car->GetOwner()->GetZone(), nullptr);

             CDataStream whole(saved.GetData(), kBytes, false);
             car->LoadState(whole);
             SVehicleBodyState loaded;
             car->GetBodyState(loaded);
             EXPECT_EQ(loaded.position[0], 3.0f);
             EXPECT_EQ(loaded.linearVelocity[1], 4.0f);
             EXPECT_EQ(loaded.angularVelocity[2], 0.5f);
             EXPECT_EQ(car->GetOwner()->GetZone(), zone);
             EXPECT_EQ(car->GetOwner()->GetPosition().X, 3.0f);
             car->GetOwner()->SetZone(nullptr);
         }},
        {"placed at an object it stands there at rest in the world; a stop holds it",
         [&] {
             CGameObject& marker = MakeObject(23);
             marker.SetPosition({6.0f, -4.0f, 0.7f});
             marker.SetRotation(0.0f, 0.0f, 90.0f);
             SVehicleBodyState moving;
             car->GetBodyState(moving);
             moving.linearVelocity[0] = 3.0f;
             // The car gets a sideways speed of 3 first, because being at rest after PlaceAtObject
             // would prove nothing for a car that was not moving.
             car->SetBodyState(moving);
             car->PlaceAtObject(&marker);
             SVehicleBodyState placed;
             car->GetBodyState(placed);
             EXPECT_EQ(placed.position[0], 6.0f);
             EXPECT_EQ(placed.position[1], -4.0f);
             EXPECT_EQ(placed.linearVelocity[0], 0.0f);
             EXPECT_EQ(car->GetChassis()->GetWorldFlags(), CVehicleChassis::WORLD_ALL);
             EXPECT_EQ(car->GetOwner()->GetPosition(), marker.GetPosition());
             car->SetEngineForce(500.0f);
             car->Stop();
             EXPECT_EQ(car->GetEngineForce(), 0.0f);
             // Stop brakes with the plain brake force, not with the threefold one of a parked car.
             EXPECT_EQ(car->GetBrake(), kBrakeForce);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.check();
    }
}

// The sample jeep comes to rest on its four wheels within a second, and full throttle takes it 30 units straight
// ahead without turning it by half a degree.
TEST_F(CVehicleBaseTest, TheSampleJeepSettlesOnFourWheelsAndDrivesStraight) {
    MakeDriver(CPlayerJeepComponent::CONTROL_STICK);
    CVehicleCarComponent* car = MakeCar();
    // Within a second: on all four wheels, the height still by the millimetre over its last tenth.
    Frames(car, 56);
    const float height = car->GetChassis()->GetPosition().Z;
    // The first 56 frames take 896 ms and these six another 96, so the second height is read at
    // 992 ms, just inside the second.
    Frames(car, 6);
    EXPECT_NEAR(car->GetChassis()->GetPosition().Z, height, 0.001f);
    for (int wheel = 0; wheel < 4; ++wheel) {
        EXPECT_TRUE(car->GetChassis()->IsWheelOnGround(wheel)) << wheel;
    }
    const float heading = car->GetHeading();
    const vector3df start = car->GetOwner()->GetPosition();
    Enter(car);
    jeep->forwardAxis = 1.0f;
    int frames = 0;
    // The limit of 600 frames is 9.6 seconds. The heading is checked inside the loop and not at
    // the end, so a swerve that straightens out again fails as well.
    for (; frames < 600 && car->GetOwner()->GetPosition().getDistanceFrom(start) < 30.0f; ++frames) {
        Frame(car);
        ASSERT_LT(std::fabs(car->GetHeading() - heading), 0.5f) << "frame " << frames;
    }
    // A count below 600 means that the distance ended the loop and not the frame limit.
    EXPECT_LT(frames, 600) << "30 units ahead";
}

// Wherever the aim point is, the gun turns toward it without pitching more than 20 degrees from the chassis'
// horizontal; aimed level ahead it stays level.
TEST_F(CVehicleBaseTest, TheGunTurnsTowardItsAimWithinItsBandAroundTheChassisHorizontal) {
    CVehicleCarComponent* car = MakeCar();
    Frames(car, 30);
    car->AimGunMount();
    // The gun's place is taken once, after the car has settled, and the offsets are added to it,
    // so the aim points do not shift while the gun turns.
    const vector3df gun = car->GetGunPosition();
    struct Case {
        const char* what;
        vector3df offset;
        // The least pitch the gun must reach in the end. The steep cases want 19 degrees, close to
        // the edge of the band, so a gun that stays level fails them; 0 marks the level case,
        // which is held below 1 degree instead.
        float pitchAtLeast;
    };
    // The steep aim points lie far outside the band: 100 up and 1 ahead is about 89 degrees, 30 up
    // and 10 behind about 72. The cases share one car, so each starts from where the case before
    // it left the gun.
    const Case cases[] = {
        {"far above", {0.0f, 1.0f, 100.0f}, 19.0f},
        {"far below", {0.0f, 1.0f, -100.0f}, 19.0f},
        {"above and behind", {0.0f, -10.0f, 30.0f}, 19.0f},
        {"level ahead", {0.0f, 50.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car->SetAimPoint(gun + c.offset);
        // The gun turns a little with each call, so it gets 60 of them to arrive. The band is
        // checked after every call because the gun must not leave it on the way either; 20.5 gives
        // half a degree of slack.
        for (int frame = 0; frame < 60; ++frame) {
            car->AimGunMount();
            ASSERT_LE(std::fabs(car->GetGunAngles().X), 20.5f) << "frame " << frame;
        }
        EXPECT_GE(std::fabs(car->GetGunAngles().X), c.pitchAtLeast);
        if (c.pitchAtLeast == 0.0f) {
            EXPECT_LT(std::fabs(car->GetGunAngles().X), 1.0f);
        }
    }
}

// The driver's seat: a repeated driver changes nothing; the driver model shows the driver (team, enemy mask,
// health) while the seat is taken and takes the car's team and mask back, hidden, when it is left. A car without an
// actors-collision capsule keeps its chassis group.
TEST_F(CVehicleBaseTest, TheDriverModelShowsTheDriverWhileTheSeatIsTaken) {
    CVehicleCarComponent* car = MakeCar();
    CGameObject& owner = *car->GetOwner();
    owner.SetTeam(5);
    owner.SetTargetKindMask(0x20);
    CGameObject& model = MakeObject(18);
    model.SetTeam(5);
    model.SetActive(false);
    car->SetDriverModel(&model);
    CGameObject& driver = MakeObject(19);
    driver.SetTeam(1 | 0x80);
    driver.SetTargetKindMask(0x8);

    car->SetDriver(&driver);
    EXPECT_EQ(car->GetDriver(), &driver);
    EXPECT_TRUE(model.IsActive());
    EXPECT_EQ(model.GetTeam() & 0x7F, 1);
    EXPECT_EQ(model.GetTargetKindMask(), 0x8u);
    EXPECT_EQ(car->GetChassis()->GetGroup(), CVehicleChassis::kDefaultGroup) << "no capsule: the group stays";

    // Team 9 is a marker set by hand. If the second SetDriver copied the driver's team again, the
    // model would be back at team 1.
    model.SetTeam(9);
    car->SetDriver(&driver);
    EXPECT_EQ(model.GetTeam(), 9) << "the same driver again changes nothing";

    car->SetDriver(nullptr);
    EXPECT_EQ(car->GetDriver(), nullptr);
    EXPECT_FALSE(model.IsActive());
    EXPECT_FALSE(model.IsVisible());
    // Team 5 comes from the car, since the model's own team was overwritten with 9 above. The same
    // goes for the mask: 0x20 is the car's, and 0x8 was the driver's.
    EXPECT_EQ(model.GetTeam(), 5);
    EXPECT_EQ(model.GetTargetKindMask(), 0x20u);
}

// Run under the address sanitizer: a jeep freed with its crew aboard, after an object attached to it went first, and
// a physics world freed with jeeps in it, which then run a frame outside any world and are freed.
TEST_F(CVehicleBaseTest, AJeepGoesWithItsCrewAboardAndAWorldGoesWithJeepsInIt) {
    // Frees one object at this very point instead of when the fixture is torn down, because the
    // order of destruction is what the test is about. The pointer passed in must not be used
    // afterwards.
    const auto destroy = [&](const CGameObject* object) {
        std::erase_if(objects, [&](const std::unique_ptr<CGameObject>& owned) { return owned.get() == object; });
    };
    CVehicleCarComponent* car = MakeCar();
    CGameObject& driver = MakeObject(20);
    CGameObject& gunner = MakeObject(21);
    CGameObject& cargo = MakeObject(22);
    car->SetDriver(&driver);
    car->SetGunner(&gunner);
    car->SetAttachedObject(0, &cargo);
    Frames(car, 5);
    destroy(&cargo);
    // The slot must be empty once the attached object is gone, or the five frames that follow
    // would work on freed memory.
    EXPECT_EQ(car->GetAttachedObject(0), nullptr);
    Frames(car, 5);
    destroy(car->GetOwner());

    CVehicleCarComponent* first = MakeCar();
    CVehicleCarComponent* second = MakeCar();
    Frames(first, 5);
    physics.DestroyWorld();
    for (CVehicleCarComponent* left : {first, second}) {
        // Destroying the world has to clear the flags of the chassis still in it. The updates
        // below and the later destruction of the cars would otherwise reach into a world that no
        // longer exists.
        EXPECT_EQ(left->GetChassis()->GetWorldFlags(), 0u);
        left->PreUpdate();
        left->Update(16);
    }
    destroy(first->GetOwner());
    destroy(second->GetOwner());
}

} // namespace

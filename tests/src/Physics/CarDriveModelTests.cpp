// The drive model: engine torque between the table's entries, the automatic gearbox (its shift times, its
// thresholds, its patience with spinning wheels), yaw at a crawl, the steering limit, a step of no time, and a
// car driven flat out on a floor.
#include "CarLevelFixture.h"

#include "Physics/CCarDriveModel.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace cardrive {

using tests::CarLevelTest;
using tests::Pedals;

// A drive model over its own tables, which a test may change first.
struct DriveModel {
    // Reset puts the state at its starting values, so each test sets only what it needs.
    explicit DriveModel(const CComponentCarPhysics& data = MakeTestCarRecord()) : tables(data), drive(tables) {
        drive.Reset();
    }
    // The tables must be declared before the drive, since members are constructed in that order
    // and the drive is built from them. It goes on reading this object, so changes a test makes
    // later take effect.
    CCarPhysicsTables tables;
    CCarDriveModel drive;
};

TEST(CarDriveModel, EngineTorqueLiesBetweenTheTablesEntriesAtAndAboveTheSpeed) {
    DriveModel model;
    // Entries lie 100 RPM apart and start at 1000 RPM, so entry 10 stands for 2000.
    model.tables.torqueTable[10] = 300; // 2000 RPM
    model.tables.torqueTable[11] = 320; // 2100 RPM
    // 100 RPM per metre per second in first gear, so the engine keeps the speed the drive wheels give.
    model.tables.rpmPerMetrePerSecond[1] = 100.0f;
    SCarDriveState& s = model.drive.GetState();
    s.driveFlags = CCarDriveModel::kAccelerator;
    model.drive.SetThrottle(100.0f);
    const struct {
        int32_t rpm;
        float throttle;
        float torque;
    } cases[] = {{2000, 100.0f, 300.0f}, {2050, 100.0f, 310.0f}, {2050, 50.0f, 155.0f}};
    for (const auto& test : cases) {
        s.rpm = test.rpm;
        // The wheel speed is chosen to give back the same engine speed: 20.5 m/s times 100 is 2050
        // RPM.
        s.driveWheelSpeed = static_cast<float>(test.rpm) / 100.0f;
        s.throttle = test.throttle;
        model.drive.BeginStep(33);
        model.drive.RunEngine();
        EXPECT_EQ(s.rpm, test.rpm);
        // 2050 RPM lies halfway between 300 and 320, which gives 310. The throttle then scales it
        // as a percentage, so 50 gives 155.
        EXPECT_FLOAT_EQ(s.engineTorque, test.torque) << test.rpm;
    }
    // Without the accelerator the engine gives nothing.
    s.driveFlags = 0;
    // The throttle was last set to 50 and is not cleared here, so it is the missing accelerator
    // flag that cuts the torque.
    model.drive.RunEngine();
    EXPECT_EQ(s.engineTorque, 0.0f);
}

TEST(CarDriveModel, EngineSpeedStaysWithinIdleAndTheMaximum) {
    DriveModel model;
    SCarDriveState& s = model.drive.GetState();
    model.drive.BeginStep(33);
    model.drive.RunEngine();
    EXPECT_EQ(s.rpm, 1000); // from 0 after a reset
    s.driveWheelSpeed = 1000.0f;
    // Repeated calls leave room for an engine speed that climbs over several of them; the limit
    // must hold however long the wheels race.
    for (int step = 0; step < 50; ++step) {
        model.drive.RunEngine();
    }
    EXPECT_EQ(s.rpm, 6500);
}

TEST(CarDriveModel, ADownshiftTakesTheShiftTimeWithoutTorqueAndEndsAtFullThrottle) {
    DriveModel model;
    SCarDriveState& s = model.drive.GetState();
    s.gear = 3;
    s.rpm = 2500; // below gear 3's threshold
    s.bodySpeed = 40.0f;
    // The wheels roll exactly at the body's speed, about 11.1 m/s, so the check for spinning
    // wheels can't hold the shift back.
    s.driveWheelSpeed = 40.0f * CCarDriveModel::kKmhToMetresPerSecond;
    s.driveFlags = CCarDriveModel::kAccelerator;
    model.drive.SetThrottle(40.0f);
    model.drive.DecideGear();
    // The timer's sign is the direction: negative for a downshift, positive for an upshift. Its
    // size is the milliseconds left, and 0 means no shift is under way.
    EXPECT_EQ(s.shiftTimer, -250);
    int steps = 0;
    do {
        model.drive.BeginStep(33);
        model.drive.RunEngine();
        // The step on which the timer reaches 0 still gives no torque.
        EXPECT_EQ(s.engineTorque, 0.0f);
        ++steps;
    } while (s.shiftTimer != 0);
    // Seven steps cover 231 ms and leave 19, so the eighth ends the shift. The timer stops at 0
    // instead of running past it.
    EXPECT_EQ(steps, 8); // 250 ms in steps of 33
    EXPECT_EQ(s.gear, 2);
    // The throttle was 40 before the shift; the end of the downshift raises it to 100.
    EXPECT_EQ(s.throttle, 100.0f);
    // The next step drives again.
    model.drive.RunEngine();
    EXPECT_GT(s.engineTorque, 0.0f);
}

// A shift time below 0 (INT32_MIN once negated into the timer) is 0: the gearbox then never starts a shift.
TEST(CarDriveModel, ANegativeShiftTimeStartsNoShift) {
    CComponentCarPhysics data = MakeTestCarRecord();
    data.shiftTime = INT32_MIN;
    DriveModel model(data);
    SCarDriveState& s = model.drive.GetState();
    s.gear = 3;
    s.rpm = 2500; // below gear 3's threshold
    s.bodySpeed = 40.0f;
    s.driveWheelSpeed = 40.0f * CCarDriveModel::kKmhToMetresPerSecond;
    s.driveFlags = CCarDriveModel::kAccelerator;
    // With a shift time of 250 ms this same state starts a downshift, as the test above shows. A
    // time of 0 leaves the timer at 0, which reads as no shift, so the gear stays too.
    model.drive.DecideGear();
    EXPECT_EQ(s.shiftTimer, 0);
    EXPECT_EQ(s.gear, 3);
}

TEST(CarDriveModel, TheGearboxWaitsWhileTheDriveWheelsSpin) {
    struct Case {
        // Drive wheel speed over body speed. At 10 m/s the cases put the wheels at 16 or 14 m/s,
        // on either side of the ratio at which the gearbox waits.
        float wheelSpeedRatio;
        int32_t rpm;
        int32_t shiftTimer;
    };
    const Case cases[] = {
        {1.6f, 6200, 0},    // spinning: no upshift
        {1.6f, 2100, 0},    // spinning: no downshift
        {1.4f, 6200, 250},  // gripping: up
        {1.4f, 2100, -250}, // gripping: down
    };
    for (const Case& test : cases) {
        DriveModel model;
        SCarDriveState& s = model.drive.GetState();
        s.gear = 2;
        s.bodySpeed = 36.0f; // 10 m/s
        s.driveWheelSpeed = 10.0f * test.wheelSpeedRatio;
        s.rpm = test.rpm;
        model.drive.SetThrottle(100.0f);
        model.drive.DecideGear();
        // Both engine speeds would cause a shift if the wheels gripped, so only the ratio decides
        // between 0 and 250 or -250.
        EXPECT_EQ(s.shiftTimer, test.shiftTimer) << test.wheelSpeedRatio << " " << test.rpm;
    }
}

TEST(CarDriveModel, BrakingDownshiftsEarlierAndTheLastGearNeverShiftsUp) {
    DriveModel model;
    SCarDriveState& s = model.drive.GetState();
    s.gear = 2;
    s.bodySpeed = 36.0f;
    s.driveWheelSpeed = 10.0f;
    // Gear 2's thresholds: 6000 x 2.25 / 3.5 = 3857.14, less 1000 or 50.
    EXPECT_EQ(model.tables.downshiftRpmA[0], 2857);
    // The fractions are cut off, not rounded. Index 0 belongs to gear 2, the lowest gear that can
    // shift down.
    EXPECT_EQ(model.tables.downshiftRpmB[0], 3807);
    // 3000 lies between the two thresholds: above 2857, so no shift without the brake, but below
    // 3807, so the brake pedal brings one.
    s.rpm = 3000;
    model.drive.DecideGear();
    EXPECT_EQ(s.shiftTimer, 0);
    s.driveFlags = CCarDriveModel::kBrakePedal;
    model.drive.DecideGear();
    EXPECT_EQ(s.shiftTimer, -250);
    // The pending downshift is cleared by hand, so that the check for the last gear starts with no
    // shift under way.
    s.shiftTimer = 0;
    s.driveFlags = 0;
    s.gear = 6;
    // Gear 2 already shifts up at 6200, so 6400 would do it here if there were a seventh gear.
    s.rpm = 6400;
    model.drive.SetThrottle(100.0f);
    model.drive.DecideGear();
    EXPECT_EQ(s.shiftTimer, 0);
}

TEST(CarDriveModel, AtACrawlTheCarTurnsAsItsSteeredWheelsRoll) {
    const struct {
        float kmh;
        float yawRate;
    } cases[] = {{0.0f, 0.0f}, {1.8f, 0.5f * std::sin(0.3f) / 2.6f}};
    for (const auto& test : cases) {
        DriveModel model;
        SCarDriveState& s = model.drive.GetState();
        s.bodySpeed = test.kmh;
        // The state holds the speed twice, in km/h and in m/s, and a test that writes it directly
        // must keep the two in step: 1.8 km/h is 0.5 m/s.
        s.localVelocity.Z = test.kmh / 3.6f;
        model.drive.SetSteering(0.3f);
        model.drive.BeginStep(33);
        model.drive.ComputeLateralForces();
        model.drive.UpdateYaw();
        // The yaw rate follows from the geometry alone, speed times the sine of the steering angle
        // over the 2.6 m wheelbase: 0.5 x 0.2955 / 2.6 is about 0.0568 rad/s.
        EXPECT_NEAR(s.yawRate, test.yawRate, 1e-5f) << test.kmh;
        // The front tyres give no side force at this speed, so the yaw can't have come from it.
        EXPECT_EQ(s.frontLateral, 0.0f);
    }
}

TEST(CarDriveModel, SteeringNarrowsWithSpeed) {
    DriveModel model;
    SCarDriveState& s = model.drive.GetState();
    // 35 degrees in radians, about 0.6109.
    const float widest = 35.0f * 3.14159265f / 180.0f;
    const struct {
        float kmh;
        float limit;
    } cases[] = {{0.0f, widest},
                 {-9.9f, widest},
                 {165.0f, widest + (0.0872665f - widest) * 0.5f},
                 {320.0f, 0.0872665f},
                 {-400.0f, 0.0872665f}};
    for (const auto& test : cases) {
        s.bodySpeed = test.kmh;
        // The limit falls in a straight line from 35 degrees at 10 km/h to 5 degrees at 320, so
        // 165 km/h, the midpoint, gives 20 degrees. The sign of the speed doesn't matter, and
        // beyond either end the limit stays constant.
        EXPECT_NEAR(model.drive.GetSteeringLimit(), test.limit, 1e-5f) << test.kmh;
    }
}

TEST(CarDriveModel, SetSpeedPicksTheFirstGearBelowTheShiftUpSpeed) {
    DriveModel model;
    const SCarDriveState& s = model.drive.GetState();
    model.drive.SetSpeed(20.0f);
    // First gear would turn 10,505 RPM, second 6,753, third 4,502.
    EXPECT_EQ(s.gear, 3);
    // The engine speed is set at once to match the chosen gear, with the fraction cut off.
    EXPECT_EQ(s.rpm, static_cast<int32_t>(20.0f * model.tables.rpmPerMetrePerSecond[3]));
    EXPECT_FLOAT_EQ(s.bodySpeed, 72.0f);
    EXPECT_EQ(s.localVelocity, vantor::core::vector3df(0.0f, 0.0f, 20.0f));
    model.drive.SetSpeed(500.0f);
    // At 500 m/s even the last gear turns too fast, so the search ends there instead of running
    // past the gears.
    EXPECT_EQ(s.gear, 6);
}

TEST(CarDriveModel, PedalsStayInTheirRangesAndSwap) {
    DriveModel model;
    const SCarDriveState& s = model.drive.GetState();
    model.drive.SetThrottle(150.0f);
    model.drive.SetBrake(-3.0f);
    EXPECT_EQ(s.throttle, 100.0f);
    EXPECT_EQ(s.brake, 0.0f);
    // The two values change places, so full throttle becomes full brake.
    model.drive.SwapPedals();
    EXPECT_EQ(s.throttle, 0.0f);
    EXPECT_EQ(s.brake, 100.0f);
}

TEST_F(CarLevelTest, AStepOfNoTimeChangesNothing) {
    AddLevelMesh({MakeFloorGroup("floor", 5000.0f, 0.0f, 0)});
    auto car = MakeCar({0.0f, 0.0f, 0.0f});
    car->SettleWheels();
    Pedals(*car, 100.0f, 0.0f);
    car->GetDrive().SetSteering(0.1f);
    // About a second of steered driving gives speed, yaw and pitch values that a step of no time
    // could disturb.
    for (int step = 0; step < 30; ++step) {
        car->Step(33);
    }
    // This must be a copy: a reference would follow the car and compare equal to itself.
    const SCarDriveState drive = car->GetDrive().GetState();
    const vantor::core::vector3df position = car->GetBody().position;
    const vantor::core::vector3df angles = car->GetBody().GetAngles();
    const float pitch = car->GetWheels().pitch;
    for (const int32_t ms : {0, -33}) {
        car->Step(ms);
        EXPECT_TRUE(car->GetDrive().GetState() == drive);
        EXPECT_EQ(car->GetBody().position, position);
        EXPECT_EQ(car->GetBody().GetAngles(), angles);
        EXPECT_EQ(car->GetWheels().pitch, pitch);
    }
}

// Full throttle from standing on a flat floor for 20 s in 33 ms steps, the gearbox deciding after each step.
struct SStraightRun {
    bool speedFellWhileDriving = false; // outside gear changes
    bool speedFell = false;
    bool gearWentDown = false;
    bool rpmOutOfRange = false;
    int32_t lastGear = 0;
    float lastSpeed = 0.0f;
};

SStraightRun DriveStraight(CCarSimulation& car) {
    SStraightRun run;
    int32_t gear = car.GetDrive().GetState().gear;
    float speed = 0.0f;
    const int32_t maxRpm = car.GetTables().GetData().maxRpm;
    // 607 steps of 33 ms are 20.03 s.
    for (int step = 0; step < 607; ++step) {
        Pedals(car, 100.0f, 0.0f);
        car.Step(33);
        // The gearbox decides only when it is asked, so a loop without this call would stay in its
        // gear.
        car.GetDrive().DecideGear();
        const SCarDriveState& s = car.GetDrive().GetState();
        if (s.bodySpeed < speed) {
            run.speedFell = true;
            // Torque is 0 during a gear change, so a fall in speed with torque present happened
            // while driving.
            run.speedFellWhileDriving = run.speedFellWhileDriving || s.engineTorque > 0.0f;
        }
        run.gearWentDown = run.gearWentDown || s.gear < gear;
        run.rpmOutOfRange = run.rpmOutOfRange || s.rpm < 1000 || s.rpm > maxRpm;
        gear = s.gear;
        speed = s.bodySpeed;
    }
    run.lastGear = gear;
    run.lastSpeed = speed;
    return run;
}

TEST_F(CarLevelTest, FlatOutOnAFloorTheCarOnlyGainsSpeedAndGears) {
    AddLevelMesh({MakeGridGroup("road", 500.0f, 100000.0f, 1, 500, 0.0f, 0)});
    // Without air drag and rolling resistance nothing but the tyres moves the speed.
    CComponentCarPhysics data = MakeTestCarRecord();
    data.dragCoefficient = 0.0f;
    data.rollingResistance = 0.0f;
    // The start is 10 m from the road's near end and leaves 1.99 km ahead, at 100 units to the
    // metre.
    auto car = MakeCar({0.0f, 0.0f, -99000.0f}, data);
    car->SettleWheels();
    const SStraightRun run = DriveStraight(*car);
    EXPECT_FALSE(run.speedFell);
    EXPECT_FALSE(run.gearWentDown);
    EXPECT_FALSE(run.rpmOutOfRange);
    EXPECT_GE(run.lastGear, 4);
    EXPECT_GT(run.lastSpeed, 150.0f);
    EXPECT_NEAR(car->GetBody().position.X, 0.0f, 1.0f);
}

TEST_F(CarLevelTest, WithAirDragTheSpeedDipsOnlyWhileAGearChanges) {
    AddLevelMesh({MakeGridGroup("road", 500.0f, 100000.0f, 1, 500, 0.0f, 0)});
    auto car = MakeCar({0.0f, 0.0f, -99000.0f});
    car->SettleWheels();
    const SStraightRun run = DriveStraight(*car);
    // Plain falls in speed are not checked here: during a gear change no torque makes up for the
    // drag.
    EXPECT_FALSE(run.speedFellWhileDriving);
    EXPECT_FALSE(run.gearWentDown);
    EXPECT_FALSE(run.rpmOutOfRange);
    EXPECT_GT(run.lastSpeed, 120.0f);
}

TEST_F(CarLevelTest, ACarSlidingAgainstItsGearIsHeldBackByItsWheels) {
    // Spun round at speed: 20 m/s backward with a forward gear in, coasting and then braking.
    AddLevelMesh({MakeFloorGroup("floor", 20000.0f, 0.0f, 0)});
    auto car = MakeCar({0.0f, 0.0f, 0.0f});
    car->SettleWheels();
    car->GetDrive().SetSpeed(-20.0f);
    float speed = car->GetDrive().GetState().bodySpeed;
    for (int step = 0; step < 90; ++step) {
        // About one second of coasting, then two of full braking.
        Pedals(*car, 0.0f, step < 30 ? 0.0f : 100.0f);
        car->Step(33);
        car->GetDrive().DecideGear();
        const float now = car->GetDrive().GetState().bodySpeed;
        // Never faster backward.
        ASSERT_GE(now, std::min(speed, 0.0f) - 1e-3f) << step;
        // Each step is measured against the one before it, so even a slow gain in backward speed
        // fails. Once the car has come to rest, the bound stays at 0.
        speed = now;
    }
    EXPECT_LT(std::fabs(speed), 1.0f);
}

TEST_F(CarLevelTest, ACarOfClampedDataStillDrives) {
    AddLevelMesh({MakeFloorGroup("floor", 5000.0f, 0.0f, 0)});
    CComponentCarPhysics data = MakeTestCarRecord();
    data.torqueCurve.assign(12, {200});
    data.maxRpm = 25000;
    data.gears.clear();
    data.mass = 0;
    // The sink has to be in place before the car is made, as the corrections are logged while its
    // tables are built.
    vantor::testing::ScopedCapturingLogSink log;
    auto car = MakeCar({0.0f, 0.0f, 0.0f}, data);
    // Four messages for the four fields spoiled above.
    EXPECT_EQ(log->messages.size(), 4u);
    car->SettleWheels();
    for (int step = 0; step < 60; ++step) {
        Pedals(*car, 100.0f, 0.0f);
        car->Step(33);
        car->GetDrive().DecideGear();
        const SCarDriveState& s = car->GetDrive().GetState();
        // A mass of 0 used as it stands would turn accelerations infinite or NaN, and these would
        // spread into speed and position.
        ASSERT_TRUE(std::isfinite(s.bodySpeed) && std::isfinite(car->GetBody().position.Z)) << step;
        ASSERT_GE(s.rpm, 1000);
        // The maximum of 25000 has been brought down to 19800.
        ASSERT_LE(s.rpm, 19800);
        // With the gear list empty a single forward gear remains, and DecideGear must not leave
        // it.
        ASSERT_EQ(s.gear, 1);
    }
    EXPECT_GT(car->GetDrive().GetState().bodySpeed, 20.0f);
}

} // namespace cardrive

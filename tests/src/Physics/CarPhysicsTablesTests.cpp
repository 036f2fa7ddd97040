// The tables a car derives from its data: torque in newton metres at every 100 RPM, downshift thresholds, gear
// ratios, tyre curves per surface, loads and inertias, and the clamps of data the model cannot run with.
#include "Physics/CCarPhysicsTables.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tools/objects/CarPhysicsRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace cartables {

// Replaces the test car's curve with one point per value. The first point stands at 1000 RPM and
// each further one 1000 RPM higher, so ten values reach 10000.
CComponentCarPhysics WithTorque(std::vector<int32_t> poundFeet) {
    CComponentCarPhysics data = MakeTestCarRecord();
    data.torqueCurve.clear();
    for (const int32_t value : poundFeet) {
        data.torqueCurve.push_back({value});
    }
    return data;
}

// Between points the torque does not rise in proportion: 1600 RPM gives the plain mean of 100 and
// 200 lb-ft (150, or 203 Nm), and 4200 RPM still gives the 400 lb-ft of the point at 4000 (542
// Nm). A lone point at 1000 RPM keeps its value at 1200 and has dropped to nothing at 1300.
TEST(CarPhysicsTables, TorqueTableFollowsTheCurveAndFallsToNothingPastItsLastPoint) {
    const std::vector<int32_t> ten = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
    struct Case {
        std::vector<int32_t> curve;
        int32_t rpm;
        int32_t newtonMetres;
    };
    const Case cases[] = {
        {{200}, 1000, 271}, {{200}, 1100, 271}, {{200}, 1200, 271}, {{200}, 1300, 0},
        {{200}, 19800, 0},  {ten, 1000, 135},   {ten, 1600, 203}, // halfway between 100 and 200 lb-ft
        {ten, 4200, 542},   {ten, 10000, 1355}, {ten, 10100, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.curve.size() << " points at " << test.rpm);
        const CCarPhysicsTables tables(WithTorque(test.curve));
        // Newton metres are cut to whole numbers, not rounded: 1000 lb-ft is about 1355.8 and the
        // table holds 1355.
        EXPECT_EQ(tables.GetTableTorque(test.rpm), test.newtonMetres);
    }
}

// An upshift scales the engine speed by the new ratio over the old one: 6000 x 2 / 3 = 4000, and
// the two thresholds lie 1000 and 50 below that. Neither drops under 2000, as 2500 x 1 / 3 shows.
// Two gears give one entry in each list, a single gear none.
TEST(CarPhysicsTables, DownshiftThresholdsComeFromTheEngineSpeedAfterAnUpshift) {
    struct Case {
        int32_t shiftUp;
        std::vector<float> gears;
        std::vector<int32_t> a;
        std::vector<int32_t> b;
    };
    const Case cases[] = {
        {6000, {3.0f, 2.0f}, {3000}, {3950}}, // 4000 after the shift
        {2500, {3.0f, 1.0f}, {2000}, {2000}}, // 833.33: both raised to 2000
        {6000, {3.0f}, {}, {}},               // one gear never shifts
    };
    for (const Case& test : cases) {
        CComponentCarPhysics data = MakeTestCarRecord();
        data.shiftUpRpm = test.shiftUp;
        data.gears.clear();
        for (const float ratio : test.gears) {
            data.gears.push_back({ratio});
        }
        const CCarPhysicsTables tables(data);
        EXPECT_EQ(tables.downshiftRpmA, test.a);
        EXPECT_EQ(tables.downshiftRpmB, test.b);
        EXPECT_EQ(tables.GetGearCount(), static_cast<int32_t>(test.gears.size()));
    }
}

TEST(CarPhysicsTables, RatiosCurvesLoadsAndInertiasOfTheTestCar) {
    CComponentCarPhysics data = MakeTestCarRecord();
    data.maxSteeringAngle = 30.0f;
    const CCarPhysicsTables tables(data);
    EXPECT_FLOAT_EQ(tables.maxSteeringAngle, 0.5235988f);
    // Gear 1 is the data's first ratio (3.5); reverse turns with it; final drive 5.5.
    ASSERT_EQ(tables.totalRatio.size(), 7u);
    // Index 0 is reverse and the forward gears start at 1, so six gears make seven entries; 3.5 x
    // 5.5 = 19.25.
    EXPECT_FLOAT_EQ(tables.totalRatio[0], 19.25f);
    EXPECT_FLOAT_EQ(tables.totalRatio[1], 19.25f);
    EXPECT_FLOAT_EQ(tables.totalRatio[6], 0.625f * 5.5f);
    // The wheel makes 60 / (2 pi x 0.35), about 27.28, turns a minute at 1 m/s; second gear and
    // the final drive bring that to about 337.6 RPM.
    EXPECT_NEAR(tables.rpmPerMetrePerSecond[2], 60.0 / (2.0 * std::numbers::pi * 0.35) * 2.25 * 5.5, 1e-3);
    // Row per surface: 0 the first exponent, 1 the fourth, 8 the first (as 0 and 6), 9 the seventh, 11 none.
    EXPECT_FLOAT_EQ(tables.tyreCurve[0][10], std::pow(0.5f, 0.9f));
    // A column stands for twentieths, so column 10 is 0.5 and column 19 is 0.95, each raised to
    // the row's exponent.
    EXPECT_FLOAT_EQ(tables.tyreCurve[1][10], std::pow(0.5f, 1.3f));
    EXPECT_EQ(tables.tyreCurve[8], tables.tyreCurve[0]);
    EXPECT_FLOAT_EQ(tables.tyreCurve[9][19], std::pow(0.95f, 1.6f));
    for (const float value : tables.tyreCurve[11]) {
        EXPECT_EQ(value, 0.0f);
    }
    // 1,400 kg, 55 % on the front axle, wheelbase 2.6 m.
    EXPECT_FLOAT_EQ(tables.staticWheelLoad[0], 385.0f);
    // A wheel carries half of its axle's share: 1400 x 0.55 / 2 = 385 in front, 1400 x 0.45 / 2 =
    // 315 at the back.
    EXPECT_FLOAT_EQ(tables.staticWheelLoad[3], 315.0f);
    EXPECT_FLOAT_EQ(tables.frontAxleLoad + tables.rearAxleLoad, 1400.0f);
    // The centre of mass lies nearer the heavier axle, so the front distance takes the rear's
    // share: 1.17 m to the front axle, 1.43 m to the rear.
    EXPECT_FLOAT_EQ(tables.frontAxleDistance, 2.6f * 0.45f);
    EXPECT_FLOAT_EQ(tables.rearAxleDistance, 2.6f * 0.55f);
    // The yaw inertia is that of a solid box 4.2 m long and 1.9 m wide, about 2479 kg m2.
    EXPECT_FLOAT_EQ(tables.yawInertia, 1400.0f * (4.2f * 4.2f + 1.9f * 1.9f) / 12.0f);
    EXPECT_FLOAT_EQ(tables.wheelInertia, 20.0f * 0.35f * 0.35f);
    // Surface 6 grips and drags as surface 1; 7 has neither.
    EXPECT_EQ(tables.GetSurfaceGripFactor(true, 6), tables.GetSurfaceGripFactor(true, 1));
    EXPECT_EQ(tables.GetSurfaceDrag(6), 15.0f);
    EXPECT_EQ(tables.GetSurfaceGripFactor(false, 7), 1.0f);
    EXPECT_EQ(tables.GetSurfaceDrag(7), 0.0f);
    // Surface 8 grips as 4 but drags on its own; 10 as 9.
    EXPECT_EQ(tables.GetSurfaceGripFactor(true, 8), 0.6f);
    EXPECT_EQ(tables.GetSurfaceDrag(8), 30.0f);
    EXPECT_EQ(tables.GetSurfaceGripFactor(false, 10), 0.35f);
    EXPECT_EQ(tables.GetSurfaceDrag(10), 35.0f);
    EXPECT_EQ(tables.GetSurfaceDrag(CCarPhysicsTables::kSurfaceInAir), 0.0f);
}

TEST(CarPhysicsTables, DataTheModelCannotRunWithIsClampedWithOneLineEach) {
    CComponentCarPhysics data = WithTorque({100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210});
    data.maxRpm = 25000;
    data.gears.clear();
    data.mass = 0;
    // The sink must be in place before the tables are built, because the constructor writes the
    // lines.
    vantor::testing::ScopedCapturingLogSink log;
    const CCarPhysicsTables tables(data);
    ASSERT_EQ(log->messages.size(), 4u);
    EXPECT_TRUE(log->contains("Car data: torque points 12 clamped to 10\n"));
    EXPECT_TRUE(log->contains("Car data: maximum RPM 25000 clamped to 19800\n"));
    EXPECT_TRUE(log->contains("Car data: gears 0 clamped to 1\n"));
    EXPECT_TRUE(log->contains("Car data: mass 0 clamped to 1000\n"));
    EXPECT_EQ(tables.GetData().torqueCurve.size(), 10u);
    EXPECT_EQ(tables.GetData().maxRpm, 19800);
    EXPECT_EQ(tables.GetGearCount(), 1);
    EXPECT_EQ(tables.GetData().mass, 1000);
    // The last point kept is the tenth; the template's record is untouched.
    EXPECT_EQ(tables.GetTableTorque(10000), static_cast<int32_t>(190 * CCarPhysicsTables::kNewtonMetresPerPoundFoot));
    EXPECT_EQ(data.torqueCurve.size(), 12u);
    // A mass of 0 would make the inertia and the wheel load zero, and a car without gears would
    // have no entry 1 in the ratio lists.
    for (const float value : {tables.yawInertia, tables.inverseWheelbase, tables.staticWheelLoad[2],
                              tables.rpmPerMetrePerSecond[1], tables.totalRatio[1]}) {
        EXPECT_TRUE(std::isfinite(value) && value > 0.0f);
    }
}

// Each case spoils one field of a good record, so exactly one line is expected and its whole text
// is compared. The replacement depends on the value: a share of 1 goes to the limit of 0.95, while
// NaN is near no limit and becomes 0.5.
TEST(CarPhysicsTables, ValuesThatWouldBreakTheTablesAreClampedToo) {
    struct Case {
        void (*spoil)(CComponentCarPhysics&);
        const char* line;
    };
    const Case cases[] = {
        {[](CComponentCarPhysics& d) { d.torqueCurve.clear(); }, "Car data: torque points 0 clamped to 1\n"},
        {[](CComponentCarPhysics& d) { d.wheelbase = 0.0f; }, "Car data: wheelbase 0 clamped to 2.5\n"},
        {[](CComponentCarPhysics& d) { d.frontWeightShare = 1.0f; },
         "Car data: front weight share 1 clamped to 0.95\n"},
        {[](CComponentCarPhysics& d) { d.frontWeightShare = NAN; },
         "Car data: front weight share nan clamped to 0.5\n"},
        {[](CComponentCarPhysics& d) { d.wheelRadius = -1.0f; }, "Car data: wheel radius -1 clamped to 0.3\n"},
        {[](CComponentCarPhysics& d) { d.wheelMass = 0; }, "Car data: wheel mass 0 clamped to 15\n"},
        {[](CComponentCarPhysics& d) { d.gears[2].ratio = INFINITY; }, "Car data: gear ratio inf clamped to 1\n"},
        {[](CComponentCarPhysics& d) { d.tyreExponents[3] = -2.0f; }, "Car data: tyre exponent -2 clamped to 0\n"},
        {[](CComponentCarPhysics& d) { d.shiftTime = INT32_MIN; },
         "Car data: shift time -2.14748e+09 clamped to 0\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        CComponentCarPhysics data = MakeTestCarRecord();
        test.spoil(data);
        vantor::testing::ScopedCapturingLogSink log;
        const CCarPhysicsTables tables(data);
        ASSERT_EQ(log->messages.size(), 1u);
        EXPECT_EQ(log->messages[0].text, test.line);
        EXPECT_TRUE(std::isfinite(tables.yawInertia) && std::isfinite(tables.inverseWheelbase));
        // A negative exponent would make a curve infinite at zero, as 0 to the power of -2 is, so
        // every value is looked at.
        for (const auto& row : tables.tyreCurve) {
            for (const float value : row) {
                EXPECT_TRUE(std::isfinite(value));
            }
        }
    }
}

// Finite factors whose float product overflows: each ratio is their product held to the float's range, never
// the NaN that -inf x 0 gives.
TEST(CarPhysicsTables, GearRatiosOfHugeFactorsStayNumbers) {
    CComponentCarPhysics data = MakeTestCarRecord();
    data.gears[0].ratio = -3e38f;
    data.gears[1].ratio = 3e38f;
    data.finalDriveRatio = 3e38f;
    // In float, -3e38 x 3e38 is already -infinity, and this zero would then turn it into NaN. The
    // expected 0 also matches a negative zero, since the two compare equal.
    data.transmissionRatio = 0.0f;
    vantor::testing::ScopedCapturingLogSink log;
    const CCarPhysicsTables tables(data);
    EXPECT_TRUE(log->messages.empty());
    ASSERT_EQ(tables.totalRatio.size(), data.gears.size() + 1);
    EXPECT_EQ(tables.totalRatio[0], 0.0f); // reverse, from the first gear
    EXPECT_EQ(tables.totalRatio[1], 0.0f);
    EXPECT_EQ(tables.totalRatio[2], 0.0f);
    // The transmission ratio has no part in these values, so its zero does not cancel the huge
    // factors, and they stop at the float's limits with the sign of the gear's ratio.
    EXPECT_EQ(tables.rpmPerMetrePerSecond[1], -std::numeric_limits<float>::max());
    EXPECT_EQ(tables.rpmPerMetrePerSecond[2], std::numeric_limits<float>::max());
}

} // namespace cartables

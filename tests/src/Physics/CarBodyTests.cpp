// The car's body and box: angles kept within a turn, the step's integration and decay, the saved record of its
// five vectors, and the box's corners and wheel points around the pose.
#include "Physics/CCarBody.h"

#include "Data/CDataStream.h"
#include "tests/support/MathExpectations.h"
#include "tools/objects/CarPhysicsRecords.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace carbody {

using vantor::core::vector3df;

// Angles are in radians, so a full turn is about 6.2832.
constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

// The tolerance of 1e-3 takes up the rounding of sines and cosines at angles such as pi / 2, which
// a float can't hold exactly.
void ExpectNear(const vector3df& actual, const vector3df& expected) {
    vesk::test::expectNear(actual, expected, 1e-3f);
}

TEST(CarBody, AnglesAreKeptWithinOneTurn) {
    CCarBody body;
    body.SetAngles(7.0f, -1.0f, 0.0f);
    // One turn is taken off or added: 7.0 becomes about 0.7168 and -1.0 becomes about 5.2832.
    EXPECT_FLOAT_EQ(body.GetAngles().X, 7.0f - kTurn);
    EXPECT_FLOAT_EQ(body.GetAngles().Y, -1.0f + kTurn);
    EXPECT_EQ(body.GetAngles().Z, 0.0f);
    // SetAngles also hands the wrapped angles to the box, so body and box agree without a further
    // call.
    EXPECT_EQ(body.box.angles, body.GetAngles());
    // Far out and not a number at all.
    EXPECT_GE(WrapCarAngle(1e9f), 0.0f);
    // The upper bound is exclusive. Floats near 1e9 lie 64 apart, so no exact angle is worth
    // checking there, only the range.
    EXPECT_LT(WrapCarAngle(-1e9f), kTurn);
    // An infinite angle has no remainder by a turn, so it has to be caught and given as 0 rather
    // than NaN.
    EXPECT_EQ(WrapCarAngle(INFINITY), 0.0f);
}

TEST(CarBody, TheRotationTurnsForwardTowardPlusXAsYawGrows) {
    CCarBody body;
    body.SetAngles(0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f);
    // A quarter turn of yaw takes forward (+z) to +x and the car's +x side to -z. The box test
    // below relies on the same convention for its corners.
    ExpectNear(body.Turn({0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
    ExpectNear(body.Turn({1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, -1.0f});
    // Pitch lowers the nose.
    body.SetAngles(0.1f, 0.0f, 0.0f);
    EXPECT_LT(body.Turn({0.0f, 0.0f, 1.0f}).Y, 0.0f);
}

TEST(CarBody, AStepMovesByEveryVelocityThenLetsThemDecay) {
    CCarBody body;
    body.SetTimeStep(33);
    // The scale is 1 for a 33 ms step. Spins are thus in radians per 33 ms step, while the linear
    // velocities are per second.
    EXPECT_FLOAT_EQ(body.stepAngularScale, 0.033f * 30.30303f);
    body.SetPosition({10.0f, 0.0f, 0.0f});
    body.driveVelocity = {100.0f, 0.0f, 0.0f};
    body.impulseVelocity = {0.009f, 0.0f, 50.0f};
    body.stepVelocity = {0.0f, 200.0f, 0.0f};
    body.angularVelocity = {0.05f, 0.2f, 0.0f};
    body.Integrate();
    // The three linear velocities add up over 0.033 s: 100 gives 3.3 on x, 200 gives 6.6 on y and
    // 50 gives 1.65 on z.
    ExpectNear(body.position, {10.0f + 3.3f + 0.009f * 0.033f, 6.6f, 1.65f});
    EXPECT_EQ(body.box.position, body.position);
    EXPECT_NEAR(body.GetAngles().Y, 0.2f * 0.033f * 30.30303f, 1e-6f);
    // Below 0.0572958 a spin stops, below 0.01 an impulse; the one-step velocity lasts one step.
    EXPECT_EQ(body.angularVelocity.X, 0.0f);
    // The decay is linear in the step's time: 0.2 loses 1.65 % and becomes 0.1967. The angle above
    // was still advanced by the full 0.2, so the move comes before the decay.
    EXPECT_FLOAT_EQ(body.angularVelocity.Y, 0.2f * (1.0f - 0.5f * 0.033f));
    EXPECT_EQ(body.impulseVelocity.X, 0.0f);
    // Impulses lose 0.4 of themselves per second, here 1.32 %, so 50 becomes 49.34.
    EXPECT_FLOAT_EQ(body.impulseVelocity.Z, 50.0f * (1.0f - 0.4f * 0.033f));
    EXPECT_EQ(body.stepVelocity, vector3df());
}

TEST(CarBody, SavesItsFiveVectorsBigEndianAndLoadsThemBack) {
    CCarBody body;
    body.driveVelocity = {1.0f, 2.0f, -2.0f};
    body.impulseVelocity = {0.5f, 0.0f, 0.0f};
    body.angularVelocity = {0.0f, 0.25f, 0.0f};
    body.stepVelocity = {0.0f, 0.0f, 3.0f};
    body.SetAngles(0.0f, 1.5f, 0.0f);
    CDataStream stream(64);
    body.Save(stream);
    // Five vectors of three 4-byte floats make 60 bytes, with no header or padding. The assertion
    // stops the test before the 12 bytes below are read from a shorter stream.
    ASSERT_EQ(stream.GetSize(), 60);
    const std::string bytes(stream.GetData(), 12);
    // The drive velocity comes first in the record, as 1, 2 and -2. The explicit length is needed
    // because the literal holds zero bytes, which would otherwise end the string.
    EXPECT_EQ(bytes, std::string("\x3f\x80\x00\x00\x40\x00\x00\x00\xc0\x00\x00\x00", 12));

    CCarBody loaded;
    CDataStream reader(stream.GetData(), stream.GetSize(), false);
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.driveVelocity, body.driveVelocity);
    EXPECT_EQ(loaded.impulseVelocity, body.impulseVelocity);
    EXPECT_EQ(loaded.angularVelocity, body.angularVelocity);
    EXPECT_EQ(loaded.stepVelocity, body.stepVelocity);
    EXPECT_EQ(loaded.GetAngles(), body.GetAngles());
    // Loading has to bring the box's angles along too, not only the body's.
    EXPECT_EQ(loaded.box.angles, body.GetAngles());
}

TEST(CarBody, ARecordCutShortIsRefusedAndTheBodyKeepsItsState) {
    CCarBody saved;
    saved.driveVelocity = {7.0f, 8.0f, 9.0f};
    saved.SetAngles(0.0f, 2.0f, 0.0f);
    CDataStream stream(64);
    saved.Save(stream);

    CCarBody body;
    body.driveVelocity = {1.0f, 0.0f, 0.0f};
    body.SetAngles(0.0f, 0.5f, 0.0f);
    // With 59 of the 60 bytes, only the last float is incomplete.
    CDataStream cut(stream.GetData(), stream.GetSize() - 1, false);
    EXPECT_FALSE(body.Load(cut));
    // The drive velocity is the record's first vector and is whole even in the cut data. It stays
    // at 1, 0, 0 only because nothing is taken over until the full record has been read.
    EXPECT_EQ(body.driveVelocity, vector3df(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetAngles(), vector3df(0.0f, 0.5f, 0.0f));
}

TEST(CarBox, CornersAndWheelsStandAroundThePoseOnTheGround) {
    CComponentCarPhysics data = MakeTestCarRecord();
    data.frontBumperExtension = 10;
    data.rearBumperExtension = 20;
    data.sideExtension = 5;
    CCarBody body;
    // Scene box: 2 m forward (scene +y), 1.5 m back, 0.85 m to each side, 1.2 m high.
    body.box.SetUpFromModelBox({{-85.0f, -150.0f, 0.0f}, {80.0f, 200.0f, 120.0f}}, data);
    // The bumper extensions add to the model's reach: 200 + 10 in front and 150 + 20 behind.
    EXPECT_EQ(body.box.frontLength, 210.0f);
    EXPECT_EQ(body.box.rearLength, 170.0f);
    // The wider side counts for both: 85 + 5, although the model reaches only 80 on the other
    // side.
    EXPECT_EQ(body.box.halfWidth[0], 90.0f);
    EXPECT_EQ(body.box.height, 120.0f);
    EXPECT_EQ(body.box.frontAxleDistance, 130.0f); // half the 2.6 m wheelbase
    EXPECT_EQ(body.box.wheelSideOffset[1], 70.0f);

    body.SetPosition({1000.0f, 50.0f, 0.0f});
    body.SetAngles(0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f); // facing +x
    body.box.Update();
    // As a reference, this also shows the results of the later Update call.
    const CCarBox& box = body.box;
    ExpectNear(box.groundCorners[0], {1210.0f, 50.0f, -90.0f}); // front, +x side
    ExpectNear(box.groundCorners[3], {830.0f, 50.0f, 90.0f});   // rear, other side
    ExpectNear(box.wheelPoints[1], {1130.0f, 50.0f, 70.0f});
    ExpectNear(box.worldBounds.MinEdge, {830.0f, 50.0f, -90.0f});
    ExpectNear(box.worldBounds.MaxEdge, {1210.0f, 170.0f, 90.0f});
    // The radius reaches the farthest top corner, so it takes the longer front (210) and not the
    // rear (170): about 258.07.
    EXPECT_FLOAT_EQ(box.boundingRadius, std::sqrt(120.0f * 120.0f + 90.0f * 90.0f + 210.0f * 210.0f));
    EXPECT_EQ(box.ClosestGroundCorner({1300.0f, 0.0f, 80.0f}), 1);
    // Halfway between two corners the first wins (facing +z, where the corners' numbers are exact).
    CCarBody straight;
    straight.box.SetUpFromModelBox({{-85.0f, -150.0f, 0.0f}, {80.0f, 200.0f, 120.0f}}, data);
    straight.box.Update();
    EXPECT_EQ(straight.box.groundCorners[1], vector3df(-90.0f, 0.0f, 210.0f));
    EXPECT_EQ(straight.box.ClosestGroundCorner({0.0f, 0.0f, 210.0f}), 0);

    // The previous corners are the last pose's.
    body.SetPosition({1000.0f, 50.0f, 100.0f});
    body.box.Update();
    // SetPosition alone leaves the corners where they were. Update first keeps them as the
    // previous ones and then computes the new, so it should run once per pose.
    ExpectNear(box.previousGroundCorners[0], {1210.0f, 50.0f, -90.0f});
    ExpectNear(box.groundCorners[0], {1210.0f, 50.0f, 10.0f});
    ExpectNear(box.positionChange, {0.0f, 0.0f, 100.0f});
}

} // namespace carbody

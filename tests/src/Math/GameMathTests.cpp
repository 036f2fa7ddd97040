/*
 * Pins down the conventions of the angle, curve, line and rotation helpers with small cases worked
 * out by hand. Angles are in degrees, and the helpers mostly write their result through a
 * reference, some of them over their own input. The cases concentrate on the places where a
 * formula changes branch or loses its meaning: the seam at 180 degrees, parallel lines, a twist of
 * length zero and a zero direction.
 */
#include "Math/GameMath.h"

#include "tests/support/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector2df;
using vantor::core::vector3df;

using vesk::test::axisAngle;
using vesk::test::expectNear;

namespace {

constexpr float kTolerance = 1e-4f;

struct AngleCase {
    float angle;
    float target;
    float factor;
    float expected;
};

// When the two angles differ by more than 180 the result is their midpoint, whatever the factor.
// For -90 and 100 the difference is 190: -90 counts as 270, the midpoint with 100 is 185, and
// taking off 360 gives -175. A result of exactly 180 stays 180 and does not become -180, which the
// comparison would reject.
TEST(InterpolateAngleDeg, MovesByTheFactorOrToTheMidpointAcrossTheSeam) {
    const AngleCase cases[] = {
        {10.0f, 20.0f, 0.5f, 15.0f},     // ordinary step
        {-30.0f, 30.0f, 0.25f, -15.0f},  // through zero
        {170.0f, -170.0f, 0.1f, 180.0f}, // wrapped midpoint, not 172
        {-170.0f, 170.0f, 0.9f, 180.0f}, // the factor is ignored across the seam
        {10.0f, 350.0f, 0.5f, 0.0f},     // 360 comes back to 0
        {-90.0f, 100.0f, 0.5f, -175.0f}, // 185 comes back to -175
    };
    for (const AngleCase& angleCase : cases) {
        float angle = angleCase.angle;
        InterpolateAngleDeg(angle, angleCase.target, angleCase.factor);
        EXPECT_NEAR(angle, angleCase.expected, kTolerance) << angleCase.angle << " -> " << angleCase.target;
    }
}

// One factor serves all three components, but each picks its own branch: x crosses the seam and
// takes the midpoint, while y and z take an ordinary half step.
TEST(InterpolateAnglesDeg, InterpolatesEachComponent) {
    vector3df angles(170.0f, 0.0f, -10.0f);
    InterpolateAnglesDeg(angles, vector3df(-170.0f, 10.0f, 10.0f), 0.5f);
    expectNear(angles, vector3df(180.0f, 5.0f, 0.0f));
}

struct NearCase {
    vector3df b;
    float zTolerance;
    bool expected;
};

TEST(IsNearPosition, BoundsAreInclusive) {
    const vector3df a(0.0f, 0.0f, 0.0f);
    const NearCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, true},   {{0.2f, -0.2f, 0.5f}, 0.5f, true},  {{0.3f, 0.0f, 0.0f}, 1.0f, false},
        {{0.0f, -0.3f, 0.0f}, 1.0f, false}, {{0.0f, 0.0f, -1.5f}, 1.0f, false},
    };
    for (const NearCase& nearCase : cases) {
        EXPECT_EQ(IsNearPosition(a, nearCase.b, nearCase.zTolerance), nearCase.expected)
            << nearCase.b.X << ", " << nearCase.b.Y << ", " << nearCase.b.Z;
    }
}

TEST(QuadraticBezierPoint, RunsFromTheFirstToTheLastControlPoint) {
    const vector3df points[3] = {{0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 0.0f}, {4.0f, 0.0f, 8.0f}};
    vector3df out;
    QuadraticBezierPoint(out, points, 0.0f);
    expectNear(out, points[0]);
    QuadraticBezierPoint(out, points, 1.0f);
    expectNear(out, points[2]);
    // The weights at 0.5 are 0.25, 0.5 and 0.25, so y is 0.5 x 4 = 2: the curve is drawn toward
    // the middle point but does not reach it.
    QuadraticBezierPoint(out, points, 0.5f);
    expectNear(out, vector3df(2.0f, 2.0f, 2.0f));
}

// The vector is rotated in place. A quarter turn about z takes +x to +y, and one about x takes +y
// to +z; a left-handed rotation would give the opposite signs.
TEST(RotateVectorByQuaternion, RotatesRightHanded) {
    vector3df v(1.0f, 0.0f, 0.0f);
    RotateVectorByQuaternion(v, axisAngle(vector3df(0.0f, 0.0f, 1.0f), 90.0f));
    expectNear(v, vector3df(0.0f, 1.0f, 0.0f));

    vector3df w(0.0f, 1.0f, 0.0f);
    RotateVectorByQuaternion(w, axisAngle(vector3df(1.0f, 0.0f, 0.0f), 90.0f));
    expectNear(w, vector3df(0.0f, 0.0f, 1.0f));
}

TEST(IntersectLines2D, IntersectsInfiniteLinesAndRefusesParallelOnes) {
    vector2df out;
    const vector2df diagonal[2] = {{0.0f, 0.0f}, {2.0f, 2.0f}};
    const vector2df crossing[2] = {{0.0f, 2.0f}, {2.0f, 0.0f}};
    ASSERT_TRUE(IntersectLines2D(diagonal, crossing, out));
    EXPECT_NEAR(out.X, 1.0f, kTolerance);
    EXPECT_NEAR(out.Y, 1.0f, kTolerance);

    // The lines are infinite: the meeting point may lie outside both point pairs.
    const vector2df xAxis[2] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    const vector2df vertical[2] = {{5.0f, 1.0f}, {5.0f, 2.0f}};
    ASSERT_TRUE(IntersectLines2D(xAxis, vertical, out));
    EXPECT_NEAR(out.X, 5.0f, kTolerance);
    EXPECT_NEAR(out.Y, 0.0f, kTolerance);

    const vector2df parallel[2] = {{0.0f, 1.0f}, {3.0f, 4.0f}};
    // Marks the output, so that the last check shows a refused pair leaves it untouched.
    out = vector2df(-7.0f, -7.0f);
    EXPECT_FALSE(IntersectLines2D(diagonal, parallel, out));
    EXPECT_EQ(out, vector2df(-7.0f, -7.0f));
}

TEST(DecomposeSwingTwist, SplitsARotationIntoTwistAboutTheAxisAndSwing) {
    const vector3df axis(0.0f, 0.0f, 1.0f);
    const quaternion twistIn = axisAngle(axis, 70.0f);
    const quaternion swingIn = axisAngle(vector3df(1.0f, 0.0f, 0.0f), 30.0f);
    // The order of the factors matters: the split must return the twist as the left factor and the
    // swing as the right one. Comparing components also fixes the sign, since a quaternion and its
    // negative describe the same rotation.
    const quaternion q = twistIn * swingIn;

    quaternion twist;
    quaternion swing;
    DecomposeSwingTwist(q, axis, twist, swing);
    EXPECT_NEAR(twist.X, twistIn.X, kTolerance);
    EXPECT_NEAR(twist.Y, twistIn.Y, kTolerance);
    EXPECT_NEAR(twist.Z, twistIn.Z, kTolerance);
    EXPECT_NEAR(twist.W, twistIn.W, kTolerance);
    EXPECT_NEAR(swing.X, swingIn.X, kTolerance);
    EXPECT_NEAR(swing.Y, swingIn.Y, kTolerance);
    EXPECT_NEAR(swing.Z, swingIn.Z, kTolerance);
    EXPECT_NEAR(swing.W, swingIn.W, kTolerance);
}

TEST(DecomposeSwingTwist, ZeroTwistStaysZero) {
    // A half turn about x has no part about z and no scalar part: the twist has length 0.
    quaternion twist;
    quaternion swing;
    // Normalising a twist of length 0 would divide by zero and carry NaN into the swing, so the
    // zero twist has to be returned as it is.
    DecomposeSwingTwist(quaternion(1.0f, 0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, 1.0f), twist, swing);
    EXPECT_EQ(twist, quaternion(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(std::isnan(swing.X));
}

struct HeadingCase {
    vector2df direction;
    float expected;
};

// The length of the direction has no effect. Straight back gives 180, not -180, and the zero
// vector, which has no heading, gives 90.
TEST(HeadingFromDirection2D, MeasuresFromPlusYTowardPlusX) {
    const HeadingCase cases[] = {
        {{0.0f, 1.0f}, 0.0f},    {{3.0f, 0.0f}, 90.0f},   {{-1.0f, 0.0f}, -90.0f},
        {{0.0f, -2.0f}, 180.0f}, {{-1.0f, 1.0f}, -45.0f}, {{0.0f, 0.0f}, 90.0f},
    };
    for (const HeadingCase& headingCase : cases) {
        EXPECT_NEAR(HeadingFromDirection2D(headingCase.direction), headingCase.expected, 1e-3f)
            << headingCase.direction.X << ", " << headingCase.direction.Y;
    }
}

struct DirectionCase {
    vector3df direction;
    vector3df expected;
};

// The forward axis is +y. A turn toward +x is negative about z, -90 where the heading above is
// +90, so the two results can't be exchanged without a change of sign. Pitch goes into x, positive
// for a rising direction, and y stays 0 in these cases.
TEST(MakeRotationFromDirection, TurnsTheForwardAxisOntoTheDirection) {
    const DirectionCase cases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},    {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -90.0f}},  {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}},
        {{0.0f, 1.0f, 1.0f}, {45.0f, 0.0f, 0.0f}},   {{0.0f, 1.0f, -1.0f}, {-45.0f, 0.0f, 0.0f}},
        {{0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 180.0f}},
    };
    for (const DirectionCase& directionCase : cases) {
        vector3df euler;
        MakeRotationFromDirection(directionCase.direction, euler);
        // Names the direction in failures reported from inside the shared helper.
        SCOPED_TRACE(::testing::Message() << directionCase.direction.X << ", " << directionCase.direction.Y << ", "
                                          << directionCase.direction.Z);
        expectNear(euler, directionCase.expected);
    }
}

} // namespace

/*
 * Checks a blend that turns a rotation towards a target given in Euler degrees over m_duration
 * milliseconds. The tests set the duration through a small helper, then call Update with a
 * rotation, a target and the time since the last call, and compare the returned quaternion. The
 * blend remembers its target and the time spent on it, so the order of the Update calls within a
 * test matters.
 */
#include "Math/TimedRotationBlend.h"

#include "tests/support/MathExpectations.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;
using vesk::test::axisAngle;

constexpr vector3df kZAxis{0.0f, 0.0f, 1.0f};

// Compares component by component, so q and -q count as different although they describe the same
// rotation.
void ExpectSameRotation(const quaternion& actual, const quaternion& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
    EXPECT_NEAR(actual.W, expected.W, tolerance);
}

TimedRotationBlend Blend(int32_t durationMs) {
    TimedRotationBlend blend;
    blend.m_duration = durationMs;
    return blend;
}

TEST(TimedRotationBlendTest, TargetsTurnIntoTheSameQuaternionsAsGLMsEulerConstructor) {
    // The angles go past half and full turns. With -200 about z the expected W is negative, so a
    // result with its sign flipped would fail.
    const vector3df angles[] = {{0.0f, 0.0f, 90.0f},
                                {30.0f, -45.0f, 60.0f},
                                {170.0f, 10.0f, -200.0f},
                                {-90.0f, 90.0f, 0.0f},
                                {720.5f, 0.25f, -33.0f}};
    for (const vector3df& degrees : angles) {
        SCOPED_TRACE(testing::Message() << degrees.X << ", " << degrees.Y << ", " << degrees.Z);
        // With no duration the first Update returns the target itself, which leaves just the
        // conversion from degrees to test.
        TimedRotationBlend blend = Blend(0);
        const quaternion result = blend.Update(quaternion(), degrees, 16);
        const glm::quat expected(glm::radians(glm::vec3(degrees.X, degrees.Y, degrees.Z)));
        ExpectSameRotation(result, quaternion(expected.x, expected.y, expected.z, expected.w), 1e-6f);
    }
}

TEST(TimedRotationBlendTest, ATurnRunsOverTheDurationAndTheSameTargetNeverRestartsIt) {
    TimedRotationBlend blend = Blend(300);
    const vector3df quarterTurn{0.0f, 0.0f, 90.0f};
    struct Step {
        int32_t elapsedMs;
        float expectedDegrees;
    };
    // The rotation passed in changes every frame, as the owner's does; only a new target takes it.
    quaternion current;
    // The times add up to 150, 250, 300, 316 and 816 ms. At 250 of 300 ms the turn stands at 90 *
    // 250 / 300 = 75 degrees, and past 300 it stays at 90.
    for (const Step step : {Step{150, 45.0f}, Step{100, 75.0f}, Step{50, 90.0f}, Step{16, 90.0f}, Step{500, 90.0f}}) {
        SCOPED_TRACE(testing::Message() << "after " << step.elapsedMs << " ms more");
        current = blend.Update(current, quarterTurn, step.elapsedMs);
        ExpectSameRotation(current, axisAngle(kZAxis, step.expectedDegrees));
    }
    // Handed the identity again with the same target: still the target, no new blend.
    ExpectSameRotation(blend.Update(quaternion(), quarterTurn, 16), axisAngle(kZAxis, 90.0f));
}

TEST(TimedRotationBlendTest, ANewTargetMidwayBlendsTheFullDurationFromTheRotationPassedIn) {
    TimedRotationBlend blend = Blend(300);
    const quaternion halfway = blend.Update(quaternion(), {0.0f, 0.0f, 90.0f}, 150);
    ExpectSameRotation(halfway, axisAngle(kZAxis, 45.0f));

    const vector3df back{0.0f, 0.0f, -45.0f};
    // No time has passed, so the new target starts at the rotation handed in. The next calls reach
    // 150, 299 and 300 ms: from 45 to -45 degrees that is 0, then 45 - 90 * 299 / 300 = -44.7,
    // then the target.
    ExpectSameRotation(blend.Update(halfway, back, 0), halfway);
    ExpectSameRotation(blend.Update(halfway, back, 150), axisAngle(kZAxis, 0.0f));
    ExpectSameRotation(blend.Update(halfway, back, 149), axisAngle(kZAxis, -44.7f), 1e-4f);
    ExpectSameRotation(blend.Update(halfway, back, 1), axisAngle(kZAxis, -45.0f));
}

TEST(TimedRotationBlendTest, ADurationOfZeroGivesTheTargetAtOnce) {
    TimedRotationBlend blend = Blend(0);
    // Duration and elapsed time are both zero here, where a plain division of the two would give
    // no number.
    ExpectSameRotation(blend.Update(axisAngle(kZAxis, 10.0f), {0.0f, 0.0f, 90.0f}, 0), axisAngle(kZAxis, 90.0f));
    ExpectSameRotation(blend.Update(axisAngle(kZAxis, 10.0f), {0.0f, 0.0f, -30.0f}, 16), axisAngle(kZAxis, -30.0f));
}

} // namespace

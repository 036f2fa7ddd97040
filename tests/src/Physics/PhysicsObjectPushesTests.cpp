// How shots, blasts and the repel power push a physics object: the kinds and reaches that push nothing, the
// strength of each push, and the repel's cone, window and tilt.
#include "Physics/PhysicsObjectPushes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::core::vector3df;

// Kinds 0 and 1 are refused. Kind 2 pushes along the given direction by the product of the two
// numbers around it, 10 x 2 = 20 on Y.
TEST(PhysicsObjectPushesTest, ShotsPushOnlyWithThePushingKind) {
    vector3df impulse;
    EXPECT_FALSE(BulletPush(1, 10.0f, {0.0f, 1.0f, 0.0f}, 2.0f, impulse));
    EXPECT_FALSE(BulletPush(0, 10.0f, {0.0f, 1.0f, 0.0f}, 2.0f, impulse));
    ASSERT_TRUE(BulletPush(2, 10.0f, {0.0f, 1.0f, 0.0f}, 2.0f, impulse));
    EXPECT_EQ(impulse, vector3df(0.0f, 20.0f, 0.0f));
}

// The expected pushes fit the body's offset times (8 - distance), with radius 5 and radius 1
// alike: 3 x 5 = 15 at 3 units and 6 x 2 = 12 at 6. The radius does not limit the reach, but it
// has to be above zero. At exactly 8 nothing is pushed.
TEST(PhysicsObjectPushesTest, BlastsPushHarderTheNearerWithinTheirReach) {
    const struct {
        vector3df body;
        float radius;
        bool pushes;
        vector3df push;
    } cases[] = {
        {{8.0f, 0.0f, 0.0f}, 5.0f, false, {}},
        {{0.0f, 9.0f, 0.0f}, 5.0f, false, {}},
        {{0.0f, 0.0f, 0.0f}, 5.0f, true, {0.0f, 0.0f, 0.0f}},
        {{3.0f, 0.0f, 0.0f}, 5.0f, true, {15.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 6.0f}, 1.0f, true, {0.0f, 0.0f, 12.0f}},
        {{3.0f, 0.0f, 0.0f}, 0.0f, false, {}},
        {{3.0f, 0.0f, 0.0f}, -1.0f, false, {}},
    };
    for (const auto& entry : cases) {
        // The push starts at -1 on each axis, so the body at the centre passes only if the zero
        // push is really written.
        vector3df push(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(ExplosionPush(entry.body, {}, entry.radius, push), entry.pushes) << entry.body.X << entry.body.Z;
        if (entry.pushes) {
            EXPECT_EQ(push, entry.push);
        }
    }
}

// The narrow window refuses a body that lies inside it: with the falloff 1 - (distance / width)^2,
// 2.9 in a window 1 wide gives 1 - 8.41, a negative strength that would pull.
TEST(PhysicsObjectPushesTest, TheRepelPushesWithinItsConeAndWindowAndNeverPulls) {
    SRepelSettings settings;
    settings.minDistance = 1.0f;
    settings.maxDistance = 11.0f;
    settings.coneDegrees = 30.0f;
    settings.impulseScale = 2.0f;
    const vector3df facing(0.0f, 1.0f, 0.0f);
    const struct {
        const char* what;
        vector3df body;
        float minDistance;
        float maxDistance;
        bool pushes;
    } cases[] = {
        {"ahead", {0.0f, 5.0f, 0.0f}, 1.0f, 11.0f, true},
        {"far below", {0.0f, 5.0f, -6.5f}, 1.0f, 11.0f, false},
        {"far above", {0.0f, 2.0f, 6.5f}, 1.0f, 50.0f, false},
        {"outside the cone", {5.0f, 5.0f, 0.0f}, 1.0f, 11.0f, false},
        {"behind", {0.0f, -5.0f, 0.0f}, 1.0f, 11.0f, false},
        {"too near", {0.0f, 0.5f, 0.0f}, 1.0f, 11.0f, false},
        {"too far", {0.0f, 12.0f, 0.0f}, 1.0f, 11.0f, false},
        {"narrow window", {0.0f, 2.9f, 0.0f}, 2.0f, 3.0f, false},
        {"empty window", {0.0f, 3.0f, 0.0f}, 3.0f, 3.0f, false},
        {"reversed window", {0.0f, 3.0f, 0.0f}, 4.0f, 2.0f, false},
    };
    for (const auto& entry : cases) {
        settings.minDistance = entry.minDistance;
        settings.maxDistance = entry.maxDistance;
        vector3df impulse;
        EXPECT_EQ(RepelPush(entry.body, {}, facing, 3.0f, settings, impulse), entry.pushes) << entry.what;
    }

    // Straight ahead at 5 of a 10 window: 3 x 1 x (1 - 25/100) x 2 = 4.5, tilted up by pi/40.
    settings.minDistance = 1.0f;
    // The loop leaves the reversed window 4 to 2 in the settings, so both bounds are set again
    // here.
    settings.maxDistance = 11.0f;
    vector3df impulse;
    ASSERT_TRUE(RepelPush({0.0f, 5.0f, 0.0f}, {}, facing, 3.0f, settings, impulse));
    const float tilt = static_cast<float>(M_PI) / 40.0f;
    // The tilt turns the push without changing its strength: 4.5 splits into about 4.486 ahead and
    // 0.353 up.
    EXPECT_NEAR(impulse.getLength(), 4.5f, 1e-4f);
    EXPECT_NEAR(impulse.Y, 4.5f * std::cos(tilt), 1e-4f);
    EXPECT_NEAR(impulse.Z, 4.5f * std::sin(tilt), 1e-4f);
    EXPECT_NEAR(impulse.X, 0.0f, 1e-5f);

    // The upgrade widens the cone.
    settings.coneFactor = 2.0f;
    // This body stands atan(4 / 5), about 38.7 degrees, off the facing: outside 30 and inside 30 x
    // 2 = 60, counted from the cone's axis.
    EXPECT_TRUE(RepelPush({4.0f, 5.0f, 0.0f}, {}, facing, 3.0f, settings, impulse));
    settings.coneFactor = 1.0f;
    EXPECT_FALSE(RepelPush({4.0f, 5.0f, 0.0f}, {}, facing, 3.0f, settings, impulse));
}

} // namespace

// The HUD's sway after the camera's turns and moves, and the camera shake's pose.
#include "HUD/CHud.h"
#include "HUD/HudSway.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::core::vector3df;

vector3df Heading(float degrees) {
    const float radians = degrees * 0.01745329f;
    return {std::cos(radians), std::sin(radians), 0.0f};
}

// A sway that has settled on a view along +x at the origin.
SHudSway SettledSway() {
    SHudSway sway;
    sway.previousDirection = Heading(0.0f);
    return sway;
}

TEST(HudSwayTest, TurnsLeanTheHudByHalfTheCappedStep) {
    const struct {
        float from;
        float to;
        float yaw;
    } cases[] = {
        {0.0f, 10.0f, 0.75f},    // half of 10 is capped at 1.5, then halved
        {0.0f, 2.0f, 0.5f},      // half of 2 is within the cap
        {0.0f, -10.0f, -0.75f},  // the cap holds both ways
        {179.0f, -179.0f, 0.5f}, // across the back: +2, not -358
        {-179.0f, 179.0f, -0.5f},
    };
    for (const auto& c : cases) {
        SHudSway sway;
        sway.previousDirection = Heading(c.from);
        sway.Update({0, 0, 0}, Heading(c.to));
        EXPECT_NEAR(sway.yaw, c.yaw, 1e-4f) << c.from << " to " << c.to;
    }
    // Holding still afterwards halves the lean every frame.
    SHudSway sway = SettledSway();
    sway.Update({0, 0, 0}, Heading(10.0f));
    sway.Update({0, 0, 0}, Heading(10.0f));
    EXPECT_NEAR(sway.yaw, 0.375f, 1e-5f);
    // The rotation is the half angles' quaternion: a pure yaw turns about z.
    EXPECT_NEAR(sway.rotation.Z, std::sin(0.375f * 0.01745329f / 2.0f), 1e-6f);
    EXPECT_NEAR(sway.rotation.X, 0.0f, 1e-7f);
}

TEST(HudSwayTest, PitchIsCappedTighterThanYaw) {
    SHudSway sway = SettledSway();
    sway.Update({0, 0, 0}, vector3df(1.0f, 0.0f, 1.0f).normalize()); // 45 degrees up
    EXPECT_NEAR(sway.pitch, 0.45f, 1e-5f);
    EXPECT_NEAR(sway.yaw, 0.0f, 1e-6f);
}

TEST(HudSwayTest, MovesDriftTheOffsetInTheViewersFrame) {
    // Looking along +x, a step along +x is a step forward: it drifts the offset's y.
    SHudSway sway = SettledSway();
    sway.Update({1.0f, 0.0f, 0.1f}, Heading(0.0f));
    EXPECT_NEAR(sway.offset.X, 0.0f, 1e-6f);
    EXPECT_NEAR(sway.offset.Y, 0.3f, 1e-6f);
    EXPECT_EQ(sway.offset.Z, 0.0f) << "the rise counts only with a small horizontal step";
    // A small step keeps its rise, filtered.
    SHudSway small = SettledSway();
    small.Update({0.2f, 0.0f, 0.5f}, Heading(0.0f));
    EXPECT_NEAR(small.offset.Z, 0.05f, 1e-6f);
    // Looking along +y, a step along +x goes to the side.
    SHudSway side;
    side.previousDirection = Heading(90.0f);
    side.Update({1.0f, 0.0f, 0.0f}, Heading(90.0f));
    EXPECT_NEAR(side.offset.X, 0.3f, 1e-6f);
    EXPECT_NEAR(side.offset.Y, 0.0f, 1e-6f);
}

TEST(HudSwayTest, TheFirstUpdateStartsFromTheZeroViewAndClampsTheMove) {
    SHudSway sway;
    // The zero direction has heading 90: turning to +x is a turn of -90.
    sway.Update({10.0f, -10.0f, 0.0f}, Heading(0.0f));
    EXPECT_NEAR(sway.yaw, -0.75f, 1e-5f);
    // The move counts as (4, -4): forward 4 and 4 to the right of a view along +x.
    EXPECT_NEAR(sway.offset.Y, 1.2f, 1e-5f);
    EXPECT_NEAR(sway.offset.X, 1.2f, 1e-5f);
    EXPECT_EQ(sway.previousPosition, vector3df(10.0f, -10.0f, 0.0f));
}

TEST(HudSwayTest, TheShakePoseIsKeptConjugatedAndItsEndStillsTheLean) {
    CHud hud;
    hud.UpdateSway({0, 0, 0}, Heading(0.0f));
    ASSERT_NE(hud.GetSway().yaw, 0.0f);
    hud.SetShakePose({1, 2, 3}, vantor::core::quaternion(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_TRUE(hud.IsShaking());
    const vantor::core::quaternion& kept = hud.GetShakeRotation();
    EXPECT_EQ(kept.X, -0.1f);
    EXPECT_EQ(kept.Y, -0.2f);
    EXPECT_EQ(kept.Z, -0.3f);
    EXPECT_EQ(kept.W, 0.9f);
    hud.ClearShake();
    EXPECT_FALSE(hud.IsShaking());
    EXPECT_EQ(hud.GetSway().yaw, 0.0f);
    EXPECT_EQ(hud.GetSway().pitch, 0.0f);
}

} // namespace

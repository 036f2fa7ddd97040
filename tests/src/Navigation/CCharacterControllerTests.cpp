// The character mover on a small static world: a floor, a wall, steps and a ledge.
#include "Navigation/CCharacterController.h"

#include "tests/src/Navigation/StaticWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using vantor::core::vector3df;

class CharacterControllerTest : public tests::StaticWorld<tests::ComponentWorldTest> {
protected:
    // A floor of surface 29 from -20 to 20 at height 0 (the ledge at x = 20), and solids given as boxes.
    void BuildWorld(const std::vector<std::pair<vector3df, vector3df>>& boxes) {
        worldObject = &StaticWorld::BuildWorld(20.0f, 29, boxes);
    }
    void Bind(const vector3df& feet) {
        player = &MakeObject(7);
        player->SetPosition(feet);
        mover.Init(player, 0.5f, 2.0f);
        mover.SetSlideIterations(4);
        mover.SetTuning(CCharacterController::kGroundBlend, 1.0f);
        mover.SetTuning(CCharacterController::kAirDecay, 1.0f);
        mover.SetTuning(CCharacterController::kJumpAirBlend, 1.0f);
        mover.SetTuning(CCharacterController::kMaxSpeed, 30.0f);
        mover.SetTuning(CCharacterController::kMaxFallSpeed, 50.0f);
        mover.SetGravity({0.0f, 0.0f, -20.0f});
    }
    // Runs frames of 33 ms toward the velocity, placing the player at the result as the player does.
    void Run(int frames, const vector3df& desired) {
        for (int i = 0; i < frames; ++i) {
            mover.Update(0.033f, desired);
            mover.TickTimer(33);
            player->SetPosition(mover.GetPosition());
        }
    }

    CCharacterController mover;
    CGameObject* player = nullptr;
    CGameObject* worldObject = nullptr;
};

TEST_F(CharacterControllerTest, WalksAtTheDesiredSpeedOnTheFloor) {
    BuildWorld({});
    Bind({0.0f, -10.0f, 0.5f});
    Run(10, {});
    EXPECT_FALSE(mover.IsAirborne());
    EXPECT_NEAR(mover.GetPosition().Z, 0.0f, 0.06f);
    const float start = mover.GetPosition().Y;
    Run(30, {0.0f, 20.0f, 0.0f});
    EXPECT_NEAR(mover.GetPosition().Y - start, 20.0f * 0.99f, 0.2f);
    EXPECT_TRUE(mover.HasMoved());
    EXPECT_EQ(mover.GetGroundMaterial(), 29);
    EXPECT_NEAR(mover.GetGroundNormal().Z, 1.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, TheMaximumSpeedCapsTheMoveButNotTheWalkVelocity) {
    BuildWorld({});
    Bind({0.0f, -10.0f, 0.0f});
    Run(5, {});
    mover.SetTuning(CCharacterController::kMaxSpeed, 10.0f);
    const float start = mover.GetPosition().Y;
    Run(30, {0.0f, 20.0f, 0.0f});
    EXPECT_NEAR(mover.GetPosition().Y - start, 10.0f * 0.99f, 0.2f);
    EXPECT_FLOAT_EQ(mover.GetWalkVelocity().Y, 20.0f);
}

TEST_F(CharacterControllerTest, AWallStopsAndItsObjectIsTouched) {
    BuildWorld({{{-5.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 3.0f}}});
    Bind({0.0f, -5.0f, 0.0f});
    Run(5, {});
    Run(30, {0.0f, 20.0f, 0.0f});
    EXPECT_LT(mover.GetPosition().Y, -0.45f);
    EXPECT_GT(mover.GetPosition().Y, -0.6f);
    ASSERT_FALSE(mover.GetTouchedObjects().empty());
    EXPECT_EQ(mover.GetTouchedObjects().front(), worldObject);
    // Walking at 45 degrees into it slides along it.
    const float x = mover.GetPosition().X;
    Run(15, {14.0f, 14.0f, 0.0f});
    EXPECT_GT(mover.GetPosition().X - x, 5.0f);
}

TEST_F(CharacterControllerTest, LowStepsAreClimbedAndHighOnesAreNot) {
    struct Case {
        float x;
        float height;
        bool climbed;
    };
    const Case cases[] = {{-6.0f, 0.25f, true}, {6.0f, 0.6f, false}};
    BuildWorld({{{-9.0f, 0.0f, 0.0f}, {-3.0f, 6.0f, 0.25f}}, {{3.0f, 0.0f, 0.0f}, {9.0f, 6.0f, 0.6f}}});
    for (const Case c : cases) {
        Bind({c.x, -3.0f, 0.0f});
        Run(5, {});
        Run(20, {0.0f, 10.0f, 0.0f});
        EXPECT_EQ(mover.GetPosition().Y > 0.5f, c.climbed) << c.height;
        if (c.climbed) {
            EXPECT_NEAR(mover.GetPosition().Z, c.height, 0.06f);
        }
    }
}

TEST_F(CharacterControllerTest, WalkingOffTheLedgeFallsAndLandsOnce) {
    BuildWorld({{{20.0f, -20.0f, -3.0f}, {40.0f, 20.0f, -2.0f}}});
    Bind({18.0f, 0.0f, 0.0f});
    Run(5, {});
    Run(10, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(mover.IsAirborne());
    const float fall = mover.GetFallSpeed();
    Run(1, {});
    EXPECT_GT(mover.GetFallSpeed(), fall);
    int landings = 0;
    for (int i = 0; i < 60; ++i) {
        Run(1, {});
        landings += mover.HasLanded() ? 1 : 0;
    }
    EXPECT_EQ(landings, 1);
    EXPECT_FALSE(mover.IsAirborne());
    EXPECT_NEAR(mover.GetPosition().Z, -2.0f, 0.06f);
}

TEST_F(CharacterControllerTest, AJumpRisesWhileItsSpeedBeatsGravityAndIsRefusedInTheAir) {
    BuildWorld({});
    Bind({0.0f, 0.0f, 0.0f});
    Run(5, {});
    ASSERT_TRUE(mover.StartJump(10.0f, 0.5f));
    EXPECT_FALSE(mover.StartJump(10.0f, 0.5f));
    Run(3, {});
    EXPECT_TRUE(mover.IsJumping());
    EXPECT_GT(mover.GetPosition().Z, 0.3f);
    float top = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Run(1, {});
        top = std::max(top, mover.GetPosition().Z);
    }
    EXPECT_FALSE(mover.IsJumping());
    EXPECT_FALSE(mover.IsAirborne());
    EXPECT_GT(top, 0.5f);
    EXPECT_NEAR(mover.GetPosition().Z, 0.0f, 0.06f);
}

TEST_F(CharacterControllerTest, NoGravityHoldsAndMoveBySlides) {
    BuildWorld({{{-5.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 3.0f}}});
    Bind({0.0f, -5.0f, 5.0f});
    mover.SetNoGravity(true);
    Run(10, {});
    EXPECT_NEAR(mover.GetPosition().Z, 5.0f, 1e-3f);
    mover.SetNoGravity(false);
    Run(60, {});
    player->SetPosition(mover.GetPosition());
    mover.MoveBy({0.0f, 10.0f, 0.0f});
    EXPECT_LT(mover.GetPosition().Y, -0.45f);
    // A non-zero mode lifts the capsule off the ground.
    mover.SetMode(4);
    EXPECT_TRUE(mover.IsAirborne());
}

} // namespace

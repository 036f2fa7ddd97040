// The character mover on a small static world: a floor, a wall, steps and a ledge.
#include "Navigation/CCharacterController.h"

#include "tests/src/Navigation/StaticWorld.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using vantor::core::vector3df;

// Moves a capsule over a floor, walls, steps and a ledge and checks where it ends up and what the
// mover reports. A test builds the world, binds the mover to a player object at a point and runs a
// few idle frames so that it settles on the ground before anything is measured. Each frame updates
// the mover, advances its timer and writes the result back to the player, which is where the next
// frame starts. A second fixture further down does the same with Bullet boxes made directly, for
// slopes, creases and exact timing.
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
        // The tests compare distances over whole runs, so the desired speed has to be there
        // practically from the first frame: 30 frames at 20 must cover 19.8 within 0.2, and a
        // single frame is already 0.66.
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
            // The mover takes seconds and its timer milliseconds; both must stand for the same
            // frame.
            mover.Update(0.033f, desired);
            mover.TickTimer(33);
            // The mover starts from the player's position, so without writing the result back each
            // frame would begin at the old place.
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
    // The capsule starts half a unit above the floor; gravity needs about 7 frames to bring it
    // down.
    Run(10, {});
    EXPECT_FALSE(mover.IsAirborne());
    EXPECT_NEAR(mover.GetPosition().Z, 0.0f, 0.06f);
    const float start = mover.GetPosition().Y;
    Run(30, {0.0f, 20.0f, 0.0f});
    // Thirty frames of 0.033 s are 0.99 s, hence the factor.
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
    // The walk velocity keeps the full 20 although the move was cut to 10; the cap works on the
    // step and not on the stored velocity.
    EXPECT_FLOAT_EQ(mover.GetWalkVelocity().Y, 20.0f);
}

TEST_F(CharacterControllerTest, AWallStopsAndItsObjectIsTouched) {
    BuildWorld({{{-5.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 3.0f}}});
    Bind({0.0f, -5.0f, 0.0f});
    Run(5, {});
    // With nothing in the way this would cover 19.8 units, far through the wall, which is only 1
    // thick.
    Run(30, {0.0f, 20.0f, 0.0f});
    // At the radius and the skin from the wall, not in it.
    EXPECT_LT(mover.GetPosition().Y, -0.5f);
    EXPECT_GT(mover.GetPosition().Y, -0.51f);
    ASSERT_FALSE(mover.GetTouchedObjects().empty());
    EXPECT_EQ(mover.GetTouchedObjects().front(), worldObject);
    // Walking at 45 degrees into it slides along it.
    const float x = mover.GetPosition().X;
    // Free motion would give about 6.9 units along x in these 15 frames; more than 5 shows that
    // the wall takes little of the sideways part.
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
    // The two blocks lie in separate lanes along x, so each case meets only its own step.
    BuildWorld({{{-9.0f, 0.0f, 0.0f}, {-3.0f, 6.0f, 0.25f}}, {{3.0f, 0.0f, 0.0f}, {9.0f, 6.0f, 0.6f}}});
    for (const Case c : cases) {
        // Init runs again on the same mover with a new player, which starts the second case on the
        // ground in the other lane.
        Bind({c.x, -3.0f, 0.0f});
        Run(5, {});
        // Twenty frames at 10 cover 6.6 units, from y -3 to 3.6, which is still on top of the
        // block if it was climbed.
        Run(20, {0.0f, 10.0f, 0.0f});
        EXPECT_EQ(mover.GetPosition().Y > 0.5f, c.climbed) << c.height;
        if (c.climbed) {
            EXPECT_NEAR(mover.GetPosition().Z, c.height, 0.06f);
        }
    }
}

TEST_F(CharacterControllerTest, WalkingOffTheLedgeFallsAndLandsOnce) {
    // The landing place starts right under the ledge, its top 2 units below the floor.
    BuildWorld({{{20.0f, -20.0f, -3.0f}, {40.0f, 20.0f, -2.0f}}});
    Bind({18.0f, 0.0f, 0.0f});
    Run(5, {});
    // From 18 the capsule gets to about 21.3, past the edge at 20.
    Run(10, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(mover.IsAirborne());
    const float fall = mover.GetFallSpeed();
    Run(1, {});
    EXPECT_GT(mover.GetFallSpeed(), fall);
    int landings = 0;
    for (int i = 0; i < 60; ++i) {
        Run(1, {});
        // The landing is asked for after every frame and summed, so a mover that reports it again
        // while standing would give more than 1.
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
    // No frame has run since the first call: the second is refused because a jump has already been
    // started, not because the player has risen.
    EXPECT_FALSE(mover.StartJump(10.0f, 0.5f));
    Run(3, {});
    EXPECT_TRUE(mover.IsJumping());
    EXPECT_GT(mover.GetPosition().Z, 0.3f);
    float top = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Run(1, {});
        // The height is followed through the whole flight, as after 60 frames the player is back
        // on the floor.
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
    // Falling 5 units at gravity 20 takes about 0.7 s; 60 frames are nearly 2 s.
    Run(60, {});
    player->SetPosition(mover.GetPosition());
    // MoveBy is a single move outside the frames; it too is stopped by the wall and does not put
    // the player 10 units on.
    mover.MoveBy({0.0f, 10.0f, 0.0f});
    EXPECT_LT(mover.GetPosition().Y, -0.45f);
    // A non-zero mode lifts the capsule off the ground.
    mover.SetMode(4);
    EXPECT_TRUE(mover.IsAirborne());
}

// The mover on scenes of Bullet boxes made here (static, group 2), with the player's capsule: radius 0.5,
// height 1.8, 33 ms frames, ground blend 1, gravity 20 down.
class MoverSceneTest : public tests::ComponentWorldTest {
protected:
    static constexpr float kFrame = 0.033f;
    static constexpr float kGravity = -20.0f;

    // A box of the half extents around the centre, turned by the angle (degrees) about the x axis.
    void AddBox(const vector3df& centre, const vector3df& halfExtents, float degreesAboutX = 0.0f) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(halfExtents.X, halfExtents.Y, halfExtents.Z)));
        bodies.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& body = *bodies.back();
        // Bullet keeps only a pointer to the shape, so the fixture owns both the shapes and the
        // objects.
        body.setCollisionShape(shapes.back().get());
        btTransform transform;
        transform.setIdentity();
        transform.setOrigin(btVector3(centre.X, centre.Y, centre.Z));
        transform.setRotation(btQuaternion(btVector3(1, 0, 0), degreesAboutX * SIMD_PI / 180.0f));
        body.setWorldTransform(transform);
        physics.GetCollisionWorld()->addCollisionObject(&body, 0x0002, 0xFFFF);
    }
    // The ground: the top face at height 0.
    void AddGround() { AddBox({0.0f, 0.0f, -1.0f}, {50.0f, 50.0f, 1.0f}); }
    void Bind(const vector3df& feet) {
        player = &MakeObject(7);
        player->SetPosition(feet);
        mover.Init(player, 0.5f, 1.8f);
        mover.SetTuning(CCharacterController::kGroundBlend, 1.0f);
        mover.SetTuning(CCharacterController::kAirDecay, 1.0f);
        mover.SetTuning(CCharacterController::kJumpAirBlend, 1.0f);
        mover.SetTuning(CCharacterController::kMaxSpeed, 30.0f);
        mover.SetTuning(CCharacterController::kMaxFallSpeed, 50.0f);
        mover.SetGravity({0.0f, 0.0f, kGravity});
    }
    void Frame(const vector3df& desired = {}, float dt = kFrame) {
        mover.Update(dt, desired);
        // Rounded, because a plain cast could turn a product just below 33 into 32 and shift the
        // timer tests.
        mover.TickTimer(static_cast<int>(std::lround(dt * 1000.0f)));
        player->SetPosition(mover.GetPosition());
    }
    void Run(int frames, const vector3df& desired = {}) {
        for (int i = 0; i < frames; ++i) {
            Frame(desired);
        }
    }
    // Lifts the player off the ground by the height, as a script would.
    void Lift(float height) {
        // Only the player is moved; the mover learns of it at its next update, when it starts from
        // the player's position.
        player->SetPosition(mover.GetPosition() + vector3df(0.0f, 0.0f, height));
    }

    // Declared before the bodies and so destroyed after them, as each body points to its shape.
    // GoogleTest destroys both only after TearDown has run.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> bodies;
    CCharacterController mover;
    CGameObject* player = nullptr;
};

TEST_F(MoverSceneTest, StandingStillChecksTheGroundOnceEveryHalfSecond) {
    AddGround();
    Bind({0.0f, 0.0f, 0.0f});
    Run(10);
    ASSERT_FALSE(mover.IsAirborne());
    // Lifted while standing: the next check pulls it down, whenever the timer lets it.
    Lift(0.2f);
    // Where the timer stands after the settling frames is not known, so the test waits up to 20
    // frames, 0.66 s, which is longer than one interval.
    int frames = 0;
    const float lifted = player->GetPosition().Z;
    while (player->GetPosition().Z > lifted - 0.1f && frames < 20) {
        Frame();
        ++frames;
    }
    ASSERT_LT(frames, 20);
    EXPECT_FALSE(mover.IsAirborne());
    // The check that just ran holds the next one off for 0.5 s: 15 frames stay where they are, the 16th checks.
    Lift(0.1f);
    const float held = player->GetPosition().Z;
    // Fifteen frames are 495 ms, just short of the interval, and sixteen are 528. A frame that
    // checked early would pull the player down and fail here.
    for (int i = 0; i < 15; ++i) {
        Frame();
        ASSERT_NEAR(player->GetPosition().Z, held, 1e-5f) << "frame " << i;
    }
    Frame();
    EXPECT_LT(player->GetPosition().Z, held - 0.05f);
}

TEST_F(MoverSceneTest, ABlockedSlideWithoutRoomToStepUpSlidesAlongTheCrease) {
    AddGround();
    // A wall from y = 0 on, too high to step onto; the slide gets two sweeps, which the ground and the wall
    // use up.
    AddBox({0.0f, 5.0f, 1.5f}, {50.0f, 5.0f, 1.5f});
    Bind({0.0f, -2.0f, 0.0f});
    // With more sweeps the slide could finish along the wall in the usual way and never come to
    // the crease.
    mover.SetSlideIterations(2);
    Run(5);
    float crease = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Frame({1.0f, 5.0f, 0.0f});
        // Each frame's second slide distance is added up, as a single frame moves the capsule very
        // little.
        crease += mover.GetSlideDistances()[1];
    }
    // Along the line where the wall meets the ground, the way nearer to the motion (+x).
    EXPECT_GT(crease, 0.1f);
    EXPECT_GT(mover.GetPosition().X, 0.3f);
    EXPECT_LT(mover.GetPosition().Y, -0.5f);
    EXPECT_GT(mover.GetPosition().Y, -0.6f);
    EXPECT_LT(mover.GetPosition().Z, 0.05f);
}

TEST_F(MoverSceneTest, GroundSteeperThan45DegreesIsNoGroundAndTheCapsuleSlidesDown) {
    // A slope of 50 degrees rising towards +y (normal z 0.643), its surface through the origin.
    const float angle = 50.0f * SIMD_PI / 180.0f;
    // The centre lies 2 units, the half thickness, below the origin along the slope's normal,
    // which brings the tilted top face through the origin. At 45 degrees the normal's z would be
    // 0.707, so 0.643 is past the limit.
    AddBox({0.0f, std::sin(angle) * 2.0f, -std::cos(angle) * 2.0f}, {20.0f, 20.0f, 2.0f}, 50.0f);
    Bind({0.0f, 0.0f, 1.0f});
    Run(3);
    const vector3df start = mover.GetPosition();
    Run(20);
    EXPECT_TRUE(mover.IsAirborne());
    EXPECT_LT(mover.GetPosition().Z, start.Z - 0.5f);
    // A straight fall would leave y unchanged; the loss in y shows that the slope turns the fall
    // into a slide downhill.
    EXPECT_LT(mover.GetPosition().Y, start.Y - 0.3f);
}

TEST_F(MoverSceneTest, NoTimeMovesNothingAndAJumpWithoutDurationNeverStarts) {
    AddGround();
    Bind({0.0f, 0.0f, 0.0f});
    Run(10, {0.0f, 2.0f, 0.0f});
    const vector3df feet = mover.GetPosition();
    const vector3df walk = mover.GetWalkVelocity();
    // This push is still waiting when the updates without time run, so it would show up if they
    // applied anything.
    mover.AddVelocity({3.0f, 0.0f, 0.0f});
    for (const float dt : {0.0f, -0.033f}) {
        // Update is called directly, so neither the timer nor the player's position changes
        // between the two calls.
        mover.Update(dt, {9.0f, 9.0f, 0.0f});
        EXPECT_EQ(mover.GetPosition(), feet);
        EXPECT_EQ(mover.GetWalkVelocity(), walk);
    }
    // The waiting push is removed before the next real frame, which would otherwise apply it.
    mover.ClearVelocity();
    EXPECT_FALSE(mover.StartJump(10.0f, 0.0f));
    EXPECT_FALSE(mover.StartJump(10.0f, -1.0f));
    Frame();
    EXPECT_FALSE(mover.IsJumping());
    EXPECT_FALSE(mover.IsAirborne());
}

TEST_F(MoverSceneTest, AJumpRisesAtItsSpeedTimesTheSquareOfTheTimeLeftUntilGravityPassesIt) {
    AddGround();
    Bind({0.0f, 0.0f, 0.0f});
    Run(10);
    const float speed = 8.0f;
    const float duration = 0.4f;
    ASSERT_TRUE(mover.StartJump(speed, duration));
    float left = duration;
    float gravity = 0.0f;
    int rising = 0;
    // The loop computes the expected speed beside the mover. Frame 0 has t = 1 and gives 8; frame
    // 1 has 0.367 s left, t = 0.9175, so 6.73 less 0.66 of gravity makes 6.07. In frame 5 the
    // jump's 2.76 is below gravity's 3.30 and the loop ends.
    for (; rising < 30; ++rising) {
        const float z = mover.GetPosition().Z;
        Frame();
        const float t = std::clamp(left / duration, 0.0f, 1.0f);
        const float jump = left > 0.0f ? speed * t * t : 0.0f;
        // Taken off after the frame: the mover uses the time left at the frame's start.
        left -= kFrame;
        // The first frame starts on the ground, where no fall speed builds up yet.
        if (rising > 0) {
            gravity += kGravity * kFrame;
        }
        EXPECT_NEAR(mover.GetTotalVelocity().Z, jump + gravity, 1e-4f) << "frame " << rising;
        EXPECT_NEAR(mover.GetPosition().Z - z, (jump + gravity) * kFrame, 1e-3f) << "frame " << rising;
        // The frame in which gravity overtakes the jump is the one that ends it, so the loop
        // leaves before expecting IsJumping.
        if (jump < -gravity) {
            break;
        }
        EXPECT_TRUE(mover.IsJumping());
    }
    EXPECT_FALSE(mover.IsJumping());
    EXPECT_GT(rising, 3);
    EXPECT_LT(rising, 30);
}

TEST_F(MoverSceneTest, SetModeLiftsOnlyOnAChangeToANonZeroMode) {
    AddGround();
    Bind({0.0f, 0.0f, 0.0f});
    Run(10);
    ASSERT_FALSE(mover.IsAirborne());
    mover.SetMode(0);
    EXPECT_FALSE(mover.IsAirborne());
    mover.SetMode(3);
    EXPECT_TRUE(mover.IsAirborne());
    EXPECT_EQ(mover.GetMode(), 3);
    // Nothing holds the capsule up after the lift, so a few frames bring it back to the ground
    // while the mode stays 3.
    Run(10);
    ASSERT_FALSE(mover.IsAirborne());
    // The mode is already 3, so this is no change and the capsule stays down.
    mover.SetMode(3);
    EXPECT_FALSE(mover.IsAirborne());
    mover.SetMode(0);
    EXPECT_FALSE(mover.IsAirborne());
}

// An online match whose statistics count.
class RunningMatch : public GameMpManager {
public:
    RunningMatch() {
        m_transport = std::make_unique<Comms>(false, false);
        SetMatchRunning(true);
    }
};

TEST_F(MoverSceneTest, TheDistanceWalkedReachesThePlayerStatistics) {
    AddGround();
    Bind({0.0f, 0.0f, 0.0f});
    // The settling frames run before the statistics and the match exist, so they add nothing to
    // the distance.
    Run(10);
    CPlayerStats stats;
    RunningMatch match;
    const vector3df start = mover.GetPosition();
    Run(30, {0.0f, 6.0f, 0.0f});
    // The walk goes one way without obstacles, so the straight distance between its ends equals
    // the path, about 5.94 units.
    const float walked = (mover.GetPosition() - start).getLength();
    EXPECT_GT(walked, 5.0f);
    EXPECT_NEAR(stats.GetDistance(), walked, 0.01f);
}

} // namespace

/*
 * Checks the ballistic launch of a jump pad, first as a pure calculation and then in a small zone
 * world. The calculation takes start, target and angle in degrees and fills a launch only when the
 * angle can reach the target. In the world, a pad compares the player's position with its radius
 * on each update, and a launch switches the movement state and plays the pad's sound. That state
 * also holds back a second launch until the player is on the ground again.
 */
#include "Objects/CJumpPadComponent.h"

#include "Objects/Records/CComponentJumpPad.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"

#include "ZoneWorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::core::vector3df;

// Knows one sound, "boing" (id 7), and records what plays.
class PadSounds : public CSoundManager {
public:
    // Any other name gives -1, the negative id that stands for no sound.
    int32_t GetSoundId(const std::string& name) const override { return name == "boing" ? 7 : -1; }
    int64_t PlaySound(int32_t soundId, int /*loop*/) override {
        played.push_back(soundId);
        return CSoundManager::kNoEmitter;
    }
    std::vector<int32_t> played;
};

TEST(JumpPadLaunch, FortyFiveDegreesOverLevelGroundThrowsAtTheRangeSpeed) {
    SJumpPadLaunch launch;
    ASSERT_TRUE(CJumpPadComponent::ComputeLaunch({0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, 45, launch));
    // The range formula v = sqrt(g * d / sin(2a)) has sin(90°) = 1 here, so v = sqrt(98), about
    // 9.9. Both parts are then 7, and the flight lasts 14 / 9.8, about 1.43 s.
    const float v = std::sqrt(9.8f * 10.0f);
    const float cos45 = std::cos(0.7853982f);
    EXPECT_NEAR(launch.velocity.X, 0.0f, 1e-5f);
    EXPECT_NEAR(launch.velocity.Y, v * cos45, 1e-4f);
    EXPECT_NEAR(launch.velocity.Z, 0.0f, 1e-5f);
    EXPECT_NEAR(launch.lift.Z, v * cos45, 1e-4f);
    EXPECT_NEAR(launch.flightTime, 2.0f * v * cos45 / 9.8f, 1e-4f);
    EXPECT_EQ(launch.target, vector3df(0.0f, 10.0f, 0.0f));
}

TEST(JumpPadLaunch, ARisingTargetKeepsTheVerticalPartAndTurnsAShorterSpeed) {
    SJumpPadLaunch launch;
    ASSERT_TRUE(CJumpPadComponent::ComputeLaunch({0.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 8.0f}, 30, launch));
    // The distance is the full 3D length, sqrt(36 + 64) = 10, and sin(60°) is about 0.866, which
    // gives v of about 10.64.
    const float v = std::sqrt(10.0f * 9.8f / std::sin(2.0f * 0.5235988f));
    // The direction (0.6, 0, 0.8) keeps its rise, and the unnormalised turn is shorter than the speed.
    EXPECT_GT(launch.velocity.Z, 0.0f);
    EXPECT_NEAR(launch.velocity.Z / launch.velocity.X, 0.8f / 0.6f, 1e-4f);
    // Dividing the lift by sin(30°) recovers the length of the turned velocity, to compare with v.
    const float turned = launch.lift.Z / std::sin(0.5235988f);
    EXPECT_LT(turned, v);
    EXPECT_GT(turned, 0.0f);
}

TEST(JumpPadLaunch, AnglesThatReachNothingNeverLaunch) {
    // The speed divides by sin(2a), which is zero for 0 and 90 degrees and negative for 120 and
    // -30, so no real speed exists.
    for (const int32_t angle : {0, 90, 120, -30}) {
        SJumpPadLaunch launch;
        EXPECT_FALSE(CJumpPadComponent::ComputeLaunch({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, angle, launch)) << angle;
    }
}

class CJumpPadComponentTest : public tests::ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        AddWaypoint(300, {0.0f, 20.0f, 0.0f});
        CGameObject& object = MakeObject(15);
        player = new PlayerComponent(&object);
        object.AddComponent(player);
        // A launch needs a player on the ground, so every test starts from that state.
        player->SetMovementState(PlayerComponent::kMovementGround);
        MakePlayer(object);
    }
    void TearDown() override {
        // The level gives up its player pointer before the base fixture takes the world down.
        level.SetPlayer(nullptr);
        ZoneWorldTest::TearDown();
    }
    CJumpPadComponent& AddPad(int32_t waypoint, int32_t angle = 45, const char* sound = "boing") {
        CGameObject& object = AddZoneObject(40);
        // The record is handed over by address, so Keep has to hold it for as long as the pad uses
        // it.
        CComponentJumpPad& record = Keep(CComponentJumpPad{});
        record.range = 3.0f;
        record.angle = angle;
        record.sound = sound;
        record.targetId = waypoint;
        auto* pad = AddComponent<CJumpPadComponent>(object, CJumpPadComponent::kTypeId, &record);
        pad->Init();
        return *pad;
    }
    void StandAt(const vector3df& position) { level.GetPlayer()->SetPosition(position); }

    PadSounds sounds;
    PlayerComponent* player = nullptr;
};

TEST_F(CJumpPadComponentTest, ThePlayerStrictlyInsideIsLaunchedOnceWithTheSound) {
    CJumpPadComponent& pad = AddPad(300);
    EXPECT_EQ(pad.GetSoundId(), 7);
    // The distance equals the range of 3, and the comparison is strict, so nothing happens.
    StandAt({3.0f, 0.0f, 0.0f});
    pad.Update(16);
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementGround) << "exactly at the radius";

    StandAt({0.0f, 1.0f, 0.0f});
    pad.Update(16);
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementLaunched);
    EXPECT_EQ(player->GetLaunchClock(), 0);
    // The player has not moved and is still within the range, so only the launched state prevents
    // another throw.
    pad.Update(16);
    EXPECT_EQ(sounds.played, std::vector<int32_t>{7}) << "no second launch while flying";

    // Landed on the pad again: it throws again.
    player->SetMovementState(PlayerComponent::kMovementGround);
    pad.Update(16);
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementLaunched);
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(CJumpPadComponentTest, AMissingWaypointOrAnUnreachableAngleNeverLaunches) {
    CJumpPadComponent& lost = AddPad(999);
    EXPECT_EQ(lost.GetTarget(), nullptr);
    // This pad has a valid waypoint, so its refusal comes from the angle of 0 alone.
    CJumpPadComponent& flat = AddPad(300, 0);
    // The player stands inside both pads, which rules out distance as the reason for no launch.
    StandAt({0.0f, 0.0f, 0.0f});
    lost.Update(16);
    flat.Update(16);
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementGround);
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(CJumpPadComponentTest, AnUnknownSoundStillLaunchesSilently) {
    CJumpPadComponent& pad = AddPad(300, 45, "nothing");
    EXPECT_LT(pad.GetSoundId(), 0);
    StandAt({0.0f, 0.0f, 0.0f});
    pad.Update(16);
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementLaunched);
    EXPECT_TRUE(sounds.played.empty());
}

} // namespace

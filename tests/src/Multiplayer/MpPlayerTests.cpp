// A session player's match counters and its armour's decay.
#include "Multiplayer/MpPlayer.h"

#include "tests/src/Multiplayer/ScriptedLink.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MpPlayerTest, PointsMoveTheScoreOnlyWhenTheyAreNotZero) {
    const struct {
        int32_t points, scoreGained, matchPoints, score;
        int32_t start; // points and score before
    } cases[] = {{0, 5, 0, 0, 0},
                 {3, 5, 3, 5, 0},
                 {-2, 4, -2, 4, 0},
                 // A score message may carry any 32-bit value: the counters stop at their range's ends.
                 {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 7},
                 {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, -7}};
    for (const auto& c : cases) {
        MpPlayer player;
        player.AddPoints(c.start, c.start);
        player.AddPoints(c.points, c.scoreGained);
        EXPECT_EQ(player.GetMatchPoints(), c.matchPoints) << c.points;
        EXPECT_EQ(player.GetScore(), c.score) << c.points;
    }
    MpPlayer player;
    player.AddStreakKill();
    player.AddStreakKill();
    player.killStreak = 0;
    player.AddStreakKill();
    player.AddKill();
    EXPECT_EQ(player.streaksBegun, 2);
    EXPECT_EQ(player.killStreak, 1);
    player.ResetMatchStats();
    EXPECT_EQ(player.kills + player.streaksBegun + player.killStreak + player.GetMatchPoints(), 0);
}

// 3.0 loses 2.1 once a second: 0.9, then -1.2, then nothing more; steps never come faster than a second.
TEST(MpPlayerTest, ArmourDecaysOnceASecondAndStopsBelowZero) {
    tests::SteppedClock clock;
    MpPlayer player;
    player.armour = 3.0f;
    player.armourDecayTimeMs = GetTimeMs();
    const struct {
        int32_t advanceMs;
        float armour;
    } steps[] = {{1001, 0.9f}, {500, 0.9f}, {501, -1.2f}, {2000, -1.2f}};
    for (const auto& step : steps) {
        clock.Advance(step.advanceMs);
        player.UpdateArmour();
        EXPECT_NEAR(player.armour, step.armour, 1e-5f) << step.advanceMs;
    }
    player.ClearArmour();
    EXPECT_EQ(player.armour, 0.0f);
}

// Shown effects count down each frame; of those that ran out, one leaves a frame, the later in the list first.
TEST(MpPlayerTest, EffectsThatExpireTogetherLeaveOverTwoFramesTheLaterFirst) {
    MpPlayer player;
    player.AddVisibleEffect(1);
    player.AddVisibleEffect(2);
    player.AddVisibleEffect(0);
    player.AddVisibleEffect(5);
    ASSERT_EQ(player.visiblePerks.size(), 2u);
    player.UpdateEffects(200);
    player.AddVisibleEffect(1);
    EXPECT_EQ(player.visiblePerks[0].remainingMs, 500) << "a shown effect starts over";
    EXPECT_EQ(player.visiblePerks[1].remainingMs, 300);
    player.UpdateEffects(300);
    ASSERT_EQ(player.visiblePerks.size(), 1u);
    EXPECT_EQ(player.visiblePerks[0].type, 1);

    player.AddVisibleEffect(11);
    player.ExpireVisibleEffects();
    player.UpdateEffects(16);
    ASSERT_EQ(player.visiblePerks.size(), 1u);
    EXPECT_EQ(player.visiblePerks[0].type, 1);
    player.UpdateEffects(16);
    EXPECT_TRUE(player.visiblePerks.empty());
}

// The newest sample at or before a time, scanning from the newest; the history's interpolation around it.
TEST(MpPlayerTest, SamplesAtOrBeforeATimeAndThePositionBetweenThem) {
    PlayerPositionHistory samples;
    EXPECT_EQ(MpPlayer::FindSampleAtOrBefore(samples, 100), -1);
    samples.Record({0, 0, 0}, 100);
    samples.Record({10, 0, 0}, 200);
    const struct {
        int32_t time;
        int index;
        float x;
    } cases[] = {{90, -1, -1.0f}, {100, 0, 0.0f}, {150, 0, 5.0f}, {200, 1, 10.0f}, {250, 1, 15.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(MpPlayer::FindSampleAtOrBefore(samples, c.time), c.index) << c.time;
        EXPECT_FLOAT_EQ(samples.GetPositionAt(c.time, {}).X, c.x) << c.time;
    }
}

// A player who leaves gives its record back as new: counters, countdowns, effects and positions.
TEST(MpPlayerTest, ResetGivesTheRecordBackAsNew) {
    MpPlayer player;
    player.AddPoints(4, 40);
    player.AddKill();
    player.armour = 2.0f;
    player.playerFlags = 0x81;
    player.timedEffectRemainingMs = 300;
    player.scoreMultiplier = 2.0f;
    player.AddVisibleEffect(2);
    player.positionHistory.Record({1, 2, 3}, 10);
    EXPECT_TRUE(player.HasEffectBit(0));
    EXPECT_TRUE(player.HasTimedEffect());
    player.Reset();
    EXPECT_EQ(player.GetScore() + player.GetMatchPoints() + player.kills, 0);
    EXPECT_EQ(player.armour, 0.0f);
    EXPECT_FALSE(player.HasEffectBit(0));
    EXPECT_FALSE(player.HasTimedEffect());
    EXPECT_EQ(player.scoreMultiplier, 1.0f);
    EXPECT_TRUE(player.visiblePerks.empty());
    EXPECT_EQ(player.positionHistory.GetCount(), 0);
    EXPECT_EQ(player.lastSpawnPointId, -1);
}

} // namespace

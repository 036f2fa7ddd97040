// A session player's match counters and its armour's decay.
#include "Multiplayer/MpPlayer.h"

#include "tests/src/Multiplayer/ScriptedLink.h"

#include <gtest/gtest.h>

namespace {

TEST(MpPlayerTest, PointsMoveTheScoreOnlyWhenTheyAreNotZero) {
    const struct {
        int32_t points, scoreGained, matchPoints, score;
    } cases[] = {{0, 5, 0, 0}, {3, 5, 3, 5}, {-2, 4, -2, 4}};
    for (const auto& c : cases) {
        MpPlayer player;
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

} // namespace

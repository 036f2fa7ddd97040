// What the session answers the match screens: the XP bar's bounds of a level, the rank icon of an XP total and
// an evolve count, the best players the ranking published and the players' details.
#include "Multiplayer/GameMpManager.h"

#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPRankLevel.h"

#include <gtest/gtest.h>

namespace {

class ProgressSession : public testing::Test {
protected:
    void SetUp() override {
        levels.levels = {{100}, {200}, {400}};
        session.SetManagerData(2584, CComponentMPLevelXPTable::kTypeId, &levels);
        for (const int32_t offset : {5, 6, 7}) {
            ranks.ranks.push_back({"STR_RANK", offset});
        }
        session.SetManagerData(2585, CComponentMPRankLevel::kTypeId, &ranks);
    }
    GameMpManager session;
    CComponentMPLevelXPTable levels;
    CComponentMPRankLevel ranks;
};

TEST_F(ProgressSession, LevelBoundsAndRanksFollowTheThresholds) {
    const struct {
        int32_t xp;
        int32_t level;
        int32_t low;
        int32_t high;
    } levelCases[] = {{-5, 0, 0, 100}, {99, 0, 0, 100}, {100, 1, 0, 200}, {250, 2, 200, 400}, {900, 3, 400, 400}};
    for (const auto& entry : levelCases) {
        EXPECT_EQ(session.GetLevelForXp(entry.xp), entry.level) << entry.xp;
        int32_t low = -1;
        int32_t high = -1;
        session.GetLevelXpRange(entry.level, low, high);
        EXPECT_EQ(low, entry.low) << entry.xp;
        EXPECT_EQ(high, entry.high) << entry.xp;
    }
    const struct {
        int32_t xp;
        int32_t evolveCount;
        int32_t offset;
    } rankCases[] = {
        {150, 0, 5}, {250, 2, 6}, {50, 0, 0}, // below the first level: no rank row, 0
        {150, 4, 7},                          // evolved four times: the last rank
        {250, 3, 6}, {400, 3, 7},             // three times: the last rank once the top level is reached
    };
    for (const auto& entry : rankCases) {
        EXPECT_EQ(session.GetRankFrame(entry.xp, entry.evolveCount), entry.offset)
            << entry.xp << " evolved " << entry.evolveCount;
    }
}

TEST_F(ProgressSession, BestPlayersAndDetailsKeepToTheirSlots) {
    EXPECT_EQ(session.GetBestPlayerOfTeam(1), -1);
    session.SetBestPlayerOfTeam(2, 7);
    session.SetBestPlayerOfTeam(3, 4);
    EXPECT_EQ(session.GetBestPlayerOfTeam(2), 7);
    EXPECT_EQ(session.GetBestPlayerOfTeam(3), -1);
    session.GetPlayer(3).name = "Ann";
    session.SetPlayerProgress(3, 1500, 2);
    session.SetPlayerProgress(12, 1, 1);
    const SMatchPlayerProgress details = session.GetMatchPlayerProgress(3);
    EXPECT_EQ(details.name, "Ann");
    EXPECT_EQ(details.xp, 1500);
    EXPECT_EQ(details.evolveCount, 2);
    EXPECT_EQ(session.GetMatchPlayerProgress(12).xp, 0) << "no slot 12";
    EXPECT_EQ(session.GetMatchPlayerProgress(-1).name, "");
    EXPECT_FLOAT_EQ(session.GetXpMultiplier(40), 1.0f);
}

} // namespace

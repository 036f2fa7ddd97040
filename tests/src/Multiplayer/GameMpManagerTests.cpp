// The session's participant slots: references to them stay good while more are made, and an index outside
// the slots names nobody (the suite runs under AddressSanitizer in CI); the ticker's information messages.
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentAchievementData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(GameMpManagerTest, KeptParticipantsStayWhileMoreSlotsAreMade) {
    for (const int32_t players : {1, 2, 16, GameMpManager::kMaxPlayerSlots}) {
        SCOPED_TRACE(players);
        GameMpManager session;
        MpPlayer& first = session.GetPlayer(0);
        first.team = 7;
        for (int32_t i = 1; i < players; ++i) {
            MpPlayer& made = session.GetPlayer(i);
            made.team = i;
            EXPECT_EQ(made.playerIndex, i);
        }
        EXPECT_EQ(session.GetPlayers().size(), static_cast<size_t>(players));
        EXPECT_EQ(first.team, 7) << "the kept reference still names slot 0";
        EXPECT_EQ(&first, &session.GetPlayers()[0]);
        EXPECT_EQ(session.FindPlayer(players - 1), &session.GetPlayers().back());
    }
}

// Start-up hands the records over from a library it destroys right after; the manager keeps its own copies.
TEST(GameMpManagerTest, HandedRecordsOutliveTheLibraryThatReadThem) {
    GameMpManager session;
    {
        auto record = std::make_unique<CComponentAchievementData>();
        record->achievements.resize(3);
        session.SetExperienceGainData(record.get());
        session.SetTableData(4, record.get());
        session.SetTableData(GameMpManager::kTableSlotCount, record.get());
        session.SetManagerData(2584, 16, record.get());
        session.SetManagerData(2584, 16, record.get());
    }
    for (const IComponentData* kept :
         {session.GetExperienceGainData(), session.GetTableData(4), session.GetManagerData(2584, 16)}) {
        const auto* achievements = ComponentDataCast<CComponentAchievementData>(kept);
        ASSERT_NE(achievements, nullptr);
        EXPECT_EQ(achievements->achievements.size(), 3u);
    }
    EXPECT_EQ(session.GetTableData(GameMpManager::kTableSlotCount), nullptr);
    session.SetManagerData(2584, 16, nullptr);
    EXPECT_EQ(session.GetManagerData(2584, 16), nullptr);
}

TEST(GameMpManagerTest, AnIndexOutsideTheSlotsNamesNobody) {
    GameMpManager session;
    MpPlayer& first = session.GetPlayer(0);
    first.team = 3;
    for (const int32_t index : {-1, -2147483647 - 1, GameMpManager::kMaxPlayerSlots, 2147483647}) {
        SCOPED_TRACE(index);
        MpPlayer& nobody = session.GetPlayer(index);
        EXPECT_NE(&nobody, &first);
        EXPECT_EQ(nobody.playerIndex, -1);
        EXPECT_EQ(nobody.gameObject, nullptr);
        EXPECT_FALSE(nobody.active);
        nobody.team = 9; // written nowhere
        EXPECT_EQ(session.GetPlayer(index).team, 0);
        EXPECT_EQ(session.FindPlayer(index), nullptr);
    }
    EXPECT_EQ(session.GetPlayers().size(), 1u);
    EXPECT_EQ(first.team, 3) << "-1 no longer names player 0";
}

TEST(GameMpManagerMessagesTest, TheNextMessageDiffersFromTheCurrentOne) {
    GameMpManager mp;
    mp.PickNextMessage();
    EXPECT_EQ(mp.GetCurrentMessage(), nullptr) << "no messages";
    mp.SetInfoMessages({"only"});
    mp.PickNextMessage();
    mp.PickNextMessage();
    EXPECT_STREQ(mp.GetCurrentMessage(), "only");
    mp.SetInfoMessages({"a", "b", "c"});
    EXPECT_EQ(mp.GetCurrentMessage(), nullptr) << "none chosen yet";
    mp.PickNextMessage();
    for (int pick = 0; pick < 20; ++pick) {
        const std::string before = mp.GetCurrentMessage();
        mp.PickNextMessage();
        EXPECT_NE(before, mp.GetCurrentMessage());
    }
}

} // namespace

// The session's participant slots: references to them stay good while more are made, and an index outside
// the slots names nobody (the suite runs under AddressSanitizer in CI); the ticker's information messages.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/UnlockableItem.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// GetPlayer makes the slot it is asked for, so a reference taken early is at risk if growing the
// storage moves the slots. The run with 1 player skips the inner loop and covers the case where
// slot 0 is also the last one.
TEST(GameMpManagerTest, KeptParticipantsStayWhileMoreSlotsAreMade) {
    for (const int32_t players : {1, 2, 6, GameMpManager::kMaxPlayerSlots}) {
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
        // Each later slot wrote its own index as its team, so a 7 here shows that none of those
        // writes landed in slot 0.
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
        // One past the last valid slot: the record must be dropped, which the null check after the
        // loop confirms.
        session.SetTableData(GameMpManager::kTableSlotCount, record.get());
        session.SetManagerData(2584, 16, record.get());
        // The same key a second time replaces the kept copy. The first copy has to be released
        // without harming the new one.
        session.SetManagerData(2584, 16, record.get());
    }
    // The record was destroyed at the end of the block above, so these pointers are good only if
    // the manager copied it. The three achievements show that the copy includes the vector's
    // contents and not just the base part.
    for (const IComponentData* kept :
         {session.GetExperienceGainData(), session.GetTableData(4), session.GetManagerData(2584, 16)}) {
        const auto* achievements = ComponentDataCast<CComponentAchievementData>(kept);
        ASSERT_NE(achievements, nullptr);
        EXPECT_EQ(achievements->achievements.size(), 3u);
    }
    EXPECT_EQ(session.GetTableData(GameMpManager::kTableSlotCount), nullptr);
    // Handing over null removes the entry under that key, so a later lookup finds nothing.
    session.SetManagerData(2584, 16, nullptr);
    EXPECT_EQ(session.GetManagerData(2584, 16), nullptr);
}

TEST(GameMpManagerTest, AnIndexOutsideTheSlotsNamesNobody) {
    GameMpManager session;
    MpPlayer& first = session.GetPlayer(0);
    first.team = 3;
    // The values sit on both edges of the valid range and at both ends of int32_t. The smallest is
    // written as a subtraction because 2147483648 does not fit an int, and the list needs one
    // common type.
    for (const int32_t index : {-1, -2147483647 - 1, GameMpManager::kMaxPlayerSlots, 2147483647}) {
        SCOPED_TRACE(index);
        MpPlayer& nobody = session.GetPlayer(index);
        EXPECT_NE(&nobody, &first);
        EXPECT_EQ(nobody.playerIndex, -1);
        EXPECT_EQ(nobody.gameObject, nullptr);
        EXPECT_FALSE(nobody.active);
        nobody.team = 9; // written nowhere
        // The write of 9 must not show up in the next call: each lookup outside the range gives a
        // participant with default values, so one caller's stray write cannot reach another.
        EXPECT_EQ(session.GetPlayer(index).team, 0);
        EXPECT_EQ(session.FindPlayer(index), nullptr);
    }
    // Lookups outside the range make no slots, so only slot 0 exists after all four indices.
    EXPECT_EQ(session.GetPlayers().size(), 1u);
    EXPECT_EQ(first.team, 3) << "-1 no longer names player 0";
}

// Each mode test answers for its own number only; the team modes are 1, 2, 3, 4 and 6 (none above 6); the goal
// label follows the mode.
TEST(GameMpManagerTest, ModesAnswerTheirNumberTeamsAndGoalLabels) {
    GameMpManager session;
    const struct {
        int32_t mode;
        bool team;
        int32_t goalLabel;
    } cases[] = {{0, false, 1777}, {1, true, 1777}, {2, true, 1778},  {3, true, 1778},  {4, true, 1778},
                 {5, false, 1777}, {6, true, 1714}, {7, false, 1714}, {8, false, 1714}, {9, false, 1714}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        session.SetGameMode(c.mode);
        // The order matters: the position in this array is the mode number that the loop below
        // compares with. For modes 8 and 9 no position matches, so all eight tests must answer
        // false.
        const bool tests[] = {session.IsGameMode0(), session.IsGameMode1(), session.IsGameMode2(),
                              session.IsGameMode3(), session.IsGameMode4(), session.IsGameMode5(),
                              session.IsGameMode6(), session.IsGameMode7()};
        for (int32_t mode = 0; mode < 8; ++mode) {
            EXPECT_EQ(tests[mode], mode == c.mode) << mode;
        }
        EXPECT_EQ(session.IsTeamGameMode(), c.team);
        EXPECT_EQ(GameMpManager::IsTeamGameModeId(c.mode), c.team);
        EXPECT_EQ(GameMpManager::GetGoalLabelTextId(c.mode), c.goalLabel);
    }
}

// The host's game details: the map, 1, the most players and the mode, a byte each.
TEST(GameMpManagerTest, SessionInfoIsMapOneMaxPlayersAndMode) {
    GameMpManager session;
    session.SetCurrentMap(3);
    session.SetMaxPlayers(8);
    session.SetGameMode(4);
    session.BuildSessionInfo();
    EXPECT_EQ(session.GetGameDetails(), (std::vector<uint8_t>{0x03, 0x01, 0x08, 0x04}));
    session.SetCurrentMap(0x105);
    // 0x105 does not fit in a byte, so only 0x05 is kept. Reading index 0 also shows that a
    // rebuild replaces the old details: had it appended, the 3 of the first map would still be
    // there.
    session.BuildSessionInfo();
    EXPECT_EQ(session.GetGameDetails()[0], 0x05) << "the low byte";
}

// One-byte values over a range and back, and a byte of a full turn.
TEST(GameMpManagerTest, ValuesTravelAsBytesOverTheirRange) {
    // The fraction of the range is scaled to low..high and truncated. 0 in -10..10 gives 127.5 and
    // so 127; -0.05 gives about 126.9 and so 126, where rounding would give 127. 5 in 0..10 over
    // 10..110 gives 10 + 0.5 * 100 = 60. Values outside the range are not clamped but wrap: 20
    // gives 382.5, cut to 382, and 382 - 256 = 126.
    const struct {
        float value;
        int32_t low, high;
        float minimum, maximum;
        uint8_t q;
    } cases[] = {{0.0f, 0, 255, -10.0f, 10.0f, 127},  {10.0f, 0, 255, -10.0f, 10.0f, 255},
                 {-10.0f, 0, 255, -10.0f, 10.0f, 0},  {5.0f, 10, 110, 0.0f, 10.0f, 60},
                 {20.0f, 0, 255, -10.0f, 10.0f, 126}, {-0.05f, 0, 255, -10.0f, 10.0f, 126}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(GameMpManager::QuantizeToByte(c.value, c.low, c.high, c.minimum, c.maximum), c.q);
    }
    // The way back undoes the same scaling: (60 - 10) / 100 of the range 0..10 is 5.
    EXPECT_FLOAT_EQ(GameMpManager::DequantizeFromRange(60, 10, 110, 0.0f, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(GameMpManager::DequantizeFromRange(255, 0, 255, -10.0f, 10.0f), 10.0f);
    // A full turn is 256 steps, not 255: 64 * 360 / 256 = 90, and the largest byte stops one step
    // short of 360 at 358.59375.
    EXPECT_FLOAT_EQ(GameMpManager::ByteToDegrees(64), 90.0f);
    EXPECT_FLOAT_EQ(GameMpManager::ByteToDegrees(255), 358.59375f);
}

// Covers a list of none, of one and of several, since a pick that must differ from the current
// text has nothing to choose from in the first two.
TEST(GameMpManagerMessagesTest, TheNextMessageDiffersFromTheCurrentOne) {
    GameMpManager mp;
    mp.PickNextRotatingText();
    EXPECT_EQ(mp.GetCurrentRotatingText(), nullptr) << "no messages";
    mp.SetInfoMessages({"only"});
    mp.PickNextRotatingText();
    // The second pick has no other message to move to. It must still return and keep the only one,
    // which a search repeated until the text differs would never do.
    mp.PickNextRotatingText();
    EXPECT_STREQ(mp.GetCurrentRotatingText(), "only");
    mp.SetInfoMessages({"a", "b", "c"});
    EXPECT_EQ(mp.GetCurrentRotatingText(), nullptr) << "none chosen yet";
    mp.PickNextRotatingText();
    // Twenty picks make a chance pass unlikely: a free choice among three messages would avoid a
    // repeat every time with a probability of (2/3)^20, about 0.0003.
    for (int pick = 0; pick < 20; ++pick) {
        const std::string before = mp.GetCurrentRotatingText();
        mp.PickNextRotatingText();
        EXPECT_NE(before, mp.GetCurrentRotatingText());
    }
}

// Weapons unlock by level alone, perks also by the second counter; categories without a table and indices
// outside one are locked at level 0; a perk index outside the table gives the first perk.
TEST(GameMpManagerUnlocksTest, EntriesUnlockByLevelAndPerksByTheSecondCounterToo) {
    // Each table is filled before it is handed over, because the manager keeps a copy and later
    // changes to the local record would not reach it.
    GameMpManager session;
    CComponentMPUnlockTableWeapons weapons;
    weapons.weapons.resize(2);
    weapons.weapons[0].requiredLevel = 0;
    weapons.weapons[1].requiredLevel = 5;
    session.SetTableData(0, &weapons);
    CComponentMPUnlockTablePerks perks;
    perks.perks.resize(2);
    perks.perks[0].perkId = 3;
    perks.perks[0].requiredLevel = 2;
    perks.perks[1].perkId = 9;
    perks.perks[1].requiredLevel = 2;
    perks.perks[1].secondRequirement = 4;
    session.SetTableData(4, &perks);
    // Level 5 and second counter 1. The level is compared inclusively, so weapon 1, which asks for
    // 5, is unlocked. Perk 1 passes on level (2) but not on the counter (1 of 4): it stays locked
    // while its unlock level is still reported as 2. Categories 4 and 5 both read the perk table
    // set in slot 4.
    session.SetUnlockProgress(5, 1);
    const struct {
        int32_t category;
        int32_t index;
        bool unlocked;
        int32_t level;
    } cases[] = {
        {0, 0, true, 0}, {0, 1, true, 5},  {0, 2, false, 0}, {0, -1, false, 0}, {1, 0, false, 0},
        {4, 0, true, 2}, {5, 1, false, 2}, {3, 0, false, 0}, {13, 0, false, 0}, {10, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.index);
        EXPECT_EQ(session.IsSelectionUnlocked(c.category, c.index), c.unlocked);
        EXPECT_EQ(session.GetSelectionUnlockLevel(c.category, c.index), c.level);
    }
    // The reverse situation: level 4 falls short of the weapon's 5, while counter 4 just meets the
    // perk's second requirement.
    session.SetUnlockProgress(4, 4);
    EXPECT_FALSE(session.IsSelectionUnlocked(0, 1)) << "level 5 asked for";
    EXPECT_TRUE(session.IsSelectionUnlocked(5, 1));

    EXPECT_EQ(session.GetPerkCount(), 2);
    EXPECT_EQ(session.GetPerk(1)->perkId, 9);
    EXPECT_EQ(session.GetPerk(2)->perkId, 3);
    EXPECT_EQ(session.GetPerk(-1)->perkId, 3);
    session.SetPerkValue(9, 1.5f);
    // 16 lies outside the range of perk values, so the write is ignored and reading it gives 0,
    // the same as a value that was never set.
    session.SetPerkValue(16, 2.0f);
    EXPECT_EQ(session.GetPerkValue(9), 1.5f);
    EXPECT_EQ(session.GetPerkValue(16), 0.0f);
    EXPECT_EQ(session.GetPerkValue(0), 0.0f);

    // Without a perk table there is no first perk to fall back on, so the lookup gives null and
    // callers have to check for it.
    GameMpManager empty;
    EXPECT_EQ(empty.GetPerk(0), nullptr);
    EXPECT_EQ(empty.GetPerkCount(), 0);
}

// A rise of level reports every entry whose level it passes, table by table in the order of the kinds and each
// table in its order, after what the list held; kill signatures are not reported.
TEST(GameMpManagerUnlocksTest, ANewLevelReportsTheEntriesItPassesTableByTable) {
    GameMpManager session;
    CComponentMPUnlockTableWeapons primary;
    primary.weapons.resize(3);
    primary.weapons[0].requiredLevel = 1;
    primary.weapons[1].requiredLevel = 4;
    primary.weapons[2].requiredLevel = 2;
    session.SetTableData(0, &primary);
    CComponentMPUnlockTableWeapons secondary;
    secondary.weapons.resize(1);
    secondary.weapons[0].requiredLevel = 2;
    session.SetTableData(1, &secondary);
    CComponentMPUnlockTablePerks perks;
    perks.perks.resize(1);
    perks.perks[0].requiredLevel = 3;
    session.SetTableData(4, &perks);
    CComponentMPUnlockTableAddOns addOns;
    // Only the second add-on gets a level; the first keeps its default and is expected in none of
    // the lists below.
    addOns.addOns.resize(2);
    addOns.addOns[1].requiredLevel = 2;
    session.SetTableData(6, &addOns);
    CComponentMPUnlockTableItems items;
    items.items.resize(1);
    items.items[0].requiredLevel = 1;
    session.SetTableData(10, &items);
    CComponentMPUnlockTableKillchains killchains;
    killchains.killchains.resize(1);
    killchains.killchains[0].requiredLevel = 3;
    killchains.killchains[0].killchainId = 2;
    session.SetManagerData(7009, 130, &killchains);
    CComponentMPUnlockTableKillSignatures signatures;
    signatures.signatures.resize(1);
    // Level 2 is passed in the 1 to 3 case below, so its absence there shows that signatures are
    // left out on purpose and not for want of a matching level.
    signatures.signatures[0].requiredLevel = 2;
    session.SetManagerData(8001, 129, &signatures);

    // An entry counts when from < requiredLevel <= to. Going from 1 to 3 leaves out weapon 0
    // (level 1) but takes weapon 2 (level 2) and the perk (level 3). The first number of an unlock
    // is its kind, not its table slot: perks sit in slot 4 but are kind 2, add-ons in slot 6 are
    // kind 3, items in slot 10 are kind 4, and killchains are kind 5.
    const struct {
        int32_t from;
        int32_t to;
        std::vector<UnlockableItem> unlocks;
    } cases[] = {
        {3, 3, {}},
        {0, 1, {{0, 0}, {4, 0}}},
        {1, 3, {{0, 2}, {1, 0}, {2, 0}, {3, 1}, {5, 0}}},
        {3, 9, {{0, 1}}},
    };
    for (const auto& c : cases) {
        // The list starts with an entry of its own to show that GetNewUnlocks appends and neither
        // clears nor reorders what is there.
        std::vector<UnlockableItem> unlocks = {{6, 12}};
        session.GetNewUnlocks(c.from, c.to, unlocks);
        std::vector<UnlockableItem> expected = {{6, 12}};
        expected.insert(expected.end(), c.unlocks.begin(), c.unlocks.end());
        EXPECT_EQ(unlocks, expected) << c.from << " -> " << c.to;
    }

    // The entries the unlock panel names: weapons, add-ons and killchains only inside their tables, items with
    // the first entry's fallback.
    ASSERT_NE(session.GetWeaponEntry(0, 1), nullptr);
    EXPECT_EQ(session.GetWeaponEntry(0, 1)->requiredLevel, 4);
    // Table 1 holds a single weapon, so index 1 is just past its end; the next check asks for a
    // weapon table that was never set. Both give null, not a first entry.
    EXPECT_EQ(session.GetWeaponEntry(1, 1), nullptr);
    EXPECT_EQ(session.GetWeaponEntry(2, 0), nullptr);
    EXPECT_EQ(session.GetAddOn(2), nullptr);
    EXPECT_EQ(session.GetKillchain(0)->killchainId, 2);
    EXPECT_EQ(session.GetKillchain(-1), nullptr);
    // Comparing pointers shows that the fallback is the very first entry, not an equal copy. The
    // manager without an items table has none to offer and gives null.
    EXPECT_EQ(session.GetItem(5), session.GetItem(0));
    EXPECT_EQ(GameMpManager().GetItem(0), nullptr);
}

} // namespace

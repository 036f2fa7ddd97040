// Start-up's progression tables and what the armory asks of them: levels, ranks, selections, prizes.

#include "ArmoryFixture.h"
#include "Multiplayer/UnlockableItem.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPXPGain.h"

#include <gtest/gtest.h>

namespace armorytest {
namespace {

// Each slot takes only its own table class; the perk and add-on slots share one table each.
TEST(ProgressionTablesTest, UnlockTablesGoToTheirSlotsAndOtherSlotsStoreNothing) {
    GameMpManager session;
    CComponentMPUnlockTablePerks perks;
    perks.perks.resize(3);
    CComponentMPUnlockTableAddOns addOns;
    addOns.addOns.resize(2);
    CComponentMPUnlockTableWeapons weapons;
    weapons.weapons.resize(4);
    // A filled weapons table is offered, so a slot that took it by mistake would show up as
    // non-null in the sweep over the whole slot range below.
    for (const int slot : {2, 3, 11, -1}) {
        session.LoadUnlockTable(&weapons, slot);
    }
    for (int slot = 0; slot < GameMpManager::kTableSlotCount; ++slot) {
        EXPECT_EQ(session.GetTableData(slot), nullptr) << slot;
    }
    // The getters below take no slot number, so they show that a table loaded through slot 5 or
    // slot 9 is the one later queries use. The selection tests load their perks through slot 4
    // instead.
    session.LoadUnlockTable(&perks, 5);
    session.LoadUnlockTable(&addOns, 9);
    session.LoadUnlockTable(&perks, 0) /* a perks table is no weapons table */;
    EXPECT_EQ(session.GetPerkCount(), 3);
    EXPECT_NE(session.GetAddOn(1), nullptr);
    EXPECT_EQ(session.GetArmoryTables().primaryWeapons, nullptr);

    CComponentMPXPGain gains;
    gains.xp[9] = 250;
    session.LoadXpGainTable(&gains);
    // The same gains table is offered as loadout data. Its class is wrong for that, so the loadout
    // entry must still be null in the last check.
    session.LoadLoadoutData(&gains);
    ASSERT_NE(ComponentDataCast<CComponentMPXPGain>(session.GetExperienceGainData()), nullptr);
    EXPECT_EQ(ComponentDataCast<CComponentMPXPGain>(session.GetExperienceGainData())->xp[9], 250);
    EXPECT_EQ(session.GetManagerData(GameMpManager::kLoadoutTemplate, CComponentMPLoadout::kTypeId), nullptr);
}

TEST(ProgressionTablesTest, TheLevelTableSetsTheLevelOfTheExperienceHeld) {
    GameMpManager session;
    LoadLevels(session, {0, 100, 300});
    EXPECT_EQ(session.GetPlayerLevel(), 1) << "0 XP reaches a first threshold of 0";
    // A threshold counts as reached when the XP equals it, so 300 is already level 3.
    session.SetExperience(300);
    EXPECT_EQ(session.GetPlayerLevel(), 3);
    // The session still holds 300 XP when the table is replaced. That reaches 50 but not 400, so
    // the level drops from 3 to 1 without another SetExperience call.
    LoadLevels(session, {50, 400});
    EXPECT_EQ(session.GetPlayerLevel(), 1);
}

TEST(ProgressionTablesTest, LevelsAndTheXpBarFollowTheThresholds) {
    GameMpManager session;
    EXPECT_EQ(session.GetLevelForXp(1000), 0) << "no table";
    EXPECT_EQ(session.GetMaxXp(), 0);
    LoadLevels(session, {0, 100, 300, 600});
    // The level is the number of thresholds at or below the XP: 99 reaches only the 0 and is level
    // 1, 100 reaches two and is level 2. The next value is the first threshold not yet reached,
    // and it is 0 from 600 up because no level is left.
    const struct {
        int32_t xp, level, next;
    } cases[] = {{-5, 0, 0}, {0, 1, 100}, {99, 1, 100}, {100, 2, 300}, {599, 3, 600}, {600, 4, 0}, {9000, 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xp);
        EXPECT_EQ(session.GetLevelForXp(c.xp), c.level);
        EXPECT_EQ(session.GetXpForNextLevel(c.xp), c.next);
    }
    EXPECT_EQ(session.GetMaxXp(), 600);
    // A level's range runs from its own threshold to the next one. The top level 4 has no next, so
    // both ends are 600 and the width is zero, which matters to a caller that divides by it. Level
    // 9, past the table, gets the full span 0 to 600, and level 0 gets 0 to 0.
    const struct {
        int32_t level, low, high;
    } ranges[] = {{1, 0, 100}, {2, 100, 300}, {4, 600, 600}, {9, 0, 600}, {0, 0, 0}};
    for (const auto& r : ranges) {
        // Starting from -1 shows that both ends are written even for levels outside the table.
        int32_t low = -1;
        int32_t high = -1;
        session.GetLevelXpRange(r.level, low, high);
        EXPECT_EQ(low, r.low) << r.level;
        EXPECT_EQ(high, r.high) << r.level;
    }
}

TEST(ProgressionTablesTest, RanksFollowTheLevelAndTheEvolveCount) {
    GameMpManager session;
    // The first threshold is 10 and not 0, so that 0 XP stays below level 1 and the case without a
    // rank can be reached.
    LoadLevels(session, {10, 100, 300});
    CComponentMPRankLevel ranks;
    ranks.ranks = {{"R1", 11}, {"R2", 22}, {"R3", 33}};
    session.LoadRankTable(&ranks);
    // At 100 XP the level is 2 and the frame is the second rank's 22. An evolve count of 3 leaves
    // it there, while 4 moves it to 33.
    const struct {
        int32_t xp, evolve, frame;
    } cases[] = {{100, 0, 22}, {100, 4, 33}, {100, 3, 22}, {300, 3, 33}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(session.GetRankFrame(c.xp, c.evolve), c.frame) << c.xp << "/" << c.evolve;
    }
    EXPECT_EQ(session.GetRankNameStringId(0), -1) << "below level 1 there is no rank";
}

// Gives each test a session with three primary weapons and two rows in the other tables. Row r
// costs 10 * (r + 1) and its level requirement is r, so row 2 costs 30 and needs level 2; the
// expected prices and levels below rest on this. Categories 2 and 3 report level 0 for their rows
// instead.
class SelectionTest : public ArmoryTest {
protected:
    void SetUp() override {
        ArmoryTest::SetUp();
        LoadTables(session, {3, 2, 2, 2, 2, 2, 2, 2});
    }
    GameMpManager session;
};

// Categories 13, 99 and rows past a table give the failure values; categories 2 and 3 read the secondary
// weapons without being unlocked; perks also ask the evolve count.
TEST_F(SelectionTest, EveryCategoryAndRowIsCheckedBeforeItIsRead) {
    // Perk row 1 is given a second requirement in a copy, which is then loaded over the fixture's
    // table. The level alone no longer opens that row.
    CComponentMPUnlockTablePerks perks = *session.GetArmoryTables().perks;
    perks.perks[1].secondRequirement = 2;
    session.LoadUnlockTable(&perks, 4);
    session.SetUnlockProgress(1, 1);
    // Row 1 of category 0 needs level 1 and is open, row 2 needs level 2 and is shut but still has
    // its price, and row 3 is past the end. kNoPrice therefore marks a row that does not exist,
    // not one that is locked.
    const struct {
        int32_t category, row;
        bool unlocked;
        int32_t price, level;
    } cases[] = {
        {0, 1, true, 20, 1},
        {0, 2, false, 30, 2},
        {0, 3, false, GameMpManager::kNoPrice, 0},
        {2, 0, false, 10, 0},
        {3, 1, false, 20, 0},
        {5, 1, false, 20, 1},
        {9, 1, true, 20, 1},
        {10, -1, false, GameMpManager::kNoPrice, 0},
        {11, 0, true, 10, 0},
        {12, 1, true, 20, 1},
        {13, 0, false, GameMpManager::kNoPrice, 0},
        {14, 1, false, 20, 1},
        {20, 0, false, GameMpManager::kNoPrice, 0},
        {99, 0, false, GameMpManager::kNoPrice, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.row);
        EXPECT_EQ(session.IsSelectionUnlocked(c.category, c.row), c.unlocked);
        EXPECT_EQ(session.GetSelectionPrice(c.category, c.row), c.price);
        EXPECT_EQ(session.GetSelectionUnlockLevel(c.category, c.row), c.level);
        // Reaching a row's level does not make it owned, so even the unlocked rows are
        // unpurchased.
        EXPECT_FALSE(session.IsSelectionPurchased(c.category, c.row));
    }
    // The level part was already met, so raising the evolve count to the required 2 is enough to
    // open the perk.
    session.SetEvolveCount(2);
    EXPECT_TRUE(session.IsSelectionUnlocked(5, 1));
}

TEST_F(SelectionTest, PurchasesMarkTheRowAndAKillSignatureIsSelected) {
    session.SetSelectionPurchased(3, 1);
    EXPECT_TRUE(session.IsSelectionPurchased(1, 1)) << "category 3 is the secondary weapons' row";
    // Purchasing in category 11 also makes that row the selected kill signature; no separate
    // select call is made.
    session.SetSelectionPurchased(11, 1);
    EXPECT_EQ(session.GetSelectedKillSignature(), 1);
    session.SetSelectionPurchased(14, 0);
    EXPECT_TRUE(session.IsPresetPurchased(0));
    // Neither category 13 nor row 7, past the three primaries, may mark anything. Of 3 + 2 weapons
    // only the one secondary is owned, which leaves 4.
    session.SetSelectionPurchased(13, 0);
    session.SetSelectionPurchased(0, 7);
    EXPECT_EQ(session.CountUnownedWeapons(), 4);

    for (const int32_t wrong : {-1, 2, 99}) {
        // Row 1 is selected first so that the 0 read afterwards is a reset caused by the bad row
        // and not a leftover. With two signatures, 2 is the first row past the end.
        session.SetSelectedKillSignature(1);
        session.SetSelectedKillSignature(wrong);
        EXPECT_EQ(session.GetSelectedKillSignature(), 0) << wrong;
    }
    session.SetProfileOption(1);
    EXPECT_EQ(session.GetProfileOption(), 1);
    session.SetProfileOption(2);
    EXPECT_EQ(session.GetProfileOption(), 0);
}

TEST_F(SelectionTest, ABuyNeedsTheCoinsAndTakesThem) {
    // 25 coins lie between the prices of row 2 (30) and row 1 (20), so one buy is refused and the
    // other leaves 5.
    host.coins = 25;
    EXPECT_FALSE(session.BuySelection(0, 2)) << "costs 30";
    EXPECT_FALSE(session.IsSelectionPurchased(0, 2));
    EXPECT_EQ(host.coins, 25);
    EXPECT_TRUE(session.BuySelection(0, 1));
    EXPECT_TRUE(session.IsSelectionPurchased(0, 1));
    EXPECT_EQ(host.coins, 5);
    EXPECT_FALSE(session.BuySelection(0, 1)) << "already owned";
    // Category 13 has no price, so nothing can be bought there and the coins stay as they are.
    EXPECT_FALSE(session.BuySelection(13, 0));
    EXPECT_EQ(host.coins, 5);
}

TEST_F(SelectionTest, NamesOnlyForSignaturesKillchainsAndPresets) {
    // Row 5 is past the two signatures and still yields a name, whereas killchain row 2, also past
    // its end, yields null. Callers must be ready for null.
    EXPECT_STREQ(session.GetSelectionNameText(11, 5), "text");
    EXPECT_STREQ(session.GetSelectionNameText(12, 0), "text");
    EXPECT_EQ(session.GetSelectionNameText(12, 2), nullptr);
    EXPECT_EQ(session.GetSelectionNameText(0, 0), nullptr);
}

TEST_F(SelectionTest, NewUnlocksOfALevelRise) {
    std::vector<UnlockableItem> unlocks;
    // Only levels above the old one and up to the new one count, so 3 to 3 lists nothing, and 0 to
    // 1 leaves out the rows that were open at level 0.
    session.GetNewUnlocks(3, 3, unlocks);
    EXPECT_TRUE(unlocks.empty());
    session.GetNewUnlocks(0, 1, unlocks);
    const std::vector<UnlockableItem> levelOne = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    EXPECT_EQ(unlocks, levelOne);
}

TEST_F(SelectionTest, PrizesGrantTheNthUnownedRow) {
    session.SetSelectionPurchased(0, 0);
    session.SetSelectionPurchased(1, 1);
    EXPECT_EQ(session.CountUnownedWeapons(), 3);
    int32_t item = -1;
    int32_t kind = -1;
    // Still unowned are primary 1, primary 2 and secondary 0, numbered 0 to 2 across both tables.
    // Index 3 is past them and leaves the outputs alone; index 2 is secondary 0.
    session.GrantUnownedWeapon(3, item, kind);
    EXPECT_EQ(item, -1) << "only three unowned";
    session.GrantUnownedWeapon(2, item, kind);
    EXPECT_TRUE(session.IsSelectionPurchased(1, 0)) << "the third unowned is the secondary weapon";
    EXPECT_EQ(item, 28207);
    EXPECT_EQ(kind, 28298);
    EXPECT_EQ(session.CountUnownedWeapons(), 2);
    session.GrantUnownedKillSignature(1, item, kind);
    EXPECT_EQ(kind, 28303);
    EXPECT_EQ(session.CountUnownedKillSignatures(), 1);
}

TEST_F(SelectionTest, RowsByIdAndTheLoadoutsWeaponSlot) {
    EXPECT_EQ(session.GetPerkById(2)->perkId, 2);
    // An id of 16 gives the perk with id 1, and item row 7 below gives row 0: these lookups fall
    // back to an entry instead of returning null.
    EXPECT_EQ(session.GetPerkById(16)->perkId, 1);
    EXPECT_EQ(session.GetItem(7), session.GetItem(0));
    EXPECT_EQ(session.GetItemCount(), 2);
    // The arguments are the row and then the level. Row 1 needs level 1, and row 2 does not exist,
    // so no level opens it.
    EXPECT_TRUE(session.IsKillSignatureUnlockedAt(1, 1));
    EXPECT_FALSE(session.IsKillSignatureUnlockedAt(1, 0));
    EXPECT_FALSE(session.IsKillSignatureUnlockedAt(2, 99));
    // The preset's leading 2 and 1 put weapon 101 in slot 0 and weapon 200 in slot 1. Weapon 100
    // is not carried and gives -1, while id 0 gives slot 0.
    session.SetLoadoutFromPreset({2, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(session.GetLoadoutWeaponSlot(101), 0);
    EXPECT_EQ(session.GetLoadoutWeaponSlot(200), 1);
    EXPECT_EQ(session.GetLoadoutWeaponSlot(100), -1);
    EXPECT_EQ(session.GetLoadoutWeaponSlot(0), 0);
    EXPECT_EQ(session.GetDefaultSkinColor(0), 0u);

    // The perk number selects a particular rules field and is not an index into the arrays. Perk 3
    // reads values1[0] divided by 1000 (5000 becomes 5), perk 1 reads values1[5] unscaled, and
    // perk 15 reads values3[3].
    CComponentMPLoadout rules;
    rules.values1[0] = 5000.0f;
    rules.values1[5] = 1.5f;
    rules.values3[3] = 9;
    session.LoadLoadoutData(&rules);
    EXPECT_FLOAT_EQ(session.GetPerkDescriptionParam(3), 5.0f);
    EXPECT_FLOAT_EQ(session.GetPerkDescriptionParam(1), 1.5f);
    EXPECT_FLOAT_EQ(session.GetPerkDescriptionParam(15), 9.0f);
    EXPECT_FLOAT_EQ(session.GetPerkDescriptionParam(7), 0.0f);
    EXPECT_FLOAT_EQ(session.GetPerkDescriptionParam(16), 0.0f);
}

} // namespace
} // namespace armorytest

// The sign-in's prize unlocks: the locked entries of each table counted (the weapons' two tables as one), the
// n-th locked entry unlocked in table order with its tracking values and picture frame, and an n past the locked
// entries changing nothing.
#include "ArmoryFixture.h"

#include "Multiplayer/MpArmoryTables.h"

#include <gtest/gtest.h>

namespace armorytest {
namespace {

TEST(PrizeUnlockTest, TheNthLockedEntryIsUnlockedInTableOrder) {
    GameMpManager session;
    LoadTables(session,
               {.primary = 2, .secondary = 2, .addOns = 1, .perks = 1, .items = 1, .killchains = 2, .signatures = 3});
    // The struct holds pointers to the tables the session reads, so edits made through it change
    // the session's own counts: with primary 1 purchased, the weapons count is 2 + 2 - 1 = 3.
    MpArmoryTables tables = session.GetArmoryTables();
    tables.primaryWeapons->weapons[1].purchased = true;
    // An item code and a frame that differ from the other rows' show which row was unlocked: the
    // frame comes back as the return value, the code inside the reported value.
    tables.secondaryWeapons->weapons[0].itemCode = 5;
    tables.secondaryWeapons->weapons[0].iconFrame = 77;
    EXPECT_EQ(session.CountLockedWeapons(), 3);
    EXPECT_EQ(session.CountLockedPerks(), 1);
    EXPECT_EQ(session.CountLockedItems(), 1);
    EXPECT_EQ(session.CountLockedAddOns(), 1);
    EXPECT_EQ(session.CountLockedKillchains(), 2);
    EXPECT_EQ(session.CountLockedKillSignatures(), 3);

    // Locked weapons: primary 0, secondary 0, secondary 1; the second is the secondary table's first.
    int32_t value = -1;
    // Both outputs start at -1, so a call that writes nothing can be told from one that does.
    int32_t category = -1;
    EXPECT_EQ(session.UnlockWeaponPrize(1, value, category), 77);
    EXPECT_TRUE(tables.secondaryWeapons->weapons[0].purchased);
    EXPECT_EQ(value, 5 + mp_armory::kItemValueBase);
    EXPECT_EQ(category, 28298);
    EXPECT_EQ(session.CountLockedWeapons(), 2);

    value = category = -1;
    // Primary 0 and secondary 1 are left as indexes 0 and 1, so index 2 is one past the end.
    EXPECT_EQ(session.UnlockWeaponPrize(2, value, category), 0) << "only two locked left";
    EXPECT_EQ(value, -1);
    EXPECT_EQ(session.CountLockedWeapons(), 2);

    // Captureless lambdas turn into plain function pointers, which lets one loop drive five
    // differently named pairs of methods. Each unlock asks for the last locked entry of its table.
    const struct {
        int32_t (*count)(const GameMpManager&);
        void (*unlock)(GameMpManager&, int32_t&, int32_t&);
        int32_t category;
    } tables2[] = {
        {[](const GameMpManager& s) { return s.CountLockedPerks(); },
         [](GameMpManager& s, int32_t& v, int32_t& c) { s.UnlockPerkPrize(0, v, c); }, 28299},
        {[](const GameMpManager& s) { return s.CountLockedItems(); },
         [](GameMpManager& s, int32_t& v, int32_t& c) { s.UnlockItemPrize(0, v, c); }, 28301},
        {[](const GameMpManager& s) { return s.CountLockedAddOns(); },
         [](GameMpManager& s, int32_t& v, int32_t& c) { s.UnlockAddOnPrize(0, v, c); }, 28300},
        {[](const GameMpManager& s) { return s.CountLockedKillchains(); },
         [](GameMpManager& s, int32_t& v, int32_t& c) { s.UnlockKillchainPrize(1, v, c); }, 28302},
        {[](const GameMpManager& s) { return s.CountLockedKillSignatures(); },
         [](GameMpManager& s, int32_t& v, int32_t& c) { s.UnlockKillSignaturePrize(2, v, c); }, 28303},
    };
    for (const auto& table : tables2) {
        SCOPED_TRACE(table.category);
        const int32_t before = table.count(session);
        // Every table expects the same value, so without this reset a call that wrote nothing
        // would pass on the previous table's result.
        value = category = -1;
        table.unlock(session, value, category);
        EXPECT_EQ(category, table.category);
        EXPECT_EQ(value, mp_armory::kItemValueBase);
        EXPECT_EQ(table.count(session), before - 1);
    }
    // The count falls by one whichever signature is taken; this shows that index 2 reached row 2.
    EXPECT_TRUE(session.GetArmoryTables().killSignatures->signatures[2].purchased);
}

TEST(PrizeUnlockTest, WithoutTablesNothingIsLocked) {
    // No tables are loaded here: the counts must cope with absent tables, and an unlock returns 0
    // with its outputs untouched.
    GameMpManager session;
    EXPECT_EQ(session.CountLockedWeapons(), 0);
    EXPECT_EQ(session.CountLockedKillSignatures(), 0);
    int32_t value = -1;
    int32_t category = -1;
    EXPECT_EQ(session.UnlockPerkPrize(0, value, category), 0);
    EXPECT_EQ(category, -1);
}

} // namespace
} // namespace armorytest

#pragma once

// A session manager holding small progression tables, built row by row the way start-up hands them over,
// and a progress host that keeps the coin balance.

#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPRankLevel.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/IProgressHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace armorytest {

// Answers text lookups with fixed values whatever the key or id, and ignores notices, so only the
// coin balance carries state between calls.
class CoinsHost : public IProgressHost {
public:
    int32_t GetStringByKey(const char* /*key*/) const override { return 7; }
    const char* GetString(int32_t /*stringId*/) const override { return "text"; }
    const vantor::core::stringc* GetLevelFileName(int32_t /*index*/) const override { return nullptr; }
    void ShowAchievementNotice(int32_t /*stringId*/, int32_t /*number*/) override {}
    void ShowLevelMessage(const char* /*text*/) override {}
    void NotifyTrophy(int32_t /*achievement*/) override {}
    int32_t GetCoinsCount() const override { return coins; }
    void SetCoinsCount(int32_t value) override { coins = value; }

    int32_t coins = 0;
};

// Row counts of the eight tables in the profile's order.
struct TableSizes {
    // All sizes start at zero, so a test names just the tables it uses; the others are still
    // handed over, with no rows.
    size_t primary = 0, secondary = 0, addOns = 0, perks = 0, items = 0, killchains = 0, signatures = 0, presets = 0;
};

// Hands tables of the sizes over (rows unpurchased, unlock level = row index, price = 10 x (row + 1)).
inline void LoadTables(GameMpManager& session, const TableSizes& sizes) {
    // Generic over the row type, which needs only a required level and a price: row 0 gets level 0
    // and price 10, row 2 gets level 2 and price 30.
    const auto fill = [](auto& rows, size_t count) {
        rows.resize(count);
        for (size_t row = 0; row < count; ++row) {
            rows[row].requiredLevel = static_cast<int32_t>(row);
            rows[row].price = static_cast<int32_t>(10 * (row + 1));
        }
    };
    CComponentMPUnlockTableWeapons primary;
    fill(primary.weapons, sizes.primary);
    for (size_t row = 0; row < sizes.primary; ++row) {
        // Primary ids start at 100 and secondary ids at 200, so they stay distinct for up to 100
        // primary rows.
        primary.weapons[row].weaponId = static_cast<int32_t>(100 + row);
    }
    // The number selects the table. Both weapon tables have the same type, so 0 and 1 are all that
    // tells them apart here. The table is a local, so the pointer is good only until this function
    // returns.
    session.LoadUnlockTable(&primary, 0);
    CComponentMPUnlockTableWeapons secondary;
    fill(secondary.weapons, sizes.secondary);
    for (size_t row = 0; row < sizes.secondary; ++row) {
        secondary.weapons[row].weaponId = static_cast<int32_t>(200 + row);
    }
    session.LoadUnlockTable(&secondary, 1);
    CComponentMPUnlockTableAddOns addOns;
    fill(addOns.addOns, sizes.addOns);
    session.LoadUnlockTable(&addOns, 6);
    CComponentMPUnlockTablePerks perks;
    fill(perks.perks, sizes.perks);
    for (size_t row = 0; row < sizes.perks; ++row) {
        // Perk ids start at 1, so a perk's id is one more than its row index.
        perks.perks[row].perkId = static_cast<int32_t>(row + 1);
    }
    session.LoadUnlockTable(&perks, 4);
    CComponentMPUnlockTableItems items;
    fill(items.items, sizes.items);
    session.LoadUnlockTable(&items, 10);
    CComponentMPUnlockTableKillchains killchains;
    fill(killchains.killchains, sizes.killchains);
    // Killchains, signatures and presets have loaders of their own and take no table number.
    session.LoadKillchainsTable(&killchains);
    CComponentMPUnlockTableKillSignatures signatures;
    fill(signatures.signatures, sizes.signatures);
    session.LoadKillSignaturesTable(&signatures);
    CComponentMPUnlockTablePresets presets;
    fill(presets.presets, sizes.presets);
    session.LoadPresetsTable(&presets);
}

inline void LoadLevels(GameMpManager& session, const std::vector<int32_t>& thresholds) {
    CComponentMPLevelXPTable levels;
    for (const int32_t threshold : thresholds) {
        // One row per threshold, in the order given; an empty list hands over a table without
        // levels.
        levels.levels.push_back({threshold});
    }
    session.LoadLevelXpTable(&levels);
}

class ArmoryTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgressHost(&host); }
    // The registered pointer refers to a member of the fixture, so it must be cleared before the
    // fixture is destroyed.
    void TearDown() override { SetProgressHost(nullptr); }

    CoinsHost host;
};

} // namespace armorytest

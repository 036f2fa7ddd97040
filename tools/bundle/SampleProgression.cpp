#include "tools/bundle/SampleProgression.h"

#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPRankLevel.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>

namespace {

// Row r of every table: unlocked at level r, priced 100 (r + 1), the first row owned from the start.
template <class Row> void Fill(std::vector<Row>& rows, int32_t count, int32_t firstItem) {
    for (int32_t r = 0; r < count; ++r) {
        Row row;
        row.itemCode = firstItem + r;
        row.requiredLevel = r;
        row.price = 100 * (r + 1);
        row.purchased = r == 0;
        rows.push_back(row);
    }
}

CComponentMPUnlockTableWeapons Weapons(int32_t count, int32_t firstId) {
    CComponentMPUnlockTableWeapons table;
    Fill(table.weapons, count, firstId);
    for (int32_t r = 0; r < count; ++r) {
        table.weapons[static_cast<size_t>(r)].weaponId = firstId + r;
        table.weapons[static_cast<size_t>(r)].nameKey = ("WEAPON_" + std::to_string(firstId + r)).c_str();
    }
    return table;
}

} // namespace

void AddSampleProgressionTemplates(CObjectLibraryWriter& library) {
    CComponentMPXPGain gains;
    for (size_t entry = 0; entry < gains.xp.size(); ++entry) {
        gains.xp[entry] = static_cast<int32_t>(10 * (entry + 1));
    }
    library.AddTemplate(2538, "mp_xp_gain").Add(gains, true);
    library.AddTemplate(2578, "mp_primary_weapons").Add(Weapons(3, 1), true);
    library.AddTemplate(2581, "mp_secondary_weapons").Add(Weapons(2, 11), true);

    CComponentMPUnlockTablePerks perks;
    Fill(perks.perks, 4, 40);
    for (int32_t r = 0; r < 4; ++r) {
        perks.perks[static_cast<size_t>(r)].perkId = r + 1;
    }
    library.AddTemplate(2579, "mp_perks").Add(perks, true);
    CComponentMPUnlockTableAddOns addOns;
    Fill(addOns.addOns, 2, 60);
    library.AddTemplate(159009, "mp_add_ons").Add(addOns, true);
    CComponentMPUnlockTableItems items;
    Fill(items.items, 2, 70);
    library.AddTemplate(2580, "mp_items").Add(items, true);

    CComponentMPLevelXPTable levels;
    CComponentMPRankLevel ranks;
    for (const int32_t threshold : {0, 500, 1500, 3000, 6000}) {
        levels.levels.push_back({threshold});
        CContainerRank rank;
        rank.nameKey = ("RANK_" + std::to_string(ranks.ranks.size() + 1)).c_str();
        rank.iconOffset = static_cast<int32_t>(ranks.ranks.size());
        ranks.ranks.push_back(rank);
    }
    library.AddTemplate(2584, "mp_levels").Add(levels, true);
    library.AddTemplate(2585, "mp_ranks").Add(ranks, true);

    CComponentMPLoadout rules;
    rules.values1[0] = 5000.0f;
    library.AddTemplate(1003, "mp_loadout").Add(rules, true);

    CComponentMPUnlockTableKillSignatures signatures;
    Fill(signatures.signatures, 2, 80);
    library.AddTemplate(8001, "mp_kill_signatures").Add(signatures, true);
    CComponentMPUnlockTableKillchains killchains;
    Fill(killchains.killchains, 4, 90);
    library.AddTemplate(7009, "mp_killchains").Add(killchains, true);
    CComponentMPUnlockTablePresets presets;
    Fill(presets.presets, 2, 95);
    library.AddTemplate(240020, "mp_presets").Add(presets, true);
}

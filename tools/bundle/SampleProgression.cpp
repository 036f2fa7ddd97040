/*
 * Builds the sample multiplayer records, such as unlock tables, experience thresholds, ranks and
 * loadout rules, and writes them to an object library. SampleProgressionTemplates collects them as
 * a list of template id, name and owned record, with Fill producing the rows the unlock tables
 * share. AddSampleProgressionTemplates then turns each list entry into one library template, and
 * gives the local participant's template the sample player's components as well. The list is built
 * afresh on each call.
 */
#include "tools/bundle/SampleProgression.h"

#include "Level/CLevel.h"
#include "Objects/Records/CComponentMPChatInfo.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPRadarDefines.h"
#include "Objects/Records/CComponentMPRankLevel.h"
#include "Objects/Records/CComponentMPSoundFiles.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Objects/Records/CComponentPlayerMultiplayerComponent.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <cstdint>
#include <string>

namespace {

// Row r of every table: unlocked at level r, priced 100 (r + 1), the first row owned from the start.
template <class Row> void Fill(std::vector<Row>& rows, int32_t count, int32_t firstItem) {
    // Rows are appended and item codes run on from firstItem: a count of 4 from 40 gives codes 40
    // to 43, levels 0 to 3 and prices 100 to 400. A count of zero adds nothing.
    for (int32_t r = 0; r < count; ++r) {
        Row row;
        row.itemCode = firstItem + r;
        row.requiredLevel = r;
        row.price = 100 * (r + 1);
        row.purchased = r == 0;
        rows.push_back(row);
    }
}

// A weapon's id equals its item code, so Weapons(2, 11) yields weapons 11 and 12 with the name
// keys WEAPON_11 and WEAPON_12.
CComponentMPUnlockTableWeapons Weapons(int32_t count, int32_t firstId) {
    CComponentMPUnlockTableWeapons table;
    Fill(table.weapons, count, firstId);
    // Addresses rows by position from 0, which relies on the new table having no rows before Fill
    // appends its own.
    for (int32_t r = 0; r < count; ++r) {
        table.weapons[static_cast<size_t>(r)].weaponId = firstId + r;
        table.weapons[static_cast<size_t>(r)].nameKey = ("WEAPON_" + std::to_string(firstId + r)).c_str();
    }
    return table;
}

} // namespace

std::vector<SampleProgressionTemplate> SampleProgressionTemplates() {
    std::vector<SampleProgressionTemplate> templates;
    // Deducing the concrete Record type makes the heap copy a whole record of that type. The copy
    // is taken at the call, so a record has to be filled in before it is added.
    const auto add = [&templates]<class Record>(int32_t templateId, const char* name, const Record& record) {
        templates.push_back({templateId, name, std::make_unique<Record>(record)});
    };
    CComponentMPXPGain gains;
    // Entry 0 gains 10, entry 1 gains 20 and so on, for as many entries as the record holds.
    for (size_t entry = 0; entry < gains.xp.size(); ++entry) {
        gains.xp[entry] = static_cast<int32_t>(10 * (entry + 1));
    }
    add(2538, "mp_xp_gain", gains);
    add(2578, "mp_primary_weapons", Weapons(3, 1));
    add(2581, "mp_secondary_weapons", Weapons(2, 11));

    CComponentMPUnlockTablePerks perks;
    Fill(perks.perks, 4, 40);
    // Perk ids run from 1 to 4, apart from the item codes 40 to 43 that Fill gave the same rows.
    for (int32_t r = 0; r < 4; ++r) {
        perks.perks[static_cast<size_t>(r)].perkId = r + 1;
    }
    add(2579, "mp_perks", perks);
    CComponentMPUnlockTableAddOns addOns;
    Fill(addOns.addOns, 2, 60);
    add(159009, "mp_add_ons", addOns);
    CComponentMPUnlockTableItems items;
    Fill(items.items, 2, 70);
    add(2580, "mp_items", items);

    CComponentMPLevelXPTable levels;
    CComponentMPRankLevel ranks;
    // Levels and ranks grow together, one of each per threshold. Both sizes are read before the
    // push, so the third pass, 1500, makes RANK_3 with icon offset 2.
    for (const int32_t threshold : {0, 500, 1500, 3000, 6000}) {
        levels.levels.push_back({threshold});
        CContainerRank rank;
        rank.nameKey = ("RANK_" + std::to_string(ranks.ranks.size() + 1)).c_str();
        rank.iconOffset = static_cast<int32_t>(ranks.ranks.size());
        ranks.ranks.push_back(rank);
    }
    add(2584, "mp_levels", levels);
    add(2585, "mp_ranks", ranks);

    CComponentMPLoadout rules;
    rules.values1[0] = 5000.0f;
    rules.values1[3] = 20.0f;
    // AddSampleProgressionTemplates picks out the player's template by id, so this id has to stay
    // in step with CLevel::kLocalParticipantTemplate.
    add(1003, "mp_loadout", rules);
    CComponentMPRadarDefines radar;
    radar.range = 4000;
    radar.value = 1;
    add(7006, "mp_radar", radar);
    add(6007, "mp_announcer", CComponentMPSoundFiles{});
    // A session's players carry the campaign's arsenal.
    add(2521, "mp_weapon_manager", tools::SampleArsenal());

    CComponentMPUnlockTableKillSignatures signatures;
    Fill(signatures.signatures, 2, 80);
    add(8001, "mp_kill_signatures", signatures);
    CComponentMPUnlockTableKillchains killchains;
    Fill(killchains.killchains, 4, 90);
    add(7009, "mp_killchains", killchains);
    CComponentMPUnlockTablePresets presets;
    Fill(presets.presets, 2, 95);
    add(240020, "mp_presets", presets);
    add(2571, "mp_power_manager", CComponentPowerManager{});
    CComponentMPChatInfo chat;
    chat.general.push_back({"CHAT_THANKS", ""});
    add(6010, "mp_chat", chat);
    return templates;
}

void AddSampleProgressionTemplates(CObjectLibraryWriter& library) {
    // The loop keeps the returned list alive until it ends, so the records it owns stay valid
    // throughout the body.
    for (const SampleProgressionTemplate& entry : SampleProgressionTemplates()) {
        CObjectLibraryWriter::STemplate& added = library.AddTemplate(entry.templateId, entry.name);
        // The loadout rules live in the template a session makes its own player from: the sample player's, which
        // records where the player stands for the positions the session sends.
        if (entry.templateId == CLevel::kLocalParticipantTemplate) {
            // These components go in ahead of the loadout record, which the shared call below adds
            // to the same template.
            tools::AddSamplePlayerComponents(added).Add(CComponentPlayerMultiplayerComponent{}, true);
        }
        added.Add(*entry.record, true);
    }
}

// The armory's further answers: perk descriptions, kill signatures, skin colours, the loadout's weapon
// slots, and the prize screen's unowned rows.

#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MpArmoryTables.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"

#include <vector>

namespace {

using mp_armory::kItemValueBase;
using mp_armory::RowAt;
using mp_armory::RowsOf;

// The fixed kind value of each prize family.
constexpr int32_t kWeaponPrizeKind = 28298;
constexpr int32_t kPerkPrizeKind = 28299;
constexpr int32_t kAddOnPrizeKind = 28300;
constexpr int32_t kItemPrizeKind = 28301;
constexpr int32_t kKillchainPrizeKind = 28302;
constexpr int32_t kKillSignaturePrizeKind = 28303;

// A null list counts as empty. The result bounds the n that NthUnowned accepts for the same rows:
// with 4 unowned rows, n runs from 0 to 3.
template <class Entry> int32_t CountUnowned(const std::vector<Entry>* rows) {
    int32_t count = 0;
    if (rows != nullptr) {
        for (const Entry& row : *rows) {
            count += row.purchased ? 0 : 1;
        }
    }
    return count;
}

// The n-th unowned row across the lists in order; null when there are n or fewer.
template <class Entry> Entry* NthUnowned(std::initializer_list<std::vector<Entry>*> lists, int32_t n) {
    // A negative n would move further from zero with each unowned row and match none, so it is
    // turned away before the walk.
    if (n < 0) {
        return nullptr;
    }
    for (std::vector<Entry>* rows : lists) {
        if (rows == nullptr) {
            continue;
        }
        for (Entry& row : *rows) {
            // The order of the two tests matters: n drops only on unowned rows. With n = 1 and
            // rows owned, unowned, unowned, the first is passed over, the second lowers n to 0 and
            // the third is returned. n carries on from one list into the next.
            if (!row.purchased && n-- == 0) {
                return &row;
            }
        }
    }
    return nullptr;
}

// Marks the n-th unowned row as purchased in place and describes it through the two outputs. When
// there is no such row it returns 0 and leaves both outputs as the caller set them. A granted row
// without a frame to report also returns 0, so the return value alone does not tell the two apart.
// Each grant takes one row out of the count, so the same n then names the next unowned row.
template <class Entry>
int32_t Grant(std::initializer_list<std::vector<Entry>*> lists, int32_t n, int32_t kind, bool answersFrame,
              int32_t& itemValue, int32_t& kindValue) {
    Entry* row = NthUnowned(lists, n);
    if (row == nullptr) {
        return 0;
    }
    row->purchased = true;
    itemValue = row->itemCode + kItemValueBase;
    kindValue = kind;
    // Decided at compile time, so row types without an iconFrame member can use this template too;
    // for those, answersFrame has no effect.
    if constexpr (requires { row->iconFrame; }) {
        return answersFrame ? row->iconFrame : 0;
    }
    return 0;
}

} // namespace

float GameMpManager::GetPerkDescriptionParam(int32_t perkId) const {
    const auto* rules =
        ComponentDataCast<CComponentMPLoadout>(GetManagerData(kLoadoutTemplate, CComponentMPLoadout::kTypeId));
    if (rules == nullptr) {
        return 0.0f;
    }
    // Perk ids do not follow the order of the values, so each case names its own index: perk 10
    // reads values1[13], for example. Ids without a case answer 0, as does a missing loadout
    // record. Perk 3 is the one that is scaled: 2500 becomes 2.5.
    switch (perkId) {
    case 1:
        return rules->values1[5];
    case 2:
        return rules->values1[6];
    case 3:
        // The timed perk's duration, shown in seconds.
        return rules->values1[0] / 1000.0f;
    case 5:
        return rules->values1[1];
    case 6:
        return rules->values1[2];
    case 8:
        return rules->values1[3];
    case 10:
        return rules->values1[13];
    case 13:
        return static_cast<float>(rules->values2[2]);
    case 14:
        return static_cast<float>(rules->values2[3]);
    case 15:
        return static_cast<float>(rules->values3[3]);
    default:
        return 0.0f;
    }
}

// Without a table or rows the earlier selection stays. With rows, an index outside them falls back
// to the first: for 4 signatures, 3 is kept, while 4 and -1 both select 0.
void GameMpManager::SetSelectedKillSignature(int32_t signature) {
    const CComponentMPUnlockTableKillSignatures* table = GetArmoryTables().killSignatures;
    if (table == nullptr || table->signatures.empty()) {
        return;
    }
    const bool inside = signature >= 0 && static_cast<size_t>(signature) < table->signatures.size();
    m_selectedKillSignature = inside ? signature : 0;
}

uint32_t GameMpManager::GetDefaultSkinColor(int32_t row) const {
    // The sign is tested before the cast, since a negative row would become a huge size_t. A row
    // outside the presets answers 0.
    return row >= 0 && static_cast<size_t>(row) < m_skinColorPresets.size()
               ? m_skinColorPresets[static_cast<size_t>(row)]
               : 0;
}

// Answers 0 for the primary weapon, 1 for the secondary and -1 for a weapon in neither. Ids below
// 1 answer 0 without a lookup. The primary is compared first, so a weapon held in both slots
// reports 0.
int32_t GameMpManager::GetLoadoutWeaponSlot(int32_t weaponId) const {
    if (weaponId < 1) {
        return 0;
    }
    // The current loadout's first two values are the primary and secondary weapon rows, 1-based.
    const CContainerWeapon__* primary = GetWeaponEntry(0, m_currentLoadoutPreset[0] - 1);
    // The stored rows are 1-based and the lookup is 0-based: a stored 3 asks for row 2. The null
    // tests below cover a slot that yields no entry.
    const CContainerWeapon__* secondary = GetWeaponEntry(1, m_currentLoadoutPreset[1] - 1);
    if (primary != nullptr && primary->weaponId == weaponId) {
        return 0;
    }
    return secondary != nullptr && secondary->weaponId == weaponId ? 1 : -1;
}

// --- Prizes ------------------------------------------------------------------------------------------------

int32_t GameMpManager::CountUnownedWeapons() const {
    // The sum spans both lists, primaries first, and GrantUnownedWeapon numbers its rows the same
    // way. With 3 unowned primaries and 2 unowned secondaries the count is 5, and n = 3 is the
    // first unowned secondary.
    const MpConstArmoryTables tables = GetArmoryTables();
    return CountUnowned(RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons)) +
           CountUnowned(RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons));
}

// The valid n for GrantUnownedPerk runs from 0 to one less than this count. The other count and
// grant pairs below work alike, so a count must be taken again after a grant.
int32_t GameMpManager::CountUnownedPerks() const {
    return CountUnowned(RowsOf(GetArmoryTables().perks, &CComponentMPUnlockTablePerks::perks));
}

int32_t GameMpManager::CountUnownedItems() const {
    return CountUnowned(RowsOf(GetArmoryTables().items, &CComponentMPUnlockTableItems::items));
}

int32_t GameMpManager::CountUnownedAddOns() const {
    return CountUnowned(RowsOf(GetArmoryTables().addOns, &CComponentMPUnlockTableAddOns::addOns));
}

int32_t GameMpManager::CountUnownedKillchains() const {
    return CountUnowned(RowsOf(GetArmoryTables().killchains, &CComponentMPUnlockTableKillchains::killchains));
}

int32_t GameMpManager::CountUnownedKillSignatures() const {
    return CountUnowned(RowsOf(GetArmoryTables().killSignatures, &CComponentMPUnlockTableKillSignatures::signatures));
}

// The order of the lists is part of the meaning of n and must stay primary, then secondary.
int32_t GameMpManager::GrantUnownedWeapon(int32_t n, int32_t& itemValue, int32_t& kindValue) {
    const MpArmoryTables tables = GetArmoryTables();
    return Grant({RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons),
                  RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons)},
                 n, kWeaponPrizeKind, true, itemValue, kindValue);
}

int32_t GameMpManager::GrantUnownedPerk(int32_t n, int32_t& itemValue, int32_t& kindValue) {
    return Grant({RowsOf(GetArmoryTables().perks, &CComponentMPUnlockTablePerks::perks)}, n, kPerkPrizeKind, true,
                 itemValue, kindValue);
}

int32_t GameMpManager::GrantUnownedItem(int32_t n, int32_t& itemValue, int32_t& kindValue) {
    return Grant({RowsOf(GetArmoryTables().items, &CComponentMPUnlockTableItems::items)}, n, kItemPrizeKind, true,
                 itemValue, kindValue);
}

int32_t GameMpManager::GrantUnownedAddOn(int32_t n, int32_t& itemValue, int32_t& kindValue) {
    return Grant({RowsOf(GetArmoryTables().addOns, &CComponentMPUnlockTableAddOns::addOns)}, n, kAddOnPrizeKind, true,
                 itemValue, kindValue);
}

// Passes false for the frame, so a successful grant also returns 0; the item and kind outputs
// carry the answer.
int32_t GameMpManager::GrantUnownedKillchain(int32_t n, int32_t& itemValue, int32_t& kindValue) {
    return Grant({RowsOf(GetArmoryTables().killchains, &CComponentMPUnlockTableKillchains::killchains)}, n,
                 kKillchainPrizeKind, false, itemValue, kindValue);
}

// Like the killchain grant, this reports no frame, and success shows only in the outputs.
int32_t GameMpManager::GrantUnownedKillSignature(int32_t n, int32_t& itemValue, int32_t& kindValue) {
    return Grant({RowsOf(GetArmoryTables().killSignatures, &CComponentMPUnlockTableKillSignatures::signatures)}, n,
                 kKillSignaturePrizeKind, false, itemValue, kindValue);
}

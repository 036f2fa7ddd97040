// The armory's questions by selection category and row: unlocked, purchased, price, unlock level, names,
// purchases, and what a level rise unlocks.

#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MpArmoryTables.h"
#include "Multiplayer/UnlockableItem.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/IProgressHost.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"

#include <optional>
#include <type_traits>
#include <vector>

namespace {

using mp_armory::kItemValueBase;
using mp_armory::RowAt;
using mp_armory::RowsOf;

// The purchase's tracking event and the values a row turns into.
constexpr int32_t kTrackPurchase = 23222;
// Added to a row's category code to form the kind reported with a purchase: a code of 2 gives
// 28300.
constexpr int32_t kKindValueBase = 28298;
constexpr int32_t kAddOnSpecialItem = 102;
constexpr int32_t kAddOnSpecialItemValue = 29562;
constexpr int32_t kPresetItemValueBase = 29690;
constexpr int32_t kPresetKindValue = 29797;
constexpr int32_t kOnlineValue = 28573;
constexpr int32_t kOfflineValue = 28574;
// The name every kill signature shows in the armory.
constexpr int32_t kKillSignatureNameString = 1832;

// One row of a selection category, its changing fields by pointer (writable as the tables are).
template <bool IsConst> struct TSelectionRow {
    // Constant tables give pointers to constant fields, so the const queries cannot change a row,
    // while SetSelectionPurchased can write through the same structure.
    template <class T> using Pointer = std::conditional_t<IsConst, const T*, T*>;
    Pointer<bool> purchased = nullptr;
    Pointer<int32_t> price = nullptr;
    // The level the row asks for; the display level of a preset.
    int32_t unlockLevel = 0;
    // Perks ask the evolve count as well.
    int32_t evolveCount = 0;
    // Categories 2, 3, 13 and 14 are never unlocked by level.
    bool unlockable = true;
    // These two values are used when a purchase is reported to the tracking manager, and play no
    // part in unlocking or pricing.
    int32_t itemValue = 0;
    int32_t kindValue = 0;
};

// Fills the fields that the row types share. The purchase flag and the price are taken as
// addresses inside the table entry, so they always show its present state, but they are valid just
// as long as the table's vector is not resized. The level and the reported values are copies.
template <class Entry, class Result> void TakeCommon(Entry* entry, Result& result) {
    result.purchased = &entry->purchased;
    result.price = &entry->price;
    result.unlockLevel = entry->requiredLevel;
    result.itemValue = entry->itemCode + kItemValueBase;
    result.kindValue = entry->categoryCode + kKindValueBase;
}

// Turns a category and row into one uniform view, so the queries and the purchase need not know
// the different entry types. An unknown category or a row outside its table gives an empty result,
// which each caller must test before following the pointers. Several categories share one table,
// and there the same row number means the same entry.
template <class Tables>
auto FindSelectionRow(const Tables& tables, int32_t category, int32_t row)
    -> std::optional<TSelectionRow<std::is_same_v<Tables, MpConstArmoryTables>>> {
    using Result = TSelectionRow<std::is_same_v<Tables, MpConstArmoryTables>>;
    Result result;
    switch (category) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // Category 0 reads the primary table; 1, 2 and 3 read the secondary one.
        auto* table = category == 0 ? tables.primaryWeapons : tables.secondaryWeapons;
        auto* entry = RowAt(RowsOf(table, &CComponentMPUnlockTableWeapons::weapons), row);
        if (entry == nullptr) {
            return std::nullopt;
        }
        TakeCommon(entry, result);
        if (category >= 2) {
            // The level is cleared together with the flag, so GetSelectionUnlockLevel reports 0
            // for these rows instead of the weapon's own level.
            result.unlockLevel = 0;
            result.unlockable = false;
        }
        return result;
    }
    case 4:
    case 5: {
        // Both perk categories reach the same entries, so a perk bought under 4 is also purchased
        // under 5.
        auto* entry = RowAt(RowsOf(tables.perks, &CComponentMPUnlockTablePerks::perks), row);
        if (entry == nullptr) {
            return std::nullopt;
        }
        TakeCommon(entry, result);
        result.evolveCount = entry->secondRequirement;
        return result;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        // The four add-on categories share one table, so a purchase under one of them shows under
        // the others.
        auto* entry = RowAt(RowsOf(tables.addOns, &CComponentMPUnlockTableAddOns::addOns), row);
        if (entry == nullptr) {
            return std::nullopt;
        }
        TakeCommon(entry, result);
        // This has to follow TakeCommon, which would otherwise overwrite the special value with
        // the ordinary sum.
        if (entry->itemCode == kAddOnSpecialItem) {
            result.itemValue = kAddOnSpecialItemValue;
        }
        return result;
    }
    case 10: {
        auto* entry = RowAt(RowsOf(tables.items, &CComponentMPUnlockTableItems::items), row);
        if (entry == nullptr) {
            return std::nullopt;
        }
        TakeCommon(entry, result);
        return result;
    }
    case 11: {
        auto* entry = RowAt(RowsOf(tables.killSignatures, &CComponentMPUnlockTableKillSignatures::signatures), row);
        if (entry == nullptr) {
            return std::nullopt;
        }
        TakeCommon(entry, result);
        return result;
    }
    case 12: {
        auto* entry = RowAt(RowsOf(tables.killchains, &CComponentMPUnlockTableKillchains::killchains), row);
        if (entry == nullptr) {
            return std::nullopt;
        }
        TakeCommon(entry, result);
        return result;
    }
    case 14: {
        auto* entry = RowAt(RowsOf(tables.presets, &CComponentMPUnlockTablePresets::presets), row);
        if (entry == nullptr) {
            return std::nullopt;
        }
        // Presets are filled by hand because their item value has its own base and their kind is a
        // fixed number. The level stays available to GetSelectionUnlockLevel although the row
        // never counts as unlocked by it.
        result.purchased = &entry->purchased;
        result.price = &entry->price;
        result.unlockLevel = entry->requiredLevel;
        result.unlockable = false;
        result.itemValue = entry->itemCode + kPresetItemValueBase;
        result.kindValue = kPresetKindValue;
        return result;
    }
    default:
        return std::nullopt;
    }
}

// Appends the rows whose level lies above the old level and up to the new one. A rise from 3 to 5
// takes levels 4 and 5 but not 3, so successive rises do not report a row twice; equal levels give
// nothing. The stored number is the row's index in its own table, which has meaning just together
// with the kind.
template <class Entry>
void AppendNewUnlocks(const std::vector<Entry>* entries, int32_t kind, int32_t oldLevel, int32_t newLevel,
                      std::vector<UnlockableItem>& unlocks) {
    if (entries == nullptr) {
        return;
    }
    for (size_t index = 0; index < entries->size(); ++index) {
        const int32_t level = (*entries)[index].requiredLevel;
        if (oldLevel < level && level <= newLevel) {
            unlocks.push_back({kind, static_cast<int32_t>(index)});
        }
    }
}

// The row at the index, or the first one for an index outside the table; null for no or an empty table.
template <class Entry> const Entry* EntryOrFirst(const std::vector<Entry>* entries, int32_t index) {
    if (entries == nullptr || entries->empty()) {
        return nullptr;
    }
    const Entry* entry = RowAt(entries, index);
    return entry != nullptr ? entry : &entries->front();
}

} // namespace

// A row is unlocked when its category allows it and both the level and the second counter are
// reached. Rows other than perks keep an evolve count of 0. Whether the row has been purchased is
// a separate question, answered by IsSelectionPurchased.
bool GameMpManager::IsSelectionUnlocked(int32_t category, int32_t row) const {
    const auto found = FindSelectionRow(GetArmoryTables(), category, row);
    return found.has_value() && found->unlockable && found->unlockLevel <= m_unlockLevel &&
           m_unlockSecondCounter >= found->evolveCount;
}

bool GameMpManager::IsSelectionPurchased(int32_t category, int32_t row) const {
    const auto found = FindSelectionRow(GetArmoryTables(), category, row);
    return found.has_value() && *found->purchased;
}

int32_t GameMpManager::GetSelectionPrice(int32_t category, int32_t row) const {
    const auto found = FindSelectionRow(GetArmoryTables(), category, row);
    // kNoPrice marks a row that was not found, so callers should compare against it before
    // treating the result as an amount.
    return found.has_value() ? *found->price : kNoPrice;
}

int32_t GameMpManager::GetSelectionUnlockLevel(int32_t category, int32_t row) const {
    const auto found = FindSelectionRow(GetArmoryTables(), category, row);
    // The 0 for a missing row looks the same as a row that asks for no level.
    return found.has_value() ? found->unlockLevel : 0;
}

// Marks a row as purchased and reports it, without checking the balance, taking coins or saving
// the profile. BuySelection does those steps around this call. The table is searched again here
// because the entry must be writable.
void GameMpManager::SetSelectionPurchased(int32_t category, int32_t row) {
    const auto found = FindSelectionRow(GetArmoryTables(), category, row);
    if (!found.has_value()) {
        return;
    }
    *found->purchased = true;
    // A purchased kill signature becomes the selected one at once.
    if (category == 11) {
        m_selectedKillSignature = row;
    }
    // Without a tracking manager the event is dropped, but the purchase stands.
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        const int32_t online = m_gameKind == GAME_KIND_ONLINE ? kOnlineValue : kOfflineValue;
        tracker->AddEvent(kTrackPurchase, 0, {found->itemValue, found->kindValue, online, *found->price});
    }
}

// Buys a row with the player's coins and returns true if it went through. A missing row, one
// already purchased or category 13 is refused before the balance is looked at. The unlock level is
// not tested here, so a caller that needs it must ask IsSelectionUnlocked first.
bool GameMpManager::BuySelection(int32_t category, int32_t row) {
    const auto found = FindSelectionRow(GetArmoryTables(), category, row);
    if (!found.has_value() || *found->purchased || category == 13) {
        return false;
    }
    const int32_t price = *found->price;
    const int32_t coins = ProgressCoins();
    // A negative price is refused because subtracting it would add coins. A price equal to the
    // balance passes: 300 coins pay for 300 and leave 0.
    if (price < 0 || price > coins) {
        bkf::Printf("Purchase of row %d of category %d refused: it costs %d, the balance is %d", row, category, price,
                    coins);
        return false;
    }
    // The coins and the purchase flag both change before the profile is saved, so that one save
    // covers the whole purchase.
    SetProgressCoins(coins - price);
    SetSelectionPurchased(category, row);
    SaveMpProfile();
    return true;
}

// Gives the display text for kill signatures, killchains and presets, and null for the other
// categories or a missing row. For kill signatures the row is not checked, as they share one name.
const char* GameMpManager::GetSelectionNameText(int32_t category, int32_t row) const {
    const MpConstArmoryTables tables = GetArmoryTables();
    switch (category) {
    case 11:
        return ProgressString(kKillSignatureNameString);
    case 12: {
        const auto* entry = RowAt(RowsOf(tables.killchains, &CComponentMPUnlockTableKillchains::killchains), row);
        // The text is found in two steps: the key in the entry leads to a string number, and that
        // number to the text.
        return entry != nullptr ? ProgressString(ProgressStringByKey(entry->nameKey.c_str())) : nullptr;
    }
    case 14: {
        const auto* entry = RowAt(RowsOf(tables.presets, &CComponentMPUnlockTablePresets::presets), row);
        return entry != nullptr ? ProgressString(ProgressStringByKey(entry->text.c_str())) : nullptr;
    }
    default:
        return nullptr;
    }
}

// Collects what a rise from the old to the new level unlocks, grouped by table in the order of the
// calls below. Kill signatures and presets are not included. Perks are judged by level alone,
// without the second counter that IsSelectionUnlocked also asks for. The list is added to and not
// cleared, so the caller should pass an empty one to get just this rise.
void GameMpManager::GetNewUnlocks(int32_t oldLevel, int32_t newLevel, std::vector<UnlockableItem>& unlocks) const {
    const MpConstArmoryTables tables = GetArmoryTables();
    AppendNewUnlocks(RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons),
                     UnlockableItem::KIND_PRIMARY_WEAPON, oldLevel, newLevel, unlocks);
    AppendNewUnlocks(RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons),
                     UnlockableItem::KIND_SECONDARY_WEAPON, oldLevel, newLevel, unlocks);
    AppendNewUnlocks(RowsOf(tables.perks, &CComponentMPUnlockTablePerks::perks), UnlockableItem::KIND_PERK, oldLevel,
                     newLevel, unlocks);
    AppendNewUnlocks(RowsOf(tables.addOns, &CComponentMPUnlockTableAddOns::addOns), UnlockableItem::KIND_ADD_ON,
                     oldLevel, newLevel, unlocks);
    AppendNewUnlocks(RowsOf(tables.items, &CComponentMPUnlockTableItems::items), UnlockableItem::KIND_ITEM, oldLevel,
                     newLevel, unlocks);
    AppendNewUnlocks(RowsOf(tables.killchains, &CComponentMPUnlockTableKillchains::killchains),
                     UnlockableItem::KIND_KILLCHAIN, oldLevel, newLevel, unlocks);
}

// --- Rows ------------------------------------------------------------------------------------------------

const CContainerPerk* GameMpManager::GetPerk(int32_t index) const {
    // With entries in the table, an index such as -1 gives the first perk, so null means there is
    // no perk at all. GetItem works the same way.
    return EntryOrFirst(RowsOf(GetArmoryTables().perks, &CComponentMPUnlockTablePerks::perks), index);
}

int32_t GameMpManager::GetPerkCount() const {
    const auto* perks = RowsOf(GetArmoryTables().perks, &CComponentMPUnlockTablePerks::perks);
    return perks != nullptr ? static_cast<int32_t>(perks->size()) : 0;
}

// Searches by the perk's own id, which need not equal its row. An id outside 1 to 15, or one that
// no entry carries, falls back to the first perk, so callers cannot tell from the pointer alone
// that the id was found; they can compare perkId.
const CContainerPerk* GameMpManager::GetPerkById(int32_t perkId) const {
    const auto* perks = RowsOf(GetArmoryTables().perks, &CComponentMPUnlockTablePerks::perks);
    if (perks == nullptr || perks->empty()) {
        return nullptr;
    }
    if (perkId >= 1 && perkId <= 15) {
        for (const CContainerPerk& perk : *perks) {
            if (perk.perkId == perkId) {
                return &perk;
            }
        }
    }
    return &perks->front();
}

const CContainerItem* GameMpManager::GetItem(int32_t index) const {
    return EntryOrFirst(RowsOf(GetArmoryTables().items, &CComponentMPUnlockTableItems::items), index);
}

int32_t GameMpManager::GetItemCount() const {
    const auto* items = RowsOf(GetArmoryTables().items, &CComponentMPUnlockTableItems::items);
    return items != nullptr ? static_cast<int32_t>(items->size()) : 0;
}

// Kind 0 selects the primary weapons and kind 1 the secondary ones. Unlike GetPerk and GetItem,
// this gives null for a row outside the table instead of the first entry, and so do GetAddOn and
// GetKillchain, so callers must test the result.
const CContainerWeapon__* GameMpManager::GetWeaponEntry(int32_t kind, int32_t index) const {
    if (kind != 0 && kind != 1) {
        return nullptr;
    }
    const MpConstArmoryTables tables = GetArmoryTables();
    return RowAt(
        RowsOf(kind == 0 ? tables.primaryWeapons : tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons),
        index);
}

const CContainerAddOn* GameMpManager::GetAddOn(int32_t index) const {
    return RowAt(RowsOf(GetArmoryTables().addOns, &CComponentMPUnlockTableAddOns::addOns), index);
}

const CContainerKillchain* GameMpManager::GetKillchain(int32_t index) const {
    return RowAt(RowsOf(GetArmoryTables().killchains, &CComponentMPUnlockTableKillchains::killchains), index);
}

// Compares with the level passed in and not with the manager's own, so it can answer for any
// level. A missing row counts as locked.
bool GameMpManager::IsKillSignatureUnlockedAt(int32_t row, int32_t level) const {
    const auto* entry =
        RowAt(RowsOf(GetArmoryTables().killSignatures, &CComponentMPUnlockTableKillSignatures::signatures), row);
    return entry != nullptr && entry->requiredLevel <= level;
}

bool GameMpManager::IsPresetPurchased(int32_t row) const {
    return IsSelectionPurchased(14, row);
}

// Perk types start at 1, so slot 0 is never read here. With 16 slots, type 15 is the last valid
// one, and 0 or 16 gives 0.0.
float GameMpManager::GetPerkValue(int32_t perkType) const {
    return perkType >= 1 && perkType < static_cast<int32_t>(m_perkValues.size())
               ? m_perkValues[static_cast<size_t>(perkType)]
               : 0.0f;
}

void GameMpManager::SetPerkValue(int32_t perkType, float value) {
    // The range is the same as in GetPerkValue, so a value that is accepted here can be read back;
    // a type outside it is ignored without notice.
    if (perkType >= 1 && perkType < static_cast<int32_t>(m_perkValues.size())) {
        m_perkValues[static_cast<size_t>(perkType)] = value;
    }
}

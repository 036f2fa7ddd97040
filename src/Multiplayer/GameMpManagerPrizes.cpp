// The prizes the online sign-in hands out: one locked entry of an unlock table at a time, counted in table
// order (the weapons' two tables as one), with the tracking values the prize event reports.

#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/MpArmoryTables.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"

#include <vector>

namespace {

// Hands out a prize by its position among the rows not yet purchased. A CountLocked method gives
// the number of choices, so a valid n runs from 0 to that count less one; the matching Unlock
// method finds the row with FindLockedRow and marks it with UnlockPrizeRow. Each unlock takes a
// row out of the numbering, so the count has to be taken again before the next pick.
constexpr int32_t kPrizeCategoryWeapons = 28298;
constexpr int32_t kPrizeCategoryPerks = 28299;
constexpr int32_t kPrizeCategoryAddOns = 28300;
constexpr int32_t kPrizeCategoryItems = 28301;
constexpr int32_t kPrizeCategoryKillchains = 28302;
constexpr int32_t kPrizeCategoryKillSignatures = 28303;

// A missing table counts as zero locked rows.
template <class Rows> int32_t CountLockedRows(const Rows* rows) {
    int32_t count = 0;
    if (rows != nullptr) {
        for (const auto& row : *rows) {
            count += row.purchased ? 0 : 1;
        }
    }
    return count;
}

// The n-th locked row of the lists taken in order, or null; n counts on across the lists.
template <class Rows>
auto FindLockedRow(std::initializer_list<Rows*> lists, int32_t n) -> decltype(&(*(*lists.begin()))[0]) {
    // With 3 locked rows in the first list and 2 in the second, n = 3 finds the first locked row
    // of the second list.
    for (Rows* rows : lists) {
        if (rows == nullptr) {
            continue;
        }
        for (auto& row : *rows) {
            // n goes down only on locked rows, because the right side is not evaluated for a
            // purchased one. For locked, purchased, locked and n = 1, the first row takes n to 0,
            // the second is passed over and the third is returned. A negative n matches nothing.
            if (!row.purchased && n-- == 0) {
                return &row;
            }
        }
    }
    return nullptr;
}

// Unlocks the row and writes its tracking values; the picture frame is the caller's.
template <class Row> bool UnlockPrizeRow(Row* row, int32_t category, int32_t& value, int32_t& categoryOut) {
    // With no row found, value and categoryOut keep what the caller put in them.
    if (row == nullptr) {
        return false;
    }
    // The row is the table's own entry and not a copy, so later counts and searches see it as
    // purchased.
    row->purchased = true;
    value = row->itemCode + mp_armory::kItemValueBase;
    categoryOut = category;
    return true;
}

} // namespace

// The sum over both tables is the range of n that UnlockWeaponPrize accepts.
int32_t GameMpManager::CountLockedWeapons() const {
    const MpConstArmoryTables tables = GetArmoryTables();
    return CountLockedRows(mp_armory::RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons)) +
           CountLockedRows(mp_armory::RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons));
}

int32_t GameMpManager::CountLockedPerks() const {
    return CountLockedRows(mp_armory::RowsOf(GetArmoryTables().perks, &CComponentMPUnlockTablePerks::perks));
}

int32_t GameMpManager::CountLockedItems() const {
    return CountLockedRows(mp_armory::RowsOf(GetArmoryTables().items, &CComponentMPUnlockTableItems::items));
}

int32_t GameMpManager::CountLockedAddOns() const {
    return CountLockedRows(mp_armory::RowsOf(GetArmoryTables().addOns, &CComponentMPUnlockTableAddOns::addOns));
}

int32_t GameMpManager::CountLockedKillchains() const {
    return CountLockedRows(
        mp_armory::RowsOf(GetArmoryTables().killchains, &CComponentMPUnlockTableKillchains::killchains));
}

int32_t GameMpManager::CountLockedKillSignatures() const {
    return CountLockedRows(
        mp_armory::RowsOf(GetArmoryTables().killSignatures, &CComponentMPUnlockTableKillSignatures::signatures));
}

// Primary weapons are numbered first and secondary ones go on from there. Returns the row's
// picture frame, or 0 when n is past the last locked weapon.
int32_t GameMpManager::UnlockWeaponPrize(int32_t n, int32_t& value, int32_t& category) {
    const MpArmoryTables tables = GetArmoryTables();
    auto* row = FindLockedRow({mp_armory::RowsOf(tables.primaryWeapons, &CComponentMPUnlockTableWeapons::weapons),
                               mp_armory::RowsOf(tables.secondaryWeapons, &CComponentMPUnlockTableWeapons::weapons)},
                              n);
    return UnlockPrizeRow(row, kPrizeCategoryWeapons, value, category) ? row->iconFrame : 0;
}

// n counts locked perks only, so it is not the row's index in the table.
int32_t GameMpManager::UnlockPerkPrize(int32_t n, int32_t& value, int32_t& category) {
    auto* row = FindLockedRow({mp_armory::RowsOf(GetArmoryTables().perks, &CComponentMPUnlockTablePerks::perks)}, n);
    return UnlockPrizeRow(row, kPrizeCategoryPerks, value, category) ? row->iconFrame : 0;
}

// Returns 0 with value and category unchanged when fewer than n + 1 items are locked.
int32_t GameMpManager::UnlockItemPrize(int32_t n, int32_t& value, int32_t& category) {
    auto* row = FindLockedRow({mp_armory::RowsOf(GetArmoryTables().items, &CComponentMPUnlockTableItems::items)}, n);
    return UnlockPrizeRow(row, kPrizeCategoryItems, value, category) ? row->iconFrame : 0;
}

// The frame is read only after UnlockPrizeRow has returned true, which is what rules out a null
// row here.
int32_t GameMpManager::UnlockAddOnPrize(int32_t n, int32_t& value, int32_t& category) {
    auto* row = FindLockedRow({mp_armory::RowsOf(GetArmoryTables().addOns, &CComponentMPUnlockTableAddOns::addOns)}, n);
    return UnlockPrizeRow(row, kPrizeCategoryAddOns, value, category) ? row->iconFrame : 0;
}

// Gives back no picture frame, so a pick that found nothing shows only in value and category
// staying as they were.
void GameMpManager::UnlockKillchainPrize(int32_t n, int32_t& value, int32_t& category) {
    UnlockPrizeRow(
        FindLockedRow({mp_armory::RowsOf(GetArmoryTables().killchains, &CComponentMPUnlockTableKillchains::killchains)},
                      n),
        kPrizeCategoryKillchains, value, category);
}

// Reports like UnlockKillchainPrize: the caller should set value and category beforehand if it
// needs to tell whether a row was unlocked.
void GameMpManager::UnlockKillSignaturePrize(int32_t n, int32_t& value, int32_t& category) {
    UnlockPrizeRow(FindLockedRow({mp_armory::RowsOf(GetArmoryTables().killSignatures,
                                                    &CComponentMPUnlockTableKillSignatures::signatures)},
                                 n),
                   kPrizeCategoryKillSignatures, value, category);
}

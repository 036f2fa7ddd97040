#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

class CComponentMPLevelXPTable;
class CComponentMPRankLevel;
class CComponentMPUnlockTableAddOns;
class CComponentMPUnlockTableItems;
class CComponentMPUnlockTableKillSignatures;
class CComponentMPUnlockTableKillchains;
class CComponentMPUnlockTablePerks;
class CComponentMPUnlockTablePresets;
class CComponentMPUnlockTableWeapons;

// The session manager's copies of the progression tables, each null until start-up handed it over (or
// when the record handed over was of another class). Read-only or writable as the manager was.
template <bool IsConst> struct TMpArmoryTables {
    template <class T> using Pointer = std::conditional_t<IsConst, const T*, T*>;

    Pointer<CComponentMPUnlockTableWeapons> primaryWeapons = nullptr;
    Pointer<CComponentMPUnlockTableWeapons> secondaryWeapons = nullptr;
    Pointer<CComponentMPUnlockTableAddOns> addOns = nullptr;
    Pointer<CComponentMPUnlockTablePerks> perks = nullptr;
    Pointer<CComponentMPUnlockTableItems> items = nullptr;
    Pointer<CComponentMPUnlockTableKillchains> killchains = nullptr;
    Pointer<CComponentMPUnlockTableKillSignatures> killSignatures = nullptr;
    Pointer<CComponentMPUnlockTablePresets> presets = nullptr;
    Pointer<CComponentMPLevelXPTable> levels = nullptr;
    Pointer<CComponentMPRankLevel> ranks = nullptr;
};

using MpArmoryTables = TMpArmoryTables<false>;
using MpConstArmoryTables = TMpArmoryTables<true>;

namespace mp_armory {

// A purchase's or prize's tracking value of a row: its item number plus this.
constexpr int32_t kItemValueBase = 28207;

// A table's list of rows, or null without the table.
template <class Table, class Member> auto RowsOf(Table* table, Member member) -> decltype(&(table->*member)) {
    return table != nullptr ? &(table->*member) : nullptr;
}

// The row at the index; null without the list or for an index outside it.
template <class Rows> auto RowAt(Rows* rows, int32_t row) -> decltype(&(*rows)[0]) {
    if (rows == nullptr || row < 0 || static_cast<size_t>(row) >= rows->size()) {
        return nullptr;
    }
    return &(*rows)[static_cast<size_t>(row)];
}

} // namespace mp_armory

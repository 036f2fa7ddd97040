#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/UnlockableItem.h"

#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"

#include <optional>
#include <vector>

namespace {

// Where the start-up puts the unlock tables (CGame::BindTemplateData).
constexpr int kPrimaryWeaponsSlot = 0;
constexpr int kSecondaryWeaponsSlot = 1;
constexpr int kPerksSlot = 4;
constexpr int kAddOnsSlot = 6;
constexpr int kItemsSlot = 10;
constexpr int32_t kKillSignaturesTemplate = 8001;
constexpr int32_t kKillSignaturesType = 129;
constexpr int32_t kKillchainsTemplate = 7009;
constexpr int32_t kKillchainsType = 130;

template <class Entry> std::optional<int32_t> RequiredLevelAt(const std::vector<Entry>& entries, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
        return std::nullopt;
    }
    return entries[static_cast<size_t>(index)].requiredLevel;
}

template <class Table> const Table* TableIn(const IComponentData* data) {
    return ComponentDataCast<Table>(data);
}

const CComponentMPUnlockTablePerks* PerkTable(const GameMpManager& manager) {
    return TableIn<CComponentMPUnlockTablePerks>(manager.GetTableData(kPerksSlot));
}

const CComponentMPUnlockTableWeapons* WeaponTable(const GameMpManager& manager, int32_t kind) {
    if (kind != 0 && kind != 1) {
        return nullptr;
    }
    return TableIn<CComponentMPUnlockTableWeapons>(
        manager.GetTableData(kind == 0 ? kPrimaryWeaponsSlot : kSecondaryWeaponsSlot));
}

const CComponentMPUnlockTableAddOns* AddOnTable(const GameMpManager& manager) {
    return TableIn<CComponentMPUnlockTableAddOns>(manager.GetTableData(kAddOnsSlot));
}

const CComponentMPUnlockTableItems* ItemTable(const GameMpManager& manager) {
    return TableIn<CComponentMPUnlockTableItems>(manager.GetTableData(kItemsSlot));
}

const CComponentMPUnlockTableKillchains* KillchainTable(const GameMpManager& manager) {
    return TableIn<CComponentMPUnlockTableKillchains>(manager.GetManagerData(kKillchainsTemplate, kKillchainsType));
}

template <class Entry> const Entry* EntryAt(const std::vector<Entry>& entries, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? &entries[static_cast<size_t>(index)] : nullptr;
}

// The entry at the index, or the first one for an index outside the table; null for an empty table.
template <class Entry> const Entry* EntryOrFirst(const std::vector<Entry>& entries, int32_t index) {
    if (entries.empty()) {
        return nullptr;
    }
    const Entry* entry = EntryAt(entries, index);
    return entry != nullptr ? entry : &entries.front();
}

template <class Entry>
void AppendNewUnlocks(const std::vector<Entry>& entries, int32_t kind, int32_t oldLevel, int32_t newLevel,
                      std::vector<UnlockableItem>& unlocks) {
    for (size_t index = 0; index < entries.size(); ++index) {
        const int32_t level = entries[index].requiredLevel;
        if (oldLevel < level && level <= newLevel) {
            unlocks.push_back({kind, static_cast<int32_t>(index)});
        }
    }
}

// The level the entry asks for; none for a category without a table, a table not handed over or an index
// outside it.
std::optional<int32_t> RequiredLevel(const GameMpManager& manager, int32_t category, int32_t index) {
    switch (category) {
    case 0:
    case 1: {
        const int slot = category == 0 ? kPrimaryWeaponsSlot : kSecondaryWeaponsSlot;
        const auto* table = TableIn<CComponentMPUnlockTableWeapons>(manager.GetTableData(slot));
        return table != nullptr ? RequiredLevelAt(table->weapons, index) : std::nullopt;
    }
    case 4:
    case 5: {
        const auto* table = PerkTable(manager);
        return table != nullptr ? RequiredLevelAt(table->perks, index) : std::nullopt;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        const auto* table = TableIn<CComponentMPUnlockTableAddOns>(manager.GetTableData(kAddOnsSlot));
        return table != nullptr ? RequiredLevelAt(table->addOns, index) : std::nullopt;
    }
    case 10: {
        const auto* table = TableIn<CComponentMPUnlockTableItems>(manager.GetTableData(kItemsSlot));
        return table != nullptr ? RequiredLevelAt(table->items, index) : std::nullopt;
    }
    case 11: {
        const auto* table = TableIn<CComponentMPUnlockTableKillSignatures>(
            manager.GetManagerData(kKillSignaturesTemplate, kKillSignaturesType));
        return table != nullptr ? RequiredLevelAt(table->signatures, index) : std::nullopt;
    }
    case 12: {
        const auto* table =
            TableIn<CComponentMPUnlockTableKillchains>(manager.GetManagerData(kKillchainsTemplate, kKillchainsType));
        return table != nullptr ? RequiredLevelAt(table->killchains, index) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

bool GameMpManager::IsUnlocked(int32_t category, int32_t index) const {
    const std::optional<int32_t> level = RequiredLevel(*this, category, index);
    if (!level.has_value() || *level > m_unlockLevel) {
        return false;
    }
    if (category == 4 || category == 5) {
        // RequiredLevel found the perk, so the table and the index are good.
        return m_unlockSecondCounter >= PerkTable(*this)->perks[static_cast<size_t>(index)].secondRequirement;
    }
    return true;
}

int32_t GameMpManager::GetUnlockLevel(int32_t category, int32_t index) const {
    return RequiredLevel(*this, category, index).value_or(0);
}

const CContainerPerk* GameMpManager::GetPerk(int32_t index) const {
    const CComponentMPUnlockTablePerks* table = PerkTable(*this);
    if (table == nullptr || table->perks.empty()) {
        return nullptr;
    }
    const bool inside = index >= 0 && static_cast<size_t>(index) < table->perks.size();
    return &table->perks[inside ? static_cast<size_t>(index) : 0];
}

int32_t GameMpManager::GetPerkCount() const {
    const CComponentMPUnlockTablePerks* table = PerkTable(*this);
    return table != nullptr ? static_cast<int32_t>(table->perks.size()) : 0;
}

float GameMpManager::GetPerkValue(int32_t perkType) const {
    return perkType >= 1 && perkType < static_cast<int32_t>(m_perkValues.size())
               ? m_perkValues[static_cast<size_t>(perkType)]
               : 0.0f;
}

void GameMpManager::SetPerkValue(int32_t perkType, float value) {
    if (perkType >= 1 && perkType < static_cast<int32_t>(m_perkValues.size())) {
        m_perkValues[static_cast<size_t>(perkType)] = value;
    }
}

const CContainerItem* GameMpManager::GetItem(int32_t index) const {
    const CComponentMPUnlockTableItems* table = ItemTable(*this);
    return table != nullptr ? EntryOrFirst(table->items, index) : nullptr;
}

const CContainerWeapon__* GameMpManager::GetWeaponEntry(int32_t kind, int32_t index) const {
    const CComponentMPUnlockTableWeapons* table = WeaponTable(*this, kind);
    return table != nullptr ? EntryAt(table->weapons, index) : nullptr;
}

const CContainerAddOn* GameMpManager::GetAddOn(int32_t index) const {
    const CComponentMPUnlockTableAddOns* table = AddOnTable(*this);
    return table != nullptr ? EntryAt(table->addOns, index) : nullptr;
}

const CContainerKillchain* GameMpManager::GetKillchain(int32_t index) const {
    const CComponentMPUnlockTableKillchains* table = KillchainTable(*this);
    return table != nullptr ? EntryAt(table->killchains, index) : nullptr;
}

void GameMpManager::GetNewUnlocks(int32_t oldLevel, int32_t newLevel, std::vector<UnlockableItem>& unlocks) const {
    for (const int32_t kind : {UnlockableItem::KIND_PRIMARY_WEAPON, UnlockableItem::KIND_SECONDARY_WEAPON}) {
        if (const CComponentMPUnlockTableWeapons* table = WeaponTable(*this, kind)) {
            AppendNewUnlocks(table->weapons, kind, oldLevel, newLevel, unlocks);
        }
    }
    if (const CComponentMPUnlockTablePerks* table = PerkTable(*this)) {
        AppendNewUnlocks(table->perks, UnlockableItem::KIND_PERK, oldLevel, newLevel, unlocks);
    }
    if (const CComponentMPUnlockTableAddOns* table = AddOnTable(*this)) {
        AppendNewUnlocks(table->addOns, UnlockableItem::KIND_ADD_ON, oldLevel, newLevel, unlocks);
    }
    if (const CComponentMPUnlockTableItems* table = ItemTable(*this)) {
        AppendNewUnlocks(table->items, UnlockableItem::KIND_ITEM, oldLevel, newLevel, unlocks);
    }
    if (const CComponentMPUnlockTableKillchains* table = KillchainTable(*this)) {
        AppendNewUnlocks(table->killchains, UnlockableItem::KIND_KILLCHAIN, oldLevel, newLevel, unlocks);
    }
}

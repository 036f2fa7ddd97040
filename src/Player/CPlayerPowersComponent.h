#pragma once

#include "Objects/IComponent.h"

#include <cstdint>
#include <vector>

class CComponentPowerManager;

// The local player's special powers and throwable items. The player component creates it in its own data
// creation with its owner and the powers' template id, keeps it and runs its Init and frame; the object
// factory never builds it. So far it holds the item slots and their counts (what power-ups and bought
// upgrades fill); the powers, using the items and their cooldowns come with the powers.
class CSpecialPowersComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 73;
    // Item types the upgrades store sells.
    static constexpr int32_t kItemGrenade = 1;
    static constexpr int32_t kItemMine = 2;

    // Looks up the designer data of the template (record 73 of the level's object library).
    CSpecialPowersComponent(CGameObject* owner, int32_t templateId);

    void CreateData(CDataStream* /*stream*/) override {}
    // Sizes the item slots from the data: each slot's type and count factor 1; the count starts full in a
    // multiplayer session or with free reloads, else empty.
    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    int32_t GetTemplateId() const { return m_templateId; }
    const CComponentPowerManager* GetPowerData() const { return m_data; }
    // The first power entry (powers true) or item entry (false) of the type; -1 when none.
    int FindPower(int32_t type, bool powers) const;
    // The item slot holding the type; -1 when none.
    int FindItemSlot(int32_t type) const;
    int GetItemSlotCount() const { return static_cast<int>(m_itemTypes.size()); }
    // The items left in the slot; 0 outside the slots.
    int32_t GetItemCount(int slot) const;
    // The entry's maxCount times the slot's factor, truncated; 0 outside the slots or without an entry.
    int32_t GetItemMaxCount(int slot) const;
    // Adds up to n items to the slot, never past its maximum; the number actually added (0 when full).
    int32_t AddItems(int slot, int32_t n);

private:
    bool IsSlot(int slot) const { return slot >= 0 && static_cast<size_t>(slot) < m_itemTypes.size(); }

    int32_t m_templateId;
    const CComponentPowerManager* m_data = nullptr;
    std::vector<int32_t> m_itemTypes;
    std::vector<float> m_itemCountFactors;
    std::vector<int32_t> m_itemCounts;
};

#include "Player/CPlayerPowersComponent.h"

#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Player/IPlayerHost.h"

#include <algorithm>
#include <climits>

CSpecialPowersComponent::CSpecialPowersComponent(CGameObject* owner, int32_t templateId)
    : IComponent(owner), m_templateId(templateId) {
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = nullptr;
    if (level != nullptr) {
        library = level->GetObjectManager() != nullptr ? level->GetObjectManager() : level->GetObjectLibrary();
    }
    if (library != nullptr) {
        m_data = ComponentDataCast<CComponentPowerManager>(library->GetComponentData(templateId, kTypeId));
    }
}

void CSpecialPowersComponent::Init() {
    m_itemTypes.clear();
    m_itemCountFactors.clear();
    m_itemCounts.clear();
    if (m_data == nullptr) {
        return;
    }
    const bool full = GameMpManager::IsMultiplayerGame() || PlayerFreeReload();
    // A slot without an item record (the data holds too few) has no type and stays empty.
    const size_t slots = static_cast<size_t>(std::max(0, m_data->itemSlotCount));
    for (size_t i = 0; i < slots; ++i) {
        const int32_t type = i < m_data->items.size() ? m_data->items[i].type : -1;
        m_itemTypes.push_back(type);
        m_itemCountFactors.push_back(1.0f);
        m_itemCounts.push_back(0);
        if (full) {
            m_itemCounts.back() = GetItemMaxCount(static_cast<int>(i));
        }
    }
}

int CSpecialPowersComponent::FindPower(int32_t type, bool powers) const {
    if (m_data == nullptr) {
        return -1;
    }
    if (powers) {
        for (size_t i = 0; i < m_data->powers.size(); ++i) {
            if (m_data->powers[i].type == type) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    for (size_t i = 0; i < m_data->items.size(); ++i) {
        if (m_data->items[i].type == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CSpecialPowersComponent::FindItemSlot(int32_t type) const {
    const auto found = std::find(m_itemTypes.begin(), m_itemTypes.end(), type);
    return found != m_itemTypes.end() ? static_cast<int>(found - m_itemTypes.begin()) : -1;
}

int32_t CSpecialPowersComponent::GetItemCount(int slot) const {
    return IsSlot(slot) ? m_itemCounts[static_cast<size_t>(slot)] : 0;
}

int32_t CSpecialPowersComponent::GetItemMaxCount(int slot) const {
    if (!IsSlot(slot)) {
        return 0;
    }
    const int entry = FindPower(m_itemTypes[static_cast<size_t>(slot)], false);
    if (entry < 0) {
        return 0;
    }
    const double max = static_cast<double>(m_data->items[static_cast<size_t>(entry)].maxCount) *
                       m_itemCountFactors[static_cast<size_t>(slot)];
    return static_cast<int32_t>(std::clamp(max, double{INT_MIN}, double{INT_MAX}));
}

int32_t CSpecialPowersComponent::AddItems(int slot, int32_t n) {
    if (!IsSlot(slot)) {
        return 0;
    }
    const int32_t max = GetItemMaxCount(slot);
    int32_t& count = m_itemCounts[static_cast<size_t>(slot)];
    if (count >= max) {
        return 0;
    }
    const int32_t before = count;
    count = static_cast<int32_t>(std::min<int64_t>(max, static_cast<int64_t>(count) + std::max(0, n)));
    return count - before;
}

#include "Player/CWeaponManager.h"

#include "Data/CDataStream.h"
#include "Math/CapsuleTests.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/IPlayerHost.h"

CWeaponManager* CWeaponManager::s_instance = nullptr;

CWeaponManager::CWeaponManager() {
    s_instance = this;
}

CWeaponManager::~CWeaponManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CWeaponManager::SetContactFactor(float factor) {
    ::SetContactFactor(factor);
}

void CWeaponManager::SaveState(CDataStream& stream) const {
    stream.WriteShort(m_currentIndex);
}

void CWeaponManager::LoadState(CDataStream& stream) {
    m_currentIndex = stream.ReadShort();
}

void CWeaponManager::AddWeaponTemplate(int32_t templateId) {
    TWeapon entry;
    entry.id = templateId;
    m_inventory.push_back(entry);
}

int CWeaponManager::FindWeapon(int32_t templateId) const {
    for (size_t i = 0; i < m_inventory.size(); ++i) {
        if (m_inventory[i].id == templateId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CWeaponManager::IsWeaponAvailable(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_inventory.size()) {
        return false;
    }
    const TWeapon& entry = m_inventory[static_cast<size_t>(index)];
    return entry.owned || (PlayerAllWeaponsAvailable() && !entry.locked && !GameMpManager::IsMultiplayerGame());
}

void CWeaponManager::SetWeaponAvailable(int index, bool owned) {
    if (index >= 0 && static_cast<size_t>(index) < m_inventory.size()) {
        m_inventory[static_cast<size_t>(index)].owned = owned;
    }
}

int32_t CWeaponManager::GetCurrentWeaponId() const {
    if (m_currentIndex < 0 || static_cast<size_t>(m_currentIndex) >= m_inventory.size()) {
        return -1;
    }
    return m_inventory[static_cast<size_t>(m_currentIndex)].id;
}

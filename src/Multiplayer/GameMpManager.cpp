#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CRemoteMechComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "Data/CDataStream.h"
#include "Save/SaveFileContainer.h"

#include "vantor/os/Printer.h"

GameMpManager* GameMpManager::s_instance = nullptr;

GameMpManager::GameMpManager() {
    s_instance = this;
}

GameMpManager::~GameMpManager() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool GameMpManager::IsRemoteMech(const CGameObject* object) const {
    return object != nullptr && object->GetComponent(COMPONENT_REMOTE_MECH) != nullptr;
}

bool GameMpManager::IsLocalMech(const CGameObject* object) const {
    if (object == nullptr) {
        return false;
    }
    const auto* mech = static_cast<const CRemoteMechComponent*>(object->GetComponent(COMPONENT_REMOTE_MECH));
    return mech != nullptr && m_myPlayerId >= 0 && mech->GetControllingPlayer() == m_myPlayerId;
}

void GameMpManager::GetIdAndTypeForObject(const CGameObject* /*object*/, int32_t& id, int32_t& type) const {
    id = 0;
    type = NET_NOT_FOUND;
    vantor::os::Printer::log("GetIdAndTypeForObject - Object not found!!\n", 2);
}

void GameMpManager::SendZoneChange(int32_t playerIndex, int32_t objectNetworkId, int32_t zoneId) {
    const auto zone = static_cast<uint32_t>(zoneId);
    const uint8_t message[] = {kMessageZoneChange,
                               static_cast<uint8_t>(playerIndex),
                               static_cast<uint8_t>(objectNetworkId),
                               static_cast<uint8_t>(zone >> 24),
                               static_cast<uint8_t>(zone >> 16),
                               static_cast<uint8_t>(zone >> 8),
                               static_cast<uint8_t>(zone),
                               m_zoneChangeSequence};
    m_broadcastPacket.insert(m_broadcastPacket.end(), std::begin(message), std::end(message));
    m_zoneChangeSequence = m_zoneChangeSequence >= 253 ? 0 : static_cast<uint8_t>(m_zoneChangeSequence + 1);
}

bool GameMpManager::LoadMpProfile() {
    CDataStream stream(1024);
    return ReadSaveFile(kProfileFile, kProfileFormat, stream);
}

void GameMpManager::SetTableData(int slot, IComponentData* data) {
    if (slot >= 0 && slot < kTableSlotCount) {
        m_tableData[slot] = data;
    }
}

IComponentData* GameMpManager::GetTableData(int slot) const {
    return slot >= 0 && slot < kTableSlotCount ? m_tableData[slot] : nullptr;
}

void GameMpManager::SetManagerData(int32_t templateId, int32_t typeId, IComponentData* data) {
    const std::pair<int32_t, int32_t> key{templateId, typeId};
    for (auto& entry : m_managerData) {
        if (entry.first == key) {
            entry.second = data;
            return;
        }
    }
    m_managerData.emplace_back(key, data);
}

IComponentData* GameMpManager::GetManagerData(int32_t templateId, int32_t typeId) const {
    for (const auto& entry : m_managerData) {
        if (entry.first == std::pair<int32_t, int32_t>{templateId, typeId}) {
            return entry.second;
        }
    }
    return nullptr;
}

#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CRemoteMechComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "Data/CDataStream.h"
#include "GameThread/GameTime.h"
#include "Save/SaveFileContainer.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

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

const std::vector<uint8_t>* GameMpManager::GetPlayerPacket(int32_t playerId) const {
    return playerId >= 0 && playerId < kMaxPlayers ? &m_playerPackets[playerId] : nullptr;
}

int32_t GameMpManager::GetMatchTime() const {
    return GetTimeMs() - m_matchClockBase;
}

bool GameMpManager::IsTeamGameMode() const {
    switch (m_gameMode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        return true;
    default:
        return false;
    }
}

int32_t GameMpManager::BuildPlayerStats() const {
    int32_t best = -1;
    for (int32_t id = 0; id < kMaxPlayers; ++id) {
        if (m_players[id].active && (best < 0 || m_players[id].score > m_players[best].score)) {
            best = id;
        }
    }
    return best;
}

void GameMpManager::UpdateAccuracy(int32_t playerId, bool force) {
    MpPlayer* player = GetPlayer(playerId);
    if (player == nullptr || !IsServer()) {
        return;
    }
    player->accuracy = player->volleyCount >= 1
                           ? static_cast<float>(player->hitCount) / static_cast<float>(player->volleyCount) * 100.0f
                           : 0.0f;
    const int32_t now = GetTimeMs();
    const bool moved = std::fabs(player->accuracy - player->reportedAccuracy) >= 1.0f &&
                       now - player->accuracyReportTime > kAccuracyReportIntervalMs;
    if (!force && !moved) {
        return;
    }
    player->reportedAccuracy = player->accuracy;
    player->accuracyReportTime = now;
    const auto percent = static_cast<uint8_t>(std::clamp(static_cast<int>(player->accuracy), 0, 255));
    const uint8_t message[] = {kMessageAccuracy, static_cast<uint8_t>(playerId), percent};
    m_broadcastPacket.insert(m_broadcastPacket.end(), std::begin(message), std::end(message));
}

void GameMpManager::MP_ServerSendConsumableUse(int32_t playerId, int32_t kind) {
    if (!IsServer()) {
        return;
    }
    const uint8_t message[] = {kMessageConsumableUse, static_cast<uint8_t>(playerId), static_cast<uint8_t>(kind)};
    for (int32_t id = 0; id < kMaxPlayers; ++id) {
        if (m_players[id].active) {
            m_playerPackets[id].insert(m_playerPackets[id].end(), std::begin(message), std::end(message));
        }
    }
}

void GameMpManager::MP_ClientSendConsumableUse(int32_t playerId, int32_t kind) {
    if (IsServer()) {
        return;
    }
    const uint8_t message[] = {kMessageConsumableUse, static_cast<uint8_t>(playerId), static_cast<uint8_t>(kind)};
    m_broadcastPacket.insert(m_broadcastPacket.end(), std::begin(message), std::end(message));
}

void GameMpManager::MP_ClientSendConsumableRequest(int32_t playerId, int32_t kind) {
    const uint8_t message[] = {kMessageConsumableRequest, static_cast<uint8_t>(playerId), static_cast<uint8_t>(kind)};
    m_broadcastPacket.insert(m_broadcastPacket.end(), std::begin(message), std::end(message));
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

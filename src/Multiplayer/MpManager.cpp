#include "Multiplayer/MpManager.h"

#include "Multiplayer/Comms.h"

MpManager::MpManager() = default;

MpManager::~MpManager() = default;

bool MpManager::IsServer() const {
    return m_transport != nullptr && m_transport->IsServer();
}

bool MpManager::IsLocalConnection() const {
    return m_transport != nullptr && m_transport->IsLocalConnection();
}

MpPlayer* MpManager::GetPlayer(int32_t playerId) {
    return playerId >= 0 && playerId < kMaxPlayers ? &m_players[playerId] : nullptr;
}

const MpPlayer* MpManager::GetPlayer(int32_t playerId) const {
    return playerId >= 0 && playerId < kMaxPlayers ? &m_players[playerId] : nullptr;
}

bool MpManager::IsPlayerActive(int32_t playerId) const {
    const MpPlayer* player = GetPlayer(playerId);
    return player != nullptr && player->active;
}

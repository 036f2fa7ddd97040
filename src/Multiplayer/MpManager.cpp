#include "Multiplayer/MpManager.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/Comms.h"

MpManager::MpManager() = default;

MpManager::~MpManager() = default;

bool MpManager::IsServer() const {
    return m_transport != nullptr && m_transport->IsServer();
}

bool MpManager::IsLocalConnection() const {
    return m_transport != nullptr && m_transport->IsLocalConnection();
}

int32_t MpManager::GetSessionTime() const {
    return GetTimeMs() - m_sessionBaseTime;
}

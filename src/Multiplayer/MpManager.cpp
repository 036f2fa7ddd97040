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

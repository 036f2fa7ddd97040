#pragma once

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include <memory>

namespace tests {

// A multiplayer session on this device, as its host or as a client, whose own player sits in slot 0.
class HostedSession : public GameMpManager {
public:
    explicit HostedSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
    }
};

} // namespace tests

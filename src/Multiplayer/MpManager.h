#pragma once

#include "Multiplayer/MpPlayer.h"

#include <cstdint>
#include <memory>

class Comms;

// The multiplayer session, asked from every part of the game: is a session running, does this
// device host it, which player is this device. Without a transport it is "not a multiplayer game".
class MpManager {
public:
    MpManager();
    MpManager(const MpManager&) = delete;
    MpManager& operator=(const MpManager&) = delete;
    virtual ~MpManager();

    Comms* GetComms() const { return m_transport.get(); }
    // True while a session (a transport) exists.
    bool IsMultiplayer() const { return m_transport != nullptr; }
    // The transport's hosting flag; false without a session.
    bool IsServer() const;
    // The transport runs on the local network; false without a session.
    bool IsLocalConnection() const;
    // Once per frame: the transport receives what arrived since the last frame.
    virtual void UpdateTransport() {}
    // This device's player id, -1 when none.
    int32_t GetMyPlayerId() const { return m_myPlayerId; }

    // The session's player slots, indexed by player id.
    static constexpr int kMaxPlayers = 12;
    // The slot of the player id; null outside the table.
    MpPlayer* GetPlayer(int32_t playerId);
    const MpPlayer* GetPlayer(int32_t playerId) const;
    // True when the slot holds an active player.
    bool IsPlayerActive(int32_t playerId) const;

protected:
    std::unique_ptr<Comms> m_transport;
    int32_t m_myPlayerId = -1;
    MpPlayer m_players[kMaxPlayers];
};

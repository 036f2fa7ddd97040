#pragma once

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
    // The name the player goes by in the session; null for a player the session does not know.
    virtual const char* GetPlayerNameForPlayer(int32_t /*playerId*/) const { return nullptr; }

    // The GetTimeMs time at which the session clock was synchronised; times devices exchange are
    // GetTimeMs minus it.
    int32_t GetSessionBaseTime() const { return m_sessionBaseTime; }
    void SetSessionBaseTime(int32_t milliseconds) { m_sessionBaseTime = milliseconds; }
    int32_t GetSessionTime() const;

protected:
    std::unique_ptr<Comms> m_transport;
    int32_t m_myPlayerId = -1;
    int32_t m_sessionBaseTime = 0;
};

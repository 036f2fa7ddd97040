#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Once per frame: the transport receives what arrived since the last frame; its messages wait in the
    // game-message queue for the next ProcessIncomingMessages (or the game layer's dispatch).
    virtual void UpdateTransport();
    // This device's player id, -1 when none.
    int32_t GetMyPlayerId() const { return m_myPlayerId; }
    // The name the player goes by in the session; null for a player the session does not know.
    virtual const char* GetPlayerNameForPlayer(int32_t /*playerId*/) const { return nullptr; }

    // The GetTimeMs time at which the session clock was synchronised; times devices exchange are
    // GetTimeMs minus it.
    int32_t GetSessionBaseTime() const { return m_sessionBaseTime; }
    void SetSessionBaseTime(int32_t milliseconds) { m_sessionBaseTime = milliseconds; }
    int32_t GetSessionTime() const;

    // --- Received messages ---------------------------------------------------------------------------
    // The game-message queue's room, and its room once grown (it grows once and shrinks back when drained).
    static constexpr size_t kMessageQueueCapacity = 65536;
    static constexpr size_t kGrownMessageQueueCapacity = 75776;
    // Splits the messages after a datagram's header by their sizes (the size table, or a variable message's
    // own length) and queues each with its sender device. A type outside 1..164, a size that is not positive
    // or longer than what is left, or a full queue ends the parse with a log line; the messages before stay
    // queued. The transport's own messages are not queued.
    void ParseGameMessages(const uint8_t* bytes, size_t length, int32_t device);
    // Whether the queue (grown if need be) has room for every message ParseGameMessages would queue from these
    // bytes. The transport asks before it records a reliable datagram's id, so a datagram that would not fit
    // stays unacknowledged and its resend is taken once the queue has drained.
    bool HasRoomForDatagram(const uint8_t* bytes, size_t length) const;
    // Queues one message (its bytes from the type byte on); false, with a log line, when even the grown queue
    // has no room.
    bool QueueGameMessage(const uint8_t* message, size_t size, int32_t device);
    // The next queued message with its size and sender; null when none is left (the queue is then empty and
    // back at its first room). A pointer stays good until the next pop.
    const uint8_t* PopGameMessage(size_t& size, int32_t& device);
    size_t GetQueueCapacity() const { return m_messageQueue.size(); }
    // Drains the queue through HandleBaseMessages.
    virtual void ProcessIncomingMessages();
    // The session's own messages; so far none is built here (lobby, clocks, pings and loading come with the
    // session's start), so every type is logged as unknown and dropped.
    virtual void HandleBaseMessages(uint8_t type, const uint8_t* message, size_t size, int32_t device);

    // --- What the transport asks of its session ---------------------------------------------------------
    // Joins wait for the game's start instead of making players at once.
    bool IsDeferredJoining() const { return m_deferredJoining; }
    // 0 no session, 1 lobby, 2 starting, 3 playing.
    int32_t GetSessionPhase() const { return m_sessionPhase; }
    // The lobby's TCP server of an online host; none here.
    virtual std::string GetLobbyServerAddress() const { return std::string(); }
    virtual int32_t GetLobbyServerPort() const { return 0; }
    // The lobby list: a discovered game (client) or a joined player (host), and a device that left.
    virtual void AddPlayerToLobbyListHandler(const char* /*name*/, const uint8_t* /*details*/, int32_t /*length*/,
                                             int32_t /*device*/) {}
    virtual void RemovePlayerFromLobbyListHandler(int32_t /*device*/) {}
    // Turns joined devices into players.
    virtual void AddJoiningPlayerDetails() {}
    // A device left or fell silent; the base frees its transport slot.
    virtual void RemovePlayer(int32_t device);
    // After each ping the host sends the measured pings to the device.
    virtual void MP_ServerSendPings(int32_t /*device*/) {}

protected:
    std::unique_ptr<Comms> m_transport;
    int32_t m_myPlayerId = -1;
    int32_t m_sessionBaseTime = 0;
    bool m_deferredJoining = false;
    int32_t m_sessionPhase = 0;

private:
    // Records of {size | device << 16 (32 bits), time received (32 bits), the message}, end to end.
    std::vector<uint8_t> m_messageQueue = std::vector<uint8_t>(kMessageQueueCapacity);
    size_t m_queueWrite = 0;
    size_t m_queueRead = 0;
};

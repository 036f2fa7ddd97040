#pragma once

#include "Multiplayer/LobbyListHandler.h"
#include "Multiplayer/MpDebugLog.h"
#include "Multiplayer/MpTrafficStats.h"

#include <array>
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

    // The session's clock. Every time the session and its transport read goes through here, so a test can run
    // one peer with its own skew.
    virtual int32_t CurrentTimeMs() const;

    // --- Session life cycle (the front end's calls) -----------------------------------------------------
    // The identifier every local game of this program carries.
    static constexpr int32_t kLocalGameId = 179460136;
    // Hosts a game: a new transport that listens and answers searches, this device as device 0 of the lobby
    // (with player details), phase 1. With deferred joining, joins become players only when the game starts.
    // False when the transport could not start.
    bool StartServer(bool local, int32_t gameId, int32_t maxPlayers, const uint8_t* gameDetails, int32_t gameLength,
                     const uint8_t* playerDetails, int32_t playerLength, bool deferredJoining);
    // Searches for games: a new transport that discovers hosts into the lobby list, phase 1.
    bool StartClient(bool local, int32_t gameId, const uint8_t* playerDetails, int32_t playerLength);
    // Joins the n-th listed game: its details become the session's and the lobby list waits for its players.
    bool JoinListedGame(int32_t listIndex);
    // Forgets the discovered games and searches again.
    void ClearLobby();
    // Ends the session: says goodbye, deletes the transport, empties the queue.
    virtual void EndSession();
    // Leaves the session but keeps the transport, whose device table is cleared.
    void LeaveSession();
    // Host: the players are made (this device's, and every connected device's with deferred joining) and the
    // game starts loading (phase 2).
    void StartGame();
    // Host, when loading ends: phase 3.
    void SetPlaying() { m_sessionPhase = 3; }
    // Client, each frame of loading once the level is loaded: true when the match may begin.
    bool UpdateClientLoading();
    // The synchronised start, each frame of loading: clocks are synchronised, the host announces the start
    // and every device begins at the same session time. True at that moment.
    bool SyncStart();
    // The host saw every connected device synchronised; every device reached the synchronised start.
    virtual void OnClientsSynchronised() {}
    virtual void OnSynchronisedStart() {}
    // Host, each frame of a running match: synchronises the clocks of devices that join late and starts them.
    void SyncJoiningClients();
    // What the host advertises (game details) and what this device sends when it joins (player details).
    virtual void BuildSessionInfo() {}
    virtual void CreatePlayerDetails() {}
    const std::vector<uint8_t>& GetPlayerDetails() const { return m_playerDetails; }
    bool IsServerFull() const { return m_serverFull; }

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
    virtual const char* GetPlayerNameForPlayer(int32_t playerId) const;

    // The GetTimeMs time at which the session clock was synchronised; times devices exchange are
    // GetTimeMs minus it.
    int32_t GetSessionBaseTime() const { return m_sessionBaseTime; }
    void SetSessionBaseTime(int32_t milliseconds) { m_sessionBaseTime = milliseconds; }
    int32_t GetSessionTime() const;
    // 0 start, 1 host measuring, 2 host counting down, 3 client waiting, 4 client told to start.
    int32_t GetSyncState() const { return m_syncState; }
    void SetSyncState(int32_t state) { m_syncState = state; }
    // The countdown's reference (session clock of this device, 0 = not set); the host starts 1701 ms after
    // it and a client 2000 ms after it.
    int32_t GetStartTime() const { return m_startTime; }
    void SetStartTime(int32_t time) { m_startTime = time; }
    bool IsDeviceReady(int32_t device) const { return m_ready[Slot(device)]; }
    static constexpr int32_t kStartAnnouncementMs = 2000;
    static constexpr int32_t kHostStartMs = 1701;
    static constexpr int32_t kClockRequestPeriodMs = 66;
    static constexpr int32_t kLateAnswerFrames = 20;
    static constexpr int32_t kSyncGiveUpMs = 200000;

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
    // The session's own messages: the lobby list, the clock exchange, player quits and the start of loading.
    // The host-only ones (lobby list, clock offset, start loading) are taken only from device 0 by a client; a
    // host ignores them with a log line. Any other type is logged as unknown.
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
    virtual void AddPlayerToLobbyListHandler(const char* name, const uint8_t* details, int32_t length, int32_t device) {
        m_lobbyList.AddPlayerToLobbyListHandler(name, details, length, device);
    }
    virtual void RemovePlayerFromLobbyListHandler(int32_t device) {
        m_lobbyList.RemovePlayerFromLobbyListHandler(device);
    }
    LobbyListHandler& GetLobbyList() { return m_lobbyList; }
    // The host sends its lobby list (message 5) to every client, numbered one above the last.
    virtual void MP_ServerSendLocalLobbyDetails();
    // The clock request (6) to a device and its answer (7) to the host.
    void MP_SendReqClock(int32_t index, int32_t device);
    void MP_SendClock(int32_t index, int32_t time);
    // Goodbye to every device (11) and the host's word that a player left (12).
    void MP_SendQuit();
    void MP_SendPlayerQuit(int32_t player);
    // Client: loading is done, the host may synchronise this device's clock (17).
    void MP_ClientSendFinishedLoading();
    // The game layer's start of loading (16) and start announcement (18) to a device.
    virtual void MP_ServerSendStartLoading(int32_t /*device*/) {}
    virtual void MP_ServerSendStartGame(int32_t /*device*/) {}
    // What the host advertises about its game; on a client, the details of the joined game.
    const std::vector<uint8_t>& GetGameDetails() const { return m_gameDetails; }
    void SetGameDetails(const uint8_t* details, size_t length) { m_gameDetails.assign(details, details + length); }
    bool IsStartLoadingReceived() const { return m_startLoadingReceived; }

    // --- Clock synchronisation ---------------------------------------------------------------------------
    static constexpr int32_t kClockRequests = 50;
    // The host's request index for a device: 0..49 next request, 50..69 waiting for late answers, -1 idle.
    int32_t GetClockRequestIndex(int32_t device) const;
    void SetClockRequestIndex(int32_t device, int32_t index);
    // The round trip and clock offset the host measured for a device's request.
    int32_t GetClockSample(int32_t device, int32_t index) const { return m_clockSamples[Slot(device)][index]; }
    int32_t GetClockOffset(int32_t device, int32_t index) const { return m_clockOffsets[Slot(device)][index]; }

    // --- Player table --------------------------------------------------------------------------------------
    static constexpr int32_t kMaxPlayers = 12;
    struct PlayerRecord {
        // 1 while the record holds a player; a lookup of an unknown player answers a copy that reads 0xFF.
        uint8_t used = 0;
        bool active = false;
        char name[20] = {};
        int8_t device = -1;
        uint8_t ping = 0;
        int8_t playerId = -1;
        uint8_t details[16] = {};
        // The player's XP level, as its device last reported it.
        int32_t xpLevel = 0;
        // The two numbers of the player's entry in the online lobby; 0 when none is known.
        int32_t onlineNumber1 = 0;
        int32_t onlineNumber2 = 0;
    };
    // The first unused record takes the player (inactive, ping 0); a null name, a negative device or player,
    // or a full table is logged and changes nothing. A device or player already in the table is logged and
    // added all the same.
    bool AddPlayerDetails(const char* name, int32_t device, int32_t player, const uint8_t* details16);
    void RemovePlayerDetails(int32_t player);
    void SetPlayerStatusActive(int32_t player);
    // Removes a player with a "left" notice.
    virtual void DropPlayer(int32_t player);
    bool HasPlayer(int32_t player) const { return FindPlayer(player) != nullptr; }
    bool IsPlayerActive(int32_t player) const;
    // A player record of the device is active (its player is in the match).
    bool IsDeviceActive(int32_t device) const;
    int32_t GetActivePlayersCount() const;
    int32_t GetFirstUnusedPlayerId() const;
    int32_t GetPlayerIndexForDevice(int32_t device) const;
    int32_t GetDeviceIndexForPlayer(int32_t player) const;
    const PlayerRecord& GetPlayerRecord(int32_t index) const { return m_players[static_cast<size_t>(index)]; }
    // Enters this device's own player, and turns joined devices into players.
    virtual void AddLocalPlayerDetails() {}
    // A device that connected to the host becomes a player (with deferred joining, each connected device
    // when the game starts).
    virtual void AddJoiningPlayerDetails(int32_t /*device*/) {}
    // A device left or fell silent: removed from the lobby in phase 1, from the game after.
    virtual void RemovePlayer(int32_t device);
    // The event line of the device's player leaving the game, for the reason ("quit", "idle" or "kick").
    void LogPlayerLeaving(int32_t device, const char* reason) const;
    virtual void RemoveLobbyDevice(int32_t device);
    virtual void RemoveGameDevice(int32_t device);
    // After each ping the host sends the measured pings to the device (14), and keeps them in its table.
    virtual void MP_ServerSendPings(int32_t device);
    // Host: the player's device asked for the running match; the player is brought into it.
    virtual void SetRenderDelayForPlayer(int32_t /*player*/) {}
    // The session back to no players, no synchronisation and no notices.
    virtual void ResetSession();

    // --- Notices: recent player events for the front end --------------------------------------------------
    static constexpr int32_t kNoticeCount = 32;
    static constexpr int32_t kNoticePlayerLeft = 2;
    struct Notice {
        char name[20] = {};
        int32_t kind = -1;
        int32_t time = 0;
        int32_t player = -1;
    };
    void AddNotice(const char* name, int32_t kind, int32_t player);
    void ClearNotice(int32_t index);
    const Notice& GetNotice(int32_t index) const { return m_notices[static_cast<size_t>(index) % kNoticeCount]; }

    // --- Traffic -------------------------------------------------------------------------------------------
    MpTrafficStats& GetTrafficStats() { return m_trafficStats; }
    void UpdateTrafficStats() { m_trafficStats.Update(CurrentTimeMs()); }

protected:
    static size_t Slot(int32_t device) { return static_cast<size_t>(device) & 31u; }
    const PlayerRecord* FindPlayer(int32_t player) const;
    PlayerRecord* FindPlayer(int32_t player) {
        return const_cast<PlayerRecord*>(static_cast<const MpManager&>(*this).FindPlayer(player));
    }
    void HandleLobbyList(const uint8_t* message, size_t size);
    void HandleClockAnswer(const uint8_t* message, size_t size, int32_t device);
    // The host's measuring step for every device being synchronised; `starting` sends the start announcement
    // to each device that finishes (a late joiner of a running match).
    void MeasureClocks(bool starting);
    void FinishClockSync(int32_t device);
    bool StartsNow();
    bool AllConnectedDevicesReady() const;
    void EmptyGameMessageQueue();
    void CreateTransport();
    bool QueueGameMessageAt(const uint8_t* message, size_t size, int32_t device, int32_t received);

    std::unique_ptr<Comms> m_transport;
    LobbyListHandler m_lobbyList;
    std::vector<uint8_t> m_gameDetails;
    int32_t m_lobbyListCounter = 0;
    bool m_startLoadingReceived = false;
    std::array<PlayerRecord, kMaxPlayers> m_players{};
    std::array<std::array<int32_t, kClockRequests>, 32> m_clockSamples{};
    std::array<std::array<int32_t, kClockRequests>, 32> m_clockOffsets{};
    std::array<int32_t, 32> m_requestIndex = MakeIdleIndices();
    static std::array<int32_t, 32> MakeIdleIndices() {
        std::array<int32_t, 32> indices{};
        indices.fill(-1);
        return indices;
    }
    int32_t m_myPlayerId = -1;
    int32_t m_sessionBaseTime = 0;
    bool m_deferredJoining = false;
    int32_t m_sessionPhase = 0;
    std::vector<uint8_t> m_playerDetails;
    bool m_serverFull = false;
    int32_t m_syncState = 0;
    int32_t m_lastProgress = 0;
    int32_t m_startTime = 0;
    std::array<bool, 32> m_ready{};
    std::array<int32_t, 32> m_lastRequestTime{};
    std::array<Notice, kNoticeCount> m_notices{};
    MpTrafficStats m_trafficStats;

private:
    // The multiplayer debug log, installed for the transport's lines while this session lives.
    std::unique_ptr<MpLog> m_debugLog = std::make_unique<MpLog>();
    // Records of {size | device << 16 (32 bits), time received (32 bits), the message}, end to end.
    std::vector<uint8_t> m_messageQueue = std::vector<uint8_t>(kMessageQueueCapacity);
    size_t m_queueWrite = 0;
    size_t m_queueRead = 0;
};

#pragma once

#include "BKXPlayer/src/Online/BKXPlayerMPLobby.h"
#include "BKXPlayer/src/Online/BKXPlayerMPObserver.h"
#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"
#include "BKXPlayer/src/Online/LobbyReplyReader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The game's side of the online lobby: observes the online library's lobby client and keeps what the online
// screens show and poll: the lobby state with the state to take next, the request state, the last error,
// the room list, the current room with its players, and the game server of a launched match. The screens
// set a state before each operation; a callback acts only in the state it belongs to.
class CLobbySkin : public BKXPlayerMPObserver {
public:
    // The room the player is in. settings is the parameter text its master published; the screens make
    // rooms from these first two fields.
    struct SRoom {
        std::string settings;
        bool isPublic = true;
        int32_t id = -1;
        std::string name{};
        std::string master{};
        uint8_t option1 = 1;
        uint8_t option2 = 0;
        uint8_t maxPlayers = 12;
        int32_t extra = -1;
        int32_t value1 = 0;
        int32_t value2 = 0;
        bool inGame = false;
    };
    struct SPlayer {
        std::string name;
        std::string secondName;
        int32_t status = 0;
        std::string parameters;
        uint8_t team = 255;
    };
    // The game server of a launched match.
    struct SLaunchData {
        std::string address;
        uint16_t port = 0;
        uint16_t port2 = 0;
    };

    enum : int32_t {
        kStateConnecting = 0,
        kStateLoggingIn = 1,
        kStateCounters = 2,
        kStateInLobby = 3,
        kStateCreatingRoom = 4,
        kStateRoomListA = 5,
        kStateRoomListB = 6,
        kStateRoomListC = 7,
        kStateAutoMatch = 8,
        kStateCancellingAutoMatch = 9,
        kStateRoomListReceived = 10,
        kStateRoomInfo = 11,
        kStateJoiningRoom = 12,
        kStateInRoom = 13,
        kStateSettingGameParameter = 14,
        kStateSettingUserParameter = 15,
        kStateSettingPlayerStatus = 16,
        kStateKicking = 17,
        kStateLeavingRoom = 18,
        kStateLaunching = 19,
        kStateLaunched = 20,
        kStateRejoining = 21,
        kStateJoiningTeam = 23,
        kStateLeavingTeam = 24,
        kStateInTeam = 25,
        kStateLoggingOut = 26,
        kStateIdle = 27,
    };
    enum : int32_t { kRequestNone = 0, kRequestRunning = 1, kRequestSucceeded = 2, kRequestFailed = 3 };
    // Room kind flags.
    enum : int32_t {
        kRoomMaster = 1,
        kRoomJoined = 2,
        kRoomAutoMatch = 4,
        kRoomRanked = 8,
        kRoomRankedRoom = 16,
        kRoomTeamPlay = 32,
    };
    static constexpr int32_t kErrorNetwork = -2;
    static constexpr int32_t kErrorTimeout = 41;
    static constexpr int32_t kErrorMatching = 16433;
    static constexpr int32_t kErrorLoggedInElsewhere = 16464;
    static constexpr int32_t kErrorLaunchFailed = 16512;
    static constexpr int32_t kLaunchTimeoutMs = 30001;
    static constexpr size_t kRoomListSize = 50;
    static constexpr size_t kMaxPlayers = 12;

    CLobbySkin() = default;
    // The lobby server address, the login credential, the game id, the second id (sent with room lists)
    // and the client version ("0.0.0" is sent as empty).
    CLobbySkin(std::string serverAddress, std::string credential, int32_t gameId, int32_t secondId,
               std::string clientVersion);
    CLobbySkin(const CLobbySkin&) = delete;
    CLobbySkin& operator=(const CLobbySkin&) = delete;
    ~CLobbySkin() override;

    // --- Operations of the screens ---
    void SetState(int32_t state, int32_t nextState);
    // SetState, and the last error is cleared (the room search screens start afresh).
    virtual void SetLobbyState(int32_t state, int32_t nextState);
    // Creates the lobby client for the server address when there is none, gives it the user name and asks
    // it for its connection.
    void Connect();
    void Connect(const std::string& serverAddress, const std::string& userName);
    // Once per frame: the lobby client's replies, then the launch's time-out.
    void Update();
    // Closes and destroys the lobby client.
    void Disconnect();
    BKXPlayerMPLobby* GetMPLobby() { return m_mpLobby.get(); }

    void Login(bool flag);
    // No game-centre service exists on this platform: the login fails at once (request state 3).
    void LoginWithGameCenter(bool flag);
    void Logout();
    void GetPlayerCounter();
    void ResetRoom(bool keepSelf);
    void CreateRoom(const std::string& roomName, const std::string& parameters);
    void JoinPredefinedRoom(const std::string& name, const std::string& password, uint8_t maxPlayers, int16_t extra);
    void SetUserParameter(const std::string& text);
    void SetGameParameter(const std::string& text);
    void SetPlayerStatus();
    void LeaveRoom();
    void LeaveRoomAndWait();
    void FindRoomOfPlayer(const std::string& name);
    void GetRoomList();
    void GetFriendsRooms(const std::string& friendList);
    void GetRoomInfo(int index);
    // The player line ("%d|%d", the joining player's XP and evolve count) goes with the join.
    void JoinRoom(int index, const std::string& playerLine);
    void Rejoin();
    void KickOut(const std::string& name);
    void LaunchGame();
    void JoinRankedGame(const std::string& name, const std::string& parameters, int kind);
    void AutoMatch(const std::string& name, const std::string& parameters, int32_t a, int32_t b, int16_t c);
    void CancelAutoMatch();
    void CreateTeam(const std::string& name, const std::string& parameters);
    void JoinTeam(const std::string& teamName);
    void LeaveTeam();
    // A lobby match ended: auto-match, ranked and team rooms are left, others rejoined.
    void ReturnFromGame();
    void AcknowledgeError(bool disconnect);
    // 0 none, 1 back to idle, 2 leave the room, 3 stay where you are.
    int32_t GetErrorSeverity() const;
    static int32_t GetErrorSeverity(int32_t errorId);
    const char* GetErrorText() const { return GetErrorText(m_errorId); }
    static const char* GetErrorText(int32_t errorId);
    // The room master publishes every player's level in the room's parameters.
    void PublishPlayerLevels();
    // Turns an experience total into a level for PublishPlayerLevels; none given: the level is 0.
    void SetLevelOfExperience(std::function<int32_t(int32_t)> levelOf) { m_levelOf = std::move(levelOf); }

    // The screens' room searches (their query is GetGameParameterQuery).
    virtual void RequestFriendRooms(bool /*flag*/) { GetFriendsRooms(std::string()); }
    virtual void RequestRoomList() { GetRoomList(); }

    // --- Observer callbacks ---
    void OnMPNetworkError(int code) override;
    void OnMPRequestError(const char* text, int code) override;
    void OnMPConnected() override;
    void OnMPDisconnected() override;
    void OnMPLogin(DataPacketLobby& response) override;
    void OnMPCreateLobby(DataPacketLobby& response) override;
    void OnMPLobbyList(DataPacketLobby& response, int listKind) override;
    void OnMPJoinLobby(DataPacketLobby& response) override;
    void OnMPLeaveLobby() override;
    void OnMPKickOut() override;
    void OnMPLaunchLobbyGame(DataPacketLobby& response) override;
    void OnMPRequestDone(int responseType) override;
    void OnMPProcessPushMessages(DataPacketLobby& response, int messageType) override;
    void OnMPRejoinLobby(DataPacketLobby& response, int unused) override;
    void OnMPLobbyInfo(DataPacketLobby& response) override;
    void OnMPAutoMatchResult(int result) override;
    void OnMPCancelAutoMatch() override;
    void OnMPPlayerCounter(DataPacketLobby& response) override;
    void OnMPJoinRankedGame(DataPacketLobby& response) override;

    // --- What the screens read ---
    int32_t GetLobbyState() const { return m_lobbyState; }
    int32_t GetNextState() const { return m_nextState; }
    // The state the screens gave with the lobby state: the next state.
    int32_t GetLobbySubState() const { return m_nextState; }
    int32_t GetRequestState() const { return m_requestState; }
    int32_t GetErrorId() const { return m_errorId; }
    void SetErrorId(int32_t errorId) { m_errorId = errorId; }
    int32_t GetRoomKind() const { return m_roomKind; }
    int32_t GetLastPushType() const { return m_lastPushType; }
    const std::string& GetUserName() const { return m_userName; }
    void SetUserName(const std::string& name) { m_userName = name.substr(0, 16); }
    const std::vector<SRoom>& GetRooms() const { return m_rooms; }
    const std::vector<SPlayer>& GetPlayers() const { return m_players; }
    const std::vector<SPlayer>& GetWaitingPlayers() const { return m_waiting; }
    const std::array<int32_t, 4>& GetPlayerCounters() const { return m_counters; }
    int32_t GetAutoMatchResult() const { return m_autoMatchResult; }
    const SRoom& GetCurrentRoom() const { return m_currentRoom; }
    void SetCurrentRoom(SRoom room) { m_currentRoom = std::move(room); }
    // The game server of the launched match; valid only in state 20.
    const SLaunchData& GetLaunchData() const { return m_launch; }
    // The launch data as the transport takes it: false (and a log line) when the address is no IPv4
    // address or the port is 0.
    bool GetGameServer(std::string& address, std::string& port) const;

    CLobbyParameterAndQuery* GetGameParameterQuery() const { return m_gameParameterQuery.get(); }
    void SetGameParameterQuery(std::unique_ptr<CLobbyParameterAndQuery> query) {
        m_gameParameterQuery = std::move(query);
    }
    int32_t GetTournamentId() const { return m_tournamentId; }
    void SetTournamentId(int32_t id) { m_tournamentId = id; }
    // Whether the player goes on to another match after the results.
    bool GetPlayAgain() const { return m_playAgain; }
    void SetPlayAgain(bool playAgain) { m_playAgain = playAgain; }
    int32_t GetLoginKind() const { return m_loginKind; }
    void SetLoginKind(int32_t kind) { m_loginKind = kind; }

protected:
    // Called with the new entry on a player-joined push of type 18.
    virtual void OnPlayerJoined(const SPlayer& /*player*/) {}

private:
    // Marks a request running; false (request state 3, error -2) without a lobby client.
    bool BeginRequest();
    static SRoom RoomOf(const LobbyRoom& room);
    static SPlayer PlayerOf(const LobbyPlayer& player);
    void AddPlayer(const SPlayer& player);
    bool RemovePlayer(const std::string& name);
    void AddSelf(int32_t status);
    void ReadPlayers(DataPacketLobby& response);
    void TakeGameServer(const LobbyGameServer& server);
    std::string VersionToSend() const;
    // Push message handlers.
    void OnPlayerLeft(LobbyReplyReader& reader);
    void OnPlayerStatus(LobbyReplyReader& reader);
    void OnPlayerUpdate(LobbyReplyReader& reader);
    void OnGameServer(LobbyReplyReader& reader);

    int32_t m_lobbyState = kStateIdle;
    int32_t m_nextState = kStateIdle;
    int32_t m_requestState = kRequestNone;
    int32_t m_errorId = 0;
    int32_t m_loginKind = 0;
    bool m_playAgain = false;
    int32_t m_tournamentId = 0;
    std::string m_serverAddress;
    std::string m_userName;
    std::string m_secondName;
    std::string m_credential;
    int32_t m_gameId = 0;
    int32_t m_secondId = 0;
    std::string m_clientVersion;
    std::vector<SRoom> m_rooms;
    SRoom m_currentRoom;
    std::vector<SPlayer> m_players;
    std::vector<SPlayer> m_waiting;
    std::string m_roomNameCopy;
    std::string m_parameterCopy;
    int32_t m_roomKind = 0;
    int32_t m_listStart = 0;
    SLaunchData m_launch;
    bool m_returningFromGame = false;
    int64_t m_launchTime = 0;
    std::string m_kickTarget;
    std::array<int32_t, 4> m_counters{};
    int32_t m_autoMatchResult = 0;
    int32_t m_lastPushType = 0;
    std::function<int32_t(int32_t)> m_levelOf;
    std::unique_ptr<CLobbyParameterAndQuery> m_gameParameterQuery;
    std::unique_ptr<BKXPlayerMPLobby> m_mpLobby;
};

#pragma once

#include "BKXPlayer/src/Online/BKXPlayerMPBase.h"
#include "BKXPlayer/src/Online/BKXPlayerPing.h"
#include "BKXPlayer/src/Online/Connection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CLobbyParameterAndQuery;

// The client of the multiplayer lobby server over the lobby protocol: logs in, lists, creates, joins and
// leaves lobbies, forms teams, auto-matches, joins ranked games and launches the game. A request is
// fire-and-forget: it queues one message and records the response it awaits; mpUpdate reads the socket,
// enforces the 18000 ms bound on the awaited response and dispatches each arriving message to the
// observer. A response of another request than the awaited one is dropped. The server's address comes
// from "XPlayMPURL" in "oconf.bar", else from the URL given at construction (scheme://host:port/...).
class BKXPlayerMPLobby : public BKXPlayerMPBase {
public:
    static constexpr int64_t kResponseTimeoutMs = 18000;
    // The awaited-response code while nothing is awaited.
    static constexpr int32_t kNothingAwaited = 23;

    enum : int32_t {
        kErrorNetwork = -2,
        kErrorMissingStatus = 40,
        // A response whose records do not fit its frame, or of a type the client does not know.
        kErrorMalformedResponse = 40,
        kErrorTimeoutBeforeLogin = 41,
        kErrorNotLoggedIn = 50,
        kErrorRankedMode = 54,
        kErrorTeamName = 98,
        kErrorTimeout = 16434,
        kErrorClientVersion = 16513,
        kAutoMatchStillMatching = 16433,
    };
    enum : int32_t { kPhaseNone = 0, kPhaseConnecting = 1, kPhaseStreamUp = 2, kPhaseFailed = 3 };

    BKXPlayerMPLobby(BKXPlayerMPObserver* observer, const char* lobbyUrl);
    ~BKXPlayerMPLobby() override;

    void mpUpdate() override;
    void mpSendEstablishConnection() override;
    void mpSendDisconnect() override;
    void mpCloseConnection() override;
    bool mpIsInSession() override { return m_state > 2; }
    bool mpIsInRoom() override { return m_state > 2; }
    bool mpIsInGame() override { return m_state > 4; }
    bool mpIsMaster() override { return m_isMaster; }
    void mpHandleResponse() override;

    void mpSendLobbyLogin(int userNumber, const char* loginName, short loginNameLength, unsigned char loginOption,
                          const std::string& clientVersion);
    void mpSendLobbyLoginWithGameCenter(int userNumber, const char* loginName, short loginNameLength,
                                        unsigned char loginOption, unsigned char gameCenterFlag,
                                        const char* extraText1, const char* extraText2,
                                        const std::string& clientVersion);
    void mpSendCreateLobby(const char* userName, unsigned char option1, unsigned char option2, short maxPlayers,
                           const char* text1, short text1Length, const char* text2, short text2Length,
                           CLobbyParameterAndQuery* parameters, const std::string& clientVersion);
    // listKind 1 to 3 pick the list; any other value the plain list (kind 0).
    void mpSendGetLobbyList(int value1, int value2, int count, CLobbyParameterAndQuery* filter,
                            unsigned char option1, int listKind, unsigned char option2);
    void mpSendGetLobbyForName(const char* lobbyName, int listKind, unsigned char option);
    // The friends' lobbies: the friend-list bytes go as they are.
    void mpSendGetLobbyForName(int value, int option1, unsigned char option2, const char* friendList,
                               int friendListLength, CLobbyParameterAndQuery* filter, unsigned char option3,
                               int listKind, unsigned char option4);
    void mpSendJoinLobby(int lobbyId, int option, const char* text, int textLength);
    void mpSendJoinPredefinedLobby(const char* text1, short text1Length, const char* text2, short text2Length,
                                   short value, const std::map<int, std::string>& parameters);
    void mpSendLeaveLobby();
    void mpSendLeaveRoom() { mpSendLeaveLobby(); }
    void mpSendGetLobbyInfo(int lobbyId, int detailed);
    void mpSendKickOut(const char* playerName);
    void mpSendSetGameParameter(const char* data, short dataLength, CLobbyParameterAndQuery* parameters);
    void mpSendSetUserParameter(const char* data, short dataLength);
    void mpSendSetPlayerStatus(unsigned char status);
    void mpSendLaunchLobbyGame();
    void mpSendRejoinLobby(int lobbyId);
    void mpSendAutoMatchRequest(const char* text1, short text1Length, const char* text2, short text2Length,
                                int value1, int value2, short value3);
    void mpSendCancelAutoMatchRequest();
    // rankedMode 0 to 3.
    void mpSendJoinRankedGameRequest(const char* text1, short text1Length, const char* text2, short text2Length,
                                     unsigned short rankedMode);
    void mpSendGetPlayerCounter();
    void mpSendCreateTeam(int value, const std::string& clientVersion, const char* text1, short text1Length,
                          const char* text2, short text2Length);
    void mpSendJoinTeam(const char* teamName, const char* text, short textLength);
    void mpSendLeaveTeam();

    // "a.b.c" with one or two digits each and an optional lowercase letter after the last, 5 to 9
    // characters: (a * 100 + b) * 10000 + c * 100 + letter ('a' 1). False for any other shape.
    static bool ParseClientVersion(const std::string& text, int& out);

    int32_t lobbyStatus() const { return m_lobbyStatus; }
    bool isWaitingForResponse() const { return m_waitingForResponse; }
    bool isAutoMatchPending() const { return m_autoMatchPending; }
    int32_t connectPhase() const { return m_connectPhase; }
    void setMaster(bool master) { m_isMaster = master; }
    // The last echo round trip to the lobby's host, -1 without one.
    int32_t pingTime() const { return m_pingTime; }
    const BKXPlayerPing* ping() const { return m_ping.get(); }
    ConnectionLobby* connection() { return m_connection.get(); }
    int64_t lastKeepAliveTime() const { return m_lastKeepAliveTime; }

private:
    void LoadConfig();
    // False (with OnMPNetworkError(50)) below the logged-in state.
    bool RequireLogin();
    // Starts a message of that type.
    static std::unique_ptr<DataPacketLobby> Message(int type);
    // Queues the message; awaits the code, and arms the time-out when asked (else clears it).
    void Send(std::unique_ptr<DataPacketLobby> message, int32_t awaits, bool arm);
    // Queues the message and clears the time-out, leaving the awaited code as it is.
    void SendUnawaited(std::unique_ptr<DataPacketLobby> message);
    static void AddQuery(DataPacketLobby& message, const CLobbyParameterAndQuery* parameters);
    // The login's common fields; null (reported) without a connection or with an unreadable version.
    std::unique_ptr<DataPacketLobby> LoginMessage(int userNumber, const char* loginName, short loginNameLength,
                                                  unsigned char loginOption, const std::string& clientVersion);
    // The version number to send, or false (with OnMPRequestError(16513)) when the text does not parse.
    bool VersionNumber(const std::string& text, bool emptyIsOne, int& out);
    void ReportNetworkFailure();
    void StartPing();

    // Dispatch of one response.
    void Dispatch(DataPacketLobby& response, int type);
    // Reads the status word: true for 0; a missing word raises OnMPNetworkError(40), another value
    // OnMPRequestError(the response's bytes, status).
    bool StatusIsSuccess(DataPacketLobby& response, const char* missingText);
    // Takes the response when it answers the awaited request: true (nothing awaited any more) or false.
    bool Accept(int32_t awaited);
    // Whether the records after the status are whole; raises OnMPRequestError(40) when they are not.
    bool RecordsAreWhole(DataPacketLobby& response, int type, int listKind);
    void RefuseResponse(const DataPacketLobby& response, int32_t code);

    std::string m_lobbyUrl;
    std::unique_ptr<ConnectionLobby> m_connection;
    std::unique_ptr<BKXPlayerPing> m_ping;
    int32_t m_connectPhase = kPhaseNone;
    int32_t m_lobbyStatus = kNothingAwaited;
    int32_t m_pingTime = -1;
    int64_t m_lastKeepAliveTime = 0;
    bool m_autoMatchPending = false;
    bool m_waitingForResponse = false;
    bool m_isMaster = false;
};

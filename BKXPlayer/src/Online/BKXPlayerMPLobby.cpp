/*
 * Runs the receiving half of the lobby client: it opens and closes the connection, advances it
 * from mpUpdate, and turns arriving messages into state changes and observer callbacks. An update
 * flushes queued packets, reads the socket, checks the time-out and then lets mpHandleResponse
 * pass at most one packet to Dispatch. Dispatch compares the response with the awaited code in
 * m_lobbyStatus, which the request senders set, so a sender and its case here must use the same
 * number. Observer callbacks may close the connection or delete the client, so members are written
 * before a callback and not touched after it.
 */
#include "BKXPlayer/src/Online/BKXPlayerMPLobby.h"

#include "BKXPlayer/src/Online/LobbyReplyReader.h"
#include "BKXPlayer/src/Online/ServerConfigFiles.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <vector>

namespace {

constexpr int kLobbyUrlHostField = 2;
// Includes the terminator, so StartPing keeps at most 49 characters of the host.
constexpr size_t kPingHostBytes = 50;

// Host and port of "scheme://host:port/...": the third '/'-separated field, split at its ':'. The port
// stays 0 when the field has none.
void SplitLobbyUrl(const char* url, std::string& host, int32_t& port) {
    host.clear();
    port = 0;
    if (url == nullptr) {
        return;
    }
    char field[256] = {};
    XP_API_GET_FIELD(url, field, kLobbyUrlHostField, '/');
    const std::string text = field;
    const size_t colon = text.find(':');
    // Without a ':' the position is npos, and substr then takes the whole field as the host.
    host = text.substr(0, colon);
    if (colon != std::string::npos) {
        port = XP_API_ATOI(text.c_str() + colon + 1);
    }
}

// The list kind (0 to 3) of a list response, or -1.
int ListKindOf(int type) {
    // Rows are plain lists, lists by name and friends' lobbies; the column is the kind. Type 131
    // sits in the second row, third column, so it gives kind 2.
    static constexpr int kListResponses[3][4] = {{14, 97, 129, 137}, {53, 98, 131, 139}, {55, 100, 133, 141}};
    for (const auto& row : kListResponses) {
        for (int kind = 0; kind < 4; ++kind) {
            if (row[kind] == type) {
                return kind;
            }
        }
    }
    return -1;
}

// The request code a list response answers (11 plain lists, 10 by name, 12 friends' lobbies).
int32_t ListRequestOf(int type) {
    switch (type) {
    case 14: case 97: case 129: case 137: return 11;
    case 53: case 98: case 131: case 139: return 10;
    // Every other type lands here, so ask only after ListKindOf has recognised the type as a list
    // response.
    default: return 12;
    }
}

} // namespace

BKXPlayerMPLobby::BKXPlayerMPLobby(BKXPlayerMPObserver* observer, const char* lobbyUrl)
    : BKXPlayerMPBase(observer), m_lobbyUrl(lobbyUrl == nullptr ? "" : lobbyUrl) {
    // Needs m_lobbyUrl already set, because it is the fallback address.
    LoadConfig();
    m_pingTime = -1;
}

BKXPlayerMPLobby::~BKXPlayerMPLobby() {
    mpCloseConnection();
    m_connection.reset();
}

void BKXPlayerMPLobby::LoadConfig() {
    std::vector<ConfigLine> lines;
    if (!ReadBundleSettingLines(lines)) {
        XP_API_LOG("[BKXPlayerMPBase] load config - %s not found \n", kBundleSettingsFile);
        return;
    }
    // The loop does not stop at a match, so the last XPlayMPURL line wins.
    for (const ConfigLine& line : lines) {
        if (line.key == "XPlayMPURL") {
            SplitLobbyUrl(line.value.c_str(), m_host, m_port);
        }
    }
    // Port 0 means that no configured address with a port was found. The constructor's URL then
    // replaces host and port together.
    if (m_port == 0 && !m_lobbyUrl.empty()) {
        SplitLobbyUrl(m_lobbyUrl.c_str(), m_host, m_port);
    }
}

void BKXPlayerMPLobby::mpSendEstablishConnection() {
    XP_API_LOG("BKXPlayerMPLobby::mpSendEstablishConnection(){\n");
    // A non-zero state means the server has already greeted this client, so the request is
    // answered at once without opening a second connection. While still connecting the state is 0,
    // and a repeated call starts over.
    if (m_state != 0) {
        m_lastResult = 0;
        m_observer->OnMPConnected();
        return;
    }
    mpCloseConnection();
    m_connection.reset();
    m_lastResult = -1;
    m_connection = std::make_unique<ConnectionLobby>(m_host.c_str(), m_port);
    m_connection->setSeedText(m_userName.c_str());
    // This phase is what makes mpUpdate advance the connect; the seed text is in place before that
    // first step.
    m_connectPhase = kPhaseConnecting;
}

// Closes the connection but keeps the object, so the reference mpUpdate holds stays valid while
// this runs below it. The object is freed by the destructor or the next mpSendEstablishConnection.
// No callback is raised and m_lastResult is left alone; callers set and report the outcome
// themselves.
void BKXPlayerMPLobby::mpCloseConnection() {
    m_pingTime = -1;
    if (m_ping != nullptr) {
        m_ping->Stop();
        m_ping.reset();
    }
    if (m_connection != nullptr) {
        m_connection->closeConnection();
    }
    // A closed connection stays quiet in mpUpdate until the game asks for a new one.
    m_connectPhase = kPhaseNone;
    m_state = 0;
}

void BKXPlayerMPLobby::ReportNetworkFailure() {
    mpCloseConnection();
    // Set after the close, which resets the phase to kPhaseNone.
    m_connectPhase = kPhaseFailed;
    m_lastResult = kErrorNetwork;
    m_observer->OnMPNetworkError(kErrorNetwork);
}

void BKXPlayerMPLobby::mpUpdate() {
    if (m_connection == nullptr) {
        return;
    }
    ConnectionLobby& connection = *m_connection;
    if (connection.isConnected()) {
        if (connection.outgoingCount() > 0) {
            connection.sendData();
        }
        // The connection is tested again because sending may have found it broken; a negative
        // receive result counts as the same failure.
        if (!connection.isConnected() || connection.receiveDataLen() < 0) {
            ReportNetworkFailure();
            return;
        }
        m_pingTime = m_ping != nullptr ? m_ping->result() : -1;
        // The bound is strict: 18000 ms after the last request still waits, 18001 ms expires. It
        // is checked before mpHandleResponse, so a packet read in the same update as the expiry is
        // not delivered.
        if (m_waitingForResponse &&
            XP_API_GET_TIME_MS() - connection.lastLobbyRequestTime() > kResponseTimeoutMs) {
            m_waitingForResponse = false;
            XP_API_LOG("Timeout expired! m_LobbyStatus = %d\n", m_lobbyStatus);
            // Chosen before the close, which sets m_state to 0 and would turn every time-out into
            // the one before login (41).
            m_lastResult = m_state >= 2 ? kErrorTimeout : kErrorTimeoutBeforeLogin;
            mpCloseConnection();
            m_lobbyStatus = kNothingAwaited;
            m_observer->OnMPRequestError("Timeout", m_lastResult);
            return;
        }
        mpHandleResponse();
        return;
    }
    if (connection.hasTunnel() && m_connectPhase == kPhaseConnecting) {
        if (connection.updateConnect() == 1) {
            // The stream is up, but the client counts as connected only once message type 2
            // arrives. The time-out is armed here so that a silent server ends the attempt.
            connection.setLastLobbyRequestTime(XP_API_GET_TIME_MS());
            m_waitingForResponse = true;
            m_connectPhase = kPhaseStreamUp;
            connection.resetConnectStep();
            return;
        }
        // Still in progress, so try again in the next update. Any other step falls through to the
        // failure report.
        if (connection.connectStep() == Connection::kStepConnecting) {
            return;
        }
    }
    // After a close or an already reported failure there is nothing to tell, so a failure reaches
    // the observer once. In kPhaseStreamUp, getting here means an established stream was lost.
    if (m_connectPhase != kPhaseConnecting && m_connectPhase != kPhaseStreamUp) {
        return;
    }
    connection.resetConnectStep();
    ReportNetworkFailure();
}

// Takes one packet per call, so a burst of messages is spread over several updates. Keep-alives
// start at the logged-in state.
void BKXPlayerMPLobby::mpHandleResponse() {
    if (m_connection == nullptr) {
        return;
    }
    if (m_state >= 2 && m_connection->sendKeepAlive() == 1) {
        m_lastKeepAliveTime = XP_API_GET_TIME_MS();
    }
    std::unique_ptr<DataPacket> taken = m_connection->getIncomingPacket();
    if (taken == nullptr) {
        return;
    }
    // Held here, not in a member: a callback may close the connection or delete this client.
    std::unique_ptr<DataPacketLobby> response(static_cast<DataPacketLobby*>(taken.release()));
    char header = 0;
    // The first two bytes are consumed and their values ignored, before the type is asked for and
    // Dispatch reads on.
    response->getByte(header);
    response->getByte(header);
    const int type = response->GetMessageType();
    XP_API_LOG("get respone Msg type: %d\n", type);
    Dispatch(*response, type);
}

// On a mismatch nothing changes: the awaited code stays and its time-out keeps running. If a join
// (14) is awaited and a late leave response (type 20, code 3) comes in, that response is dropped
// and the join is still awaited.
bool BKXPlayerMPLobby::Accept(int32_t awaited) {
    if (m_lobbyStatus != awaited) {
        return false;
    }
    m_lobbyStatus = kNothingAwaited;
    m_waitingForResponse = false;
    return true;
}

void BKXPlayerMPLobby::RefuseResponse(const DataPacketLobby& response, int32_t code) {
    // Copied by length, so zero bytes inside the frame stay in m_responseText, although a reader
    // of the C string stops at the first one.
    m_responseText.assign(response.getBuffer(), static_cast<size_t>(response.getLength()));
    m_lastResult = code;
    m_observer->OnMPRequestError(m_responseText.c_str(), code);
}

// Consumes the status word, so the record check and the observer continue with what follows it.
// When this returns false the observer has already been told, and the caller must simply return.
bool BKXPlayerMPLobby::StatusIsSuccess(DataPacketLobby& response, const char* missingText) {
    int status = 0;
    if (response.getInt(status) == 0) {
        XP_API_LOG("%s", missingText);
        m_lastResult = kErrorMissingStatus;
        m_observer->OnMPNetworkError(kErrorMissingStatus);
        return false;
    }
    if (status != 0) {
        RefuseResponse(response, status);
        return false;
    }
    m_lastResult = 0;
    return true;
}

// Runs before the observer gets the response, so a broken one is refused as a whole. The refusal
// also replaces the 0 that StatusIsSuccess may have put in m_lastResult with 40.
bool BKXPlayerMPLobby::RecordsAreWhole(DataPacketLobby& response, int type, int listKind) {
    if (LobbyReplyReader::RecordsAreWhole(type, listKind, response)) {
        return true;
    }
    XP_API_LOG("Msg records past the frame, type %d\n", type);
    RefuseResponse(response, kErrorMalformedResponse);
    return false;
}

void BKXPlayerMPLobby::Dispatch(DataPacketLobby& response, int type) {
    static constexpr const char* kMissing = "Msg error 2\n";
    BKXPlayerMPObserver& observer = *m_observer;
    const int listKind = ListKindOf(type);
    if (listKind >= 0) {
        // The order matters: Accept has to drop a stale response before its status can raise an
        // error, and the records come after the status word. Type 131, for example, must find code
        // 10 awaited and is reported as kind 2.
        if (Accept(ListRequestOf(type)) && StatusIsSuccess(response, kMissing) &&
            RecordsAreWhole(response, type, listKind)) {
            observer.OnMPLobbyList(response, listKind);
        }
        return;
    }
    switch (type) {
    // The server's greeting. No awaited code belongs to connecting, so the wait armed by mpUpdate
    // is cleared here directly.
    case 2:
        m_state = 1;
        m_lastResult = 0;
        m_waitingForResponse = false;
        if (m_ping == nullptr) {
            StartPing();
        }
        observer.OnMPConnected();
        return;
    case 4:
        if (Accept(16)) {
            // Closing first lets the observer see state 0 and ask for a new connection from the
            // callback.
            mpCloseConnection();
            m_lastResult = 0;
            observer.OnMPDisconnected();
        }
        return;
    case 6:
        if (Accept(1)) {
            m_state = 2;
            if (StatusIsSuccess(response, kMissing) && RecordsAreWhole(response, type, 0)) {
                observer.OnMPLogin(response);
            }
        }
        return;
    // Only the presence of the status word is checked; its value is ignored and an awaited request
    // stays awaited.
    case 10: {
        int status = 0;
        if (response.getInt(status) == 0) {
            XP_API_LOG("%s", kMissing);
            m_lastResult = kErrorMissingStatus;
            observer.OnMPNetworkError(kErrorMissingStatus);
        }
        return;
    }
    case 12:
        if (Accept(5)) {
            m_state = 3;
            m_isMaster = true;
            if (StatusIsSuccess(response, kMissing)) {
                observer.OnMPCreateLobby(response);
            }
        }
        return;
    case 16:
        // State and role change only after all checks pass, so a refused join leaves both as they
        // were.
        if (Accept(14) && StatusIsSuccess(response, kMissing) && RecordsAreWhole(response, type, 0)) {
            m_state = 3;
            m_isMaster = false;
            observer.OnMPJoinLobby(response);
        }
        return;
    case 20:
        if (Accept(3) && StatusIsSuccess(response, kMissing)) {
            m_state = 2;
            observer.OnMPLeaveLobby();
        }
        return;
    case 23:
        if (Accept(13) && StatusIsSuccess(response, kMissing)) {
            observer.OnMPLobbyInfo(response);
        }
        return;
    case 25:
        if (Accept(6) && StatusIsSuccess(response, kMissing)) {
            observer.OnMPKickOut();
        }
        return;
    case 34: case 37: case 40: {
        // Game parameters (34), user parameters (37) and player status (40) share one callback,
        // which tells them apart by the type.
        const int32_t awaited = type == 34 ? 8 : (type == 37 ? 7 : 4);
        if (Accept(awaited) && StatusIsSuccess(response, kMissing)) {
            observer.OnMPRequestDone(type);
        }
        return;
    }
    case 43:
        if (Accept(9) && StatusIsSuccess(response, "Msg error\n")) {
            m_state = 5;
            observer.OnMPLaunchLobbyGame(response);
        }
        return;
    case 46:
        if (Accept(15) && StatusIsSuccess(response, "Msg error\n")) {
            observer.OnMPRejoinLobby(response, 0);
        }
        return;
    // An auto-match sets no awaited code, so m_autoMatchPending is the gate. The flag stays set,
    // which lets an interim 16433 be followed by a later final result; both go to
    // OnMPAutoMatchResult rather than to the error callback.
    case 57: {
        if (!m_autoMatchPending) {
            return;
        }
        int status = 0;
        response.getInt(status);
        if (status != 0 && status != kAutoMatchStillMatching) {
            RefuseResponse(response, status);
            return;
        }
        m_lastResult = 0;
        m_state = 3;
        observer.OnMPAutoMatchResult(status);
        return;
    }
    case 75:
        if (Accept(17) && StatusIsSuccess(response, kMissing)) {
            observer.OnMPCancelAutoMatch();
        }
        return;
    case 102:
        if (Accept(2) && StatusIsSuccess(response, kMissing)) {
            observer.OnMPPlayerCounter(response);
        }
        return;
    // Handled without Accept: whatever was awaited is cleared, then the status decides. Type 106
    // works the same way, as its request records no code.
    case 104:
        m_lobbyStatus = kNothingAwaited;
        m_waitingForResponse = false;
        if (StatusIsSuccess(response, "Join Predefined Room Error 2\n")) {
            observer.OnMPJoinPredefinedLobby(response);
        }
        return;
    case 106:
        m_lobbyStatus = kNothingAwaited;
        m_waitingForResponse = false;
        if (StatusIsSuccess(response, "Join ranked game get error return\n")) {
            observer.OnMPJoinRankedGame(response);
        }
        return;
    // The status word is not read here, so the observer receives the response with it still
    // unread; type 110 does the same.
    case 108:
        m_lobbyStatus = kNothingAwaited;
        observer.OnMPCreateTeam(response);
        return;
    case 110:
        m_lobbyStatus = kNothingAwaited;
        observer.OnMPJoinTeam(response);
        return;
    case 115:
        observer.OnMPLeaveTeam(response);
        return;
    case 111:
        observer.OnMPTeamMemberJoined(response);
        return;
    case 116:
        observer.OnMPTeamMemberLeft(response);
        return;
    case 117:
        observer.OnMPTeamDisbanded(response);
        return;
    case 119:
        if (StatusIsSuccess(response, "start game as team get error return\n")) {
            // Lets a join response (type 16) that follows pass Accept(14), although this client
            // sent no join itself. Type 122 does the same.
            m_lobbyStatus = 14;
            observer.OnMPStartGameAsTeam();
        }
        return;
    case 121:
        if (StatusIsSuccess(response, "start game as single get error return\n")) {
            observer.OnMPStartGameAsSingle();
        }
        return;
    case 122:
        m_lobbyStatus = 14;
        observer.OnMPTeamLobbyDetails(response);
        return;
    // Pushes answer no request, so they leave the awaited code and its time-out alone and may
    // arrive in the middle of a request.
    case 17: case 18: case 21: case 32: case 35: case 38: case 41: case 47: case 80:
        if (RecordsAreWhole(response, type, 0)) {
            observer.OnMPProcessPushMessages(response, type);
        }
        return;
    case 44:
        // The same state as after this client's own launch request (type 43).
        m_state = 5;
        observer.OnMPProcessPushMessages(response, type);
        return;
    case 50:
        if (RecordsAreWhole(response, type, 0)) {
            m_lastResult = 0;
            observer.OnMPProcessPushMessages(response, type);
        }
        return;
    case 76:
        // Dropped once the auto-match was cancelled or replaced by a ranked game, both of which
        // clear the flag.
        if (m_autoMatchPending && RecordsAreWhole(response, type, 0)) {
            m_lastResult = 0;
            observer.OnMPProcessPushMessages(response, type);
        }
        return;
    // Known types that need no action; without these cases they would be refused as malformed.
    case 145: case 147: case 148:
        return;
    default:
        // A message the client cannot read is reported, so that the game does not wait on it.
        XP_API_LOG("Received unknow message type.%d", type);
        RefuseResponse(response, kErrorMalformedResponse);
        return;
    }
}

void BKXPlayerMPLobby::StartPing() {
    char field[256] = {};
    XP_API_GET_FIELD(m_lobbyUrl.c_str(), field, kLobbyUrlHostField, '/');
    std::string host = field;
    host = host.substr(0, host.find(':')).substr(0, kPingHostBytes - 1);
    m_ping = std::make_unique<BKXPlayerPing>(host.c_str(), 0);
    m_ping->Start();
}

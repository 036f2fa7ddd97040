/*
 * Sends the screens' requests to the lobby server and keeps the state those screens poll. An
 * operation usually notes what its reply will need, passes BeginRequest, which marks the request
 * running or failed, and then hands the message to the lobby client. Update lets that client read
 * its replies, and the observer callbacks finish the operation. Because those callbacks check the
 * lobby state and SetState wipes the request state, the state has to be set before the operation,
 * not after it.
 */
#include "Multiplayer/CLobbySkin.h"

#include "BKXPlayer/src/Online/XPApi.h"

#include "bkf/DebugOutput.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string_view>

#include <cstdio>

namespace {

// The length goes out as a signed short. Capping it announces a text of 40000 bytes as 32767,
// where a plain cast would give -25536.
short TextLength(const std::string& text) {
    return static_cast<short>(std::min<size_t>(text.size(), 0x7FFF));
}

} // namespace

CLobbySkin::CLobbySkin(std::string serverAddress, std::string credential, int32_t gameId, int32_t secondId,
                       std::string clientVersion)
    : m_serverAddress(std::move(serverAddress)), m_credential(std::move(credential)), m_gameId(gameId),
      m_secondId(secondId), m_clientVersion(std::move(clientVersion)) {}

CLobbySkin::~CLobbySkin() {
    Disconnect();
}

std::string CLobbySkin::VersionToSend() const {
    return m_clientVersion == "0.0.0" ? std::string() : m_clientVersion;
}

// Clearing the request state keeps a screen from taking the previous request's result for one of
// the new state.
void CLobbySkin::SetState(int32_t state, int32_t nextState) {
    m_lobbyState = state;
    m_nextState = nextState;
    m_requestState = kRequestNone;
}

void CLobbySkin::SetLobbyState(int32_t state, int32_t nextState) {
    SetState(state, nextState);
    m_errorId = 0;
}

// Checks just that a lobby client exists, not that it is connected or that an earlier request was
// answered. Many callers update their fields before asking, so those changes stand even when this
// returns false.
bool CLobbySkin::BeginRequest() {
    if (m_mpLobby == nullptr) {
        bkf::Printf("CLobbySkin: no lobby connection for the request");
        m_requestState = kRequestFailed;
        m_errorId = kErrorNetwork;
        return false;
    }
    m_requestState = kRequestRunning;
    return true;
}

// SetUserName cuts the name to 16 bytes first, so a credential taken from it is the cut name. A
// credential that is already there stays, also on a later call with another user name.
void CLobbySkin::Connect(const std::string& serverAddress, const std::string& userName) {
    m_serverAddress = serverAddress;
    SetUserName(userName);
    if (m_credential.empty()) {
        m_credential = m_userName;
    }
    Connect();
}

// A client that already exists is used again with the current user name. The server address counts
// just when a client is created, so changing servers takes a Disconnect first.
void CLobbySkin::Connect() {
    if (m_mpLobby == nullptr) {
        m_mpLobby = std::make_unique<BKXPlayerMPLobby>(this, m_serverAddress.c_str());
    }
    m_mpLobby->setUserName(m_userName.c_str());
    m_mpLobby->mpSendEstablishConnection();
}

void CLobbySkin::Disconnect() {
    if (m_mpLobby != nullptr) {
        m_mpLobby->mpCloseConnection();
        m_mpLobby.reset();
    }
}

void CLobbySkin::Update() {
    if (m_mpLobby == nullptr || m_lobbyState == kStateIdle) {
        return;
    }
    // Pushes arrive between requests too, so the client reads every frame.
    m_mpLobby->mpUpdate();
    // A launch time of 0 means no launch is being waited for. Replies are read first, so one that
    // ends the wait in this frame beats the time-out; at 30000 ms the wait goes on, at 30001 it
    // fails.
    if (m_launchTime != 0 && XP_API_GET_TIME_MS() - m_launchTime >= kLaunchTimeoutMs) {
        bkf::Printf("CLobbySkin: the game server was not announced in time");
        // Without this the failure could come back on the next frame, even after AcknowledgeError
        // had cleared it.
        m_launchTime = 0;
        m_errorId = kErrorLaunchFailed;
        m_requestState = kRequestFailed;
    }
}

void CLobbySkin::Login(bool flag) {
    if (BeginRequest()) {
        m_mpLobby->mpSendLobbyLogin(m_gameId, m_credential.c_str(), TextLength(m_credential), flag ? 1 : 0,
                                    VersionToSend());
    }
}

void CLobbySkin::LoginWithGameCenter(bool /*flag*/) {
    bkf::Printf("CLobbySkin: no game-centre service on this platform, login refused");
    m_requestState = kRequestFailed;
    m_errorId = kErrorNetwork;
}

// OnMPDisconnected finishes the logout, but only in kStateLoggingOut, so that state has to be set
// first.
void CLobbySkin::Logout() {
    if (BeginRequest()) {
        m_mpLobby->mpSendDisconnect();
    }
}

void CLobbySkin::GetPlayerCounter() {
    if (BeginRequest()) {
        m_mpLobby->mpSendGetPlayerCounter();
    }
}

// Also empties the name and parameter copies and the room kind, so a caller that needs them sets
// them after this call. The current room falls back to its defaults, such as id -1 and 12 players;
// keepSelf only names it after the user.
void CLobbySkin::ResetRoom(bool keepSelf) {
    m_rooms.clear();
    m_players.clear();
    m_waiting.clear();
    m_roomNameCopy.clear();
    m_parameterCopy.clear();
    m_roomKind = 0;
    m_launch = {};
    m_currentRoom = {};
    if (keepSelf) {
        m_currentRoom.name = m_userName;
    }
}

// The options and the player limit are taken from the current room, so it must be filled
// beforehand. The two copies are kept because OnMPCreateLobby takes nothing from the reply and
// completes the room from them.
void CLobbySkin::CreateRoom(const std::string& roomName, const std::string& parameters) {
    m_roomNameCopy = roomName;
    m_parameterCopy = parameters;
    if (BeginRequest()) {
        m_mpLobby->mpSendCreateLobby(m_userName.c_str(), m_currentRoom.option1, m_currentRoom.option2,
                                     m_currentRoom.maxPlayers, roomName.c_str(), TextLength(roomName),
                                     parameters.c_str(), TextLength(parameters), m_gameParameterQuery.get(),
                                     VersionToSend());
    }
}

// This room is not picked from the fetched list, so its record starts from the defaults and has id
// -1, with just the name and the limit known.
void CLobbySkin::JoinPredefinedRoom(const std::string& name, const std::string& password, uint8_t maxPlayers,
                                    int16_t extra) {
    m_currentRoom = {};
    m_currentRoom.name = name;
    m_currentRoom.maxPlayers = maxPlayers;
    if (BeginRequest()) {
        m_mpLobby->mpSendJoinPredefinedLobby(name.c_str(), TextLength(name), password.c_str(), TextLength(password),
                                             extra, {});
    }
}

// The text waits in m_parameterCopy until OnMPRequestDone puts it into the player's own entry.
// SetGameParameter uses the same copy, so one request should be answered before the other starts.
void CLobbySkin::SetUserParameter(const std::string& text) {
    m_parameterCopy = text;
    if (BeginRequest()) {
        m_mpLobby->mpSendSetUserParameter(text.c_str(), TextLength(text));
    }
}

// Unlike the user's parameter, the room's text changes here at once, before the server has
// confirmed it.
void CLobbySkin::SetGameParameter(const std::string& text) {
    m_currentRoom.settings = text;
    m_parameterCopy = text;
    if (BeginRequest()) {
        m_mpLobby->mpSendSetGameParameter(text.c_str(), TextLength(text), m_gameParameterQuery.get());
    }
}

// Moves the player's own entry from status 2 to 3 and no other way. With the entry absent or in
// another status nothing is sent and the request state stays as it was. The local status changes
// later, in OnMPRequestDone.
void CLobbySkin::SetPlayerStatus() {
    for (const SPlayer& player : m_players) {
        if (player.name == m_userName && player.status == 2 && BeginRequest()) {
            m_mpLobby->mpSendSetPlayerStatus(3);
            return;
        }
    }
}

void CLobbySkin::LeaveRoom() {
    ResetRoom(false);
    if (BeginRequest()) {
        m_mpLobby->mpSendLeaveLobby();
    }
}

void CLobbySkin::LeaveRoomAndWait() {
    // The state comes first: after LeaveRoom it would wipe the running or failed mark, and
    // OnMPLeaveLobby ignores a reply outside kStateLeavingRoom.
    SetState(kStateLeavingRoom, kStateInLobby);
    LeaveRoom();
}

void CLobbySkin::FindRoomOfPlayer(const std::string& name) {
    ResetRoom(false);
    if (BeginRequest()) {
        m_mpLobby->mpSendGetLobbyForName(name.c_str(), 1, 1);
    }
}

// The old list goes before the request, so a failed one leaves an empty list. The reply is taken
// only in one of the three kStateRoomList states A to C, and it replaces the list that GetRoomInfo
// and JoinRoom index.
void CLobbySkin::GetRoomList() {
    ResetRoom(false);
    if (BeginRequest()) {
        m_mpLobby->mpSendGetLobbyList(m_secondId, m_listStart, static_cast<int>(kRoomListSize),
                                      m_gameParameterQuery.get(), 1, 2, 1);
    }
}

void CLobbySkin::GetFriendsRooms(const std::string& friendList) {
    ResetRoom(false);
    if (BeginRequest()) {
        m_mpLobby->mpSendGetLobbyForName(m_secondId, m_listStart, static_cast<unsigned char>(kRoomListSize),
                                         friendList.c_str(), static_cast<int>(friendList.size()),
                                         m_gameParameterQuery.get(), 1, 2, 1);
    }
}

// An index outside the list fails the request but leaves the error id alone. The list entry
// becomes the current room before sending, because OnMPLobbyInfo takes the id from there.
void CLobbySkin::GetRoomInfo(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_rooms.size()) {
        bkf::Printf("CLobbySkin::GetRoomInfo: no room %d in a list of %zu", index, m_rooms.size());
        m_requestState = kRequestFailed;
        return;
    }
    m_currentRoom = m_rooms[static_cast<size_t>(index)];
    if (BeginRequest()) {
        m_mpLobby->mpSendGetLobbyInfo(m_currentRoom.id, 1);
    }
}

void CLobbySkin::JoinRoom(int index, const std::string& playerLine) {
    if (index < 0 || static_cast<size_t>(index) >= m_rooms.size()) {
        bkf::Printf("CLobbySkin::JoinRoom: no room %d in a list of %zu", index, m_rooms.size());
        m_requestState = kRequestFailed;
        return;
    }
    // OnMPJoinLobby reads just the players from its reply, so the room's name, limit and settings
    // have to come from the list entry.
    m_currentRoom = m_rooms[static_cast<size_t>(index)];
    if (BeginRequest()) {
        m_mpLobby->mpSendJoinLobby(m_currentRoom.id, 0, playerLine.c_str(), static_cast<int>(playerLine.size()));
    }
}

// After a match this sets the rejoining state by itself; otherwise the caller must have set it, or
// OnMPRejoinLobby drops the reply. The id of the current room must still be the one that was
// played in.
void CLobbySkin::Rejoin() {
    if (m_returningFromGame) {
        m_lobbyState = kStateRejoining;
        m_nextState = kStateIdle;
    }
    if (BeginRequest()) {
        m_mpLobby->mpSendRejoinLobby(m_currentRoom.id);
    }
}

// The reply handler is given no name, so the target is kept for OnMPKickOut to remove. It is cut
// to the same 16 bytes as the user name.
void CLobbySkin::KickOut(const std::string& name) {
    m_kickTarget = name.substr(0, 16);
    if (BeginRequest()) {
        m_mpLobby->mpSendKickOut(m_kickTarget.c_str());
    }
}

void CLobbySkin::LaunchGame() {
    if (BeginRequest()) {
        m_mpLobby->mpSendLaunchLobbyGame();
    }
}

void CLobbySkin::JoinRankedGame(const std::string& name, const std::string& parameters, int kind) {
    m_currentRoom = {};
    m_currentRoom.name = name;
    // Kind 1 gives a limit of 2 players, another kind such as 2 gives 4. The id stays -1 until
    // OnMPJoinRankedGame reads one.
    m_currentRoom.maxPlayers = kind == 1 ? 2 : 4;
    if (BeginRequest()) {
        m_mpLobby->mpSendJoinRankedGameRequest(name.c_str(), TextLength(name), parameters.c_str(),
                                               TextLength(parameters), static_cast<unsigned short>(kind));
    }
}

void CLobbySkin::AutoMatch(const std::string& name, const std::string& parameters, int32_t a, int32_t b, int16_t c) {
    ResetRoom(false);
    // Set after ResetRoom, which zeroes it. The flag makes ReturnFromGame leave the room instead
    // of rejoining it.
    m_roomKind = kRoomAutoMatch;
    m_currentRoom.name = name;
    if (BeginRequest()) {
        m_mpLobby->mpSendAutoMatchRequest(name.c_str(), TextLength(name), parameters.c_str(), TextLength(parameters), a,
                                          b, c);
    }
}

void CLobbySkin::CancelAutoMatch() {
    if (BeginRequest()) {
        m_mpLobby->mpSendCancelAutoMatchRequest();
    }
}

void CLobbySkin::CreateTeam(const std::string& name, const std::string& parameters) {
    // OnMPCreateLobby and OnMPJoinLobby keep this flag instead of putting in their own kind, and
    // AddSelf then places the player in team 0.
    m_roomKind = kRoomTeamPlay;
    if (BeginRequest()) {
        m_mpLobby->mpSendCreateTeam(m_gameId, m_clientVersion, name.c_str(), TextLength(name), parameters.c_str(),
                                    TextLength(parameters));
    }
}

// The parameters sent are the last ones kept by CreateRoom, SetUserParameter or SetGameParameter;
// after a ResetRoom they are empty.
void CLobbySkin::JoinTeam(const std::string& teamName) {
    m_roomKind = kRoomTeamPlay;
    if (BeginRequest()) {
        m_mpLobby->mpSendJoinTeam(teamName.c_str(), m_parameterCopy.c_str(), TextLength(m_parameterCopy));
    }
}

// Does not pass through BeginRequest, so the request state keeps its value, and without a client
// the state changes but nothing is sent.
void CLobbySkin::LeaveTeam() {
    m_lobbyState = kStateLeavingTeam;
    m_nextState = kStateInLobby;
    if (m_mpLobby != nullptr) {
        m_mpLobby->mpSendLeaveTeam();
    }
}

void CLobbySkin::ReturnFromGame() {
    m_returningFromGame = true;
    // OnMPRejoinLobby keeps the held address when the reply brings an empty one, so the finished
    // match's server has to be forgotten here.
    m_launch = {};
    // The four flags add up to 60. A kind of 1 (master) or 2 (joined) shares no bit with that and
    // goes on to Rejoin.
    if ((m_roomKind & (kRoomAutoMatch | kRoomRanked | kRoomRankedRoom | kRoomTeamPlay)) != 0) {
        SetState(kStateLeavingRoom, kStateInLobby);
        LeaveRoom();
        return;
    }
    Rejoin();
}

// Severity 2 starts a leave request and ignores the disconnect flag. Otherwise the next state
// becomes the current one and idle the next: in state 13 with next state 3, severity 3 leads to
// state 3. Severity 1 forces idle, and going idle closes the connection whatever the flag says.
void CLobbySkin::AcknowledgeError(bool disconnect) {
    const int32_t severity = GetErrorSeverity();
    if (severity == 2) {
        m_errorId = 0;
        SetState(kStateLeavingRoom, kStateInLobby);
        LeaveRoom();
        return;
    }
    if (severity == 1) {
        m_nextState = kStateIdle;
        m_roomKind = 0;
    }
    if (disconnect || m_nextState == kStateIdle) {
        Disconnect();
    }
    m_errorId = 0;
    m_lobbyState = m_nextState;
    m_nextState = kStateIdle;
    m_requestState = kRequestNone;
}

// The two outputs are written only when both checks pass. inet_pton takes dotted IPv4 text, so a
// host name is refused.
bool CLobbySkin::GetGameServer(std::string& address, std::string& port) const {
    in_addr parsed{};
    if (m_launch.address.empty() || inet_pton(AF_INET, m_launch.address.c_str(), &parsed) != 1) {
        bkf::Printf("CLobbySkin: the game server address \"%.128s\" is no IPv4 address", m_launch.address.c_str());
        return false;
    }
    if (m_launch.port == 0) {
        bkf::Printf("CLobbySkin: the game server has no port");
        return false;
    }
    // The highest port, 65535, needs five digits and the terminator, which fits in eight.
    char portText[8] = {};
    XP_API_ITOA(m_launch.port, portText, 10);
    address = m_launch.address;
    port = portText;
    return true;
}

// Keeps the first eleven fields of the room's settings and replaces what follows with the levels,
// in the order of m_players. With levels 5 and 7, "1|2|3|4|5|6|7|8|9|10|11|3^4" becomes
// "1|2|3|4|5|6|7|8|9|10|11|5^7".
void CLobbySkin::PublishPlayerLevels() {
    // Each field must end with a bar, so ten bars give an empty result and nothing is published.
    // The views point into the current room's settings and must not be used once SetGameParameter
    // replaces that text.
    const std::vector<std::string_view> fields = [&] {
        std::vector<std::string_view> out;
        std::string_view rest(m_currentRoom.settings);
        for (int i = 0; i < 11; ++i) {
            const size_t bar = rest.find('|');
            if (bar == std::string_view::npos) {
                return std::vector<std::string_view>{};
            }
            out.push_back(rest.substr(0, bar));
            rest.remove_prefix(bar + 1);
        }
        return out;
    }();
    if (fields.size() != 11) {
        bkf::Printf("CLobbySkin::PublishPlayerLevels: the room parameters hold no eleven numbers");
        return;
    }
    std::string text;
    for (const std::string_view field : fields) {
        // The copy into a string is needed because a view into the settings has no terminator
        // after its field.
        text += std::to_string(XP_API_ATOI(std::string(field).c_str()));
        text += '|';
    }
    std::string levels;
    for (size_t i = 0; i < m_players.size(); ++i) {
        const int32_t experience = XP_API_ATOI(m_players[i].parameters.c_str());
        const int32_t level = m_levelOf ? m_levelOf(experience) : 0;
        levels += (i == 0 ? "" : "^") + std::to_string(level);
    }
    text += levels;
    // OnMPRequestDone accepts the confirmation in this state, and setting it after the request
    // would wipe the running mark.
    SetState(kStateSettingGameParameter, kStateInLobby);
    SetGameParameter(text);
}

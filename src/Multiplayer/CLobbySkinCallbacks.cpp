/*
 * Turns the lobby server's replies into the state, rooms and players that the screens poll. Apart
 * from the two error callbacks, each callback first checks the lobby state, so a late reply to an
 * abandoned operation changes nothing. Replies with content are read through a LobbyReplyReader
 * into plain records, which RoomOf and PlayerOf convert, and AddPlayer sorts players into the
 * playing or the waiting list. The outcome goes into the request state, while entering a room goes
 * through SetState, which resets it to none.
 */
#include "Multiplayer/CLobbySkin.h"

#include "BKXPlayer/src/Online/DataPacket.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include "bkf/DebugOutput.h"

#include <algorithm>

namespace {

// The same length to which SetUserName and KickOut cut names, since player entries are found by
// comparing whole names.
constexpr size_t kNameChars = 16;

bool IsNameLength(const std::string& name) {
    return !name.empty() && name.size() <= kNameChars;
}

} // namespace

// The isPublic field is not filled from the record and keeps its default, true.
CLobbySkin::SRoom CLobbySkin::RoomOf(const LobbyRoom& room) {
    SRoom out;
    out.id = room.id;
    out.name = room.name;
    out.master = room.master;
    out.maxPlayers = room.maxPlayers;
    out.inGame = room.inGame;
    out.option1 = room.option1;
    out.option2 = room.option2;
    out.value1 = room.value1;
    out.value2 = room.value2;
    out.settings = room.parameters;
    out.extra = room.extra;
    return out;
}

CLobbySkin::SPlayer CLobbySkin::PlayerOf(const LobbyPlayer& player) {
    SPlayer out;
    out.name = player.name;
    out.secondName = player.secondName;
    out.status = player.status;
    out.parameters = player.parameters;
    out.team = player.team;
    return out;
}

// Status 4 puts a player in the waiting list, where an entry of the same name is replaced and
// moves to the end. In the playing list a known player is replaced in place, which keeps the order
// PublishPlayerLevels relies on. A new player beyond the twelfth is dropped without a message.
void CLobbySkin::AddPlayer(const SPlayer& player) {
    if (player.status == 4) {
        std::erase_if(m_waiting, [&](const SPlayer& waiting) { return waiting.name == player.name; });
        m_waiting.push_back(player);
        return;
    }
    const auto known = std::find_if(m_players.begin(), m_players.end(),
                                    [&](const SPlayer& present) { return present.name == player.name; });
    if (known != m_players.end()) {
        *known = player;
    } else if (m_players.size() < kMaxPlayers) {
        m_players.push_back(player);
    }
}

bool CLobbySkin::RemovePlayer(const std::string& name) {
    const auto matches = [&](const SPlayer& player) { return player.name == name; };
    // The sum makes both erasures run; a logical or would stop after a hit in the waiting list and
    // leave an entry of that name among the players.
    return std::erase_if(m_waiting, matches) + std::erase_if(m_players, matches) > 0;
}

// Copies the parameter copy and looks at the room kind, so both must be settled before the call.
// Outside team play the team stays at its default, 255.
void CLobbySkin::AddSelf(int32_t status) {
    SPlayer self;
    self.name = m_userName;
    self.secondName = m_secondName;
    self.status = status;
    self.parameters = m_parameterCopy;
    if ((m_roomKind & kRoomTeamPlay) != 0) {
        self.team = 0;
    }
    AddPlayer(self);
}

void CLobbySkin::ReadPlayers(DataPacketLobby& response) {
    LobbyReplyReader reader(response);
    std::vector<LobbyPlayer> players;
    // The list is read into a local first, so one that does not fit leaves the present players
    // untouched.
    if (!reader.ReadPlayerList(players)) {
        bkf::Printf("CLobbySkin: a player list that does not fit its reply");
        return;
    }
    m_players.clear();
    m_waiting.clear();
    for (const LobbyPlayer& player : players) {
        AddPlayer(PlayerOf(player));
    }
}

void CLobbySkin::OnMPNetworkError(int code) {
    bkf::Printf("CLobbySkin::OnMPNetworkError m_OnlineSubState = %d", m_requestState);
    bkf::Printf("CLobbySkin::OnMPNetworkError m_LobbyState = %d", m_lobbyState);
    bkf::Printf("CLobbySkin::OnMPNetworkError m_errorID = %d", m_errorId);
    // The match is starting or running on the game server: the lobby is not needed now.
    if (m_lobbyState == kStateLaunched || (m_lobbyState == kStateLaunching && m_requestState == kRequestSucceeded)) {
        return;
    }
    m_requestState = kRequestFailed;
    // Being logged in elsewhere explains the loss of the connection better than the code that
    // comes with it, so 16464 is not overwritten by, say, -2.
    if (m_errorId != kErrorLoggedInElsewhere) {
        m_errorId = code;
    }
    // The client is closed but not destroyed, so BeginRequest would still pass; Disconnect is what
    // removes it.
    if (m_mpLobby != nullptr) {
        m_mpLobby->mpCloseConnection();
    }
}

// Acts in any lobby state and leaves that state alone. AcknowledgeError later uses the error to
// decide where the player goes.
void CLobbySkin::OnMPRequestError(const char* /*text*/, int code) {
    // The reply's text is the lobby's own and is not logged.
    bkf::Printf("[lobby] reply refused, error %d", code);
    m_requestState = kRequestFailed;
    m_errorId = code;
}

void CLobbySkin::OnMPConnected() {
    if (m_lobbyState != kStateConnecting) {
        return;
    }
    // Set before the login, which marks the request running. With idle as the next state,
    // acknowledging a failed login normally closes the connection.
    SetState(kStateLoggingIn, kStateIdle);
    if (m_loginKind == 1) {
        LoginWithGameCenter(false);
    } else {
        Login(false);
    }
}

// Completes Logout. A disconnection in another state is not handled here. Request state 2 stays in
// place next to the idle state, so the screen can still see that the logout succeeded.
void CLobbySkin::OnMPDisconnected() {
    if (m_lobbyState != kStateLoggingOut) {
        return;
    }
    m_requestState = kRequestSucceeded;
    Disconnect();
    m_lobbyState = kStateIdle;
    m_nextState = kStateIdle;
    m_roomKind = 0;
}

void CLobbySkin::OnMPLogin(DataPacketLobby& response) {
    if (m_lobbyState != kStateLoggingIn) {
        return;
    }
    LobbyReplyReader reader(response);
    std::string userName;
    std::string secondName;
    // Both names are checked before either is stored, so a bad reply keeps the old user name. The
    // stored name matters later, as the player's own entry is found by it.
    if (!reader.ReadLoginNames(userName, secondName) || !IsNameLength(userName) || !IsNameLength(secondName)) {
        bkf::Printf("CLobbySkin: a login reply without names of 1 to 16 characters");
        m_requestState = kRequestFailed;
        return;
    }
    m_userName = userName;
    m_secondName = secondName;
    m_requestState = kRequestSucceeded;
}

// The room is completed from what CreateRoom kept. Without the team flag the kind is replaced, not
// added to, so flags of an earlier match vanish. AddSelf comes after the kind is settled, and its
// status 2 is the one SetPlayerStatus can raise to 3.
void CLobbySkin::OnMPCreateLobby(DataPacketLobby& /*response*/) {
    if (m_lobbyState != kStateCreatingRoom) {
        return;
    }
    SetState(kStateInRoom, kStateInLobby);
    if ((m_roomKind & kRoomTeamPlay) == 0) {
        m_roomKind = kRoomMaster;
    }
    m_currentRoom.name = m_roomNameCopy;
    m_currentRoom.master = m_userName;
    m_currentRoom.settings = m_parameterCopy;
    AddSelf(2);
}

void CLobbySkin::OnMPLobbyList(DataPacketLobby& response, int listKind) {
    // The range test relies on the three list states being numbered in a row, 5 to 7.
    if (m_lobbyState < kStateRoomListA || m_lobbyState > kStateRoomListC) {
        return;
    }
    m_requestState = kRequestSucceeded;
    LobbyReplyReader reader(response);
    std::vector<LobbyRoom> rooms;
    if (!reader.ReadRoomList(rooms, listKind)) {
        bkf::Printf("CLobbySkin: a room list that does not fit its reply");
        m_requestState = kRequestFailed;
        return;
    }
    m_rooms.clear();
    for (size_t i = 0; i < rooms.size() && i < kRoomListSize; ++i) {
        m_rooms.push_back(RoomOf(rooms[i]));
    }
    bkf::Printf("[lobby] rooms %zu", m_rooms.size());
    // With login kind 0 even an empty list counts as received. With another kind an empty list
    // stays in its list state, for example 5, with request state 2.
    if (m_loginKind == 0 || !m_rooms.empty()) {
        m_lobbyState = kStateRoomListReceived;
    }
}

void CLobbySkin::OnMPJoinLobby(DataPacketLobby& response) {
    if (m_lobbyState != kStateJoiningRoom) {
        return;
    }
    SetState(kStateInRoom, kStateInLobby);
    bkf::Printf("[lobby] joined %d", static_cast<int>(m_currentRoom.id));
    // A team member keeps the team flag; for others the kind becomes just kRoomJoined, which
    // ReturnFromGame answers with a rejoin.
    if ((m_roomKind & kRoomTeamPlay) == 0) {
        m_roomKind = kRoomJoined;
    }
    ReadPlayers(response);
}

void CLobbySkin::OnMPLeaveLobby() {
    if (m_lobbyState != kStateLeavingRoom) {
        return;
    }
    m_requestState = kRequestSucceeded;
    if ((m_roomKind & kRoomTeamPlay) != 0) {
        LeaveTeam();
    }
    m_roomKind = 0;
}

void CLobbySkin::OnMPKickOut() {
    if (m_lobbyState != kStateKicking) {
        return;
    }
    // Back in the room with a fresh request state, so success shows as the state change and not as
    // request state 2.
    SetState(kStateInRoom, kStateInLobby);
    RemovePlayer(m_kickTarget);
}

void CLobbySkin::OnMPLaunchLobbyGame(DataPacketLobby& /*response*/) {
    if (m_lobbyState != kStateLaunching) {
        return;
    }
    // The reply only starts the wait; Update fails the launch if nothing stops this clock in time.
    // The launching state with request state 2 is also the pair in which OnMPNetworkError ignores
    // a lost connection.
    m_launchTime = XP_API_GET_TIME_MS();
    m_requestState = kRequestSucceeded;
}

// One callback confirms three operations, and the lobby state, 14 to 16, tells which one. Room
// settings go to the current room, the other two to the player's own entry. In state 16 the status
// becomes 3 only for response type 40, though another type still counts as success.
void CLobbySkin::OnMPRequestDone(int responseType) {
    if (m_lobbyState < kStateSettingGameParameter || m_lobbyState > kStateSettingPlayerStatus) {
        return;
    }
    m_requestState = kRequestSucceeded;
    if (m_lobbyState == kStateSettingGameParameter) {
        m_currentRoom.settings = m_parameterCopy;
        return;
    }
    for (SPlayer& player : m_players) {
        if (player.name != m_userName) {
            continue;
        }
        if (m_lobbyState == kStateSettingUserParameter) {
            player.parameters = m_parameterCopy;
        } else if (responseType == 40) {
            player.status = 3;
            bkf::Printf("[lobby] ready in %d", static_cast<int>(m_currentRoom.id));
        }
    }
}

// Restores the room after a match and, when that room is in a game again, leads on to its launch.
// The fields are read in the order of the reply, and the player list follows them in the same
// reader, so no read can be moved or left out.
void CLobbySkin::OnMPRejoinLobby(DataPacketLobby& response, int /*unused*/) {
    if (m_lobbyState != kStateRejoining) {
        return;
    }
    SetState(kStateInRoom, kStateIdle);
    LobbyReplyReader reader(response);
    std::string name;
    uint8_t option1 = 0;
    uint8_t option2 = 0;
    uint8_t maxPlayers = 0;
    std::string parameters;
    uint8_t inGame = 0;
    LobbyGameServer server;
    std::string address;
    // Reading stops at the first field that does not fit. The values are still in locals then, so
    // the current room keeps its old data, and m_returningFromGame stays set, which lets another
    // Rejoin set its state again.
    if (!reader.ReadText(name) || !reader.ReadByte(option1) || !reader.ReadByte(option2) ||
        !reader.ReadByte(maxPlayers) || !reader.ReadText(parameters) || !reader.ReadByte(inGame) ||
        !reader.ReadText(address) || !reader.ReadShort(server.port1) || !reader.ReadShort(server.port2)) {
        bkf::Printf("CLobbySkin: a rejoin reply that does not fit its bytes");
        m_requestState = kRequestFailed;
        return;
    }
    m_currentRoom.name = name;
    m_currentRoom.option1 = option1;
    m_currentRoom.option2 = option2;
    m_currentRoom.maxPlayers = maxPlayers;
    m_currentRoom.settings = parameters;
    m_currentRoom.inGame = inGame != 0;
    // An empty address leaves the held one in place, while the ports are replaced in either case.
    if (!address.empty()) {
        m_launch.address = address;
    }
    m_launch.port = server.port1;
    m_launch.port2 = server.port2;
    if (m_currentRoom.inGame) {
        // The clock covers a game whose server is not yet known: with both ports 0 the state stays
        // launching and Update may time it out. With an address and a port the state goes straight
        // to launched and the clock is stopped.
        m_launchTime = XP_API_GET_TIME_MS();
        m_lobbyState = kStateLaunching;
        m_nextState = kStateInLobby;
        m_requestState = kRequestSucceeded;
        if (!m_launch.address.empty() && (m_launch.port != 0 || m_launch.port2 != 0)) {
            SetState(kStateLaunched, kStateInRoom);
            m_launchTime = 0;
        }
    }
    // Unlike in ReadPlayers, the lists are emptied before reading, so an unreadable list leaves
    // them empty while the rejoin still counts.
    m_players.clear();
    m_waiting.clear();
    std::vector<LobbyPlayer> players;
    if (reader.ReadPlayerList(players)) {
        for (const LobbyPlayer& player : players) {
            AddPlayer(PlayerOf(player));
        }
    }
    m_returningFromGame = false;
}

void CLobbySkin::OnMPLobbyInfo(DataPacketLobby& response) {
    if (m_lobbyState != kStateRoomInfo) {
        return;
    }
    m_requestState = kRequestSucceeded;
    LobbyReplyReader reader(response);
    LobbyRoom room;
    if (!reader.ReadRoomInformation(room)) {
        bkf::Printf("CLobbySkin: a room information reply that does not fit its bytes");
        m_requestState = kRequestFailed;
        return;
    }
    // The reply carries no id: the room asked about keeps its own.
    room.id = m_currentRoom.id;
    // Replaces the whole record that GetRoomInfo had copied from the list, which is why the id had
    // to be carried over first.
    m_currentRoom = RoomOf(room);
    std::vector<LobbyPlayer> players;
    m_players.clear();
    m_waiting.clear();
    if (reader.ReadPlayerList(players)) {
        for (const LobbyPlayer& player : players) {
            AddPlayer(PlayerOf(player));
        }
    }
}

void CLobbySkin::OnMPAutoMatchResult(int result) {
    if (m_lobbyState != kStateAutoMatch) {
        return;
    }
    // Code 16433 is no failure here: the result becomes 1 and the request keeps running. Code 0
    // ends it with result 2, and another code changes nothing.
    if (result == kErrorMatching) {
        m_autoMatchResult = 1;
    } else if (result == 0) {
        m_requestState = kRequestSucceeded;
        m_autoMatchResult = 2;
    }
}

void CLobbySkin::OnMPCancelAutoMatch() {
    if (m_lobbyState == kStateCancellingAutoMatch) {
        m_requestState = kRequestSucceeded;
    }
}

void CLobbySkin::OnMPPlayerCounter(DataPacketLobby& response) {
    if (m_lobbyState != kStateCounters) {
        return;
    }
    m_requestState = kRequestSucceeded;
    LobbyReplyReader reader(response);
    // The counters are read straight into the array, so when a reply ends after two, those two are
    // already new, and the request still counts as succeeded.
    for (int32_t& counter : m_counters) {
        if (!reader.ReadInt(counter)) {
            bkf::Printf("CLobbySkin: a player counter reply of fewer than four counters");
            break;
        }
    }
}

// A ranked game has no stay in the room: the state goes from joining straight to launching, and
// the player is added with status 3, so SetPlayerStatus has nothing left to send. The ranked kind
// makes ReturnFromGame leave the room afterwards.
void CLobbySkin::OnMPJoinRankedGame(DataPacketLobby& response) {
    if (m_lobbyState != kStateJoiningRoom) {
        return;
    }
    m_lobbyState = kStateLaunching;
    m_nextState = kStateInLobby;
    m_requestState = kRequestSucceeded;
    m_roomKind = kRoomRanked;
    LobbyReplyReader reader(response);
    int32_t roomId = 0;
    // If no id can be read, the current room keeps the one it had, -1 after JoinRankedGame.
    if (reader.ReadInt(roomId)) {
        m_currentRoom.id = roomId;
    }
    AddSelf(3);
}

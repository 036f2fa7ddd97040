/*
 * Applies the messages pushed by the lobby server to the skin's player list, current room, launch
 * data and request states. One dispatcher wraps the packet in a reader and switches on the message
 * type, handing the longer cases to helpers that go on with the same reader. Fields must therefore
 * be read in the order in which the message carries them, even those that are not used. The
 * helpers read into locals first, so a message that does not fit leaves the list and the room as
 * they were.
 */
#include "Multiplayer/CLobbySkin.h"

#include "BKXPlayer/src/Online/DataPacket.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include "bkf/DebugOutput.h"

void CLobbySkin::OnMPProcessPushMessages(DataPacketLobby& response, int messageType) {
    // Set before the switch, so it also records types that are ignored and messages that fail to
    // read.
    m_lastPushType = messageType;
    LobbyReplyReader reader(response);
    switch (messageType) {
    case 17:
    // Both types carry one player record. Type 18 also reports the join, while type 17 makes a
    // room master outside a tournament publish the levels.
    case 18: {
        LobbyPlayer read;
        if (!reader.ReadPlayer(read)) {
            bkf::Printf("OnMPProcessPushMessages: a player record that does not fit its message");
            return;
        }
        const SPlayer player = PlayerOf(read);
        AddPlayer(player);
        if (messageType == 18) {
            OnPlayerJoined(player);
        } else if (m_roomKind == kRoomMaster && m_tournamentId == 0) {
            PublishPlayerLevels();
        }
        return;
    }
    case 21:
    case 32:
        OnPlayerLeft(reader);
        return;
    case 35: {
        std::string settings;
        // Read into a local so that a failed read cannot disturb the settings the room already
        // has.
        if (reader.ReadText(settings)) {
            m_currentRoom.settings = settings;
        }
        return;
    }
    case 38: {
        std::string name;
        std::string secondName;
        std::string parameters;
        // secondName is not used, but it lies between the name and the parameters and has to be
        // read to reach them.
        if (!reader.ReadText(name) || !reader.ReadText(secondName) || !reader.ReadText(parameters)) {
            bkf::Printf("OnMPProcessPushMessages: a player parameter message that does not fit its bytes");
            return;
        }
        // The loop has no early exit: each entry with this name gets the parameters, and an
        // unknown name changes nothing.
        for (SPlayer& player : m_players) {
            if (player.name == name) {
                player.parameters = parameters;
            }
        }
        return;
    }
    case 41:
        OnPlayerStatus(reader);
        return;
    case 44:
        // Starts the launch clock. OnGameServer sets it back to 0 once it has stored an address,
        // whether or not that address proves usable.
        m_launchTime = XP_API_GET_TIME_MS();
        m_lobbyState = kStateLaunching;
        m_nextState = kStateInRoom;
        m_requestState = kRequestSucceeded;
        return;
    case 47:
        OnPlayerUpdate(reader);
        return;
    case 50:
        OnGameServer(reader);
        return;
    case 76: {
        LobbyRoom room;
        // The current room is replaced only after a complete read, and this player is added after
        // the replacement, not to the old room.
        if (reader.ReadRoom(room, 1)) {
            m_currentRoom = RoomOf(room);
            AddSelf(2);
        }
        return;
    }
    case 80: {
        std::string text;
        // The result is not checked: the connection is closed and the request marked failed
        // whatever the text holds.
        reader.ReadText(text);
        if (m_mpLobby != nullptr) {
            m_mpLobby->mpCloseConnection();
        }
        m_errorId = kErrorLoggedInElsewhere;
        m_requestState = kRequestFailed;
        return;
    }
    default:
        return;
    }
}

void CLobbySkin::OnPlayerLeft(LobbyReplyReader& reader) {
    std::string master;
    std::string leaving;
    if (!reader.ReadText(master) || !reader.ReadText(leaving)) {
        bkf::Printf("OnMPProcessPushMessages: a leave message that does not fit its bytes");
        return;
    }
    // The message names the room's master as well as the leaver, so a handover arrives with the
    // departure. If the new master is this user, both the local role and the lobby connection take
    // it on; this happens before the leaver is looked at.
    if (master != m_currentRoom.master) {
        m_currentRoom.master = master;
        if (master == m_userName) {
            m_roomKind = kRoomMaster;
            if (m_mpLobby != nullptr) {
                m_mpLobby->setMaster(true);
            }
        }
    }
    // Someone else left: only the list changes, and the lobby state stays as it is. A name not in
    // the list is just logged.
    if (leaving != m_userName) {
        if (!RemovePlayer(leaving)) {
            bkf::Printf("OnMPProcessPushMessages: no find this player leave or kick out");
        }
        return;
    }
    // This device was kicked.
    ResetRoom(false);
    // Back to the lobby with no follow-up state and no request outstanding.
    m_lobbyState = kStateInLobby;
    m_nextState = kStateIdle;
    m_requestState = kRequestNone;
}

void CLobbySkin::OnPlayerStatus(LobbyReplyReader& reader) {
    std::string name;
    std::string secondName;
    if (!reader.ReadText(name) || !reader.ReadText(secondName)) {
        bkf::Printf("OnMPProcessPushMessages: error get status failed");
        return;
    }
    if (m_players.empty()) {
        bkf::Printf("OnMPProcessPushMessages: error get list failed");
        return;
    }
    SPlayer* found = nullptr;
    for (SPlayer& player : m_players) {
        if (player.name == name) {
            found = &player;
        }
    }
    // The status follows the two names in the message, so it is read only once there is a player
    // to receive it; a failed read keeps the old status.
    if (found == nullptr) {
        bkf::Printf("OnMPProcessPushMessages: no find this player");
        return;
    }
    // The status as the player record carries it, 32 bits.
    int32_t status = 0;
    if (!reader.ReadInt(status)) {
        bkf::Printf("OnMPProcessPushMessages: error get status failed");
        return;
    }
    found->status = status;
}

void CLobbySkin::OnPlayerUpdate(LobbyReplyReader& reader) {
    LobbyPlayer read;
    if (!reader.ReadPlayer(read)) {
        return;
    }
    const SPlayer player = PlayerOf(read);
    // With status 4 the entries of that name are erased and the player goes through AddPlayer;
    // with other statuses the entry is overwritten in place and keeps its position.
    if (player.status == 4) {
        std::erase_if(m_players, [&](const SPlayer& present) { return present.name == player.name; });
        AddPlayer(player);
        return;
    }
    for (SPlayer& present : m_players) {
        if (present.name == player.name) {
            present = player;
            return;
        }
    }
    // An unknown player is appended only while there is room: with maxPlayers 4 and four entries,
    // the update is dropped.
    if (m_players.size() < m_currentRoom.maxPlayers) {
        m_players.push_back(player);
    }
}

void CLobbySkin::OnGameServer(LobbyReplyReader& reader) {
    LobbyGameServer server;
    if (!reader.ReadGameServer(server)) {
        bkf::Printf("GET SERVER IP FAILED");
        return;
    }
    if (server.address.empty()) {
        bkf::Printf("GET SERVER IP FAILED");
    }
    // A server meant for another room fails the launch before anything in m_launch is overwritten.
    if (server.roomId != m_currentRoom.id) {
        bkf::Printf("Room ID Error.");
        m_errorId = kErrorLaunchFailed;
        SetState(kStateJoiningRoom, kStateInLobby);
        m_requestState = kRequestFailed;
        return;
    }
    // At most the first 128 characters of the address are kept.
    m_launch.address = server.address.substr(0, 128);
    m_launch.port = server.port1;
    m_launch.port2 = server.port2;
    std::string address;
    std::string port;
    // The two strings only satisfy the call; here just its success matters.
    if (!GetGameServer(address, port)) {
        // An address the transport cannot reach fails the launch now instead of after the time-out.
        m_launchTime = 0;
        m_errorId = kErrorLaunchFailed;
        m_requestState = kRequestFailed;
        return;
    }
    SetState(kStateLaunched, kStateInLobby);
    m_launchTime = 0;
}

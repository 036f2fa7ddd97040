// The session's life cycle as the front end drives it: hosting, searching, joining, starting, leaving, and the
// removal of devices that leave.
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/MpManager.h"

#include "GameThread/GameTime.h"
#include "vantor/os/Printer.h"

#include <cstring>

namespace {

// The lobby of a client holds at most the 12 players of a game.
constexpr int32_t kClientLobbySize = 12;

} // namespace

int32_t MpManager::CurrentTimeMs() const {
    return GetTimeMs();
}

void MpManager::CreateTransport() {
    // The old transport lets its socket go before the new one binds the service port.
    m_transport.reset();
    m_transport = std::make_unique<Comms>(this);
    // The device goes by the online account's name: the one stored now, else the one stored when a name
    // is sent (a sign-in after the transport was made), else by the sandbox's device name.
    if (const COnlineHub* hub = COnlineHub::Get(); hub != nullptr && !hub->GetUserName().empty()) {
        m_transport->SetLocalDeviceName(hub->GetUserName().c_str());
    }
    // The hub is looked up anew on each call rather than captured, so the transport holds no
    // pointer to it. With no hub the name is empty.
    m_transport->SetAccountNameSource([] {
        const COnlineHub* hub = COnlineHub::Get();
        return hub != nullptr ? hub->GetUserName() : std::string();
    });
}

// Works in a fixed order: reset, new transport, start, then details and lobby list. If the
// transport does not start, the method returns before the phase becomes 1 and the transport object
// stays in place.
bool MpManager::StartServer(bool local, int32_t gameId, int32_t maxPlayers, const uint8_t* gameDetails,
                            int32_t gameLength, const uint8_t* playerDetails, int32_t playerLength,
                            bool deferredJoining) {
    ResetSession();
    // Has to follow ResetSession, which clears it.
    m_deferredJoining = deferredJoining;
    CreateTransport();
    if (!m_transport->StartServer_WiFi(local, gameId, maxPlayers)) {
        vantor::os::Printer::log("MpManager::StartServer transport did not start\n", vantor::ELL_ERROR);
        return false;
    }
    // A null pointer or a length of 0 or less makes an empty range, so the old details are cleared
    // rather than kept.
    m_gameDetails.assign(gameDetails, gameDetails + (gameDetails != nullptr && gameLength > 0 ? gameLength : 0));
    m_playerDetails.assign(playerDetails,
                           playerDetails + (playerDetails != nullptr && playerLength > 0 ? playerLength : 0));
    m_transport->SetGameDetails(m_gameDetails.data(), m_gameDetails.size());
    m_lobbyList.Init(this, std::min(maxPlayers, kMaxPlayers));
    // In a local game the host lists itself as device 0, provided it has player details.
    if (local && !m_playerDetails.empty()) {
        m_lobbyList.AddPlayerToLobbyListHandler(m_transport->GetLocalDeviceName(), m_playerDetails.data(),
                                                static_cast<int32_t>(m_playerDetails.size()), 0);
    }
    m_sessionPhase = 1;
    EmptyGameMessageQueue();
    MpEventLine("session host port %u", static_cast<unsigned>(m_transport->GetBoundPort()));
    return true;
}

// Follows StartServer's order but takes no game details: those come from the game chosen in
// JoinListedGame or from the host's lobby list.
bool MpManager::StartClient(bool local, int32_t gameId, const uint8_t* playerDetails, int32_t playerLength) {
    ResetSession();
    CreateTransport();
    if (!m_transport->StartClient_WiFi(local, gameId)) {
        vantor::os::Printer::log("MpManager::StartClient transport did not start\n", vantor::ELL_ERROR);
        return false;
    }
    m_playerDetails.assign(playerDetails,
                           playerDetails + (playerDetails != nullptr && playerLength > 0 ? playerLength : 0));
    m_transport->SetPlayerDetails(m_playerDetails.data(), m_playerDetails.size());
    m_lobbyList.Init(this, kClientLobbySize);
    m_sessionPhase = 1;
    EmptyGameMessageQueue();
    return true;
}

// While a client searches, its lobby list holds the games found; after a successful connect the
// same list is set up again for the players of the joined game.
bool MpManager::JoinListedGame(int32_t listIndex) {
    const int32_t device = m_lobbyList.GetDeviceIdForListId(listIndex);
    const LobbyListHandler::Entry* game = device >= 0 ? m_lobbyList.GetPlayerForDeviceId(device) : nullptr;
    if (m_transport == nullptr || game == nullptr) {
        return false;
    }
    // Copied out because game points into the lobby list, which Init sets up anew below. The copy
    // reaches m_gameDetails only after the connect succeeds, so a failed join leaves the old
    // details.
    const std::vector<uint8_t> details(game->details.begin(), game->details.begin() + game->detailsLength);
    if (!m_transport->ConnectToServer(device)) {
        return false;
    }
    m_gameDetails = details;
    m_lobbyList.Init(this, kClientLobbySize);
    // The search's datagrams have bound the client's socket by now.
    MpEventLine("session client port %u", static_cast<unsigned>(m_transport->GetBoundPort()));
    return true;
}

// Drops the devices and entries found so far but keeps the transport and the phase, so the same
// session can go on.
void MpManager::ClearLobby() {
    if (m_transport != nullptr) {
        m_transport->ClearDevicesList();
        m_transport->ResetDiscoverCounters();
    }
    m_lobbyList.RemoveAll();
}

// Destroys the transport, where LeaveSession keeps it and clears its device list. The quit goes
// first because MP_SendQuit does nothing without a transport.
void MpManager::EndSession() {
    m_gameDetails.clear();
    m_playerDetails.clear();
    MP_SendQuit();
    m_transport.reset();
    m_sessionPhase = 0;
    EmptyGameMessageQueue();
}

void MpManager::LeaveSession() {
    m_gameDetails.clear();
    m_playerDetails.clear();
    MP_SendQuit();
    if (m_transport != nullptr) {
        m_transport->ClearDevicesList();
    }
    m_sessionPhase = 0;
    EmptyGameMessageQueue();
}

void MpManager::StartGame() {
    AddLocalPlayerDetails();
    if (m_deferredJoining && m_transport != nullptr) {
        // With deferred joining the connected clients are added here. The loop starts at 1 because
        // device 0 is the host.
        for (int32_t device = 1; device < Comms::kMaxDevices; ++device) {
            if (m_transport->IsDeviceConnected(device)) {
                AddJoiningPlayerDetails(device);
            }
        }
    }
    if (m_transport != nullptr) {
        m_transport->SetState(Comms::kStateInGame);
    }
    m_sessionPhase = 2;
}

// To be called repeatedly until it returns true. True has two meanings: with phase 3 the sync is
// done, otherwise the transport or its last connection is gone. Messages are handled first so that
// a state change they bring counts in the same call.
bool MpManager::UpdateClientLoading() {
    ProcessIncomingMessages();
    if (m_transport == nullptr || !m_transport->HasConnectedDevices()) {
        return true;
    }
    if (m_syncState == 4) {
        m_sessionPhase = 3;
        return true;
    }
    if (m_syncState == 0) {
        MP_ClientSendFinishedLoading();
        // Leaving state 0 keeps the finished loading message from being sent again on the next
        // call.
        m_syncState = 3;
    }
    return false;
}

// The phase, lobby list, details and transport are not touched; StartServer and StartClient deal
// with those. With the base at 0, session time equals the device's own clock.
void MpManager::ResetSession() {
    m_myPlayerId = -1;
    m_serverFull = false;
    m_startLoadingReceived = false;
    m_deferredJoining = false;
    m_syncState = 0;
    m_sessionBaseTime = 0;
    m_startTime = 0;
    m_lastProgress = 0;
    m_requestIndex.fill(-1);
    m_lastRequestTime.fill(0);
    m_ready.fill(false);
    m_notices.fill(Notice{});
    m_players.fill(PlayerRecord{});
    m_trafficStats = MpTrafficStats{};
}

// Phase 1 is the lobby, where a device is a list entry; in other phases it may have a player
// record, so the removal goes through the player table.
void MpManager::RemovePlayer(int32_t device) {
    if (device < 0) {
        vantor::os::Printer::log("RemovePlayer deviceId -1!\n", vantor::ELL_WARNING);
        return;
    }
    if (m_sessionPhase == 1) {
        RemoveLobbyDevice(device);
    } else {
        RemoveGameDevice(device);
    }
}

// Call before RemovePlayer, while the record still exists. In the lobby the lookup is skipped,
// which also avoids its not-found warning.
void MpManager::LogPlayerLeaving(int32_t device, const char* reason) const {
    const int32_t index = m_sessionPhase != 1 ? GetPlayerIndexForDevice(device) : -1;
    if (index >= 0) {
        MpEventLine("player %d left (%s)", static_cast<int>(m_players[static_cast<size_t>(index)].playerId), reason);
    }
}

void MpManager::RemoveLobbyDevice(int32_t device) {
    m_lobbyList.RemovePlayerFromLobbyListHandler(device);
    if (m_transport == nullptr) {
        return;
    }
    if (IsServer()) {
        m_transport->ClearDevice(device);
    } else if (device == 0) {
        m_transport->ClearDevice(0);
    }
}

// The host tells the others, drops the player and clears the device. A client drops another
// client's player and leaves the transport alone; when the host itself leaves, it clears device 0
// and, on a local connection, drops the host's player.
void MpManager::RemoveGameDevice(int32_t device) {
    m_ready[Slot(device)] = false;
    m_requestIndex[Slot(device)] = -1;
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "RemovePlayer %d\n", device);
    if (!m_deferredJoining && m_lobbyList.GetPlayersCount() > 0) {
        m_lobbyList.RemovePlayerFromLobbyListHandler(device);
    }
    const int32_t index = GetPlayerIndexForDevice(device);
    const int32_t player = index >= 0 ? m_players[static_cast<size_t>(index)].playerId : -1;
    if (IsServer()) {
        if (player >= 0) {
            MP_SendPlayerQuit(player);
            DropPlayer(player);
        }
        m_transport->ClearDevice(device);
    } else if (device != 0) {
        if (player >= 0) {
            DropPlayer(player);
        }
    } else {
        if (m_transport != nullptr) {
            m_transport->ClearDevice(0);
        }
        if (IsLocalConnection() && player >= 0) {
            DropPlayer(player);
        }
    }
}

void MpManager::AddNotice(const char* name, int32_t kind, int32_t player) {
    // The oldest notice (the empty ones first) makes room for the new one.
    Notice* slot = &m_notices[0];
    // An empty notice (kind -1) wins at once; otherwise the smallest time wins: times 300, 100 and
    // 200 give the second slot.
    for (Notice& notice : m_notices) {
        if (notice.kind == -1) {
            slot = &notice;
            break;
        }
        if (notice.time < slot->time) {
            slot = &notice;
        }
    }
    *slot = Notice{};
    if (name != nullptr) {
        std::strncpy(slot->name, name, sizeof slot->name - 1);
    }
    slot->kind = kind;
    slot->time = CurrentTimeMs();
    slot->player = player;
}

void MpManager::ClearNotice(int32_t index) {
    if (index >= 0 && index < kNoticeCount) {
        m_notices[static_cast<size_t>(index)] = Notice{};
    }
}

/*
 * Hosts a match on the local network, or an online session where the configuration says so, and
 * shows its waiting room. Entering starts the server, but a failure is only remembered, and the
 * first update swaps in the error screen. After that each update redraws mode, level and players,
 * decides whether the start button may be pressed and runs the commands. Starting tells the
 * session first, then clears the stack for the loading screen.
 */
#include "Screens/CWifiHostRoomState.h"

#include "Game/CGame.h"
#include "IO/Network/WLan/LanConfig.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CLoadingState.h"
#include "Screens/WaitingRoomWidgets.h"

#include <string>

namespace {

constexpr int32_t kHostConnectionError = 3;

} // namespace

CWifiHostRoomState::CWifiHostRoomState() : m_table(waiting_room::FindAs<CMenuTable>(kPlayerTable)) {
    waiting_room::SetShown(waiting_room::Find(kStartExtra), false);
    waiting_room::SetVisible(waiting_room::Find(kWaitingText), false);
    waiting_room::SetVisible(waiting_room::Find(kMode7Warning), false);
}

// False when there is no session manager or the server does not start; Enter treats both alike.
bool CWifiHostRoomState::StartServing() {
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr) {
        return false;
    }
    // Session info and player details are built first, because the copies below are read from
    // them.
    multiplayer->BuildSessionInfo();
    multiplayer->CreatePlayerDetails();
    // Copies: the start resets the session's own.
    const std::vector<uint8_t> server = multiplayer->GetGameDetails();
    const std::vector<uint8_t> player = multiplayer->GetPlayerDetails();
    // A bundle whose lan.cfg says so hosts an online session, as a dedicated game server does.
    const bool local = !LoadLanConfig().hostsOnline;
    return multiplayer->StartServer(local, MpManager::kLocalGameId, multiplayer->GetMaxPlayers(), server.data(),
                                    static_cast<int32_t>(server.size()), player.data(),
                                    static_cast<int32_t>(player.size()), multiplayer->IsGameMode7());
}

int CWifiHostRoomState::Enter() {
    CMenuGameState::Enter();
    // The error state replaces this one at its first update, once it stands on the stack.
    m_startFailed = !StartServing();
    return 1;
}

// Works only with locals once the stack is cleared, since this state was on it.
void CWifiHostRoomState::StartMatch() {
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer != nullptr) {
        multiplayer->StartGame();
    }
    CMenuManager* menus = CMenuManager::Get();
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // The level comes from the menus' match selection, so it is read before they are unloaded;
    // without menus it is level 0.
    const int32_t level = menus != nullptr ? menus->GetMatchSelection().mpLevel : 0;
    const std::string levelFile = catalogue != nullptr ? catalogue->GetLevelB(level).file.c_str() : std::string();
    auto* loading = new CLoadingState(levelFile);
    if (menus != nullptr) {
        menus->Unload();
    }
    CStateStack& stack = GetGame()->GetStateStack();
    stack.Clear();
    stack.PushState(loading);
}

void CWifiHostRoomState::Update() {
    CMenuGameState::Update();
    CStateStack& stack = GetGame()->GetStateStack();
    if (m_startFailed) {
        stack.ChangeState(new CConnectionLostState(kHostConnectionError), true);
        return;
    }
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr) {
        return;
    }
    // Read from the session on each update, so the texts follow its current mode and level.
    waiting_room::SetText(kModeText, waiting_room::GameModeName(multiplayer->GetGameMode()));
    waiting_room::SetText(kMapText, waiting_room::LevelName(multiplayer->GetCurrentMap()));
    multiplayer->HandleincomingMessages();
    if (m_table != nullptr) {
        waiting_room::ShowLobbyPlayers(*m_table, multiplayer->GetLobbyList());
    }

    IMenuObject* start = waiting_room::Find(kStartButton);
    if (multiplayer->IsGameMode7()) {
        const Comms* transport = multiplayer->GetComms();
        // Exactly one peer is needed: with none, with two or without a transport, the warning
        // shows and the start button is disabled.
        const bool onePeer = transport != nullptr && transport->GetConnectedDevicesCount() == 1;
        waiting_room::SetVisible(waiting_room::Find(kMode7Warning), !onePeer);
        waiting_room::SetEnabled(start, onePeer);
    } else {
        // Set again in the other modes too, so a warning or a disabled button does not linger
        // after a change of mode.
        waiting_room::SetVisible(waiting_room::Find(kMode7Warning), false);
        waiting_room::SetEnabled(start, true);
    }

    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            // The session is closed before the pop, and the return keeps later commands from
            // running on a state that has left the stack.
            multiplayer->EndSession();
            stack.PopState();
            return;
        }
        if (command == "StartMPLevelServer") {
            StartMatch();
            return;
        }
    }
}

/*
 * Lists the games that a client transport finds on the local network and lets the player join one.
 * The constructor starts the search, so it already runs before Enter is called. Each Update checks
 * the transport, refills the table from the lobby list, derives the Join button from the table's
 * selection and runs the menu commands last. The row number is the only link between the table and
 * the lobby list, so both must keep the same order.
 */
#include "Screens/CWifiServerListState.h"

#include "Game/CGame.h"
#include "GameThread/GameTime.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CWifiClientRoomState.h"
#include "Screens/WaitingRoomWidgets.h"

#include <string>

namespace {

// The connection-error screen of the local network.
constexpr int32_t kLocalConnectionError = 3;

} // namespace

CWifiServerListState::CWifiServerListState()
    : m_table(waiting_room::FindAs<CMenuTable>(kServerTable)), m_searching(waiting_room::Find(kSearchingText)),
      m_refresh(waiting_room::Find(kRefreshButton)), m_join(waiting_room::Find(kJoinButton)) {
    m_startFailed = !StartSearching();
    waiting_room::SetEnabled(m_refresh, false);
    waiting_room::SetEnabled(m_join, false);
    m_requestTime = static_cast<int32_t>(GetTimeMs());
}

bool CWifiServerListState::StartSearching() {
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr) {
        return false;
    }
    // The details are created before the reference is taken, because StartClient receives their
    // raw pointer and size.
    multiplayer->CreatePlayerDetails();
    const std::vector<uint8_t>& details = multiplayer->GetPlayerDetails();
    return multiplayer->StartClient(true, MpManager::kLocalGameId, details.data(),
                                    static_cast<int32_t>(details.size()));
}

// Resets only the blinking and the lost-connection latch. The search and the refresh delay keep
// counting from the constructor.
int CWifiServerListState::Enter() {
    m_blinkClock = 0;
    m_connectionLostShown = false;
    waiting_room::SetEnabled(m_join, false);
    waiting_room::SetEnabled(m_refresh, false);
    return 1;
}

void CWifiServerListState::Resume() {
    waiting_room::ClearSelection(m_table);
}

void CWifiServerListState::Update() {
    CMenuGameState::Update();
    CStateStack& stack = GetGame()->GetStateStack();
    if (m_startFailed) {
        // Cleared before the push, so the error state is pushed once and later updates run
        // normally.
        m_startFailed = false;
        stack.PushState(new CConnectionLostState(kLocalConnectionError));
        return;
    }
    GameMpManager* multiplayer = GameMpManager::Get();
    const Comms* transport = multiplayer != nullptr ? multiplayer->GetComms() : nullptr;
    // A missing transport counts as lost, like an idle one. The latch keeps the session's end and
    // the screen change from repeating every frame; Enter arms it again.
    if ((transport == nullptr || transport->GetState() == Comms::kStateIdle) && !m_connectionLostShown) {
        m_connectionLostShown = true;
        if (multiplayer != nullptr) {
            multiplayer->EndSession();
        }
        if (CMenuManager* menus = CMenuManager::Get()) {
            menus->ChangeScreen(kConnectionLostScreen);
        }
    }

    m_blinkClock += waiting_room::FrameTime();
    const bool refreshEnabled = m_refresh != nullptr && m_refresh->IsEnabled();
    // Blinks with a period of one second while Refresh is disabled: a clock of 1250 leaves 250 and
    // shows the text, 1700 leaves 700 and hides it.
    waiting_room::SetVisible(m_searching, !refreshEnabled && m_blinkClock % 1000 < 500);
    if (static_cast<int32_t>(GetTimeMs()) - m_requestTime > kRefreshDelayMs) {
        waiting_room::SetEnabled(m_refresh, true);
    }

    ShowServers();
    // The selection is read after the rows are refilled. RunCommands comes last because it may pop
    // or replace this state, after which no member may be touched.
    waiting_room::SetEnabled(m_join, m_table != nullptr && m_table->GetSelectedRow() >= 0);
    RunCommands();
}

void CWifiServerListState::ShowServers() {
    GameMpManager* multiplayer = GameMpManager::Get();
    if (m_table == nullptr || multiplayer == nullptr) {
        return;
    }
    LobbyListHandler& servers = multiplayer->GetLobbyList();
    const int32_t rows = servers.GetPlayersCount();
    m_table->SetRowCount(rows);
    // The list holds the iteration position itself, so it is rewound before every pass.
    servers.ResetIteration();
    for (int32_t row = 0; row < rows; ++row) {
        const LobbyListHandler::Entry* server = servers.GetNextListHandlerPlayer();
        if (server == nullptr) {
            break;
        }
        // The four bytes a host announces: level, players, most players, game mode.
        uint8_t details[4] = {};
        // A shorter announcement leaves the missing bytes at 0: with only the bytes 5 and 1, the
        // row shows level 5, "1/0" and the frame of mode 0.
        for (size_t index = 0; index < 4 && static_cast<int32_t>(index) < server->detailsLength; ++index) {
            details[index] = server->details[index];
        }
        m_table->SetRowStyle(row, 0);
        m_table->SetCellText(row, 0, server->name);
        m_table->SetCellText(row, 1, waiting_room::LevelName(details[0]));
        m_table->SetCellText(row, 2, std::to_string(details[1]) + "/" + std::to_string(details[2]));
        m_table->SetCellFrame(row, 3, waiting_room::GameModeFrame(details[3]), false);
    }
}

bool CWifiServerListState::RunCommands() {
    CStateStack& stack = GetGame()->GetStateStack();
    GameMpManager* multiplayer = GameMpManager::Get();
    // The first of the three known commands ends the loop, so commands after it in the same batch
    // are not run.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            if (multiplayer != nullptr) {
                multiplayer->EndSession();
            }
            stack.PopState();
            return true;
        }
        if (command == "Refresh") {
            waiting_room::ClearSelection(m_table);
            if (multiplayer != nullptr) {
                multiplayer->ClearLobby();
            }
            waiting_room::SetEnabled(m_join, false);
            waiting_room::SetEnabled(m_refresh, false);
            m_requestTime = static_cast<int32_t>(GetTimeMs());
            return false;
        }
        if (command == "Join") {
            // ShowServers fills the rows in the list's iteration order, and the row goes to
            // JoinListedGame unchanged as the game's index.
            const int32_t row = m_table != nullptr ? m_table->GetSelectedRow() : -1;
            if (multiplayer == nullptr || multiplayer->GetComms() == nullptr || row < 0) {
                return false;
            }
            if (!multiplayer->JoinListedGame(row)) {
                stack.ChangeState(new CConnectionLostState(kLocalConnectionError), true);
                return true;
            }
            const std::vector<uint8_t>& details = multiplayer->GetGameDetails();
            // The mode is the fourth byte, hence the size check: four bytes ending in 7 open the
            // mode-7 room, while three bytes open the ordinary one.
            const bool mode7 = details.size() > 3 && details[3] == 7;
            if (CMenuManager* menus = CMenuManager::Get()) {
                menus->GoToScreenByCommand(mode7 ? kMode7RoomScreen : kRoomScreen);
            }
            stack.PushState(new CWifiClientRoomState(false));
            return true;
        }
    }
    return false;
}

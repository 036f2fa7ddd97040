/*
 * Runs the menu system's frame for the front-end states and passes script commands on to them.
 * OnCommand only queues a name, and the derived Update takes the queue after the menus have run,
 * so a command sent during that frame is answered in the same update.
 */
#include "Screens/CMenuGameState.h"

#include "Game/CGame.h"
#include "IO/Network/WLan/Reachability.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CConnectionLostState.h"

void CMenuGameState::Update() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Update(-1);
    }
}

void CMenuGameState::Paint() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Draw();
    }
}

void CMenuGameState::OnCommand(const vantor::core::stringc& command) {
    m_pendingCommands.push_back(command);
}

int32_t CMenuGameState::ConnectionLostKind(int32_t lobbyError, bool wifiConnected) {
    constexpr int32_t kNetworkError = -2;
    constexpr int32_t kNetworkGone = 16464;
    int32_t kind = 0;
    // Lost Wi-Fi overwrites the lobby's error before the next test, so 16464 without Wi-Fi still
    // gives kind 3, not 5.
    if (!wifiConnected) {
        lobbyError = kNetworkError;
        kind = 3;
    }
    if (lobbyError == kNetworkGone) {
        kind = 5;
    }
    switch (lobbyError) {
    case kNetworkError:
    case 40:
    case 41:
    case 50:
    case kNetworkGone:
        return kind;
    default:
        return -1;
    }
}

int CMenuGameState::CheckConnectionLost() {
    COnlineHub* hub = COnlineHub::Get();
    // Without a hub the error counts as 0, and only missing Wi-Fi can end the connection.
    const int32_t lobbyError = hub != nullptr ? hub->GetLobby().GetErrorId() : 0;
    const int32_t kind = ConnectionLostKind(lobbyError, IsWiFiConnected());
    if (kind < 0) {
        return 0;
    }
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->SetGameKind(GameMpManager::GAME_KIND_NONE);
        multiplayer->SetReturningFromMatch(false);
        multiplayer->SetArmoryRequested(false);
    }
    // Deletes this state (at the end of the running update when called from it).
    GetGame()->GetStateStack().ChangeState(new CConnectionLostState(kind), true);
    return 1;
}

std::vector<vantor::core::stringc> CMenuGameState::TakePendingCommands() {
    std::vector<vantor::core::stringc> commands;
    // The swap empties the member, so names queued while the batch is being worked through wait
    // for the next call.
    commands.swap(m_pendingCommands);
    return commands;
}

void CMenuDrivenState::Update() {
    CMenuGameState::Update();
    PopOnCommand();
}

void COnlineMenuDrivenState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    PopOnCommand();
}

void CMenuDrivenState::PopOnCommand() {
    // The loop walks a list of its own, not the member of a state that PopState may remove.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            // Leaves the state: the commands behind it are dropped.
            GetGame()->GetStateStack().PopState();
            return;
        }
    }
}

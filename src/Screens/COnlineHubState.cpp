#include "Screens/COnlineHubState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CCreateMatchState.h"
#include "Screens/CQuickMatchState.h"
#include "Screens/CRoomListState.h"
#include "Screens/CTournamentState.h"
#include "Screens/WaitingRoomWidgets.h"

int32_t COnlineHubState::TournamentCount() {
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    return services != nullptr ? static_cast<int32_t>(services->matchWeb().GetTournaments().size()) : 0;
}

void COnlineHubState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    // No avatar of the player's own is fetched yet: the placeholder stands in.
    waiting_room::SetVisible(waiting_room::Find(kAvatarPicture), false);
    waiting_room::SetVisible(waiting_room::Find(kAvatarPlaceholder), true);

    CStateStack& stack = GetGame()->GetStateStack();
    CMenuManager* menus = CMenuManager::Get();
    // The first known command acts; the rest of the frame's commands are dropped with the queue.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            LeaveOnlineLayer();
            stack.PopState();
            return;
        }
        if (command == "ChangeState: Quick") {
            if (COnlineHub* hub = COnlineHub::Get()) {
                hub->SetTournamentId(0);
            }
            CQuickMatchState::ListRooms(true);
            stack.PushState(new CQuickMatchState);
            return;
        }
        if (command == "ChangeState: Join") {
            stack.PushState(new CRoomListState);
            return;
        }
        if (command == "ChangeState: Create") {
            stack.PushState(new CCreateMatchState);
            return;
        }
        // The leaderboard, kill-signature and history screens come with their own work; until then a
        // menu-driven state stands for each.
        if (command == "ChangeState: Leaderboard") {
            stack.PushState(new COnlineMenuDrivenState);
            return;
        }
        if (command == "ChangeState: Signature" || command == "ChangeState: History") {
            if (menus != nullptr) {
                menus->GoToScreen(command == "ChangeState: Signature" ? kSignatureScreen : kHistoryScreen);
            }
            stack.PushState(new COnlineMenuDrivenState);
            return;
        }
        if (command == "ChangeState: Armory") {
            if (menus != nullptr) {
                menus->GoToScreen(kArmoryScreen);
            }
            return;
        }
        if (command == "ChangeState: Tournaments") {
            if (TournamentCount() < 1) {
                if (menus != nullptr) {
                    menus->GoToScreenById(kNoTournamentsScreen);
                }
                return;
            }
            if (menus != nullptr) {
                menus->GoToScreen(kTournamentsScreen);
            }
            stack.PushState(new CTournamentState);
            return;
        }
    }
}

void COnlineHubState::LeaveOnlineLayer() {
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->SetGameKind(GameMpManager::GAME_KIND_NONE);
        multiplayer->SetReturningFromMatch(false);
        multiplayer->SetArmoryRequested(false);
    }
    COnlineHub* hub = COnlineHub::Get();
    if (hub == nullptr) {
        return;
    }
    CLobbySkin& lobby = hub->GetLobby();
    lobby.SetState(CLobbySkin::kStateLoggingOut, CLobbySkin::kStateIdle);
    lobby.Disconnect();
    hub->DestroyMatchServices();
    hub->ReplaceLobby();
}

#include "Screens/COnlineHubState.h"

#include "Game/CGame.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuManager.h"
#include "Menu/IMenuObject.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CCreateMatchState.h"
#include "Screens/CLeaderboardState.h"
#include "Screens/CMatchHistoryState.h"
#include "Screens/CQuickMatchState.h"
#include "Screens/CRoomListState.h"
#include "Screens/CSignatureState.h"
#include "Screens/CTournamentState.h"
#include "Screens/OwnOnlineAvatar.h"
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
    // The player's own avatar once the sign-in fetched it, else the placeholder.
    ShowOwnOnlineAvatar(waiting_room::Find(kAvatarPicture), waiting_room::Find(kAvatarPlaceholder));
    // Without tournaments their button is greyed out (it still answers, with the no-tournaments screen).
    if (IMenuObject* tournaments = waiting_room::Find(kTournamentsButton)) {
        tournaments->SetKindParameter({.flag = TournamentCount() < 1});
    }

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
        if (command == "ChangeState: Leaderboard") {
            stack.PushState(new CLeaderboardState);
            return;
        }
        if (command == "ChangeState: Signature") {
            if (menus != nullptr) {
                menus->GoToScreen(kSignatureScreen);
            }
            stack.PushState(new CSignatureState);
            return;
        }
        if (command == "ChangeState: History") {
            if (menus != nullptr) {
                menus->GoToScreen(kHistoryScreen);
            }
            stack.PushState(new CMatchHistoryState);
            return;
        }
        if (command == "ChangeState: Armory") {
            // As the sign-in's way to the armory: the last match's pending coins are not paid on this visit.
            if (CPlayerStats* stats = CPlayerStats::Get()) {
                stats->SetPendingCoinReward(0);
            }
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
    // The back end's sign-in ends with the online layer: the next sign-in starts from its first request.
    if (ConclaveManager* backEnd = ConclaveManager::Get()) {
        backEnd->EndOnlineSession();
    }
    COnlineHub* hub = COnlineHub::Get();
    if (hub == nullptr) {
        return;
    }
    // The account's running exchange is dropped; the sign-in itself stays.
    if (CKelvo* account = hub->GetKelvo()) {
        account->Cancel(true);
    }
    CLobbySkin& lobby = hub->GetLobby();
    lobby.SetState(CLobbySkin::kStateLoggingOut, CLobbySkin::kStateIdle);
    lobby.Disconnect();
    hub->DestroyMatchServices();
    hub->ReplaceLobby();
}

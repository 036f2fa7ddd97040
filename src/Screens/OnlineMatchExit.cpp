/*
 * Takes the player out of a match: leaves the lobby, pays the coins, deletes the level, ends the
 * session and goes back to the menus. The functions keep no state of their own; they look up the
 * hub, session, game and menus on each call and skip the steps of one that is absent. PayQuitMatch
 * reads the points from the session, so it belongs before EndSession or EndMatch.
 */
#include "Screens/OnlineMatchExit.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Level/CLevel.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CStateStack.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/MatchEndExchange.h"
#include "Screens/MatchRewards.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cstdint>

namespace {

// The multiplayer menus' state, and the screens the menus go back to, in this order.
constexpr int kMultiplayerMenuType = 50;
constexpr int32_t kMultiplayerMenuScreens[] = {150056, 150165, 150072};
// Long enough for every menu transition to complete.
constexpr int32_t kMenuSettleMs = 5000;

} // namespace

namespace online_match_exit {

void TellLobbyToLeave() {
    if (COnlineHub* hub = COnlineHub::Get()) {
        CLobbySkin& lobby = hub->GetLobby();
        lobby.SetLobbyState(CLobbySkin::kStateLeavingRoom, CLobbySkin::kStateInLobby);
        lobby.Disconnect();
    }
}

// The hub is tested here because TellLobbyToLeave skips a missing one silently; true means the
// lobby client was really told.
bool LeaveLobby() {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || session->IsLocalConnection() || COnlineHub::Get() == nullptr) {
        return false;
    }
    TellLobbyToLeave();
    return true;
}

void DropLobbyClient() {
    if (COnlineHub* hub = COnlineHub::Get()) {
        hub->GetLobby().Disconnect();
    }
}

void PayQuitMatch() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || session->IsLocalConnection()) {
        return;
    }
    // A local player who is not found in the session earns no match points, but the collected
    // coins are still paid.
    const MpPlayer* me = session->FindPlayer(session->GetMyPlayerId());
    const int32_t points = me != nullptr ? me->GetMatchPoints() : 0;
    CPlayerStats* stats = CPlayerStats::Get();
    const int64_t collected = stats != nullptr ? stats->GetCoinBase() : 0;
    // Worked out in 64 bits, then clamped to what ModifyCoinsCount is given: 250 points at 150
    // percent plus 40 collected coins make 415.
    const auto coins = static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(points) * MatchCoinPercent(*session) / 100 + collected, INT32_MIN, INT32_MAX));
    if (CGame* game = GetGameIfCreated(); game != nullptr && coins != 0) {
        game->ModifyCoinsCount(coins);
    }
    if (stats != nullptr) {
        // Cleared once paid, so that a later payout does not add the same coins again.
        stats->SetCoinBase(0);
    }
    CMatchEndExchange::SendReport(CMatchEndExchange::Current(), CMatchEndExchange::ReportOf(*session));
    if (ConclaveManager* backEnd = ConclaveManager::Get()) {
        backEnd->QueueUploadKey1(1);
    }
}

void EndSession() {
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        session->EndSession();
    }
}

// Deleting a null level does nothing, so without a level only the session is ended.
void EndMatch() {
    // The playing state that held the level finds it gone by its serial and lets it be.
    delete GetLevel();
    EndSession();
}

// Unlike LeaveLobby, this does not ask whether the connection is local: the lobby is told whenever
// there is a hub.
void ReturnToMultiplayerMenu() {
    TellLobbyToLeave();
    EndSession();
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Reset();
        // Run between the reset and the screen changes, so that the transitions are over before
        // the first screen is asked for.
        menus->Update(kMenuSettleMs);
        for (const int32_t screen : kMultiplayerMenuScreens) {
            menus->GoToScreenById(screen);
        }
    }
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    CStateStack& stack = game->GetStateStack();
    if (stack.ContainsKind(kMultiplayerMenuType) != 0) {
        stack.PopToKind(kMultiplayerMenuType);
        return;
    }
    // Popping toward a multiplayer menu that is not there would empty the stack: the menus load afresh.
    bkf::Printf("[screens] no multiplayer menu under the join state: the menus load again");
    ChatboardDialog::ReturnToMenus();
}

} // namespace online_match_exit

#include "Screens/OnlineMatchExit.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Level/CLevel.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "Screens/MatchEndExchange.h"
#include "Screens/MatchRewards.h"

#include <algorithm>
#include <cstdint>

namespace online_match_exit {

bool LeaveLobby() {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    COnlineHub* hub = COnlineHub::Get();
    if (session == nullptr || session->IsLocalConnection() || hub == nullptr) {
        return false;
    }
    CLobbySkin& lobby = hub->GetLobby();
    lobby.SetLobbyState(CLobbySkin::kStateLeavingRoom, CLobbySkin::kStateInLobby);
    lobby.Disconnect();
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
    const MpPlayer* me = session->FindPlayer(session->GetMyPlayerId());
    const int32_t points = me != nullptr ? me->GetMatchPoints() : 0;
    CPlayerStats* stats = CPlayerStats::Get();
    const int64_t collected = stats != nullptr ? stats->GetCoinBase() : 0;
    const auto coins = static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(points) * MatchCoinPercent(*session) / 100 + collected, INT32_MIN, INT32_MAX));
    if (CGame* game = GetGameIfCreated(); game != nullptr && coins != 0) {
        game->ModifyCoinsCount(coins);
    }
    if (stats != nullptr) {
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

void EndMatch() {
    // The playing state that held the level finds it gone by its serial and lets it be.
    delete GetLevel();
    EndSession();
}

} // namespace online_match_exit

#include "IO/Network/ConclaveManager/MatchFromGame.h"

#include "Multiplayer/GameMpManager.h"

#include <cstring>

MH_Match BuildMatchRecord(GameMpManager* manager, int32_t result, int32_t reward, int32_t coins) {
    MH_Match match;
    match.result = result;
    match.matchReward = reward;
    match.coinBalance = coins;
    if (manager == nullptr) {
        return match;
    }
    match.levelIndex = manager->GetCurrentMap();
    match.gameMode = manager->GetGameMode();
    match.firstTeamScore = manager->GetTeamScore(1);
    match.secondTeamScore = manager->GetTeamScore(2);
    const int32_t best = manager->BuildPlayerStats();
    for (int32_t slot = 0; slot < MpManager::kMaxPlayers; ++slot) {
        const MpManager::PlayerRecord& record = manager->GetPlayerRecord(slot);
        if (!record.used || !record.active) {
            continue;
        }
        MH_Player player;
        player.name.assign(record.name, strnlen(record.name, sizeof record.name));
        if (const MpPlayer* state = manager->FindPlayer(record.playerId)) {
            player.value3 = state->GetScore();
            player.value4 = state->kills;
            player.value5 = state->streaksBegun;
        }
        if (record.playerId == best) {
            match.bestPlayerName = player.name;
        }
        match.players.push_back(std::move(player));
    }
    return match;
}

/*
 * Collects the state of the multiplayer manager into one match record. The result, reward and
 * coins come from the caller and are set even without a manager, in which case the rest keeps its
 * defaults. BuildPlayerStats supplies the best player's id, which the slot loop compares with each
 * active player to find the name.
 */
#include "IO/Network/ConclaveManager/MatchFromGame.h"

#include "Multiplayer/GameMpManager.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A real-valued counter as the whole points the record stores, held within the int32 range.
int32_t WholePoints(float value) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0f)) {
        return 0;
    }
    // As a float the int32 maximum rounds up to 2147483648, so anything that passes this check
    // fits the cast below.
    if (value >= static_cast<float>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(std::floor(value));
}

} // namespace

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
    match.timeLimit = manager->GetTimeLimitMinutes();
    match.scoreLimit = manager->GetScoreLimit();
    match.firstTeamScore = manager->GetTeamScore(1);
    match.secondTeamScore = manager->GetTeamScore(2);
    const int32_t best = manager->BuildPlayerStats();
    for (int32_t slot = 0; slot < MpManager::kMaxPlayers; ++slot) {
        const MpManager::PlayerRecord& record = manager->GetPlayerRecord(slot);
        if (!record.used || !record.active) {
            continue;
        }
        MH_Player player;
        // The length is bounded by the array, so a name that fills it without a terminator is
        // still read correctly.
        player.name.assign(record.name, strnlen(record.name, sizeof record.name));
        const MpManager::PlayerRecord details = manager->GetPlayerDetailsForPlayerId(record.playerId);
        player.value1 = static_cast<uint8_t>(details.onlineNumber2);
        player.value2 = details.onlineNumber1;
        // A player without an object still gets an entry, with these values left at 0.
        if (const MpPlayer* state = manager->FindPlayer(record.playerId)) {
            player.value3 = state->GetScore();
            player.value4 = match.gameMode == 2 ? state->mode2Counters[0] : state->kills;
            player.value5 = state->deaths;
            player.value6 = WholePoints(state->mode7Damage);
            player.value7 = state->mode7Revives;
        }
        // Has to precede the move below, which empties the player's name.
        if (record.playerId == best) {
            match.bestPlayerName = player.name;
        }
        match.players.push_back(std::move(player));
    }
    return match;
}

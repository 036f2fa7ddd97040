/*
 * Stores and hands out what the match screens show: the best player of each team, and XP and
 * evolve count per player slot. Setters drop a team or player out of range; getters answer it with
 * -1 or default details.
 */
#include "Multiplayer/GameMpManager.h"

namespace {

bool IsMatchScreenSlot(int32_t playerId) {
    return playerId >= 0 && playerId < SMatchScreenData::kSlots;
}

} // namespace

int32_t GameMpManager::GetBestPlayerOfTeam(int32_t team) const {
    // Teams count from 1 and the array from 0, so team 2 reads entry 1.
    return team == 1 || team == 2 ? m_matchScreens.bestPlayerOfTeam[static_cast<size_t>(team - 1)] : -1;
}

void GameMpManager::SetBestPlayerOfTeam(int32_t team, int32_t playerId) {
    if (team == 1 || team == 2) {
        m_matchScreens.bestPlayerOfTeam[static_cast<size_t>(team - 1)] = playerId;
    }
}

SMatchPlayerProgress GameMpManager::GetMatchPlayerProgress(int32_t playerId) const {
    SMatchPlayerProgress details;
    if (!IsMatchScreenSlot(playerId)) {
        return details;
    }
    const char* name = GetPlayerNameForPlayer(playerId);
    // A missing name becomes an empty one.
    details.name = name != nullptr ? name : "";
    details.xp = m_matchScreens.xp[static_cast<size_t>(playerId)];
    details.evolveCount = m_matchScreens.evolveCount[static_cast<size_t>(playerId)];
    return details;
}

void GameMpManager::SetPlayerProgress(int32_t playerId, int32_t xp, int32_t evolveCount) {
    if (IsMatchScreenSlot(playerId)) {
        m_matchScreens.xp[static_cast<size_t>(playerId)] = xp;
        m_matchScreens.evolveCount[static_cast<size_t>(playerId)] = evolveCount;
    }
}

#include "Multiplayer/GameMpManager.h"

#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPRankLevel.h"

#include <algorithm>

namespace {

constexpr int32_t kScreensLevelTableTemplate = 2584;
constexpr int32_t kScreensRankTableTemplate = 2585;
// From this evolve count on (or from the one before it at the top level) the rank is the last one.
constexpr int32_t kScreensTopRankEvolveCount = 4;

bool IsMatchScreenSlot(int32_t playerId) {
    return playerId >= 0 && playerId < SMatchScreenData::kSlots;
}

} // namespace

int32_t GameMpManager::GetBestPlayerOfTeam(int32_t team) const {
    return team == 1 || team == 2 ? m_matchScreens.bestPlayerOfTeam[static_cast<size_t>(team - 1)] : -1;
}

void GameMpManager::SetBestPlayerOfTeam(int32_t team, int32_t playerId) {
    if (team == 1 || team == 2) {
        m_matchScreens.bestPlayerOfTeam[static_cast<size_t>(team - 1)] = playerId;
    }
}

GamePlayerDetails GameMpManager::GetPlayerDetailsForPlayerId(int32_t playerId) const {
    GamePlayerDetails details;
    if (!IsMatchScreenSlot(playerId)) {
        return details;
    }
    const char* name = GetPlayerNameForPlayer(playerId);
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

int32_t GameMpManager::GetLevelForXp(int32_t xp) const {
    const auto* table = dynamic_cast<const CComponentMPLevelXPTable*>(
        GetManagerData(kScreensLevelTableTemplate, CComponentMPLevelXPTable::kTypeId));
    return table != nullptr ? table->GetLevel(xp) : 0;
}

void GameMpManager::GetLevelXpBounds(int32_t level, int32_t& low, int32_t& high) const {
    low = 0;
    high = 0;
    const auto* table = dynamic_cast<const CComponentMPLevelXPTable*>(
        GetManagerData(kScreensLevelTableTemplate, CComponentMPLevelXPTable::kTypeId));
    if (table == nullptr || table->levels.empty()) {
        return;
    }
    const auto count = static_cast<int32_t>(table->levels.size());
    if (level > 1 && level - 1 < count) {
        low = table->levels[static_cast<size_t>(level - 1)].threshold;
    }
    high = level >= 0 && level < count ? table->levels[static_cast<size_t>(level)].threshold
                                       : table->levels.back().threshold;
}

int32_t GameMpManager::GetRankLevelAnimIdxOffset(int32_t xp, int32_t evolveCount) const {
    const auto* ranks = dynamic_cast<const CComponentMPRankLevel*>(
        GetManagerData(kScreensRankTableTemplate, CComponentMPRankLevel::kTypeId));
    if (ranks == nullptr || ranks->ranks.empty()) {
        return 0;
    }
    const auto* table = dynamic_cast<const CComponentMPLevelXPTable*>(
        GetManagerData(kScreensLevelTableTemplate, CComponentMPLevelXPTable::kTypeId));
    const bool topReached = table != nullptr && !table->levels.empty() && xp >= table->levels.back().threshold;
    const auto last = static_cast<int32_t>(ranks->ranks.size()) - 1;
    int32_t row = std::clamp(GetLevelForXp(xp) - 1, 0, last);
    if (evolveCount >= kScreensTopRankEvolveCount || (evolveCount == kScreensTopRankEvolveCount - 1 && topReached)) {
        row = last;
    }
    return ranks->ranks[static_cast<size_t>(row)].iconOffset;
}

float GameMpManager::GetXpMultiplier(int32_t playerId) const {
    if (playerId < 0 || static_cast<size_t>(playerId) >= m_players.size()) {
        return 1.0f;
    }
    return m_players[static_cast<size_t>(playerId)].scoreMultiplier;
}

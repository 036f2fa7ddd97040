// The score list: the kill scores shown over their victims in the cooperative mode.
#include "Multiplayer/GameMpManager.h"

#include "Objects/CGameObject.h"

#include <algorithm>

void GameMpManager::AddDeathScore(const DeathScore& score) {
    m_deathScores.push_back(score);
}

bool GameMpManager::RemoveDeathScore(const CGameObject* object) {
    if (object == nullptr) {
        return false;
    }
    const auto first = std::find_if(m_deathScores.begin(), m_deathScores.end(),
                                    [object](const DeathScore& score) { return score.victim.Get() == object; });
    if (first == m_deathScores.end()) {
        return false;
    }
    m_deathScores.erase(first);
    return true;
}

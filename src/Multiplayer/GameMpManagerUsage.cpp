// What the local player used during a match: the time each perk was carried.

#include "Multiplayer/GameMpManager.h"

namespace {
bool IsPerkId(int32_t perkId) {
    return perkId >= 1 && perkId <= 15;
}
} // namespace

void GameMpManager::AddPerkTime(int32_t perkId, int32_t elapsedMs) {
    if (IsPerkId(perkId)) {
        m_perkTimesMs[static_cast<size_t>(perkId)] += elapsedMs;
    }
}

int32_t GameMpManager::GetPerkTime(int32_t perkId) const {
    return IsPerkId(perkId) ? m_perkTimesMs[static_cast<size_t>(perkId)] : 0;
}

void GameMpManager::ClearPerkTimes() {
    m_perkTimesMs.fill(0);
}

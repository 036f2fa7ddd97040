/*
 * Keeps a client's recent shots in arrival order at the front of a fixed array and pays claimed
 * hits out of them. Both public methods first drop spent shots, so the search and the capacity
 * check see only live ones.
 */
#include "Multiplayer/ShotLedger.h"

#include <algorithm>

void ShotLedger::DropSpent(int32_t nowMs) {
    const Shot* kept = std::remove_if(m_shots.begin(), m_shots.begin() + static_cast<std::ptrdiff_t>(m_count),
                                      [nowMs](const Shot& shot) {
                                          // The unsigned difference also catches a clock that went
                                          // back: now 1000 and shot 1500 give -500, which becomes
                                          // a huge value and is dropped.
                                          return shot.hitsLeft <= 0 || static_cast<uint32_t>(nowMs - shot.timeMs) >=
                                                                           static_cast<uint32_t>(kHitWindowMs);
                                      });
    m_count = static_cast<size_t>(kept - m_shots.begin());
}

void ShotLedger::AddShot(int32_t nowMs, int32_t weaponId, int32_t pellets) {
    DropSpent(nowMs);
    if (m_count == kCapacity) {
        // Shifts everything down by one, which discards the oldest shot and keeps the order.
        std::copy(m_shots.begin() + 1, m_shots.end(), m_shots.begin());
        --m_count;
    }
    m_shots[m_count++] = {nowMs, weaponId, std::max(pellets, 1)};
}

bool ShotLedger::TakeHit(int32_t nowMs, int32_t weaponId) {
    DropSpent(nowMs);
    Shot* const end = m_shots.begin() + static_cast<std::ptrdiff_t>(m_count);
    Shot* shot = std::find_if(m_shots.begin(), end, [weaponId](const Shot& one) { return one.weaponId == weaponId; });
    if (shot == end) {
        return false;
    }
    --shot->hitsLeft;
    return true;
}

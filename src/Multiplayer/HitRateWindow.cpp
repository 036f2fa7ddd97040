/*
 * Limits how many hits one sender may land by keeping a sliding list of their times. AllowedHits
 * turns a weapon's interval and pellets into the limit that TryAdd then enforces.
 */
#include "Multiplayer/HitRateWindow.h"

#include <algorithm>

int32_t HitRateWindow::AllowedHits(int32_t intervalMs, int32_t pellets) {
    const int32_t interval = std::max(intervalMs, kShortestIntervalMs);
    // An interval of 100 ms gives 1250 / 100 = 12 shots; with 8 pellets that is 96 hits.
    const int32_t shots = (kWindowMs + kLatencyToleranceMs) / interval;
    const int32_t hits = std::max(shots, 1) * std::max(pellets, 1);
    return std::min(hits, static_cast<int32_t>(kCapacity));
}

bool HitRateWindow::TryAdd(int32_t nowMs, int32_t allowed) {
    // Hits older than the window (or from a clock that went back) no longer count.
    size_t first = 0;
    // A hit exactly 1000 ms old has already expired.
    while (first < m_count && static_cast<uint32_t>(nowMs - m_times[first]) >= static_cast<uint32_t>(kWindowMs)) {
        ++first;
    }
    std::copy(m_times.begin() + static_cast<std::ptrdiff_t>(first),
              m_times.begin() + static_cast<std::ptrdiff_t>(m_count), m_times.begin());
    m_count -= first;
    if (static_cast<int32_t>(m_count) >= std::min(allowed, static_cast<int32_t>(kCapacity))) {
        return false;
    }
    m_times[m_count++] = nowMs;
    return true;
}

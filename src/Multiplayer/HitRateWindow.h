#pragma once

#include <array>
#include <cstdint>

// The hits one sender claimed over the last second, for the host's fire-rate check: a weapon that fires once per
// interval cannot hit more often than the second holds intervals, times its pellets. Claims arrive bunched by the
// network, so the check allows the hits of kLatencyToleranceMs more than the second.
class HitRateWindow {
public:
    static constexpr int32_t kWindowMs = 1000;
    // How far apart in arrival the hits of one second may drift: a packet held back this long arrives with the
    // next one's hits.
    static constexpr int32_t kLatencyToleranceMs = 250;
    // No weapon fires faster than the game's frame (33 ms): an interval of 0 counts as one frame.
    static constexpr int32_t kShortestIntervalMs = 33;
    static constexpr size_t kCapacity = 128;

    // The number of hits a weapon of that fire interval and pellet count may land within the window.
    static int32_t AllowedHits(int32_t intervalMs, int32_t pellets);

    // Records the hit at that time when fewer than `allowed` hits fall within the window before it; false (and
    // nothing recorded) otherwise.
    bool TryAdd(int32_t nowMs, int32_t allowed);
    void Reset() { m_count = 0; }

private:
    // The times of the recorded hits, oldest first.
    std::array<int32_t, kCapacity> m_times{};
    size_t m_count = 0;
};

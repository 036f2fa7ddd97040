#pragma once

#include <cstdint>

// A seeded stream of whole numbers 0 to 32767 in the order of the C library's rand (the C standard's sample
// generator). Code whose draws follow rand keeps a stream of its own, so it neither shares the process-wide
// rand with other code nor changes what the shared game generator draws.
class CRandStream {
public:
    static constexpr uint32_t kDefaultSeed = 1;

    explicit CRandStream(uint32_t seed = kDefaultSeed) : m_state(seed) {}

    void Seed(uint32_t seed) { m_state = seed; }
    int Next() {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state / 65536u) % 32768u);
    }

private:
    uint32_t m_state;
};

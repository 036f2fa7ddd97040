#pragma once

#include <cstdint>

// The script host's own random numbers, behind math.random and math.randomseed: a SplitMix64 stream the
// host seeds from the game's generator when a level's state is made, so that scripts never draw from (or
// reseed) the generators of the game code, and a seeded run draws the same numbers every time.
class CScriptRandom {
public:
    void Seed(uint64_t seed) { m_state = seed; }
    // The next 64 random bits.
    uint64_t Next();
    // A number in [0, 1) with 53 random bits.
    double NextUnit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t m_state = 0;
};

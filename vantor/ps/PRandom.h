#pragma once

#include <cstdint>

namespace vantor::ps {

// The particle systems' random numbers: the minimal-standard Lehmer generator with multiplier 48271 and
// modulus 2^31 - 1. Its state lies in [1, 2^31 - 2]; every system keeps its own and restarts it at each reset,
// so a system replays the same particles for the same steps.
constexpr int32_t kRandomSeed = 0x075BCD15;
constexpr int32_t kRandomModulus = 2147483647;

// The next state, computed in 32 bits with Schrage's decomposition of the modulus (q = 44488, r = 3399).
constexpr int32_t nextRandomState(int32_t state) {
    constexpr int32_t multiplier = 48271;
    constexpr int32_t quotient = 44488;
    constexpr int32_t remainder = 3399;
    int32_t next = multiplier * (state % quotient) - remainder * (state / quotient);
    if (next < 0) {
        next += kRandomModulus;
    }
    return next;
}

// Advances the state and answers it as a value in (0, 1).
inline float drawRandom(int32_t* state) {
    *state = nextRandomState(*state);
    return static_cast<float>(static_cast<double>(*state) / 2147483647.0);
}

} // namespace vantor::ps

#include "lumet/EmitterRand.h"

namespace lumet {

namespace {
uint32_t g_state = 1;
} // namespace

int32_t EmitterRand() {
    // The linear congruence of the C standard's sample generator.
    g_state = g_state * 1103515245u + 12345u;
    return static_cast<int32_t>((g_state / 65536u) % 32768u);
}

void SeedEmitterRand(uint32_t seed) {
    g_state = seed;
}

} // namespace lumet

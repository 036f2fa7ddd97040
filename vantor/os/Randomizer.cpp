#include "vantor/os/Randomizer.h"

namespace vantor::os {

namespace {
int32_t g_seed = Randomizer::kStartSeed;

constexpr int32_t kMultiplier = 40692;
constexpr int32_t kModulus = 2147483399;
// Schrage's decomposition of the modulus: kModulus = kMultiplier * kQuotient + kRemainder.
constexpr int32_t kQuotient = 52774;
constexpr int32_t kRemainder = 3791;
} // namespace

int32_t Randomizer::rand() {
    g_seed = (g_seed % kQuotient) * kMultiplier - (g_seed / kQuotient) * kRemainder;
    if (g_seed < 0) {
        g_seed += kModulus;
    }
    return g_seed;
}

void Randomizer::setSeed(int32_t seed) {
    g_seed = seed;
}

} // namespace vantor::os

/*
 * Runs a linear congruential generator over one shared 32-bit seed, from which the draw functions
 * take the upper 16 bits. The sequence depends on every step taken, so adding, removing or
 * reordering draws changes all later results; arguments that return early leave the seed alone.
 */
#include "Math/GameRandom.h"

#include <chrono>

namespace {

constexpr uint32_t kMultiplier = 1664525u;
constexpr uint32_t kIncrement = 1013904223u;
// Two steps folded into one: a * (a * s + c) + c = a^2 * s + (a * c + c), modulo 2^32.
constexpr uint32_t kDoubleMultiplier = kMultiplier * kMultiplier;
// RandomRangeInclusive uses this pair to advance the seed as far as two calls of step would.
constexpr uint32_t kDoubleIncrement = kMultiplier * kIncrement + kIncrement;
static_assert(kDoubleMultiplier == 389569705u && kDoubleIncrement == 1196435762u);

uint32_t realTimeMs() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint32_t g_randomSeed = kFixedRandomSeed;

// Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From seed 1 the new seed
// is 1015568748 and the draw is 15496.
int step() {
    g_randomSeed = g_randomSeed * kMultiplier + kIncrement;
    return static_cast<int>(g_randomSeed >> 16);
}

} // namespace

uint32_t GetRandomSeed() {
    return g_randomSeed;
}

void SetRandomSeed(uint32_t seed) {
    g_randomSeed = seed;
}

uint32_t RunRandomSeed(bool virtualTime) {
    return virtualTime ? kFixedRandomSeed : realTimeMs();
}

int NextRandom() {
    return step();
}

int RandomInt(int n) {
    if (n <= 0) {
        return 0;
    }
    return step() % n;
}

int RandomRange(int a, int b) {
    // The span is taken in 64 bits so that extreme bounds cannot overflow.
    const int64_t span = int64_t{b} - a;
    if (span <= 0) {
        return 0;
    }
    return static_cast<int>(a + step() % span);
}

int RandomRangeOrLow(int a, int b) {
    return a < b ? RandomRange(a, b) : a;
}

// From seed 1 the double step draws 24200, so the range 1 to 6 gives 1 + 24200 % 6 = 3.
int RandomRangeInclusive(int a, int b) {
    if (b < a) {
        return b;
    }
    g_randomSeed = g_randomSeed * kDoubleMultiplier + kDoubleIncrement;
    const int64_t span = int64_t{b} - a + 1;
    return static_cast<int>(a + (g_randomSeed >> 16) % span);
}

// Dividing by 65535, the largest draw, lets the result reach b as well as a.
float RandomFloatRange(float a, float b) {
    return a + (b - a) * static_cast<float>(step()) * (1.0f / 65535.0f);
}

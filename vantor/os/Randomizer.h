#pragma once

#include <cstdint>

namespace vantor::os {

// The engine's deterministic generator (the particle effects draw from it): x' = 40692 x mod 2147483399,
// computed without overflow. Values lie in 1 to 2,147,483,398; the sequence is the same on every run.
class Randomizer {
public:
    static constexpr int32_t kStartSeed = 0x0F0F0F0F;

    static int32_t rand();
    // Tests set the seed; the program never does.
    static void setSeed(int32_t seed);
};

} // namespace vantor::os

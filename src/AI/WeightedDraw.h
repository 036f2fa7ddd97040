#pragma once

#include "Math/GameRandom.h"

#include <array>
#include <cstddef>
#include <cstdint>

// One draw among options by their weights: RandomInt over the sum of the enabled options' weights, walked in
// the options' order. The index drawn, or -1 when no enabled option weighs anything (RandomInt(0) is still
// drawn, so the random sequence does not depend on the weights).
template <size_t N>
int DrawWeightedOption(const std::array<int32_t, N>& weights, const std::array<bool, N>& enabled) {
    int total = 0;
    for (size_t option = 0; option < N; ++option) {
        total += enabled[option] ? weights[option] : 0;
    }
    int r = RandomInt(total);
    for (size_t option = 0; option < N; ++option) {
        if (!enabled[option]) {
            continue;
        }
        if (r < weights[option]) {
            return static_cast<int>(option);
        }
        r -= weights[option];
    }
    return -1;
}

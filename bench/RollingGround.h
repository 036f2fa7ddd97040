#pragma once

#include <cmath>

// The rolling ground of the navigation benchmarks: its height, and the grid of squares (two cells each) that
// makes a mesh of a given cell count, as near to square as whole rows allow.
namespace vesk::bench::ground {

inline float GroundHeight(float x, float y) {
    return 1.5f * std::sin(x * 0.05f) + std::cos(y * 0.07f);
}

struct SGridSize {
    int columns = 0;
    int rows = 0;
};

inline SGridSize GridOfCells(int cells) {
    const int squares = cells / 2;
    int columns = static_cast<int>(std::sqrt(static_cast<float>(squares)));
    while (squares % columns != 0) {
        --columns;
    }
    return {columns, squares / columns};
}

} // namespace vesk::bench::ground

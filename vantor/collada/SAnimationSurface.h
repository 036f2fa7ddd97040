#pragma once

#include <cstdint>

namespace vantor::collada {

// What a triangle of a controller's 2-D grid stands for: its clip triple and its weight-vertex triple.
struct SAnimationSurface {
    uint32_t clipsIndex = 0;
    uint32_t weightsIndex = 0;
};

// The same for a tetrahedron of a 3-D grid: a clip quadruple and a weight-vertex quadruple.
struct SAnimationVolume {
    uint32_t clipsIndex = 0;
    uint32_t weightsIndex = 0;
};

} // namespace vantor::collada

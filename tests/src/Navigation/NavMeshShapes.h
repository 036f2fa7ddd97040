#pragma once

// Small navigation meshes the tests of the mesh and of its path search share, described as the level tools
// build them: squares of 10 units split into two cells each (the fan of a square (v0, v1, v2, v3) gives
// (v0, v1, v2) first, then (v0, v2, v3)).
#include "tools/navigation/NavMeshBuilder.h"

#include "vantor/core/vector3d.h"

#include <vector>

namespace navshapes {

using vantor::core::vector3df;

inline std::vector<vector3df> Square(float x, float y, float z = 0.0f, float size = 10.0f) {
    return {{x, y, z}, {x + size, y, z}, {x + size, y + size, z}, {x, y + size, z}};
}

// An L of five squares: three along +X from the origin, then two up +Y from the last one.
inline NavMeshBuilder LCorridor() {
    NavMeshBuilder builder;
    for (const vector3df& corner :
         {vector3df(0, 0, 0), vector3df(10, 0, 0), vector3df(20, 0, 0), vector3df(20, 10, 0), vector3df(20, 20, 0)}) {
        builder.AddPolygon(Square(corner.X, corner.Y));
    }
    return builder;
}

// Two floors over the same 20-unit square, the upper one (added first) at height 10.
inline NavMeshBuilder StackedFloors() {
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0, 10, 20));
    builder.AddPolygon(Square(0, 0, 0, 20));
    return builder;
}

// Two squares that do not touch, the first in section 0, the second in section 1.
inline NavMeshBuilder TwoSections() {
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0), 0);
    builder.AddPolygon(Square(20, 0), 1);
    return builder;
}

} // namespace navshapes

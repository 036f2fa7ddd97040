#pragma once

// Small navigation meshes the tests of the mesh and of its path search share, described as the level tools
// build them: squares of 10 units split into two cells each (the fan of a square (v0, v1, v2, v3) gives
// (v0, v1, v2) first, then (v0, v2, v3)).
#include "Navigation/CNavMesh.h"

#include "tools/navigation/NavMeshBuilder.h"

#include "vantor/core/vector3d.h"

#include <memory>
#include <vector>

namespace navshapes {

using vantor::core::vector3df;

// The built mesh with its links resolved and tables made, as a level leaves it; null when it was refused.
inline std::unique_ptr<CNavMesh> Resolved(const NavMeshBuilder& builder) {
    std::unique_ptr<CNavMesh> mesh = builder.BuildMesh();
    if (mesh != nullptr) {
        mesh->ResolvePortalLinks();
    }
    return mesh;
}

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

// Three squares in a row along +X from the origin.
inline NavMeshBuilder Strip() {
    NavMeshBuilder builder;
    for (const float x : {0.0f, 10.0f, 20.0f}) {
        builder.AddPolygon(Square(x, 0));
    }
    return builder;
}

// A U of seven squares around a block at x 0 to 20, y 10 to 20: three along +X, one up at x 20, three back
// along -X at y 20. Going round it turns left twice, at (20, 10) and at (20, 20).
inline NavMeshBuilder UCorridor() {
    NavMeshBuilder builder;
    for (const vector3df& corner : {vector3df(0, 0, 0), vector3df(10, 0, 0), vector3df(20, 0, 0), vector3df(20, 10, 0),
                                    vector3df(20, 20, 0), vector3df(10, 20, 0), vector3df(0, 20, 0)}) {
        builder.AddPolygon(Square(corner.X, corner.Y));
    }
    return builder;
}

// Two rooms 20 wide, below y 9.5 and above y 10.5, with a wall between them and a door of the width through it
// at its east end (x 20 - door to 20).
inline NavMeshBuilder WalledRooms(float door = 2.0f) {
    const float x = 20.0f - door;
    NavMeshBuilder builder;
    builder.AddPolygon({{0, 0, 0}, {x, 0, 0}, {x, 9.5f, 0}, {0, 9.5f, 0}});
    builder.AddPolygon({{x, 0, 0}, {20, 0, 0}, {20, 9.5f, 0}, {x, 9.5f, 0}});
    builder.AddPolygon({{x, 9.5f, 0}, {20, 9.5f, 0}, {20, 10.5f, 0}, {x, 10.5f, 0}});
    builder.AddPolygon({{x, 10.5f, 0}, {20, 10.5f, 0}, {20, 20, 0}, {x, 20, 0}});
    builder.AddPolygon({{0, 10.5f, 0}, {x, 10.5f, 0}, {x, 20, 0}, {0, 20, 0}});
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

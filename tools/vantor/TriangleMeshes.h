#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/scene/STriangleListView.h"

#include <cstdint>
#include <vector>

namespace tools {

// A small triangle mesh in memory (positions and 16- or 32-bit indices) that hands out a view of itself
// as a mapped mesh buffer would.
struct TriangleMesh {
    std::vector<vantor::core::vector3df> positions;
    std::vector<uint32_t> indices;
    // Stored as 32-bit indices when set, else as 16-bit ones.
    bool wideIndices = false;

    vantor::scene::STriangleListView view() const;
    // Turns every triangle round (i0, i2, i1).
    void reverseWinding();

private:
    mutable std::vector<uint16_t> m_narrow;
};

// The cube from minimum to maximum, outward faces wound counter-clockwise. With sharedCorners its 12
// triangles share 8 vertices; otherwise each face has its own 4 (24 vertices, as a mesh with per-face
// normals is stored).
TriangleMesh makeBox(const vantor::core::vector3df& minimum, const vantor::core::vector3df& maximum,
                     bool sharedCorners);
// A flat grid in the plane z = height from (0, 0) to (columns, rows), facing +z: (columns + 1) (rows + 1)
// vertices, two triangles per cell.
TriangleMesh makeGrid(uint32_t columns, uint32_t rows, float height);

} // namespace tools

/*
 * Makes box and grid meshes and exposes them as raw pointers with counts and strides. The makers
 * fill the positions and indices; a view then points into those vectors, or into a 16-bit copy of
 * the indices when they are not wide. The view owns nothing it points to, so it is good only while
 * the mesh lives and its vectors stay unchanged.
 */
#include "tools/vantor/TriangleMeshes.h"

#include <utility>

namespace tools {

using vantor::core::vector3df;

vantor::scene::STriangleListView TriangleMesh::view() const {
    vantor::scene::STriangleListView view;
    view.indexCount = static_cast<uint32_t>(indices.size());
    if (wideIndices) {
        view.indices = indices.data();
        view.indexSize = 4;
    } else {
        // Each call refills the same buffer, so a later view can change or invalidate the indices
        // of an earlier one. Indices must fit 16 bits here.
        m_narrow.assign(indices.begin(), indices.end());
        view.indices = m_narrow.data();
        view.indexSize = 2;
    }
    view.positions = reinterpret_cast<const uint8_t*>(positions.data());
    view.positionStride = sizeof(vector3df);
    view.vertexCount = static_cast<uint32_t>(positions.size());
    return view;
}

void TriangleMesh::reverseWinding() {
    // The bound leaves an incomplete triple at the end untouched.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        std::swap(indices[t + 1], indices[t + 2]);
    }
}

TriangleMesh makeBox(const vector3df& minimum, const vector3df& maximum, bool sharedCorners) {
    // Corner c has x from bit 0, y from bit 1, z from bit 2.
    const auto corner = [&](int c) {
        // Corner 5 is binary 101: maximum x, minimum y, maximum z.
        return vector3df((c & 1) != 0 ? maximum.X : minimum.X, (c & 2) != 0 ? maximum.Y : minimum.Y,
                         (c & 4) != 0 ? maximum.Z : minimum.Z);
    };
    // Each face's corners counter-clockwise as seen from outside.
    const int faces[6][4] = {
        {0, 2, 3, 1}, // -z
        {4, 5, 7, 6}, // +z
        {0, 1, 5, 4}, // -y
        {2, 6, 7, 3}, // +y
        {0, 4, 6, 2}, // -x
        {1, 3, 7, 5}, // +x
    };
    TriangleMesh mesh;
    if (sharedCorners) {
        for (int c = 0; c < 8; ++c) {
            mesh.positions.push_back(corner(c));
        }
    }
    for (const auto& face : faces) {
        uint32_t v[4];
        for (int i = 0; i < 4; ++i) {
            if (sharedCorners) {
                v[i] = static_cast<uint32_t>(face[i]);
            } else {
                // Read before the push, so it is the index the new position will get.
                v[i] = static_cast<uint32_t>(mesh.positions.size());
                mesh.positions.push_back(corner(face[i]));
            }
        }
        // Splits the face along the diagonal from its first to its third corner; both triangles
        // keep the face's winding.
        mesh.indices.insert(mesh.indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
    return mesh;
}

TriangleMesh makeGrid(uint32_t columns, uint32_t rows, float height) {
    TriangleMesh mesh;
    for (uint32_t y = 0; y <= rows; ++y) {
        for (uint32_t x = 0; x <= columns; ++x) {
            mesh.positions.emplace_back(static_cast<float>(x), static_cast<float>(y), height);
        }
    }
    const uint32_t stride = columns + 1;
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < columns; ++x) {
            // A row has one more vertex than it has cells: with 3 columns, cell (1, 2) starts at
            // vertex 2 * 4 + 1 = 9 and has corners 9, 10, 14 and 13.
            const uint32_t v = y * stride + x;
            mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + stride + 1, v, v + stride + 1, v + stride});
        }
    }
    // Exactly 0x10000 vertices still fit 16 bits, as the highest index is then 0xFFFF.
    mesh.wideIndices = mesh.positions.size() > 0x10000;
    return mesh;
}

} // namespace tools

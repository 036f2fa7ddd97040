#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <cstring>

namespace vantor::scene {

// A triangle list as mapped from a mesh buffer: indices of 16 or 32 bits, three per triangle, and vertex
// positions of three floats each, one every positionStride bytes. The view borrows both arrays.
struct STriangleListView {
    const void* indices = nullptr;
    uint32_t indexCount = 0;
    // Bytes per index: 2 or 4.
    uint32_t indexSize = 2;
    const uint8_t* positions = nullptr;
    uint32_t positionStride = 12;
    uint32_t vertexCount = 0;

    uint32_t getTriangleCount() const { return indexCount / 3; }
    uint32_t getIndex(uint32_t n) const {
        return indexSize == 4 ? static_cast<const uint32_t*>(indices)[n] : static_cast<const uint16_t*>(indices)[n];
    }
    // The three corners of triangle t; false when one of them lies past the positions (such a triangle has
    // no shape and is left out).
    bool getTriangle(uint32_t t, uint32_t (&corners)[3]) const {
        for (uint32_t c = 0; c < 3; ++c) {
            corners[c] = getIndex(t * 3 + c);
        }
        return corners[0] < vertexCount && corners[1] < vertexCount && corners[2] < vertexCount;
    }
    core::vector3df getPosition(uint32_t vertex) const {
        float xyz[3];
        std::memcpy(xyz, positions + static_cast<std::size_t>(vertex) * positionStride, sizeof xyz);
        return {xyz[0], xyz[1], xyz[2]};
    }
};

} // namespace vantor::scene

#pragma once

#include <cstdint>

namespace vantor::video {

// What a primitive stream draws. Quads are four corners in circular order; a quad strip is drawn like a
// triangle strip (quad q has the corners 2q, 2q + 1, 2q + 3, 2q + 2).
enum E_PRIMITIVE_TYPE : uint16_t {
    EPT_POINTS = 0,
    EPT_LINE_STRIP = 1,
    EPT_LINE_LOOP = 2,
    EPT_LINES = 3,
    EPT_TRIANGLE_STRIP = 4,
    EPT_TRIANGLE_FAN = 5,
    EPT_TRIANGLES = 6,
    EPT_QUAD_STRIP = 7,
    EPT_QUADS = 8,
    EPT_COUNT = 9,
};

// How polygons are rasterised: filled, as outlines or as their corners.
enum E_POLYGON_MODE : uint8_t {
    EPM_FILL = 0,
    EPM_LINE = 1,
    EPM_POINT = 2,
};

// The number of primitives that count vertices or indices make; 0 for a type outside the table.
constexpr uint32_t getPrimitiveCount(uint32_t type, uint32_t count) {
    switch (type) {
    case EPT_POINTS:
    case EPT_LINE_LOOP:
        return count;
    case EPT_LINE_STRIP:
        return count > 1 ? count - 1 : 0;
    case EPT_LINES:
        return count / 2;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
        return count > 2 ? count - 2 : 0;
    case EPT_TRIANGLES:
        return count / 3;
    case EPT_QUAD_STRIP:
        return count > 2 ? (count - 2) / 2 : 0;
    case EPT_QUADS:
        return count / 4;
    default:
        return 0;
    }
}

// The corners of a quad's two triangles, as positions in the quad (a, b, c, d): (a, b, c) and (a, c, d). Every
// path that splits quads uses this order, so that a quad covers the same pixels with the same winding however
// it is drawn (a fan over the quad's four indices gives the same two triangles).
inline constexpr uint8_t kQuadTriangleCorners[6] = {0, 1, 2, 0, 2, 3};

} // namespace vantor::video

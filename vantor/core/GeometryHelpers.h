#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/line3d.h"
#include "vantor/core/triangle3d.h"

// Geometric tests shared by the engine's picking and collision and by game code.

// Clips the segment's parameter range (0 at the start, 1 at the end) to the box, slab by slab; false when the
// segment misses it. t0 and t1 receive the range where it enters and leaves, written along the way (also when
// the answer is false).
inline bool ClipSegmentToBox(const vantor::core::aabbox3df& box, const vantor::core::line3df& segment, float& t0,
                             float& t1) {
    t0 = 0.0f;
    t1 = 1.0f;
    const float starts[3] = {segment.start.X, segment.start.Y, segment.start.Z};
    const float ends[3] = {segment.end.X, segment.end.Y, segment.end.Z};
    const float lows[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
    const float highs[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
    for (int axis = 0; axis < 3; ++axis) {
        const float s = starts[axis];
        const float e = ends[axis];
        const float lo = lows[axis];
        const float hi = highs[axis];
        float entry;
        float exit;
        if (s < e) {
            if (s > hi || e < lo) {
                return false;
            }
            entry = s < lo ? (lo - s) / (e - s) : 0.0f;
            exit = e > hi ? (hi - s) / (e - s) : 1.0f;
        } else {
            if (e > hi || s < lo) {
                return false;
            }
            entry = s > hi ? (hi - s) / (e - s) : 0.0f;
            exit = e < lo ? (lo - s) / (e - s) : 1.0f;
        }
        t0 = entry > t0 ? entry : t0;
        t1 = exit < t1 ? exit : t1;
        if (t1 < t0) {
            return false;
        }
    }
    return true;
}

// True when the point lies on the inner side of all three edges, or on one (same-side tests; the point is not
// projected onto the plane, so a point within the prism over the triangle passes). A NaN fails.
inline bool IsPointInTriangle(const vantor::core::triangle3df& triangle, const vantor::core::vector3df& point) {
    const auto sameSide = [&point](const vantor::core::vector3df& lineStart, const vantor::core::vector3df& lineEnd,
                                   const vantor::core::vector3df& reference) {
        const vantor::core::vector3df edge = lineEnd - lineStart;
        return edge.crossProduct(reference - lineStart).dotProduct(edge.crossProduct(point - lineStart)) >= 0.0f;
    };
    return sameSide(triangle.pointB, triangle.pointC, triangle.pointA) &&
           sameSide(triangle.pointA, triangle.pointC, triangle.pointB) &&
           sameSide(triangle.pointA, triangle.pointB, triangle.pointC);
}

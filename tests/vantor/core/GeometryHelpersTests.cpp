/*
 * Checks segment clipping, the point-in-triangle test and plane intersections on shapes simple
 * enough to solve by hand. Clipping is driven by a table of named segments, and the others by
 * direct calls that include touching, parallel and NaN input.
 */
#include "vantor/core/GeometryHelpers.h"
#include "vantor/core/plane3d.h"

#include <gtest/gtest.h>

#include <cmath>

using vantor::core::aabbox3df;
using vantor::core::line3df;
using vantor::core::plane3df;
using vantor::core::triangle3df;
using vantor::core::vector3df;

namespace {

TEST(GeometryHelpers, ClipSegmentToBox) {
    const aabbox3df box({0, 0, 0}, {1, 1, 1});
    struct Case {
        const char* name;
        line3df segment;
        bool hits;
        float t0;
        float t1;
    };
    // t0 and t1 are fractions of the segment. Going backwards from x = 2 to -2, it enters at x = 1
    // after 1/4 and leaves at x = 0 after 1/2. The corner miss leaves the y slab at 0.3125 but
    // enters the x slab only at 0.667, so the two ranges do not overlap.
    const Case cases[] = {
        {"inside", {0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f}, true, 0.0f, 1.0f},
        {"leaves through the top", {0.5f, 0.5f, 0.5f, 0.5f, 2.5f, 0.5f}, true, 0.0f, 0.25f},
        {"crosses backwards", {2, 0.5f, 0.5f, -2, 0.5f, 0.5f}, true, 0.25f, 0.5f},
        {"passes beside", {2, 0, 0, 2, 1, 1}, false, 0, 0},
        {"parallel to x beyond the y slab", {-1, 1.5f, 0.5f, 2, 1.5f, 0.5f}, false, 0, 0},
        {"flat on x, inside", {0.5f, -1, 0.5f, 0.5f, 3, 0.5f}, true, 0.25f, 0.5f},
        {"stops short", {-2, 0.5f, 0.5f, -1, 0.5f, 0.5f}, false, 0, 0},
        {"misses the corner", {-1, 0.5f, 0.5f, 0.5f, 2.1f, 0.5f}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 lies outside the range of valid fractions, so a hit that fails to write them shows
        // up.
        float t0 = -1;
        float t1 = -1;
        EXPECT_EQ(ClipSegmentToBox(box, c.segment, t0, t1), c.hits);
        if (c.hits) {
            EXPECT_NEAR(t0, c.t0, 1e-6f);
            EXPECT_NEAR(t1, c.t1, 1e-6f);
        }
    }
}

TEST(GeometryHelpers, IsPointInTriangle) {
    const triangle3df triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(IsPointInTriangle(triangle, {0.2f, 0.2f, 0}));
    EXPECT_TRUE(IsPointInTriangle(triangle, {0.5f, 0, 0}));    // on an edge
    EXPECT_TRUE(IsPointInTriangle(triangle, {0, 1, 0}));       // on a corner
    EXPECT_TRUE(IsPointInTriangle(triangle, {0.2f, 0.2f, 5})); // within the prism over it
    EXPECT_FALSE(IsPointInTriangle(triangle, {0.6f, 0.6f, 0}));
    EXPECT_FALSE(IsPointInTriangle(triangle, {-0.1f, 0.5f, 0}));
    // Comparisons with NaN are false, so a check that merely looks for negative values would let
    // this point through.
    EXPECT_FALSE(IsPointInTriangle(triangle, {NAN, 0.2f, 0}));
}

TEST(GeometryHelpers, PlanesMeetInLinesAndPoints) {
    // The fourth number is added to the dot product with the normal: 1 * 1 - 1 = 0 for points on x
    // = 1.
    const plane3df x(1, 0, 0, -1); // x = 1
    const plane3df y(0, 1, 0, -2); // y = 2
    const plane3df z(0, 0, 1, -3); // z = 3
    vector3df point;
    ASSERT_TRUE(x.getIntersectionWithPlanes(y, z, point));
    EXPECT_NEAR(point.X, 1, 1e-6f);
    EXPECT_NEAR(point.Y, 2, 1e-6f);
    EXPECT_NEAR(point.Z, 3, 1e-6f);
    vector3df linePoint;
    vector3df direction;
    // The normals are parallel though of different length, so there is no line to return.
    EXPECT_FALSE(x.intersectWithPlane(plane3df(2, 0, 0, 5), linePoint, direction));
    // Two planes whose line runs parallel to the third.
    EXPECT_FALSE(x.getIntersectionWithPlanes(y, plane3df(1, 0, 0, 0), point));
}

} // namespace

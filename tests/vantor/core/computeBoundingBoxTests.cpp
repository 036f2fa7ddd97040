/*
 * Checks axis-aligned boxes computed from raw vertex data: by a template on the component type, by
 * a numeric value type chosen at run time, and with a matrix applied to the points first. Strides,
 * gaps and short component counts are varied to show which bytes are read. Corners are compared
 * exactly, except after the rotation, where rounding needs a tolerance.
 */
#include "vantor/core/computeBoundingBox.h"

#include <gtest/gtest.h>

#include <cstring>

using vantor::core::aabbox3df;
using vantor::core::matrix4;
using vantor::core::vector3df;

namespace {

TEST(computeBoundingBox, CornersFollowTheComponentType) {
    // The same bytes as unsigned and as signed shorts.
    const uint16_t shorts[] = {65535, 1, 2, 0, 5, 2};
    vantor::core::aabbox3d<uint16_t> unsignedBox;
    // Three components, a stride of 6 bytes and two elements: (65535, 1, 2) and (0, 5, 2). Read as
    // signed, 65535 is -1, so x turns from the largest value into the smallest.
    vantor::core::computeBoundingBox(shorts, 3, 6, 2, unsignedBox);
    EXPECT_EQ(unsignedBox.MinEdge, vantor::core::vector3d<uint16_t>(0, 1, 2));
    EXPECT_EQ(unsignedBox.MaxEdge, vantor::core::vector3d<uint16_t>(65535, 5, 2));
    vantor::core::aabbox3d<int16_t> signedBox;
    vantor::core::computeBoundingBox(shorts, 3, 6, 2, signedBox);
    EXPECT_EQ(signedBox.MinEdge, vantor::core::vector3d<int16_t>(-1, 1, 2));
    EXPECT_EQ(signedBox.MaxEdge, vantor::core::vector3d<int16_t>(0, 5, 2));
}

TEST(computeBoundingBox, DispatchByValueType) {
    struct Case {
        const char* name;
        const void* data;
        uint32_t valueType;
        uint32_t componentCount;
        uint32_t stride;
        uint32_t count;
        aabbox3df expected;
    };
    const int8_t bytes[] = {-5, 4, 7, 0, 9, -2, 1, 0}; // two elements, stride 4, one gap byte each
    // 200 and 250 do not fit a signed byte, so reading these with the wrong signedness would move
    // the corners.
    const uint8_t ubytes[] = {200, 4, 7, 0, 9, 250, 1, 0};
    const int32_t ints[] = {-70000, 3, 70000, -3};
    const float floats[] = {1, 2, 3, 99, -1, 0, 5, 99}; // stride 16: the 99s are never read
    const float single[] = {4, 5, 6};
    // A component the data lacks is 0 in both corners, and without elements or components the
    // whole box becomes zero.
    const Case cases[] = {
        {"signed bytes", bytes, 0, 3, 4, 2, {{-5, -2, 1}, {9, 4, 7}}},
        {"unsigned bytes", ubytes, 1, 3, 4, 2, {{9, 4, 1}, {200, 250, 7}}},
        {"two-component ints", ints, 4, 2, 8, 2, {{-70000, -3, 0}, {70000, 3, 0}}},
        {"floats with a gap", floats, 6, 3, 16, 2, {{-1, 0, 3}, {1, 2, 5}}},
        {"one element", single, 6, 3, 12, 1, {{4, 5, 6}, {4, 5, 6}}},
        {"no elements", single, 6, 3, 12, 0, {{0, 0, 0}, {0, 0, 0}}},
        {"no components", single, 6, 0, 12, 1, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts away from zero, so an expected zero box proves that the call wrote it.
        aabbox3df box({7, 7, 7}, {8, 8, 8});
        vantor::core::computeBoundingBoxByType(c.data, c.valueType, c.componentCount, c.stride, c.count, box);
        EXPECT_EQ(box, c.expected);
    }
    // An unknown type leaves the caller's box as it was.
    aabbox3df box({7, 7, 7}, {8, 8, 8});
    vantor::core::computeBoundingBoxByType(floats, 255, 3, 16, 2, box);
    EXPECT_EQ(box, aabbox3df({7, 7, 7}, {8, 8, 8}));
}

TEST(computeBoundingBox, TransformedBoxOfFloatPositions) {
    const float positions[] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    matrix4 m;
    // The turn takes (x, y, z) to (-y, x, z), and the translation then adds 10 to x. The points
    // become (10, 1, 0), (8, 0, 0) and (10, 0, 3), which gives the corners below.
    m.setRotationFromQuaternion({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}); // quarter turn about z
    m.setTranslation({10, 0, 0});
    aabbox3df box;
    vantor::core::computeBoundingBoxWithTransformationByType(positions, 6, 3, 12, 3, box, m);
    EXPECT_NEAR(box.MinEdge.X, 8, 1e-5f);
    EXPECT_NEAR(box.MaxEdge.X, 10, 1e-5f);
    EXPECT_NEAR(box.MinEdge.Y, 0, 1e-5f);
    EXPECT_NEAR(box.MaxEdge.Y, 1, 1e-5f);
    EXPECT_NEAR(box.MaxEdge.Z, 3, 1e-5f);
    // Only float data is transformed.
    const aabbox3df before = box;
    vantor::core::computeBoundingBoxWithTransformationByType(positions, 1, 3, 12, 3, box, m);
    EXPECT_EQ(box, before);
}

} // namespace

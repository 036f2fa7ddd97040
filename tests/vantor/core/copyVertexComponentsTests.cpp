/*
 * Tests copying vertex components between strided byte streams while a matrix is applied. One
 * routine treats its input as points and adds the translation; the other treats it as directions,
 * leaves the translation out and decodes shorts and bytes as fixed point.
 */
#include "vantor/core/copyVertexComponents.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vantor::core::matrix4;
using namespace vantor::video;

// Translation (10, 20, 30) after scaling x by 2.
matrix4 scaleAndMove() {
    // The untouched elements have to be those of the identity, since y and z are expected to keep
    // their scale.
    matrix4 m;
    m[0] = 2.0f;
    m[12] = 10.0f;
    m[13] = 20.0f;
    m[14] = 30.0f;
    return m;
}

TEST(CopyVertexComponents, PointsAreTransformedWithTranslation) {
    // Two float points with a stride of 16 (a padding float each), written packed.
    const float points[8] = {1, 2, 3, -1, 4, 5, 6, -1};
    float out[6] = {};
    vantor::core::copyComponentSF(reinterpret_cast<uint8_t*>(out), 12, reinterpret_cast<const uint8_t*>(points), 16,
                                  EVAVT_FLOAT, 2, scaleAndMove());
    // The first x is 1 * 2 + 10 = 12 and the second 4 * 2 + 10 = 18; the padding value -1 appears
    // nowhere.
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{12, 22, 33, 18, 25, 36}));

    // Positions in shorts are taken as plain integers, not as fractions: -3 * 2 + 10 = 4.
    const int16_t shorts[3] = {-3, 100, 7};
    vantor::core::copyComponentSF(reinterpret_cast<uint8_t*>(out), 12, reinterpret_cast<const uint8_t*>(shorts), 6,
                                  EVAVT_SHORT, 1, scaleAndMove());
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{4, 120, 37}));

    // Bytes are no position type: nothing is written.
    float untouched[3] = {9, 9, 9};
    const int8_t bytes[3] = {1, 1, 1};
    vantor::core::copyComponentSF(reinterpret_cast<uint8_t*>(untouched), 12, reinterpret_cast<const uint8_t*>(bytes), 3,
                                  EVAVT_BYTE, 1, scaleAndMove());
    EXPECT_EQ(std::vector<float>(untouched, untouched + 3), (std::vector<float>{9, 9, 9}));
}

TEST(CopyVertexComponents, DirectionsIgnoreTranslationAndDecodeFixedPoint) {
    // The bytes are in little-endian order: 0, 0, 128, 63 is the float 1.0, 0xFF, 0x7F is 32767,
    // and 0x81 is -127, the value that decodes to -1.
    const struct {
        uint32_t valueType;
        std::vector<uint8_t> bytes;
        float x; // the decoded x before the transform
    } cases[] = {
        {EVAVT_FLOAT, {0, 0, 128, 63, 0, 0, 0, 0, 0, 0, 0, 0}, 1.0f},
        {EVAVT_SHORT, {0xFF, 0x7F, 0, 0, 0, 0}, 1.0f},
        {EVAVT_BYTE, {0x81, 0, 0}, -1.0f},
    };
    for (const auto& c : cases) {
        float out[3] = {};
        vantor::core::copyComponentBSF(reinterpret_cast<uint8_t*>(out), 12, c.bytes.data(), 0, c.valueType, 1,
                                       scaleAndMove());
        EXPECT_NEAR(out[0], 2.0f * c.x, 1e-6f) << c.valueType;
        EXPECT_EQ(out[1], 0.0f) << c.valueType;
        EXPECT_EQ(out[2], 0.0f) << c.valueType;
    }
}

} // namespace

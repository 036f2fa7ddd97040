/*
 * Checks the functions that relate the parameter types of effect records to the engine's shader
 * parameter types: the name shown for a type, whether a record type may supply an engine type, and
 * the engine type and byte stride used when values are copied. Tables of cases drive the
 * conversion tests, with out-of-range types among them. A last test pins the layout and arithmetic
 * of the 4x4 matrix made from five texture transform values.
 */
#include "vantor/collada/EffectParameterTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantor::collada {
namespace {

using namespace video;

TEST(EffectParameterTypes, NamesAsMessagesShowThem) {
    EXPECT_STREQ(getEffectParameterTypeName(EEPT_INT), "int");
    EXPECT_STREQ(getEffectParameterTypeName(EEPT_MATRIX_TEXTURE), "matrixTexture");
    EXPECT_STREQ(getEffectParameterTypeName(EEPT_SAMPLERCUBE), "samplerCube");
    EXPECT_STREQ(getEffectParameterTypeName(EEPT_TECHNIQUE), "technique");
    // The count constant and -1 lie just past either end of the valid range, and both give a
    // printable name instead of a null pointer.
    EXPECT_STREQ(getEffectParameterTypeName(EEPT_COUNT), "unknown");
    EXPECT_STREQ(getEffectParameterTypeName(-1), "unknown");
}

// Vectors may be filled from a wider record type but not from a narrower one: INT2 takes INT4,
// while FLOAT3 refuses FLOAT2. The engine type comes first, the record type second.
TEST(EffectParameterTypes, AcceptanceFollowsTheConversionTable) {
    struct Case {
        E_SHADER_PARAMETER_VALUE_TYPE engine;
        int32_t record;
        bool accepted;
    };
    const Case cases[] = {
        {ESPVT_UBYTE, EEPT_INT, false},
        {ESPVT_INT, EEPT_FLOAT, true},
        {ESPVT_INT2, EEPT_INT, false},
        {ESPVT_INT2, EEPT_INT4, true},
        {ESPVT_FLOAT, EEPT_INT, true},
        {ESPVT_FLOAT, EEPT_INT2, false},
        {ESPVT_FLOAT3, EEPT_FLOAT2, false},
        {ESPVT_FLOAT4, EEPT_COLOR, true},
        {ESPVT_FLOAT4, EEPT_FLOAT3, false},
        {ESPVT_FLOAT4X4, EEPT_MATRIX_TEXTURE, true},
        {ESPVT_FLOAT3X3, EEPT_FLOAT4X4, false},
        {ESPVT_SAMPLER2D, EEPT_SAMPLER2D, true},
        {ESPVT_SAMPLER2D, EEPT_SAMPLERCUBE, false},
        {ESPVT_COLOR, EEPT_INT3, true},
        {ESPVT_COLORF, EEPT_FLOAT2, false},
        {ESPVT_LIGHT, EEPT_URL, true},
        {ESPVT_LIGHT, EEPT_SURFACE, false},
        {ESPVT_FLOAT, EEPT_COUNT, false},
        {ESPVT_NONE, EEPT_FLOAT, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isEffectParameterTypeAccepted(c.engine, c.record), c.accepted)
            << "engine " << int(c.engine) << " record " << c.record;
    }
}

TEST(EffectParameterTypes, EngineTypeAndStrideOfTheGenericCopy) {
    struct Case {
        int32_t record;
        E_SHADER_PARAMETER_VALUE_TYPE engine;
        // Size of one value in bytes: a 3x3 float matrix is 9 * 4 = 36. It is 0 for samplers and
        // lights, which still have an engine type, and for types without one.
        uint32_t stride;
    };
    const Case cases[] = {
        {EEPT_INT3, ESPVT_INT3, 12},
        {EEPT_FLOAT2X2, ESPVT_FLOAT2X2, 16},
        {EEPT_FLOAT3X3, ESPVT_FLOAT3X3, 36},
        {EEPT_FLOAT4X4, ESPVT_FLOAT4X4, 64},
        {EEPT_MATRIX_TEXTURE, ESPVT_FLOAT4X4, 64},
        {EEPT_COLOR, ESPVT_COLOR, 4},
        {EEPT_COLORF, ESPVT_COLORF, 16},
        {EEPT_SAMPLER3D, ESPVT_SAMPLER3D, 0},
        {EEPT_LIGHT, ESPVT_LIGHT, 0},
        {EEPT_URL, ESPVT_NONE, 0},
        {EEPT_TECHNIQUE, ESPVT_NONE, 0},
        {99, ESPVT_NONE, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getEffectParameterEngineType(c.record), c.engine) << c.record;
        EXPECT_EQ(getEffectParameterStride(c.record), c.stride) << c.record;
    }
}

TEST(EffectParameterTypes, TextureMatrixScalesAndRotatesAboutTheCentre) {
    // No rotation: scale about (0.5, 0.5), then offset.
    const float plain[5] = {0.25f, -0.5f, 0.0f, 2.0f, 4.0f};
    float m[16];
    makeTextureMatrix(plain, m);
    // The translation sits in elements 12 and below it in 8 and 9 for the 2D part: 2 * (0.25 -
    // 0.5) + 0.5 = 0 and 4 * (-0.5 - 0.5) + 0.5 = -3.5.
    const float expected[16] = {2, 0, 0, 0, 0, 4, 0, 0, 2 * (0.25f - 0.5f) + 0.5f, 4 * (-0.5f - 0.5f) + 0.5f,
                                1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
    }

    // A quarter turn at unit scale and no offset maps the centre onto itself.
    const float turned[5] = {0.5f, 0.5f, 90.0f, 1.0f, 1.0f};
    makeTextureMatrix(turned, m);
    // The angle is given in degrees, and the cosine of a quarter turn is not exactly zero in
    // floating point, hence the tolerance.
    EXPECT_NEAR(m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m[1], 1.0f, 1e-5f);
    EXPECT_NEAR(m[4], -1.0f, 1e-5f);
    EXPECT_NEAR(m[5], 0.0f, 1e-5f);
    EXPECT_NEAR(m[8], 0.5f, 1e-5f);
    EXPECT_NEAR(m[9], 0.5f, 1e-5f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
}

} // namespace
} // namespace vantor::collada

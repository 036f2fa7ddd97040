/*
 * Translates the value types of stored effect parameters into the engine's own. One table gives
 * their names, one the engine type they are copied as, and a bit mask per engine type says which
 * records it takes. The lookups test the stored code with isKnown first, so a bad one gives
 * "unknown", false, ESPVT_NONE or 0 instead of a read beyond a table. The five floats of a texture
 * matrix are expanded separately, by makeTextureMatrix.
 */
#include "vantor/collada/EffectParameterTypes.h"

#include <cmath>

namespace vantor::collada {

using namespace video;

namespace {

// Indexed by the stored code, so the order must follow the enum; an enumerator added without a
// name here still compiles and leaves a null pointer.
constexpr const char* kTypeNames[EEPT_COUNT] = {
    "int",         "int2",     "int3",     "int4",          "float",     "float2",    "float3",    "float4",
    "float2x2",    "float3x3", "float4x4", "matrixTexture", "sampler1D", "sampler2D", "sampler3D", "samplerCube",
    "samplerRect", "color",    "colorf",   "light",         "surface",   "url",       "technique"};

constexpr uint32_t bit(E_EFFECT_PARAMETER_TYPE type) {
    return 1u << type;
}

// Per engine value type, the record types it accepts.
constexpr uint32_t kAccepted[ESPVT_COUNT] = {
    /* ubyte */ 0,
    /* int */ bit(EEPT_INT) | bit(EEPT_INT2) | bit(EEPT_INT3) | bit(EEPT_INT4) | bit(EEPT_FLOAT),
    /* int2 */ bit(EEPT_INT2) | bit(EEPT_INT3) | bit(EEPT_INT4),
    /* int3 */ bit(EEPT_INT3) | bit(EEPT_INT4),
    /* int4 */ bit(EEPT_INT4),
    /* float */ bit(EEPT_INT) | bit(EEPT_FLOAT) | bit(EEPT_FLOAT2) | bit(EEPT_FLOAT3) | bit(EEPT_FLOAT4),
    /* float2 */ bit(EEPT_FLOAT2) | bit(EEPT_FLOAT3) | bit(EEPT_FLOAT4),
    /* float3 */ bit(EEPT_FLOAT3) | bit(EEPT_FLOAT4),
    /* float4 */ bit(EEPT_FLOAT4) | bit(EEPT_COLOR) | bit(EEPT_COLORF),
    /* float2x2 */ bit(EEPT_FLOAT2X2),
    /* float3x3 */ bit(EEPT_FLOAT3X3),
    /* float4x4 */ bit(EEPT_FLOAT4X4) | bit(EEPT_MATRIX_TEXTURE),
    /* sampler1D */ bit(EEPT_SAMPLER1D),
    /* sampler2D */ bit(EEPT_SAMPLER2D),
    /* sampler3D */ bit(EEPT_SAMPLER3D),
    /* samplerCube */ bit(EEPT_SAMPLERCUBE),
    /* samplerRect */ bit(EEPT_SAMPLERRECT),
    /* color */ bit(EEPT_INT3) | bit(EEPT_INT4) | bit(EEPT_FLOAT3) | bit(EEPT_FLOAT4) | bit(EEPT_COLOR) |
        bit(EEPT_COLORF),
    /* colorf */ bit(EEPT_INT3) | bit(EEPT_INT4) | bit(EEPT_FLOAT3) | bit(EEPT_FLOAT4) | bit(EEPT_COLOR) |
        bit(EEPT_COLORF),
    /* light */ bit(EEPT_LIGHT) | bit(EEPT_URL)};

// ESPVT_FLOAT4X4 stands twice because matrixTexture also ends up as a 4x4 matrix.
constexpr E_SHADER_PARAMETER_VALUE_TYPE kEngineTypes[EEPT_COUNT] = {
    ESPVT_INT,       ESPVT_INT2,      ESPVT_INT3,      ESPVT_INT4,        ESPVT_FLOAT,       ESPVT_FLOAT2,
    ESPVT_FLOAT3,    ESPVT_FLOAT4,    ESPVT_FLOAT2X2,  ESPVT_FLOAT3X3,    ESPVT_FLOAT4X4,    ESPVT_FLOAT4X4,
    ESPVT_SAMPLER1D, ESPVT_SAMPLER2D, ESPVT_SAMPLER3D, ESPVT_SAMPLERCUBE, ESPVT_SAMPLERRECT, ESPVT_COLOR,
    ESPVT_COLORF,    ESPVT_LIGHT,     ESPVT_NONE,      ESPVT_NONE,        ESPVT_NONE};

bool isKnown(int32_t type) {
    return type >= 0 && type < EEPT_COUNT;
}

} // namespace

const char* getEffectParameterTypeName(int32_t type) {
    return isKnown(type) ? kTypeNames[type] : "unknown";
}

// A narrower parameter may take a wider record, not the reverse: int2 has mask 2 + 4 + 8 = 14,
// which contains int3 (1 << 2 = 4), while int3 has mask 12, which lacks int2 (2). isKnown must
// come before the shift, since shifting by a negative or too large code is undefined.
bool isEffectParameterTypeAccepted(E_SHADER_PARAMETER_VALUE_TYPE engineType, int32_t recordType) {
    return engineType < ESPVT_COUNT && isKnown(recordType) && (kAccepted[engineType] & (1u << recordType)) != 0;
}

E_SHADER_PARAMETER_VALUE_TYPE getEffectParameterEngineType(int32_t recordType) {
    return isKnown(recordType) ? kEngineTypes[recordType] : ESPVT_NONE;
}

uint32_t getEffectParameterStride(int32_t recordType) {
    const E_SHADER_PARAMETER_VALUE_TYPE type = getEffectParameterEngineType(recordType);
    // Tested before the reference check and the engine's size, neither of which describes sixteen
    // floats stored in place.
    if (type == ESPVT_FLOAT4X4) {
        return 16 * sizeof(float); // stored as plain floats, not as the engine's pooled-matrix pointer
    }
    if (type == ESPVT_NONE || isShaderParameterValueTypeReference(type)) {
        return 0;
    }
    return getShaderParameterValueTypeSize(type);
}

void makeTextureMatrix(const float value[5], float out[16]) {
    // The stored angle converts with this constant rather than pi; databases were authored against it.
    const float radians = value[2] * 3.141596f / 180.0f;
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float ou = value[0] - 0.5f;
    const float ov = value[1] - 0.5f;
    const float su = value[3];
    const float sv = value[4];
    for (int i = 0; i < 16; ++i) {
        out[i] = 0.0f;
    }
    out[0] = su * c;
    out[1] = sv * s;
    out[4] = -su * s;
    out[5] = sv * c;
    // With (u, v, 1) as input, the offset less the centre is added first, then rotation and scale
    // apply, and 0.5 moves the centre back. For {0.25, 0, 0, 2, 2} this is 2 * -0.25 + 0.5 = 0, so
    // u = 0.5 gives 1.
    out[8] = su * (c * ou - s * ov) + 0.5f;
    out[9] = sv * (s * ou + c * ov) + 0.5f;
    out[10] = 1.0f;
    out[15] = 1.0f;
}

} // namespace vantor::collada

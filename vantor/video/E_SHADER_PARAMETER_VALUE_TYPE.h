#pragma once

#include <cstdint>

namespace vantor::video {

// Element types of shader and material parameters.
enum E_SHADER_PARAMETER_VALUE_TYPE : uint8_t {
    ESPVT_UBYTE = 0,
    ESPVT_INT = 1,
    ESPVT_INT2 = 2,
    ESPVT_INT3 = 3,
    ESPVT_INT4 = 4,
    ESPVT_FLOAT = 5,
    ESPVT_FLOAT2 = 6,
    ESPVT_FLOAT3 = 7,
    ESPVT_FLOAT4 = 8,
    ESPVT_FLOAT2X2 = 9,
    ESPVT_FLOAT3X3 = 10,
    ESPVT_FLOAT4X4 = 11,
    ESPVT_SAMPLER1D = 12,
    ESPVT_SAMPLER2D = 13,
    ESPVT_SAMPLER3D = 14,
    ESPVT_SAMPLERCUBE = 15,
    ESPVT_SAMPLERRECT = 16,
    ESPVT_COLOR = 17,
    ESPVT_COLORF = 18,
    ESPVT_LIGHT = 19,
    ESPVT_COUNT = 20,
    ESPVT_NONE = 255,
};

// Bytes one element of the type takes in a value block (matrices, textures and lights are held
// through a pointer); 0 for an unknown type.
constexpr uint32_t getShaderParameterValueTypeSize(E_SHADER_PARAMETER_VALUE_TYPE type) {
    constexpr uint8_t sizes[ESPVT_COUNT] = {1, 4, 8, 12, 16, 4, 8, 12, 16, 16, 36, 4, 4, 4, 4, 4, 4, 4, 16, 4};
    return type < ESPVT_COUNT ? sizes[type] : 0;
}

// True for the types whose elements hold a pointer to an object (a pooled matrix, a texture or a
// light) instead of plain bytes.
constexpr bool isShaderParameterValueTypeReference(E_SHADER_PARAMETER_VALUE_TYPE type) {
    return type == ESPVT_FLOAT4X4 || (type >= ESPVT_SAMPLER1D && type <= ESPVT_SAMPLERRECT) || type == ESPVT_LIGHT;
}

} // namespace vantor::video

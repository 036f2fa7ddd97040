#pragma once

#include <cstdint>

namespace vantor::video {

// Element types of shader and material parameters. A parameter's elements lie back to back from its offset.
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
    // A pointer to a 16-float block of the engine's matrix pool; a null pointer reads as the identity.
    ESPVT_FLOAT4X4 = 11,
    // A counted pointer to a texture: the sampler kinds are the texture kinds plus 12.
    ESPVT_SAMPLER1D = 12,
    ESPVT_SAMPLER2D = 13,
    ESPVT_SAMPLER3D = 14,
    ESPVT_SAMPLERCUBE = 15,
    ESPVT_SAMPLERRECT = 16,
    // One 32-bit SColor.
    ESPVT_COLOR = 17,
    // Four floats: red, green, blue, alpha.
    ESPVT_COLORF = 18,
    // A counted pointer to a light.
    ESPVT_LIGHT = 19,
    ESPVT_COUNT = 20,
    ESPVT_NONE = 255,
};

namespace detail {

// Value blocks hold pointers at their full width, so matrices, textures and lights take a pointer's bytes.
constexpr uint8_t kPointerSize = sizeof(void*);
constexpr uint8_t kValueTypeSizes[ESPVT_COUNT] = {1,
                                                  4,
                                                  8,
                                                  12,
                                                  16,
                                                  4,
                                                  8,
                                                  12,
                                                  16,
                                                  16,
                                                  36,
                                                  kPointerSize,
                                                  kPointerSize,
                                                  kPointerSize,
                                                  kPointerSize,
                                                  kPointerSize,
                                                  kPointerSize,
                                                  4,
                                                  16,
                                                  kPointerSize};
constexpr E_SHADER_PARAMETER_VALUE_TYPE kValueTypeBaseTypes[ESPVT_COUNT] = {
    ESPVT_UBYTE,     ESPVT_INT,         ESPVT_INT,         ESPVT_INT,   ESPVT_INT,   ESPVT_FLOAT,     ESPVT_FLOAT,
    ESPVT_FLOAT,     ESPVT_FLOAT,       ESPVT_FLOAT,       ESPVT_FLOAT, ESPVT_FLOAT, ESPVT_SAMPLER1D, ESPVT_SAMPLER2D,
    ESPVT_SAMPLER3D, ESPVT_SAMPLERCUBE, ESPVT_SAMPLERRECT, ESPVT_UBYTE, ESPVT_FLOAT, ESPVT_LIGHT};
constexpr uint8_t kValueTypeComponentCounts[ESPVT_COUNT] = {1, 1,  2, 3, 4, 1, 2, 3, 4, 4,
                                                            9, 16, 1, 1, 1, 1, 1, 4, 4, 1};
// Only float4, color and colorf convert into one another.
constexpr uint32_t kColorKinds = 1u << ESPVT_FLOAT4 | 1u << ESPVT_COLOR | 1u << ESPVT_COLORF;

} // namespace detail

// Bytes one element takes in a value block; 0 for a type outside the table.
constexpr uint32_t getShaderParameterValueTypeSize(uint32_t type) {
    return type < ESPVT_COUNT ? detail::kValueTypeSizes[type] : 0;
}
// The scalar type of the element's components (ESPVT_NONE outside the table).
constexpr E_SHADER_PARAMETER_VALUE_TYPE getShaderParameterValueTypeBaseType(uint32_t type) {
    return type < ESPVT_COUNT ? detail::kValueTypeBaseTypes[type] : ESPVT_NONE;
}
constexpr uint32_t getShaderParameterValueTypeComponentCount(uint32_t type) {
    return type < ESPVT_COUNT ? detail::kValueTypeComponentCounts[type] : 0;
}
// Bit n is set when a value of the type may be stored into a parameter of value type n.
constexpr uint32_t getShaderParameterValueTypeCompatibility(uint32_t type) {
    if (type >= ESPVT_COUNT) {
        return 0;
    }
    const uint32_t own = 1u << type;
    return (own & detail::kColorKinds) != 0 ? detail::kColorKinds : own;
}

// True for the sampler types (a texture of some kind).
constexpr bool isShaderParameterValueTypeSampler(uint32_t type) {
    return type >= ESPVT_SAMPLER1D && type <= ESPVT_SAMPLERRECT;
}

// True for the types whose elements hold a pointer to an object (a pooled matrix, a texture or a light)
// instead of plain bytes.
constexpr bool isShaderParameterValueTypeReference(E_SHADER_PARAMETER_VALUE_TYPE type) {
    return type == ESPVT_FLOAT4X4 || isShaderParameterValueTypeSampler(type) || type == ESPVT_LIGHT;
}

// The value types' dump names in order, ended by a null entry.
const char* const* getShaderParameterValueTypeNames();
// The type's name; "unknown" for ESPVT_NONE and any value outside the table.
const char* getShaderParameterValueTypeName(uint32_t type);

} // namespace vantor::video

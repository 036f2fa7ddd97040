#pragma once

#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"

#include <cstdint>

namespace vantor::collada {

// Value types of effect and material parameter records, as a database stores them.
enum E_EFFECT_PARAMETER_TYPE : int32_t {
    EEPT_INT = 0,
    EEPT_INT2 = 1,
    EEPT_INT3 = 2,
    EEPT_INT4 = 3,
    EEPT_FLOAT = 4,
    EEPT_FLOAT2 = 5,
    EEPT_FLOAT3 = 6,
    EEPT_FLOAT4 = 7,
    EEPT_FLOAT2X2 = 8,
    EEPT_FLOAT3X3 = 9,
    EEPT_FLOAT4X4 = 10,
    // Five floats: offset u, offset v, rotation in degrees, scale u, scale v.
    EEPT_MATRIX_TEXTURE = 11,
    EEPT_SAMPLER1D = 12,
    EEPT_SAMPLER2D = 13,
    EEPT_SAMPLER3D = 14,
    EEPT_SAMPLERCUBE = 15,
    EEPT_SAMPLERRECT = 16,
    EEPT_COLOR = 17,
    EEPT_COLORF = 18,
    EEPT_LIGHT = 19,
    EEPT_SURFACE = 20,
    EEPT_URL = 21,
    EEPT_TECHNIQUE = 22,
    EEPT_COUNT = 23,
};

// The type's name as messages show it; "unknown" outside the table.
const char* getEffectParameterTypeName(int32_t type);

// Whether a renderer parameter of the engine value type takes its value from a record of the given type.
bool isEffectParameterTypeAccepted(video::E_SHADER_PARAMETER_VALUE_TYPE engineType, int32_t recordType);

// The engine value type a record's values are copied as (ESPVT_NONE for surface, url, technique and bad codes).
video::E_SHADER_PARAMETER_VALUE_TYPE getEffectParameterEngineType(int32_t recordType);

// Bytes one stored element of a plainly copied record takes (0 for samplers, lights and the types without a copy).
uint32_t getEffectParameterStride(int32_t recordType);

// The texture-coordinate matrix of a "matrixTexture" value {offset u, offset v, degrees, scale u, scale v}: scale and
// rotate about the texture's centre, then offset; 16 floats in the engine's matrix element order.
void makeTextureMatrix(const float value[5], float out[16]);

} // namespace vantor::collada

/*
 * Names shader parameter value types for dumps from one table indexed by type, whose closing null
 * ends a walk over it.
 */
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"

namespace vantor::video {

namespace {

const char* const kShaderParameterValueTypeNames[ESPVT_COUNT + 1] = {
    "ubyte",     "int",         "int2",        "int3",     "int4",     "float",     "float2",
    "float3",    "float4",      "float2x2",    "float3x3", "float4x4", "sampler1D", "sampler2D",
    "sampler3D", "samplerCUBE", "samplerRECT", "color",    "colorf",   "light",     nullptr,
};

} // namespace

const char* const* getShaderParameterValueTypeNames() {
    return kShaderParameterValueTypeNames;
}

const char* getShaderParameterValueTypeName(uint32_t type) {
    // The strict bound matters: index 20 exists but holds the closing null, not a name.
    return type < ESPVT_COUNT ? kShaderParameterValueTypeNames[type] : "unknown";
}

} // namespace vantor::video

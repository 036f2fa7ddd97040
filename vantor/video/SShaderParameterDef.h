#pragma once

#include "vantor/core/stringc.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"

#include <cstdint>

namespace vantor::video {

// One parameter of a material renderer: its name, where its elements lie in the value block,
// what it means to the engine and its element type.
struct SShaderParameterDef {
    core::stringc name;
    uint32_t offset = 0xFFFFFFFF;
    uint8_t semantic = 255;
    E_SHADER_PARAMETER_VALUE_TYPE valueType = ESPVT_NONE;
    uint8_t subId = 255;
    uint16_t arraySize = 0xFFFF;
    uint16_t extra = 0xFFFF;
};

} // namespace vantor::video

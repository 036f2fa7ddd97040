#pragma once

#include <cstdint>

namespace vantor::video {

// Where one bound shader parameter of a render pass takes its value from: bits 0 to 14 the parameter's index in
// its stage, bit 15 set for stage 1 (fragment), bits 16 to 31 the renderer parameter index (material and
// resource bindings) or the global parameter id (global bindings).
struct SShaderParameterBinding {
    uint32_t value = 0;

    static constexpr SShaderParameterBinding make(uint16_t shaderParameter, uint32_t stage, uint16_t source) {
        return SShaderParameterBinding{static_cast<uint32_t>(source) << 16 | (stage != 0 ? 0x8000u : 0u) |
                                       (shaderParameter & 0x7FFFu)};
    }

    // The low half: the stage bit and the index, as the drivers address shader parameters.
    uint16_t getShaderParameterReference() const { return static_cast<uint16_t>(value); }
    uint16_t getShaderParameterIndex() const { return static_cast<uint16_t>(value & 0x7FFF); }
    uint32_t getStage() const { return (value >> 15) & 1; }
    // The renderer parameter index or the global parameter id.
    uint16_t getSource() const { return static_cast<uint16_t>(value >> 16); }
};

// An entry of a pass's automatic list: a shader parameter the driver supplies itself. Bits 0 to 13 hold its
// index in its stage, bit 14 is set for stage 1.
using SAutomaticParameterID = uint16_t;
constexpr SAutomaticParameterID kAutomaticParameterStage1 = 0x4000;

} // namespace vantor::video

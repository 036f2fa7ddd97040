#pragma once

#include "vantor/core/SSharedString.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"

#include <cstdint>
#include <utility>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

// One parameter of a material renderer, of a shader stage or of the global parameter set: its interned
// name, where its elements lie in the owner's value block (a GLSL shader's tables keep the uniform's
// location there instead), what it means to the engine and its element type. Element i lies at
// offset + i x element size.
struct SShaderParameterDef {
    core::SSharedString name;
    // 0xFFFFFFFF when not placed.
    uint32_t offset = 0xFFFFFFFF;
    uint8_t semantic = ESPS_NONE;
    E_SHADER_PARAMETER_VALUE_TYPE valueType = ESPVT_NONE;
    // Which instance of the semantic: light number, texture unit or sampler slot, clip plane, fog or frame
    // buffer number, texture-coordinate attribute; 255 = none.
    uint8_t subId = 255;
    uint8_t reserved = 0;
    uint16_t arraySize = 0xFFFF;
    // For a texture parameter, the E_VERTEX_ATTRIBUTE of the texture coordinates it is sampled with;
    // 0xFFFF = none.
    uint16_t extra = 0xFFFF;

    SShaderParameterDef() = default;
    // Interns the name, creating its pool entry when absent.
    SShaderParameterDef(const char* parameterName, uint8_t parameterSemantic, E_SHADER_PARAMETER_VALUE_TYPE type,
                        uint16_t elementCount, uint32_t parameterOffset, uint8_t parameterSubId = 255,
                        uint16_t parameterExtra = 0xFFFF)
        : name(parameterName, true), offset(parameterOffset), semantic(parameterSemantic), valueType(type),
          subId(parameterSubId), arraySize(elementCount), extra(parameterExtra) {}

    // A definition under a name that is interned already.
    SShaderParameterDef(const core::SSharedString& parameterName, uint8_t parameterSemantic,
                        E_SHADER_PARAMETER_VALUE_TYPE type, uint16_t elementCount, uint32_t parameterOffset,
                        uint8_t parameterSubId, uint16_t parameterExtra)
        : name(parameterName), offset(parameterOffset), semantic(parameterSemantic), valueType(type),
          subId(parameterSubId), arraySize(elementCount), extra(parameterExtra) {}

    // The definition lookups answer when they run out of range: no name, nothing placed.
    static const SShaderParameterDef& getDefault();

    // Inside a group named after the parameter: "Type" (the semantic), "ValueType", "SubID", "Extra",
    // "ArraySize" and "Index" (the offset). A definition without a name writes nothing.
    void serializeAttributes(io::IAttributes* out) const;
    // Reads back what a dump may change: the semantic, the sub id and the extra value.
    void deserializeAttributes(io::IAttributes* in);

    const char* getName() const { return name.c_str(); }
    // Bytes of the whole parameter in a value block.
    uint32_t getByteSize() const { return arraySize * getShaderParameterValueTypeSize(valueType); }

    friend void swap(SShaderParameterDef& a, SShaderParameterDef& b) noexcept {
        std::swap(a.name, b.name);
        std::swap(a.offset, b.offset);
        std::swap(a.semantic, b.semantic);
        std::swap(a.valueType, b.valueType);
        std::swap(a.subId, b.subId);
        std::swap(a.reserved, b.reserved);
        std::swap(a.arraySize, b.arraySize);
        std::swap(a.extra, b.extra);
    }
};

} // namespace vantor::video

#pragma once

#include "vantor/core/SSharedString.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <cstdint>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

// One vertex input of a shader.
struct SShaderVertexAttributeDef {
    core::SSharedString name;
    uint8_t attribute = EVA_NONE;        // E_VERTEX_ATTRIBUTE
    uint8_t componentType = EVAVT_FLOAT; // E_VERTEX_ATTRIBUTE_VALUE_TYPE
    uint16_t componentCount = 0;
    // 0xFFFF while unassigned.
    uint16_t index = 0xFFFF;
    // Index of the texture-coordinate scale/offset or transform parameter bound to this stream; 0xFFFF none.
    uint16_t parameterLink = 0xFFFF;

    SShaderVertexAttributeDef() = default;
    // Interns the name, creating its pool entry when absent.
    SShaderVertexAttributeDef(const char* attributeName, uint8_t vertexAttribute, uint8_t type, uint16_t count,
                              uint16_t attributeIndex = 0xFFFF, uint16_t link = 0xFFFF)
        : name(attributeName, true), attribute(vertexAttribute), componentType(type), componentCount(count),
          index(attributeIndex), parameterLink(link) {}

    // Inside a group named after the attribute: "Type" (the vertex attribute), "ValueType" (the component
    // type), "ArraySize" (the component count), "Index" and "ParameterLink".
    void serializeAttributes(io::IAttributes* out) const;
    void deserializeAttributes(io::IAttributes* in);
};

} // namespace vantor::video

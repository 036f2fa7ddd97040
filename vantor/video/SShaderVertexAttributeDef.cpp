/*
 * Writes one vertex input of a shader to an attribute group named after it and reads all five
 * values back. An entry missing from the group leaves its field as it was, and nothing happens
 * without an attribute object or a name.
 */
#include "vantor/video/SShaderVertexAttributeDef.h"

#include "vantor/io/IAttributes.h"

namespace vantor::video {

void SShaderVertexAttributeDef::serializeAttributes(io::IAttributes* out) const {
    if (out == nullptr || name.isNull()) {
        return;
    }
    out->openGroup(name.c_str());
    out->addEnumByIndex("Type", attribute, getVertexAttributeNames(), false);
    out->addEnumByIndex("ValueType", componentType, getVertexAttributeValueTypeNames(), false);
    out->addInt("ArraySize", componentCount, false);
    out->addInt("Index", index, false);
    out->addInt("ParameterLink", parameterLink, false);
    out->closeGroup();
}

void SShaderVertexAttributeDef::deserializeAttributes(io::IAttributes* in) {
    if (in == nullptr || name.isNull()) {
        return;
    }
    in->openGroup(name.c_str());
    if (in->contains("Type")) {
        const int32_t read = in->getEnumIndex("Type", getVertexAttributeNames());
        attribute = read >= 0 ? static_cast<uint8_t>(read) : static_cast<uint8_t>(EVA_NONE);
    }
    if (in->contains("ValueType")) {
        const int32_t read = in->getEnumIndex("ValueType", getVertexAttributeValueTypeNames());
        // Unlike the attribute above, which falls back to EVA_NONE, an unmatched component type
        // keeps the old value, as this enumeration is read here without a none value.
        if (read >= 0) {
            componentType = static_cast<uint8_t>(read);
        }
    }
    if (in->contains("ArraySize")) {
        componentCount = static_cast<uint16_t>(in->getInt("ArraySize"));
    }
    if (in->contains("Index")) {
        // The cast keeps 16 bits, so an unassigned index written as 65535 comes back as 0xFFFF.
        index = static_cast<uint16_t>(in->getInt("Index"));
    }
    if (in->contains("ParameterLink")) {
        parameterLink = static_cast<uint16_t>(in->getInt("ParameterLink"));
    }
    in->closeGroup();
}

} // namespace vantor::video

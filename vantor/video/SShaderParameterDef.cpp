/*
 * Writes one shader parameter definition to an attribute group named after the parameter and reads
 * it back. Writing puts out six values, but reading takes back three, so the value type, array
 * size and offset stay as the owner set them. Either direction does nothing without an attribute
 * object or a name.
 */
#include "vantor/video/SShaderParameterDef.h"

#include "vantor/io/IAttributes.h"

namespace vantor::video {

const SShaderParameterDef& SShaderParameterDef::getDefault() {
    static const SShaderParameterDef none;
    return none;
}

void SShaderParameterDef::serializeAttributes(io::IAttributes* out) const {
    if (out == nullptr || name.isNull()) {
        return;
    }
    out->openGroup(name.c_str());
    out->addEnumByIndex("Type", semantic, getShaderParameterSemanticNames(), false);
    out->addEnumByIndex("ValueType", valueType, getShaderParameterValueTypeNames(), true);
    out->addInt("SubID", subId, false);
    out->addInt("Extra", extra, false);
    out->addInt("ArraySize", arraySize, true);
    out->addInt("Index", static_cast<int32_t>(offset), true);
    out->closeGroup();
}

void SShaderParameterDef::deserializeAttributes(io::IAttributes* in) {
    if (in == nullptr || name.isNull()) {
        return;
    }
    in->openGroup(name.c_str());
    if (in->contains("Type")) {
        // A negative index becomes ESPS_NONE instead of keeping the old semantic; a missing entry
        // keeps it.
        const int32_t read = in->getEnumIndex("Type", getShaderParameterSemanticNames());
        semantic = read >= 0 ? static_cast<uint8_t>(read) : static_cast<uint8_t>(ESPS_NONE);
    }
    if (in->contains("SubID")) {
        // Keeps the low 8 bits: 255 stays 255, 256 would become 0.
        subId = static_cast<uint8_t>(in->getInt("SubID"));
    }
    if (in->contains("Extra")) {
        extra = static_cast<uint16_t>(in->getInt("Extra"));
    }
    in->closeGroup();
}

} // namespace vantor::video

#pragma once

#include <cstdint>

namespace vantor::core {

// What quantizeVertexStreams turns each kind of stream into: E_VERTEX_ATTRIBUTE_VALUE_TYPE values, where
// kKeepType keeps the stream's own type.
struct SQuantizeInfo {
    static constexpr uint32_t kKeepType = 7;
    static constexpr uint32_t kTexCoordSets = 10;

    // Normals, tangents and binormals (Normal, Tangent0, Binormal0): "Short" or "Byte".
    uint32_t normalType = kKeepType;
    // Positions: "Short" quantises them with a scale and an offset.
    uint32_t positionType = kKeepType;
    // Texture-coordinate streams in the order they appear in the stream set (not by set number); "Short"
    // quantises with a scale and an offset. Streams past the tenth keep their type.
    uint32_t texCoordTypes[kTexCoordSets] = {kKeepType, kKeepType, kKeepType, kKeepType, kKeepType,
                                             kKeepType, kKeepType, kKeepType, kKeepType, kKeepType};
    // Non-zero: the new buffers reach the device at the end.
    uint8_t upload = 0;
};

} // namespace vantor::core

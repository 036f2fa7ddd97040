/*
 * Packs a shader's inputs one behind another into a batch vertex, choosing type and component
 * count from the vertex attribute alone and not from the type the input declares. Position, colour
 * and texture coordinates land at 0, 12 and 16 with a stride of 24.
 */
#include "vantor/video/computeBatchVertexLayout.h"

namespace vantor::video {

SBatchVertexLayout computeBatchVertexLayout(const SShaderVertexAttributeDef* inputs, uint32_t inputCount) {
    SBatchVertexLayout layout;
    uint32_t offset = 0;
    uint32_t alignment = 1;
    const auto roundUp = [](uint32_t value, uint32_t to) { return (value + to - 1) / to * to; };
    for (uint32_t index = 0; index < inputCount; ++index) {
        const uint8_t attribute = inputs[index].attribute;
        uint16_t valueType = EVAVT_FLOAT;
        uint16_t components = 3;
        if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD14) {
            components = 2;
        } else if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1) {
            valueType = EVAVT_UNSIGNED_BYTE;
            components = 4;
        } else if (attribute == EVA_INSTANCE_ID) {
            valueType = EVAVT_UNSIGNED_BYTE;
            components = 1;
        } else if (attribute == EVA_SKIN_WEIGHTS || attribute == EVA_SKIN_INDICES || attribute >= EVA_COUNT) {
            continue;
        }
        // Floats start at a multiple of 4: after a position and an instance id the offset is 13,
        // so a following normal goes to 16.
        if (valueType == EVAVT_FLOAT) {
            alignment = 4;
            offset = roundUp(offset, 4);
        }
        layout.elements.push_back({attribute, static_cast<uint16_t>(offset), valueType, components});
        offset += components * (valueType == EVAVT_FLOAT ? 4u : 1u);
    }
    // With byte inputs alone the alignment is still 1 and the stride stays unpadded.
    layout.stride = static_cast<uint16_t>(roundUp(offset, alignment));
    return layout;
}

} // namespace vantor::video

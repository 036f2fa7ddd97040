/*
 * Helps merge draws into one batch: it lays out the batch's vertices, tells whether two passes can
 * share a draw, and fills the batch material. Binding-table entries are the common currency: an
 * entry that is neither unbound nor global is used directly as a material parameter index.
 */
#include "vantor/video/fixedGLBatching.h"

#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CVertexAttributeMap.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IShader.h"
#include "vantor/video/SRenderPass.h"

namespace vantor::video {

namespace {

bool isMaterialEntry(uint16_t entry) {
    return entry != SRenderPass::kUnbound && (entry & SRenderPass::kGlobalFlag) == 0;
}

} // namespace

void layOutFixedGLAppendMeshBuffer(scene::CAppendMeshBuffer& buffer, const IShader& shader, CVertexAttributeMap& map,
                                   bool addColor) {
    buffer.resetStreams();
    uint32_t offset = 0;
    bool hasColor = false;
    for (uint32_t input = 0; input < shader.getAttributeCount(); ++input) {
        // Offsets grow by each input's size: a position, a colour and one texture coordinate land
        // at 0, 12 and 16, with a stride of 24. Skinning inputs are still entered in the map
        // before being skipped.
        const uint8_t attribute = shader.getAttributes()[input].attribute;
        map.setStreamIndex(attribute, attribute);
        if (attribute >= EVA_SKIN_WEIGHTS) {
            continue;
        }
        if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD14) {
            buffer.addStream(attribute, offset, EVAVT_FLOAT, 2);
            offset += 8;
        } else if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1) {
            buffer.addStream(attribute, offset, EVAVT_UNSIGNED_BYTE, 4);
            offset += 4;
            hasColor = true;
        } else {
            buffer.addStream(attribute, offset, EVAVT_FLOAT, 3);
            offset += 12;
        }
    }
    if (addColor && !hasColor) {
        buffer.addStream(EVA_COLOR0, offset, EVAVT_UNSIGNED_BYTE, 4);
        map.setStreamIndex(EVA_COLOR0, EVA_COLOR0);
        offset += 4;
    }
    buffer.setVertexStride(offset);
}

const SShaderParameterDef& getBindableShaderParameter(const IShader& shader, uint16_t position) {
    // Positions count stage 0 first, then stage 1, leaving out the automatic parameters that lead
    // each stage's list. With 2 automatic and 3 bindable parameters in stage 0, position 1 is its
    // parameter 3, and position 4 is the second bindable one of stage 1.
    const uint16_t firstStage = SRenderPass::getBindableCount(&shader, 0);
    if (position < firstStage) {
        return shader.getParameters(0)[shader.getAutomaticParameterCount(0) + position];
    }
    return shader.getParameters(1)[shader.getAutomaticParameterCount(1) + position - firstStage];
}

bool isSameShaderAndState(const SRenderPass& first, const SRenderPass& second) {
    return first.shader == second.shader && first.renderState == second.renderState;
}

bool areBoundValuesEqual(const CMaterial& first, uint16_t firstEntry, const CMaterial& second, uint16_t secondEntry) {
    // A material entry never equals an unbound or global one, so a mixed pair comes out as
    // different.
    if (!isMaterialEntry(firstEntry) || !isMaterialEntry(secondEntry)) {
        return firstEntry == secondEntry;
    }
    return CMaterial::isParameterEqual(first, firstEntry, second, secondEntry);
}

void copyFixedGLBatchParameter(CMaterial& batch, uint16_t batchEntry, const CMaterial& source, uint16_t sourceEntry,
                               bool whiteDiffuse) {
    if (!isMaterialEntry(batchEntry) || !isMaterialEntry(sourceEntry)) {
        return;
    }
    const uint8_t semantic = batch.getMaterialRenderer()->getParameter(batchEntry).semantic;
    if (semantic == ESPS_TEXTURE_MATRIX) {
        // The batch's coordinates are already transformed, so keeping the source matrix would
        // apply it twice.
        batch.setParameterMatrix(batchEntry, 0, core::matrix4());
    } else if (semantic == ESPS_DIFFUSE_COLOR && whiteDiffuse) {
        batch.setParameterCvtColor(batchEntry, 0, SColor(0xFFFFFFFF));
    } else {
        CMaterial::copyParameter(batch, batchEntry, source, sourceEntry);
    }
}

} // namespace vantor::video

/*
 * Batches draws of a fixed-function shader whose materials differ only in values that the batch
 * vertices can carry. getBatchMaterial must succeed once before isBatchable can accept anything,
 * because candidates are compared with the batch material it fills. Each later call overwrites
 * that material's parameters, so isBatchable judges against the source copied last.
 */
#include "vantor/video/CFixedGLBatchingPolicy.h"

#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/fixedGLBatching.h"

#include <algorithm>

namespace vantor::video {

CFixedGLBatchingPolicy::CFixedGLBatchingPolicy(IShader* shader) : CBatchingPolicy(shader) {}

Ptr<CMaterial> CFixedGLBatchingPolicy::getBatchMaterial(const CMaterial& source, uint8_t technique) {
    if (!prepareSingleTechniqueBatchMaterial(source, technique)) {
        return nullptr;
    }
    m_batchMaterial->setTechnique(0);
    const SRenderPass* to = m_batchMaterial->getMaterialRenderer()->getPass(0, 0);
    const SRenderPass& from = *source.getMaterialRenderer()->getPass(technique, 0);
    // Parameters are paired by position in the two binding tables, and the smaller count keeps
    // both indices in range. A missing batch pass gives 0 and nothing is copied.
    const uint16_t count = to != nullptr ? std::min(to->getBindableCount(), from.getBindableCount()) : 0;
    for (uint16_t i = 0; i < count; ++i) {
        copyFixedGLBatchParameter(*m_batchMaterial, to->bindingTable[i], source, from.bindingTable[i], true);
    }
    return m_batchMaterial;
}

void CFixedGLBatchingPolicy::prepareAppendMeshBuffer(scene::CAppendMeshBuffer& buffer) {
    layOutFixedGLAppendMeshBuffer(buffer, *m_shader, *m_attributeMap, true);
}

bool CFixedGLBatchingPolicy::isBatchable(const CMaterial* material, uint8_t technique) const {
    if (material == nullptr || !m_batchMaterial || !material->getMaterialRenderer()) {
        return false;
    }
    const SRenderPass* pass = material->getMaterialRenderer()->getPass(technique, 0);
    const SRenderPass* batchPass = m_batchMaterial->getMaterialRenderer()->getPass(0, 0);
    // This has to come before the loop: with the same shader, index i names the same parameter in
    // both passes, so the batch pass's count and semantics serve for both.
    if (pass == nullptr || batchPass == nullptr || !isSameShaderAndState(*batchPass, *pass)) {
        return false;
    }
    const uint16_t count = batchPass->getBindableCount();
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t semantic = getBindableShaderParameter(*batchPass->shader, i).semantic;
        // The batch material holds neutral values for these two, not the source's, so comparing
        // them would turn away draws that can share the batch.
        if (semantic == ESPS_TEXTURE_MATRIX || semantic == ESPS_DIFFUSE_COLOR) {
            continue;
        }
        if (!areBoundValuesEqual(*m_batchMaterial, batchPass->bindingTable[i], *material, pass->bindingTable[i])) {
            return false;
        }
    }
    return true;
}

} // namespace vantor::video

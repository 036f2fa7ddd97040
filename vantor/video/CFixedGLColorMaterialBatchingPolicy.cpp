/*
 * Batches draws of a fixed-function shader that may use colour material, where the vertex colour
 * replaces material colours. The first getBatchMaterial call builds a renderer with two
 * techniques, one without and one with colour material, using the policy's shader and a twin that
 * differs only in that flag. m_batchTechnique selects the one drawn with the policy's own shader.
 * Later calls reuse the renderer and bring its render state up to date. isBatchable compares
 * against that material, so it refuses everything until getBatchMaterial has succeeded.
 */
#include "vantor/video/CFixedGLColorMaterialBatchingPolicy.h"

#include "vantor/core/randomString.h"
#include "vantor/video/CFixedGLShaderManager.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/fixedGLBatching.h"

namespace vantor::video {

namespace {

constexpr uint32_t kTwinNameLength = 14;

// With colour material the vertex colour stands for the diffuse colour (the first parameter) and, when the
// shader lists it second, the ambient colour: those may differ within a batch.
uint16_t colorMaterialSkip(const IShader& shader, uint16_t count) {
    // Testing the count first keeps parameter 1 from being read when the shader has just one. A
    // list of diffuse, ambient, texture gives 2; diffuse, texture gives 1.
    return count > 1 && getBindableShaderParameter(shader, 1).semantic == ESPS_AMBIENT_COLOR ? 2 : 1;
}

} // namespace

// The shader manager is kept by reference and used when the twin is made, so it must outlive that
// call.
CFixedGLColorMaterialBatchingPolicy::CFixedGLColorMaterialBatchingPolicy(CFixedGLShader* shader,
                                                                         CFixedGLShaderManager& shaders)
    : CBatchingPolicy(shader), m_shaders(shaders) {}

CFixedGLColorMaterialBatchingPolicy::~CFixedGLColorMaterialBatchingPolicy() = default;

bool CFixedGLColorMaterialBatchingPolicy::hasColorMaterial() const {
    // The cast holds because the constructor accepts only a CFixedGLShader.
    return static_cast<const CFixedGLShader*>(m_shader)->getVertexState().getColorMaterialEnable();
}

// The shader with the same vertex and fragment states but colour material switched the other way.
// It is made on first use and kept; if making it fails, the next call tries again.
IShader* CFixedGLColorMaterialBatchingPolicy::getTwin() {
    if (!m_twin) {
        const auto& shader = *static_cast<const CFixedGLShader*>(m_shader);
        SFixedGLShaderVertexState vertex = shader.getVertexState();
        vertex.setColorMaterialEnable(!vertex.getColorMaterialEnable());
        // A name already registered would answer its own shader whatever the states.
        core::stringc name = core::randomString(kTwinNameLength);
        while (m_shaders.getShaderID(name.c_str()) != IShaderManager::Collection::kInvalidId) {
            name = core::randomString(kTwinNameLength);
        }
        m_twin = m_shaders.getShader(name.c_str(), vertex, shader.getFragmentState());
    }
    return m_twin.get();
}

// Builds the two-technique renderer on the first call and adjusts its render state on later ones,
// then selects the technique and copies parameters. Null means that the renderer manager, the
// twin, the renderer or the material could not be had.
Ptr<CMaterial> CFixedGLColorMaterialBatchingPolicy::getBatchMaterial(const CMaterial& source, uint8_t technique) {
    CMaterialRendererManager* manager = getRendererManager(source, technique);
    if (manager == nullptr) {
        return nullptr;
    }
    const Ptr<CMaterialRenderer>& sourceRenderer = source.getMaterialRenderer();
    const SRenderPass& sourcePass = *sourceRenderer->getPass(technique, 0);
    if (m_batchRendererId == kNoRenderer) {
        IShader* twin = getTwin();
        if (twin == nullptr) {
            return nullptr;
        }
        const bool colorMaterial = hasColorMaterial();
        // Index 0 is the shader without colour material and index 1 the one with it, whichever of
        // them is the policy's own. The order must agree with the technique names and with the two
        // technique constants used below.
        IShader* const shaders[2] = {colorMaterial ? twin : m_shader, colorMaterial ? m_shader : twin};
        const char* const techniques[2] = {"NoColorMaterial", "ColorMaterial"};
        // Several policies can start from the same source renderer, so its name alone might
        // already be taken.
        const core::stringc name = manager->makeUniqueName(sourceRenderer->getName());
        if (!manager->beginMaterialRenderer(name.c_str(), true)) {
            return nullptr;
        }
        for (int i = 0; i < 2; ++i) {
            manager->beginTechnique(techniques[i], true);
            manager->addRenderPass(shaders[i], sourcePass.renderState);
            // endTechnique supplies the index that bindLikePass needs, so the technique is closed
            // before its parameters are bound like those of the source pass.
            manager->bindLikePass(*sourceRenderer, sourcePass, manager->endTechnique(false, 0), 0);
        }
        makeBatchMaterial(*manager, manager->endMaterialRenderer(), source);
        if (!m_batchMaterial) {
            return nullptr;
        }
        // This is the technique that holds m_shader in either case, so isBatchable compares
        // materials with the policy's own shader and not with the twin.
        m_batchTechnique = colorMaterial ? kColorMaterialTechnique : kNoColorMaterialTechnique;
    } else {
        CMaterialRenderer& renderer = *m_batchMaterial->getMaterialRenderer();
        const SRenderPass* current = renderer.getPass(m_batchTechnique, 0);
        // A source with another render state changes the existing renderer instead of building a
        // new one. Both techniques are set so that they stay in step. Materials with the previous
        // state then fail the state check in isBatchable.
        if (current != nullptr && !(current->renderState == sourcePass.renderState)) {
            renderer.setRenderState(kNoColorMaterialTechnique, 0, sourcePass.renderState);
            renderer.setRenderState(kColorMaterialTechnique, 0, sourcePass.renderState);
        }
    }
    m_batchMaterial->setTechnique(m_batchTechnique);
    const SRenderPass* to = m_batchMaterial->getMaterialRenderer()->getPass(m_batchTechnique, 0);
    const uint16_t sourceCount = sourcePass.getBindableCount();
    const uint16_t batchCount = to != nullptr ? to->getBindableCount() : 0;
    // The first entry of both binding tables is read next, so an empty table has to end the call
    // here.
    if (sourceCount == 0 || batchCount == 0) {
        return m_batchMaterial;
    }
    copyFixedGLBatchParameter(*m_batchMaterial, to->bindingTable[0], source, sourcePass.bindingTable[0], false);
    uint16_t from = hasColorMaterial() ? colorMaterialSkip(*sourcePass.shader, sourceCount) : 1;
    for (uint16_t into = 1; into < batchCount && from < sourceCount; ++into, ++from) {
        copyFixedGLBatchParameter(*m_batchMaterial, to->bindingTable[into], source, sourcePass.bindingTable[from],
                                  false);
    }
    return m_batchMaterial;
}

void CFixedGLColorMaterialBatchingPolicy::prepareAppendMeshBuffer(scene::CAppendMeshBuffer& buffer) {
    // The last argument is constant true in CFixedGLBatchingPolicy; here the vertex colour matters
    // only with colour material, so the flag follows the shader.
    layOutFixedGLAppendMeshBuffer(buffer, *m_shader, *m_attributeMap, hasColorMaterial());
}

bool CFixedGLColorMaterialBatchingPolicy::isBatchable(const CMaterial* material, uint8_t technique) const {
    if (material == nullptr || !m_batchMaterial || !material->getMaterialRenderer()) {
        return false;
    }
    const SRenderPass* pass = material->getMaterialRenderer()->getPass(technique, 0);
    const SRenderPass* batchPass = m_batchMaterial->getMaterialRenderer()->getPass(m_batchTechnique, 0);
    if (pass == nullptr || batchPass == nullptr || !isSameShaderAndState(*batchPass, *pass)) {
        return false;
    }
    const IShader& shader = *batchPass->shader;
    const uint16_t count = batchPass->getBindableCount();
    // Without colour material every colour is a plain parameter and must match, so checking starts
    // at 0. With it, a list of diffuse, ambient, texture matrix, texture starts at 2, passes over
    // the matrix and compares only the texture.
    const uint16_t first = hasColorMaterial() ? colorMaterialSkip(shader, count) : 0;
    for (uint16_t i = first; i < count; ++i) {
        // Texture matrices are baked into the batch vertices; the first two always count.
        if (i >= 2 && getBindableShaderParameter(shader, i).semantic == ESPS_TEXTURE_MATRIX) {
            continue;
        }
        if (!areBoundValuesEqual(*m_batchMaterial, batchPass->bindingTable[i], *material, pass->bindingTable[i])) {
            return false;
        }
    }
    return true;
}

} // namespace vantor::video

/*
 * Prepares and fills batches for one shader. getBatchMaterial creates a single-technique renderer
 * and material on first use and refreshes that same material afterwards; isBatchable compares
 * later draws with it, and appendToBatch converts their geometry into the packed layout. Until a
 * batch material exists nothing is batchable. The policy's own attribute map is filled by
 * prepareAppendMeshBuffer, so that call has to come before the map is used for appending.
 */
#include "vantor/video/CBatchingPolicy.h"

#include "vantor/core/numberedSuffix.h"
#include "vantor/core/overrideVertexStreams.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/IShader.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/convertToTriangleIndices.h"

#include <algorithm>
#include <string>

namespace vantor::video {

CBatchingPolicy::CBatchingPolicy(IShader* shader)
    : m_shader(shader), m_attributeMap(new CVertexAttributeMap(nullptr)) {}

CBatchingPolicy::~CBatchingPolicy() {
    // The batch renderer was made for this policy: it leaves the manager with it (a batch-compiling driver
    // makes its policies anew for every compile run).
    Ptr<CMaterialRenderer> renderer = m_batchMaterial != nullptr ? m_batchMaterial->getMaterialRenderer() : nullptr;
    // The local reference keeps the renderer alive while its material goes, so that it can still
    // be withdrawn. Without a batch material that reference is null.
    m_batchMaterial = nullptr;
    withdrawMaterialRenderer(std::move(renderer));
}

// The cache is filled once and not reset, so the returned reference stays valid as long as the
// policy does. The first call writes it even though the method is const.
const SBatchVertexLayout& CBatchingPolicy::getLayout() const {
    if (!m_layout) {
        m_layout = computeBatchVertexLayout(m_shader->getAttributes(), m_shader->getAttributeCount());
    }
    return *m_layout;
}

bool CBatchingPolicy::appendToBatch(const CVertexStreams& source, const CPrimitiveStream& sourcePrimitives,
                                    const CMaterial& material, uint8_t technique, const uint8_t* sourceMap,
                                    CVertexStreams& destination, const CPrimitiveStream& destinationPrimitives,
                                    const uint8_t* destinationMap, const IVideoDriver& driver, uint32_t firstVertex,
                                    uint32_t endVertex, uint32_t firstPrimitive, uint32_t primitiveCount,
                                    uint32_t usedVertices, uint32_t usedTriangles, uint32_t attributeMask) {
    // The offset moves source indices to the vertices' new place: with 100 used vertices and
    // firstVertex 40 it is 60, and source index 40 becomes 100. If firstVertex is the larger, the
    // unsigned difference wraps, and adding it modulo 2^32 still comes out right: 0 - 40 turns
    // index 45 into 5.
    const uint32_t written = appendTriangleIndices(sourcePrimitives, firstPrimitive, firstPrimitive + primitiveCount,
                                                   destinationPrimitives, usedTriangles, usedVertices - firstVertex);
    // Indices go first, so a failure leaves the destination vertices untouched. Writing none is a
    // failure only if primitives were asked for.
    if (written == 0 && primitiveCount != 0) {
        return false;
    }
    core::overrideVertexStreams(sourceMap, source, firstVertex, endVertex, destinationMap, destination, material,
                                technique, driver, usedVertices, attributeMask);
    return true;
}

// Each call returns the same material, changed in place. A batch still open with it would take on
// the new source's values, so ask isBatchable first and finish the batch if the source does not
// match.
Ptr<CMaterial> CBatchingPolicy::getBatchMaterial(const CMaterial& source, uint8_t technique) {
    if (!prepareSingleTechniqueBatchMaterial(source, technique)) {
        return nullptr;
    }
    // The batch renderer has a single technique. It is selected before the copy because
    // copyBatchMaterialParameters finds the target pass through the batch material's current
    // technique.
    m_batchMaterial->setTechnique(0);
    copyBatchMaterialParameters(*m_batchMaterial, source, technique);
    // The lighting the source's owner attached goes with its draws.
    m_batchMaterial->setAttachedObject(source.getAttachedObject());
    return m_batchMaterial;
}

CMaterialRendererManager* CBatchingPolicy::getRendererManager(const CMaterial& source, uint8_t technique) {
    const Ptr<CMaterialRenderer>& renderer = source.getMaterialRenderer();
    IVideoDriver* driver = renderer ? renderer->getDriver() : nullptr;
    // Callers rely on this test: after a non-null result they dereference the source's pass
    // without checking it again.
    if (driver == nullptr || renderer->getPass(technique, 0) == nullptr) {
        return nullptr;
    }
    return driver->getMaterialRendererManager();
}

void CBatchingPolicy::makeBatchMaterial(CMaterialRendererManager& manager, uint16_t rendererId,
                                        const CMaterial& source) {
    const Ptr<CMaterialRenderer> renderer = manager.getMaterialRenderer(rendererId);
    // Leaving before the id is stored keeps m_batchRendererId at kNoRenderer, so the next request
    // tries again.
    if (!renderer) {
        return;
    }
    m_batchRendererId = rendererId;
    renderer->initDefaultParameterValues();
    std::string materialName = source.getName();
    // A source called "stone" gives "stone_" followed by the numbered suffix; a nameless one gives
    // the suffix alone.
    if (!materialName.empty()) {
        materialName += '_';
    }
    materialName += core::numberedSuffix(10).c_str();
    m_batchMaterial = CMaterial::allocate(renderer, materialName.c_str());
}

bool CBatchingPolicy::prepareSingleTechniqueBatchMaterial(const CMaterial& source, uint8_t technique) {
    CMaterialRendererManager* manager = getRendererManager(source, technique);
    if (manager == nullptr) {
        return false;
    }
    const Ptr<CMaterialRenderer>& sourceRenderer = source.getMaterialRenderer();
    const SRenderPass& sourcePass = *sourceRenderer->getPass(technique, 0);
    // The first call makes renderer and material together and returns at once, since the new pass
    // is already copied from this source. The source's own name is taken in the manager, hence the
    // unique one.
    if (m_batchRendererId == kNoRenderer) {
        const core::stringc name = manager->makeUniqueName(sourceRenderer->getName());
        makeBatchMaterial(*manager, manager->createSingleTechniqueRenderer(sourceRenderer, technique, name.c_str()),
                          source);
        return m_batchMaterial != nullptr;
    }
    CMaterialRenderer& renderer = *m_batchMaterial->getMaterialRenderer();
    const SRenderPass* batchPass = renderer.getPass(0, 0);
    // Only a differing state is written. The shader of the batch pass is left alone, so later
    // sources are expected to use the one the renderer was made from.
    if (batchPass != nullptr && !(batchPass->renderState == sourcePass.renderState)) {
        renderer.setRenderState(0, 0, sourcePass.renderState);
    }
    renderer.setTechniqueFlags(0, sourceRenderer->getTechniqueFlags(technique));
    return true;
}

std::pair<Ptr<CVertexStreams>, Ptr<CVertexAttributeMap>> CBatchingPolicy::createVertexLayout() const {
    const SBatchVertexLayout& layout = getLayout();
    // Streams are allocated from the shader's attribute mask, and a layout element whose attribute
    // has no stream there is skipped. The elements share one interleaved vertex, so they differ in
    // offset and have the same stride.
    Ptr<CVertexStreams> streams = CVertexStreams::allocate(m_shader->getVertexAttributeMask());
    for (const SBatchVertexElement& element : layout.elements) {
        SVertexStream* stream = streams->findStream(element.attribute);
        if (stream == streams->end()) {
            continue;
        }
        stream->buffer = nullptr;
        stream->offset = element.offset;
        stream->componentType = element.valueType;
        stream->componentCount = element.componentCount;
        stream->stride = layout.stride;
    }
    Ptr<CVertexAttributeMap> map(new CVertexAttributeMap(nullptr));
    // Maps an attribute to its position in this compact set: if attribute 3 is the second stream,
    // its entry is 1. The policy's own map, filled in prepareAppendMeshBuffer, uses the attribute
    // number itself.
    for (uint32_t position = 0; position < streams->getStreamCount(); ++position) {
        map->setStreamIndex((*streams)[position].attribute, static_cast<uint8_t>(position));
    }
    return {streams, map};
}

void CBatchingPolicy::prepareAppendMeshBuffer(scene::CAppendMeshBuffer& buffer) {
    // The append buffer may still carry another policy's layout, so its streams are reset before
    // this shader's are added.
    buffer.resetStreams();
    const SBatchVertexLayout& layout = getLayout();
    for (const SBatchVertexElement& element : layout.elements) {
        buffer.addStream(element.attribute, element.offset, element.valueType, element.componentCount);
    }
    for (uint32_t input = 0; input < m_shader->getAttributeCount(); ++input) {
        const uint8_t attribute = m_shader->getAttributes()[input].attribute;
        // An identity entry, attribute 3 to stream 3, which suits a buffer whose streams are found
        // by attribute number, not by packed position.
        m_attributeMap->setStreamIndex(attribute, attribute);
    }
    buffer.setVertexStride(layout.stride);
}

// Cheap tests run first: batch material present, same shader, same render state, and only then the
// parameter values. The shader is compared by pointer, because the layout and the attribute map
// belong to exactly that one.
bool CBatchingPolicy::isBatchable(const CMaterial* material, uint8_t technique) const {
    if (material == nullptr || !m_batchMaterial || !material->getMaterialRenderer()) {
        return false;
    }
    const SRenderPass* pass = material->getMaterialRenderer()->getPass(technique, 0);
    if (pass == nullptr || pass->shader.get() != m_shader) {
        return false;
    }
    // A draw of another render state would be drawn with the batch's.
    const SRenderPass* batchPass = m_batchMaterial->getMaterialRenderer()->getPass(0, 0);
    if (batchPass == nullptr || !(batchPass->renderState == pass->renderState)) {
        return false;
    }
    // Texture matrices and coordinate scale/offset are baked into the batched vertices, and the batch
    // material holds neutral values for them: they never keep a draw out.
    const uint64_t bakedIntoVertices = uint64_t{1} << ESPS_TEXTURE_MATRIX | uint64_t{1} << ESPS_TEXCOORD_SCALE_OFFSET |
                                       uint64_t{1} << ESPS_TEXCOORD_SCALE | uint64_t{1} << ESPS_TEXCOORD_OFFSET;
    // Each set bit takes one semantic out of the comparison. The default mask 0x22000 sets bits 13
    // and 17, and the texture coordinate semantics above are added to it.
    return m_batchMaterial->areParametersEqual(0, 1, *material, technique,
                                               getBatchingSemanticMask() | bakedIntoVertices);
}

void copyBatchMaterialParameters(CMaterial& batch, const CMaterial& source, uint8_t sourceTechnique) {
    const CMaterialRenderer& batchRenderer = *batch.getMaterialRenderer();
    const SRenderPass* to = batchRenderer.getPass(batch.getTechnique(), 0);
    const SRenderPass* from = source.getMaterialRenderer()->getPass(sourceTechnique, 0);
    // Without a pass or a binding table on either side the batch material keeps the values it has.
    if (to == nullptr || from == nullptr || to->bindingTable == nullptr || from->bindingTable == nullptr) {
        return;
    }
    // Parameters are paired by their slot in the two passes' binding tables, and slots beyond the
    // shorter table are left out.
    const uint16_t count = std::min(to->getBindableCount(), from->getBindableCount());
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t target = to->bindingTable[i];
        const uint16_t origin = from->bindingTable[i];
        // The two renderers may number their parameters differently: if a slot holds 2 in the
        // batch table and 7 in the source table, batch parameter 2 takes source parameter 7.
        // Unbound slots name no parameter, and global ones do not belong to the material.
        if (target == SRenderPass::kUnbound || (target & SRenderPass::kGlobalFlag) != 0 ||
            origin == SRenderPass::kUnbound || (origin & SRenderPass::kGlobalFlag) != 0) {
            continue;
        }
        const SShaderParameterDef& parameter = batchRenderer.getParameter(target);
        // Separate scale and offset parameters may have two or three components, and the setter
        // has to match; anything other than two is written as three.
        const bool two = getShaderParameterValueTypeComponentCount(parameter.valueType) == 2;
        switch (parameter.semantic) {
        case ESPS_TEXTURE_MATRIX:
            // The appended vertices already went through the source's matrix, so keeping it here
            // would apply it twice.
            batch.setParameterMatrix(target, 0, core::matrix4());
            break;
        case ESPS_TEXCOORD_SCALE_OFFSET: {
            // Scale comes first, then offset, so a coordinate of (0.25, 0.5) stays (0.25, 0.5).
            const float neutral[4] = {1.0f, 1.0f, 0.0f, 0.0f};
            batch.setParameterVector4(target, 0, neutral);
            break;
        }
        case ESPS_TEXCOORD_SCALE:
            two ? batch.setParameterVector2(target, 0, {1.0f, 1.0f})
                : batch.setParameterVector3(target, 0, {1.0f, 1.0f, 1.0f});
            break;
        case ESPS_TEXCOORD_OFFSET:
            two ? batch.setParameterVector2(target, 0, {0.0f, 0.0f})
                : batch.setParameterVector3(target, 0, {0.0f, 0.0f, 0.0f});
            break;
        default:
            // Textures and every other value are taken as they are.
            CMaterial::copyParameter(batch, target, source, origin);
            break;
        }
    }
}

} // namespace vantor::video

/*
 * Does the preparation that every way of skinning needs: it ties bones to scene nodes, computes
 * the bone palette and gives a buffer its weight and index streams. Results live in the skin
 * state, guarded by two stale bits that each update clears when done. A palette update first
 * refreshes the bone nodes, but a stale node bit alone triggers nothing there, since a palette
 * that is not stale returns before looking at it.
 */
#include "vantor/collada/detail/ISkinTechnique.h"

#include "vantor/collada/CSkinData.h"
#include "vantor/collada/SSkinBuffer.h"
#include "vantor/collada/SSkinState.h"
#include "vantor/core/rowMatrixProduct34.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SRenderPass.h"

#include <strings.h>

#include <algorithm>

namespace vantor::collada::detail {

uint32_t ISkinTechnique::getTechniqueAttributeMask(const video::CMaterialRenderer& renderer, uint8_t technique) {
    uint32_t mask = 0;
    // An index past the last technique yields an empty mask; passes without a shader likewise add
    // nothing.
    if (technique >= renderer.getTechniqueCount()) {
        return mask;
    }
    const uint8_t passCount = renderer.getTechnique(technique).passCount;
    for (uint8_t pass = 0; pass < passCount; ++pass) {
        const video::SRenderPass* found = renderer.getPass(technique, pass);
        if (found != nullptr && found->shader != nullptr) {
            mask |= found->shader->getVertexAttributeMask();
        }
    }
    return mask;
}

void ISkinTechnique::updateBoneNodes() {
    if (!m_state->isStale(SSkinState::kBoneNodesStale)) {
        return;
    }
    const uint32_t boneCount = m_skin != nullptr ? m_skin->getBoneCount() : 0;
    // Every entry starts again from null, so a bone whose node has gone, or a missing root, leaves
    // no pointer from an earlier search.
    m_state->boneMatrices.assign(boneCount, nullptr);
    if (m_root != nullptr) {
        for (uint32_t bone = 0; bone < boneCount; ++bone) {
            const char* name = m_skin->getBoneName(bone).c_str();
            m_root->walkSubtree([&](scene::ISceneNode& node) {
                if (strcasecmp(node.getName(), name) != 0) {
                    return scene::EWalk::Continue;
                }
                // The address is kept, not the matrix, so later palette updates read the node's
                // current transform without searching again.
                m_state->boneMatrices[bone] = &node.getAbsoluteTransformation();
                return scene::EWalk::Stop;
            });
        }
    }
    // Cleared even when there was no root, so a root set later is searched only once this bit is
    // raised again.
    m_state->clear(SSkinState::kBoneNodesStale);
}

void ISkinTechnique::updatePalette() {
    if (!m_state->isStale(SSkinState::kPaletteStale)) {
        return;
    }
    // Must come first: it sizes boneMatrices, which the loop below indexes by bone. When the nodes
    // are not stale, the bone count must still be the one they were looked up with.
    updateBoneNodes();
    const uint32_t boneCount = m_skin != nullptr ? m_skin->getBoneCount() : 0;
    m_state->palette.resize(boneCount, core::matrix4());
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        // A bone whose node is missing keeps its last entry (identity at first).
        if (const core::matrix4* matrix = m_state->boneMatrices[bone]) {
            // The inverse bind matrix acts on a vertex first, taking it from the bind pose into
            // the bone's space; the absolute matrix then places it where the bone is now.
            core::rowMatrixProduct34(m_state->palette[bone], *matrix, m_skin->getInverseBindMatrix(bone));
        }
    }
    m_state->clear(SSkinState::kPaletteStale);
}

void ISkinTechnique::attachSkinStreams(SSkinBuffer& buffer, const scene::CMeshBuffer& source,
                                       video::IVideoDriver& driver) {
    const video::CVertexStreams& sourceStreams = *source.getVertexStreams();
    constexpr uint32_t kSkinPair = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
    if (buffer.buffer == nullptr) {
        Ptr<video::CVertexStreams> streams =
            video::CVertexStreams::allocate(sourceStreams.getAttributeMask() | kSkinPair);
        buffer.buffer = new scene::CMeshBuffer(streams, source.getPrimitiveStream());
        const video::SVertexStream* indices = streams->findStream(video::EVA_SKIN_INDICES);
        // The position of the index stream is remembered so that later calls, which skip this
        // block, reach it without a search.
        buffer.skinIndicesStream = static_cast<uint8_t>(indices - streams->begin());
    }
    video::CVertexStreams& streams = *buffer.buffer->getVertexStreams();
    streams.setVertexCount(sourceStreams.getVertexCount());
    // From here on everything is repeated on each call, so an existing buffer follows its source.
    // The skin pair is masked out because it is pointed at the skin's own data below.
    streams.copyStreams(sourceStreams, sourceStreams.getAttributeMask() & ~kSkinPair, 0, false);
    // The bound is inclusive: two texture coordinate sets give slots 0, 1 and 2, provided both
    // sides have them.
    for (uint32_t slot = 0; slot <= sourceStreams.getTexCoordSetCount() && slot <= streams.getTexCoordSetCount();
         ++slot) {
        streams.getScaleOffset(slot) = sourceStreams.getScaleOffset(slot);
    }
    for (uint32_t attribute = 0; attribute < video::CVertexStreams::kQuantizableIds; ++attribute) {
        streams.setQuantized(attribute, sourceStreams.isQuantized(attribute));
    }

    const Ptr<video::IBuffer> data = m_skin->getDataBuffer(driver);
    const uint32_t stride = m_skin->getVertexStride();
    // With a stride of 20 and a first vertex of 100 the indices start at byte 2000 and the weights
    // at 2004, behind the four index bytes.
    const uint32_t offset = buffer.firstVertex * stride;
    video::SVertexStream& indices = streams[buffer.skinIndicesStream];
    indices.buffer = data;
    indices.offset = offset;
    indices.componentType = video::EVAVT_UNSIGNED_BYTE;
    indices.componentCount = 4;
    indices.stride = static_cast<uint16_t>(stride);
    video::SVertexStream& weights = *streams.findStream(video::EVA_SKIN_WEIGHTS);
    weights.buffer = data;
    weights.offset = offset + 4;
    weights.componentType = video::EVAVT_FLOAT;
    weights.componentCount = static_cast<uint16_t>(m_skin->getWeightsPerVertex());
    weights.stride = static_cast<uint16_t>(stride);
    streams.updateSingleBufferFlag(false);
}

} // namespace vantor::collada::detail

// The driver base's batching: under EDF_BATCHING a batching material stands in for every material that may join
// its batch, small triangle draws are appended to the current batch buffer in world space, and flushBatch draws
// a whole batch buffer in one call with identity world transform.
#include "vantor/video/IVideoDriver.h"

#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexAttributeMap.h"
#include "vantor/video/IShader.h"
#include "vantor/video/SRenderPass.h"
#include "vantor/video/convertToTriangleIndices.h"

#include <algorithm>

namespace vantor::video {

namespace {

// The batch buffers take 16-bit indices.
constexpr uint32_t kMaxBatchVertices = 65535;

// Whether two batch buffers lay out their vertices alike, so that a batching object prepared for one can fill
// the other.
bool haveSameLayout(const scene::CAppendMeshBuffer& a, const scene::CAppendMeshBuffer& b) {
    if (a.getVertexStride() != b.getVertexStride() || a.getStreamList() != b.getStreamList()) {
        return false;
    }
    const CVertexStreams& first = *a.getVertexStreams();
    const CVertexStreams& second = *b.getVertexStreams();
    for (const uint8_t position : a.getStreamList()) {
        const SVertexStream& x = first[position];
        const SVertexStream& y = second[position];
        if (x.offset != y.offset || x.componentType != y.componentType || x.componentCount != y.componentCount) {
            return false;
        }
    }
    return true;
}

} // namespace

Ptr<CBatchingPolicy> IVideoDriver::getBatchingPolicy(IShader& shader) {
    return shader.getBatchInfo();
}

void IVideoDriver::setBatchingMaterial(CMaterial* material, uint8_t technique,
                                       CMaterialVertexAttributeMap* attributeMap) {
    // The open batch goes on unchanged for the material its copy was made from, while that material's values
    // stay as they were.
    const bool continues = material != nullptr && material == m_batchSource && technique == m_batchSourceTechnique &&
                           !material->isParametersChanged(technique);
    if (!m_batchInfo) {
        beginBatchMaterial(material, technique);
    } else {
        if (!continues && !m_batchInfo->isBatchable(material, technique)) {
            flushBatch();
            beginBatchMaterial(material, technique);
        }
        handOverChangedBatchBuffer();
    }
    if (!continues) {
        destroyBatchSourceCopy();
        if (material != nullptr) {
            m_batchSourceCopy = CMaterial::cloneTemporary(*material);
            m_batchSource = material;
            m_batchSourceTechnique = technique;
            updateMaterialBatchHash(material, technique);
        }
    }
    m_frameFlags &= ~kFrameBatchBufferChanged;
    if (m_batchMaterial) {
        setMaterialImpl(m_batchMaterial.get(), 0, nullptr);
    } else if (material != nullptr) {
        // Nothing can batch this material's draws (no batching object for its shader): they draw as they come.
        setMaterialImpl(material, technique, attributeMap);
    } else {
        setMaterialImpl(nullptr, 255, nullptr);
    }
}

void IVideoDriver::beginBatchMaterial(CMaterial* material, uint8_t technique) {
    if (material == nullptr) {
        m_batchInfo = nullptr;
        m_batchMaterial = nullptr;
        return;
    }
    const CMaterialRenderer* renderer = material->getMaterialRenderer().get();
    const SRenderPass* pass = renderer != nullptr ? renderer->getPass(technique, 0) : nullptr;
    m_batchInfo = pass != nullptr && pass->shader ? getBatchingPolicy(*pass->shader) : nullptr;
    m_batchMaterial = m_batchInfo ? m_batchInfo->getBatchMaterial(*material, technique) : nullptr;
    if (scene::CAppendMeshBuffer* buffer = getCurrentBatchBuffer(); buffer != nullptr && m_batchInfo) {
        m_batchInfo->prepareAppendMeshBuffer(*buffer);
    }
}

void IVideoDriver::releaseBatchingObjects() {
    m_batchInfo = nullptr;
    m_batchMaterial = nullptr;
    // The copy's technique stays: only the copy and its source go.
    const uint8_t technique = m_batchSourceTechnique;
    destroyBatchSourceCopy();
    m_batchSourceTechnique = technique;
}

void IVideoDriver::destroyBatchSourceCopy() {
    if (m_batchSourceCopy != nullptr) {
        CMaterial* copy = m_batchSourceCopy;
        m_batchSourceCopy = nullptr;
        CMaterial::destroyTemporary(copy);
    }
    m_batchSource = nullptr;
    m_batchSourceTechnique = 255;
}

void IVideoDriver::handOverChangedBatchBuffer() {
    if ((m_frameFlags & kFrameBatchBufferChanged) == 0) {
        return;
    }
    m_frameFlags &= ~kFrameBatchBufferChanged;
    if (scene::CAppendMeshBuffer* buffer = getCurrentBatchBuffer(); buffer != nullptr && m_batchInfo) {
        m_batchInfo->prepareAppendMeshBuffer(*buffer);
    }
}

void IVideoDriver::appendToBatch(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                                 CDriverBinding** binding) {
    // A flush outside setMaterial (a new view, a scene end) may have moved to a buffer of another layout.
    handOverChangedBatchBuffer();
    if (!m_batchInfo || !m_batchMaterial || m_batchSourceCopy == nullptr || streams == nullptr ||
        getCurrentBatchBuffer() == nullptr) {
        drawImpl(streams, primitives, binding);
        return;
    }
    const uint32_t vertexCount = primitives.endVertex - primitives.firstVertex;
    const uint32_t primitiveCount = primitives.getPrimitiveCount();
    // Quads become two triangles each; kinds that give no triangles cannot be batched.
    const uint32_t triangles =
        getTriangleIndexCount(primitives.primitiveType, 0, primitiveCount, primitives.isIndexed());
    const auto fitsEmpty = [&](const scene::CAppendMeshBuffer& buffer) {
        return buffer.getVertexCapacity() / buffer.getVertexStride() >= vertexCount && buffer.getIndexSize() != 0 &&
               buffer.getIndexCapacity() / buffer.getIndexSize() >= 3 * triangles;
    };
    const auto fitsNow = [&](const scene::CAppendMeshBuffer& buffer) {
        return (buffer.getVertexCapacity() - buffer.getVertexBytesUsed()) / buffer.getVertexStride() >= vertexCount &&
               (buffer.getIndexCapacity() - buffer.getIndexBytesUsed()) / buffer.getIndexSize() >= 3 * triangles &&
               buffer.getUsedVertexCount() + vertexCount <= kMaxBatchVertices;
    };
    // A vertex range past the streams' buffers would be copied from outside them: such a draw is drawn as it is.
    const bool batchable =
        streams->holdsVertexRange(primitives.firstVertex, primitives.endVertex) && vertexCount <= m_batchVertexLimit &&
        primitives.primitiveType >= EPT_TRIANGLE_STRIP && primitives.primitiveType < EPT_COUNT && triangles != 0 &&
        (!primitives.isIndexed() || primitives.indexType == EIT_16BIT) && fitsEmpty(*getCurrentBatchBuffer());
    const bool keepOpen = (m_enabledFeatures & EDF_BATCH_KEEP_OPEN) != 0;
    const auto drawAtOnce = [&](bool flush) {
        if (flush) {
            flushBatch();
            handOverChangedBatchBuffer();
        }
        setMaterialImpl(m_batchSourceCopy, m_batchSourceTechnique, m_currentAttributeMap);
        drawImpl(streams, primitives, binding);
        if (keepOpen) {
            setMaterialImpl(m_batchMaterial.get(), 0, m_currentAttributeMap);
        }
    };
    if (!batchable) {
        drawAtOnce(!keepOpen);
        return;
    }
    if (!fitsNow(*getCurrentBatchBuffer())) {
        flushBatch();
        handOverChangedBatchBuffer();
        if (!fitsNow(*getCurrentBatchBuffer())) {
            drawAtOnce(false);
            return;
        }
    }
    // An unbatched draw may have left the source copy committed; the batch draws with the batching material.
    if (m_currentMaterial != m_batchMaterial.get()) {
        setMaterialImpl(m_batchMaterial.get(), 0, m_currentAttributeMap);
    }

    scene::CAppendMeshBuffer& buffer = *getCurrentBatchBuffer();
    buffer.mapForWriting();
    uint8_t fallback[CVertexAttributeMap::kAttributeCount];
    const uint8_t* sourceMap = nullptr;
    if (m_currentPassAttributeEntry != nullptr) {
        sourceMap = m_currentPassAttributeEntry->getStreamIndices();
    } else {
        CVertexAttributeMap::fillFromStreams(streams, fallback);
        sourceMap = fallback;
    }
    const uint32_t stride = buffer.getVertexStride();
    const uint32_t indexSize = buffer.getIndexSize();
    const uint32_t usedVertices = buffer.getUsedVertexCount();
    const uint32_t usedTriangles = buffer.getUsedIndexCount() / 3;
    const bool appended = m_batchInfo->appendToBatch(
        *streams, primitives, *m_batchSourceCopy, m_batchSourceTechnique, sourceMap, *buffer.getVertexStreams(),
        buffer.getPrimitiveStream(), m_batchInfo->getVertexAttributeMap()->getStreamIndices(), *this,
        primitives.firstVertex, primitives.endVertex, 0, primitiveCount, usedVertices, usedTriangles, 0xFFFFFFFF);
    if (!appended) {
        // The indices could not be written: nothing of the draw is in the batch.
        drawAtOnce(false);
        return;
    }
    buffer.setUsed(std::max(buffer.getVertexBytesUsed(), stride * (usedVertices + vertexCount)),
                   std::max(buffer.getIndexBytesUsed(), indexSize * 3 * (usedTriangles + triangles)));
}

bool IVideoDriver::flushBatch() {
    scene::CAppendMeshBuffer* buffer = getCurrentBatchBuffer();
    if (buffer == nullptr) {
        return true;
    }
    buffer->ReleaseBuffers();
    if (buffer->getVertexBytesUsed() == 0 || buffer->getIndexBytesUsed() == 0) {
        return true;
    }
    buffer->setUsed(buffer->getVertexBytesUsed(), buffer->getIndexBytesUsed());

    // Batched vertices are in world space already.
    const core::matrix4 world = m_transforms[ETS_WORLD];
    setTransform(ETS_WORLD, core::matrix4());
    const CVertexAttributeMap* entry = m_currentPassAttributeEntry;
    m_currentPassAttributeEntry = m_batchInfo ? m_batchInfo->getVertexAttributeMap().get() : nullptr;
    drawImpl(buffer->getVertexStreams().get(), buffer->getPrimitiveStream(), nullptr);
    m_currentPassAttributeEntry = entry;
    setTransform(ETS_WORLD, world);
    buffer->clear();

    // The next buffer fills while this one is drawn.
    m_batchBufferIndex = (m_batchBufferIndex + 1) % kBatchBufferCount;
    const scene::CAppendMeshBuffer* next = getCurrentBatchBuffer();
    if (next == nullptr) {
        m_batchBufferIndex = 0;
        next = getCurrentBatchBuffer();
    }
    if (next != buffer && !haveSameLayout(*buffer, *next)) {
        m_frameFlags |= kFrameBatchBufferChanged;
    }
    return true;
}

} // namespace vantor::video

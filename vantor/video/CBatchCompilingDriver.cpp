/*
 * Collects draws into one client-memory append buffer instead of putting them on screen. The draw
 * entry points lead to compileDraw, which cuts a draw into chunks and appends each through the
 * batching policy that setMaterial made current, so a draw made before any material is dropped.
 * When a chunk does not fit, flushBatch hands the buffer to the end-of-batch callback and empties
 * it, and appending goes on in the same buffer. Callbacks run in the middle of this, and the
 * record they receive is one shared member that is refilled for each segment.
 */
#include "vantor/video/CBatchCompilingDriver.h"

#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/IBatchCompileCallbacks.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/convertToTriangleIndices.h"

namespace vantor::video {

namespace {

constexpr uint32_t kAllAttributes = 0xFFFFFFFF;
// Counts vertices, not the highest index: 65535 vertices use the indices 0 to 65534, so 0xFFFF
// never appears in a 16-bit batch.
constexpr uint32_t kMaxShortIndexedVertices = 65535;

} // namespace

CBatchCompilingDriver::CBatchCompilingDriver(uint32_t vertexCapacity, uint32_t indexCapacity, IVideoDriver& source,
                                             scene::CSceneManager* sceneManager, uint32_t indexType)
    : IBatchDriver(source), m_vertexCapacity(vertexCapacity), m_indexCapacity(indexCapacity),
      m_sceneManager(sceneManager) {
    for (int bit = 0; bit < kCapabilityCount; ++bit) {
        m_capabilities.set(static_cast<std::size_t>(bit), source.hasCapability(bit));
    }
    m_supportedFeatures |= EDF_BATCHING;
    enableFeatures(EDF_BATCHING, true);
    m_buffer = Ptr<scene::CAppendMeshBuffer>(new scene::CAppendMeshBuffer(
        vertexCapacity, indexCapacity, this, EBU_CLIENT_MEMORY, kAllAttributes, indexType));
    // The append buffer replaces the batch buffers the driver made: material changes hand it to the policies.
    releaseBatchingObjects();
    // Slot 0 and m_buffer refer to the same object and the other slots stay empty, so index 0 is
    // the only one that names a buffer.
    m_batchBuffers[0] = m_buffer;
    for (uint32_t i = 1; i < kBatchBufferCount; ++i) {
        m_batchBuffers[i] = nullptr;
    }
    m_batchBufferIndex = 0;
}

CBatchCompilingDriver::~CBatchCompilingDriver() {
    m_compileInfo = {};
    releaseBatchingObjects();
    // The append buffer is held twice, here and in m_buffer, so both references have to go.
    m_batchBuffers[0] = nullptr;
    m_buffer = nullptr;
}

void CBatchCompilingDriver::draw(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                                 CDriverBinding** binding) {
    if (streams == nullptr) {
        return;
    }
    // Without a scene manager the draw is still compiled, and the segment callback gets a null
    // node and null node data.
    void* nodeData = nullptr;
    scene::ISceneNode* node = m_sceneManager != nullptr ? m_sceneManager->getCurrentRenderEntry(&nodeData) : nullptr;
    compileDraw(*streams, primitives, binding, node, nodeData);
}

void CBatchCompilingDriver::drawMeshBuffer(const scene::CMeshBuffer& buffer) {
    // Set only around the base call, so that appendChunk can name the mesh buffer in the segment
    // record; draws that arrive another way report null.
    m_drawnMeshBuffer = const_cast<scene::CMeshBuffer*>(&buffer);
    IBatchDriver::drawMeshBuffer(buffer);
    m_drawnMeshBuffer = nullptr;
}

// Replays a recorded draw under the node stored in the record, not the scene manager's current
// entry. A record without streams or primitives is ignored.
void CBatchCompilingDriver::compileSegment(const scene::SCompileInfo& record) {
    if (record.streams && record.primitives != nullptr) {
        compileDraw(*record.streams, *record.primitives, record.binding, record.node, record.nodeData);
    }
}

bool CBatchCompilingDriver::flushBatch() {
    m_buffer->ReleaseBuffers();
    // The callback sees the buffer before its counts return to zero, so it must take what it needs
    // during the call. A batch without vertices is emptied without a callback.
    if (m_endOfBatch != nullptr && m_buffer->getVertexBytesUsed() != 0) {
        m_endOfBatch->onEndOfBatch(*m_buffer, m_batchMaterial.get());
    }
    m_buffer->setUsed(0, 0);
    // The next batch is announced only when a chunk is about to be appended, so a flush with
    // nothing after it starts no batch.
    m_startOfBatchPending = true;
    return true;
}

void CBatchCompilingDriver::compileDraw(const CVertexStreams& streams, const CPrimitiveStream& primitives,
                                        CDriverBinding** binding, scene::ISceneNode* node, void* nodeData) {
    // setMaterial made the open batch's policy and material current and kept a copy of the source material,
    // whose values (texture matrices, colours) the appended vertices take.
    CMaterial* material = getBatchSourceCopy();
    const uint8_t technique = getBatchSourceTechnique();
    if (material == nullptr || !m_batchInfo || !m_batchMaterial) {
        return;
    }
    // The filter's answer decides only whether the draw may be cut. A refused draw is still
    // compiled, in one piece.
    bool cut = true;
    if (m_segmentFilter != nullptr) {
        m_compileInfo.streams = const_cast<CVertexStreams*>(&streams);
        m_compileInfo.primitives = &primitives;
        m_compileInfo.binding = binding;
        m_compileInfo.flags = 0;
        cut = m_segmentFilter->acceptSegment(m_compileInfo);
    }
    makeChunks(streams, primitives, cut);
    // One mapping serves all chunks of the draw; appendChunk maps again itself when it has to
    // flush between them.
    m_buffer->mapForWriting();
    for (const SBatchChunk& chunk : m_chunks) {
        appendChunk(chunk, *material, technique, binding, node, nodeData);
    }
    m_chunks.clear();
    m_clusters.clear();
}

void CBatchCompilingDriver::makeChunks(const CVertexStreams& streams, const CPrimitiveStream& primitives, bool cut) {
    m_chunks.clear();
    m_clusters.clear();
    const bool gridMode = !m_kdTreeMode && m_cellSize != core::vector3df();
    // The test for a zero budget also protects the division by it below.
    const bool kdMode = m_kdTreeMode && m_clusterBudget != 0;
    if (cut && (gridMode || kdMode)) {
        m_elements.clear();
        core::aabbox3df bounds;
        if (computeTriangleBoxes(streams, primitives, m_elements, bounds)) {
            if (kdMode) {
                const uint32_t vertices = primitives.endVertex - primitives.firstVertex;
                // The number of budgets the vertices fill, taking the first stream's stride as the
                // vertex size. With 1000 vertices of 32 bytes and a budget of 8000, parts is 4 and
                // clusters aim at 250 vertices; with one part or none the draw stays whole. The
                // product is 64-bit so that large ranges do not overflow.
                const uint64_t parts = uint64_t{vertices} * streams[0].stride / m_clusterBudget;
                if (parts > 1) {
                    clusterByKdTree(m_elements, static_cast<uint32_t>(vertices / parts), bounds, m_clusters);
                }
            } else {
                clusterByGrid(m_elements, m_cellSize, m_clusters);
            }
        }
    }
    // Also reached when clustering is off, refused by the filter, or the triangle boxes could not
    // be computed.
    if (m_clusters.size() < 2) {
        m_chunks.emplace_back(const_cast<CVertexStreams*>(&streams), primitives);
        return;
    }
    makeClusterChunks(*this, streams, primitives, m_clusters, m_chunks);
}

void CBatchCompilingDriver::appendChunk(const SBatchChunk& chunk, CMaterial& material, uint8_t technique,
                                        CDriverBinding** binding, scene::ISceneNode* node, void* nodeData) {
    const CPrimitiveStream& primitives = chunk.second;
    // The batch is a triangle list, so primitive types up to EPT_LINES have no place in it.
    if (primitives.primitiveType <= EPT_LINES) {
        return;
    }
    scene::CAppendMeshBuffer& buffer = *m_buffer;
    const uint32_t primitiveCount = primitives.getPrimitiveCount();
    const uint32_t vertexCount = primitives.endVertex - primitives.firstVertex;
    const uint32_t triangleIndices =
        3 * getTriangleIndexCount(primitives.primitiveType, 0, primitiveCount, primitives.isIndexed());
    const uint32_t stride = buffer.getVertexStride();
    const uint32_t indexSize = buffer.getIndexSize();
    const bool shortIndices = indexSize == 2;
    // This test has to precede the flush below: it guarantees that the chunk fits an emptied
    // buffer, and that indexSize is not zero when it divides.
    if (!chunk.first->holdsVertexRange(primitives.firstVertex, primitives.endVertex) || indexSize == 0 ||
        uint64_t{vertexCount} * stride > m_vertexCapacity || uint64_t{triangleIndices} * indexSize > m_indexCapacity ||
        (shortIndices && vertexCount > kMaxShortIndexedVertices)) {
        // Outside its vertex buffers, or larger than an empty batch: it can never be appended.
        return;
    }
    // Room in whole vertices: with 65536 bytes of capacity, 60000 used and a stride of 32, 173
    // more fit.
    const uint32_t room = (m_vertexCapacity - buffer.getVertexBytesUsed()) / stride;
    const uint32_t usedVerticesBefore = buffer.getUsedVertexCount();
    // With 16-bit indices a batch can be full while bytes remain: 65000 used vertices and 600 new
    // ones exceed 65535.
    if (room < vertexCount || (m_indexCapacity - buffer.getIndexBytesUsed()) / indexSize < triangleIndices ||
        (shortIndices && usedVerticesBefore + vertexCount > kMaxShortIndexedVertices)) {
        flushBatch();
        buffer.mapForWriting();
    }
    // Comes after the possible flush, so the end of the old batch is reported before the start of
    // the new one.
    if (m_startOfBatchPending) {
        if (m_startOfBatch != nullptr) {
            m_startOfBatch->onStartOfBatch(m_batchMaterial.get());
        }
        m_startOfBatchPending = false;
    }

    // Tells the policy which source stream feeds each attribute. The material's map for the
    // technique's first pass is preferred; otherwise one is derived from the chunk's streams, in
    // an array that must live until appendToBatch returns.
    uint8_t fallback[CVertexAttributeMap::kAttributeCount];
    const uint8_t* sourceMap = nullptr;
    const CMaterialVertexAttributeMap* materialMap = getCurrentAttributeMap();
    const CVertexAttributeMap* passMap = materialMap != nullptr ? materialMap->getAttributeMap(technique, 0) : nullptr;
    if (passMap != nullptr) {
        sourceMap = passMap->getStreamIndices();
    } else {
        CVertexAttributeMap::fillFromStreams(chunk.first.get(), fallback);
        sourceMap = fallback;
    }

    // Read after the possible flush, which sets both counts to zero. The policy takes its index
    // position in triangles, so 300 used indices become 100.
    const uint32_t usedVertices = buffer.getUsedVertexCount();
    const uint32_t usedIndices = buffer.getUsedIndexCount();
    m_batchInfo->appendToBatch(*chunk.first, primitives, material, technique, sourceMap, *buffer.getVertexStreams(),
                               buffer.getPrimitiveStream(), m_batchInfo->getVertexAttributeMap()->getStreamIndices(),
                               *this, primitives.firstVertex, primitives.endVertex, 0, primitiveCount, usedVertices,
                               usedIndices / 3, kAllAttributes);
    // The maximum keeps the counts from falling if the buffer already records more. With 100 used
    // vertices, 24 new ones and a stride of 32, at least 3968 bytes are in use.
    buffer.setUsed(std::max(buffer.getVertexBytesUsed(), stride * (usedVertices + vertexCount)),
                   std::max(buffer.getIndexBytesUsed(), indexSize * (usedIndices + triangleIndices)));

    if (m_segmentCompiled != nullptr) {
        m_compileInfo.node = node;
        m_compileInfo.nodeData = nodeData;
        // The record describes the appended chunk, which may be one cluster of the draw. Its flags
        // are 1 here and 0 when the filter sees it.
        m_compileInfo.streams = chunk.first;
        m_compileInfo.primitives = &primitives;
        m_compileInfo.binding = binding;
        m_compileInfo.meshBuffer = m_drawnMeshBuffer;
        m_compileInfo.segment = 0;
        m_compileInfo.flags = 1;
        m_compileInfo.extraData = nullptr;
        m_segmentCompiled->onSegmentCompiled(m_compileInfo);
        // Cleared so that the filter does not see this mesh buffer in the record of a later draw.
        m_compileInfo.meshBuffer = nullptr;
    }
}

} // namespace vantor::video

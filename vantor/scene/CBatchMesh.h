#pragma once

#include "vantor/core/CBoundingBoxPool.h"
#include "vantor/core/SQuantizeInfo.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/quantizeMeshBufferComponents.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshBufferBatch.h"
#include "vantor/scene/SBatchMeshSegmentInternal.h"
#include "vantor/scene/SBatchMetaInfo.h"
#include "vantor/scene/repackBatchSegments.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CBufferMapping.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexAttributeMap.h"
#include "vantor/video/E_BUFFER_USAGE.h"
#include "vantor/video/IShader.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/convertToTriangleIndices.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vantor::scene {

// What getSegmentInfo reports of one segment.
template <class ExtraData> struct SSegmentInfo {
    CMeshBuffer* sourceBuffer = nullptr;
    const core::aabbox3df* box = nullptr;
    uint32_t indexStart = 0;
    uint32_t indexEnd = 0;
    uint32_t indexStorageEnd = 0;
    uint16_t flags = 0;
    int16_t layer = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexEnd = 0;
    uint32_t vertexStorageEnd = 0;
    ExtraData* extraData = nullptr;
};

// The merged static geometry of a zone: the segments (what one scene node drew from one mesh buffer) copied
// into a few large vertex and index buffer pairs, the batches, one material each. Opaque batches come first.
// The batch mesh compiler fills it once (construct); the batch scene node then culls it segment by segment
// and draws each batch's visible segments with one call, after moving their indices to the front of the
// batch's index buffer (indexReorder).
//
// A segment whose source mesh buffer is dynamic stays linked to it: the batch holds the buffer and the source
// node (counted), the buffer names the batch and the segment (CMeshBuffer::setBatchSegment) until the batch
// goes, and the segment's box is the source node's live world box. Segment numbers are global, in compile
// order. Game thread only.
template <class ExtraData, class Policy = SSegmentExtraDataHandlingPolicy<SBatchMeshSegmentInternal<ExtraData>>>
class CBatchMesh : public IMesh, public IMeshBufferBatch {
public:
    using Segment = SBatchMeshSegmentInternal<ExtraData>;
    using SegmentInfo = SSegmentInfo<ExtraData>;

    // One batch: its buffer, its own material with the attribute map of the buffer's streams, and its segments,
    // static ones first.
    struct SBatch {
        Ptr<CMeshBuffer> buffer;
        Ptr<video::CMaterial> material;
        Ptr<video::CMaterialVertexAttributeMap> attributeMap;
        // The renderer made for this batch's material, withdrawn from its manager with the mesh.
        Ptr<video::CMaterialRenderer> ownRenderer;
        std::vector<Segment> segments;
        uint16_t staticCount = 0;
        // A segment's content was rewritten since the indices were last reordered.
        uint8_t indexChanged = 0;
        // Used while the mesh box is computed.
        core::aabbox3df box = core::aabbox3df::empty();

        // Rewrites the buffer's 16-bit indices so that the segments drawn now (visible, stamped with stamp) come
        // first, in segment order, each in its whole storage (the slots past its end zeroed), and the others
        // follow from the end of the buffer downward, the first of them at the very end; the segments' ranges
        // follow their indices. scratch must hold the index buffer's bytes. Answers the indices of the front
        // part (0 when scratch is too small or the buffer has no client indices: nothing then changes).
        uint32_t indexReorder(void* scratch, uint32_t size, uint32_t stamp);
    };
    // Where a global segment lies.
    struct SBatchHandleInfo {
        uint32_t batch = 0;
        uint32_t position = 0;
    };

    CBatchMesh() = default;
    // Takes every link of a dynamic source buffer back, and withdraws the batches' own renderers from their
    // manager unless something else still holds them (no pile-up over level loads).
    ~CBatchMesh() override;

    // --- IMesh ---
    Ptr<IMesh> clone() const override { return nullptr; }
    uint32_t getMeshBufferCount() const override { return static_cast<uint32_t>(m_batches.size()); }
    Ptr<CMeshBuffer> getMeshBuffer(uint32_t batch) const override;
    Ptr<video::CMaterial> getMaterial(uint32_t batch) const override;
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t batch) const override;
    // Nothing for a batch index not below the batch count.
    void setMaterial(uint32_t batch, const Ptr<video::CMaterial>& material,
                     const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) override;
    // The mesh box, computed first when the static boxes are still to be made.
    const core::aabbox3df& getBoundingBox() const override;
    // Stores the box as the mesh box, stamped with the current frame.
    void setBoundingBox(const core::aabbox3df& box) override;

    // --- IMeshBufferBatch: the link of a dynamic source buffer (segment = global number + 1) ---
    // Rewrites the segment from the buffer with the driver of the material's renderer, its world transformation
    // set to world.
    void setUpSegment(void* segment, CMeshBuffer& buffer, uint32_t attributeMask, uint32_t flag,
                      video::CMaterial* material, video::CVertexAttributeMap* attributeMap,
                      const core::matrix4& world) override;
    void setSegmentVisible(void* segment, bool visible) override;
    static void* makeSegmentKey(uint32_t segment) { return reinterpret_cast<void*>(uintptr_t{segment} + 1); }

    // --- Segments ---
    uint32_t getSegmentCount(uint32_t batch) const { return static_cast<uint32_t>(m_batches[batch].segments.size()); }
    // The number of global segments (every batch's).
    uint32_t getTotalSegmentCount() const { return static_cast<uint32_t>(m_handles.size()); }
    // Vertex positions as 16-bit values (larger ones are cut).
    bool getVertexRange(uint32_t segment, uint16_t& start, uint16_t& end) const;
    bool getVertexRangeStorage(uint32_t segment, uint16_t& start, uint16_t& storageEnd) const;
    bool getIndexRange(uint32_t segment, uint32_t& start, uint32_t& end) const;
    bool getIndexRangeStorage(uint32_t segment, uint32_t& start, uint32_t& storageEnd) const;
    bool getSegmentInfo(uint32_t segment, SegmentInfo& info);
    Ptr<CMeshBuffer> getBufferForSegment(uint32_t segment) const;
    bool setSegmentVisible(uint32_t segment, bool visible);
    ExtraData* getExtraData(uint32_t segment) { return &getSegment(segment).extra; }
    const ExtraData* getExtraData(uint32_t segment) const { return &getSegment(segment).extra; }
    Segment& getSegment(uint32_t segment) {
        return getBatchSegment(m_handles[segment].batch, m_handles[segment].position);
    }
    const Segment& getSegment(uint32_t segment) const {
        return getBatchSegment(m_handles[segment].batch, m_handles[segment].position);
    }
    Segment& getBatchSegment(uint32_t batch, uint32_t position) { return m_batches[batch].segments[position]; }
    const Segment& getBatchSegment(uint32_t batch, uint32_t position) const {
        return m_batches[batch].segments[position];
    }
    Segment* getBatchSegmentsBegin(uint32_t batch) { return m_batches[batch].segments.data(); }
    Segment* getBatchSegmentsEnd(uint32_t batch) { return getBatchSegmentsBegin(batch) + getSegmentCount(batch); }
    const SBatchHandleInfo& getHandle(uint32_t segment) const { return m_handles[segment]; }

    // Rewrites a segment from a source buffer: the source's primitives, read with the material and the
    // attribute map through the batching object of the shader of the material's first pass (with the driver's
    // world transformation), replace the segment's content with the components of mask, converted into the
    // batch's layout. Nothing for mask 0. Refused (false, nothing changed) when the content is larger than the
    // segment's storage or the material's shader cannot batch. flag is not used.
    bool updateSegmentContent(uint32_t segment, const CMeshBuffer& source, uint32_t mask, bool flag,
                              video::CMaterial* material, video::CVertexAttributeMap* attributeMap,
                              video::IVideoDriver* driver);

    // Fills the mesh from the compiler's records (reordered, their buffers taken): one batch per record,
    // opaque materials first; a batch whose segments are all static or all dynamic keeps the record's buffer,
    // a mixed one gets new buffers (of the usages) with its static segments packed first. Dynamic segments are
    // linked to their source buffers. Ends with the box computation.
    void construct(std::vector<SBatchMetaInfo>& metaInfos, uint32_t segmentCount, video::IVideoDriver* driver,
                   video::E_BUFFER_USAGE vertexUsage, video::E_BUFFER_USAGE indexUsage);

    // Replaces the buffer of every batch without dynamic segments by a quantised copy.
    void quantizeComponents(const core::SQuantizeInfo& info, video::IVideoDriver* driver);
    // Gives every static segment without a box the box of its vertices.
    void initStaticSegmentBoundingBoxes();
    // Recomputes the mesh box: the dynamic segments' live boxes and the static box (rebuilt when dirty).
    void updateBoundingBox();

    uint32_t getBatchCount() const { return static_cast<uint32_t>(m_batches.size()); }
    uint32_t getOpaqueBatchCount() const { return m_opaqueBatchCount; }
    SBatch& getBatch(uint32_t batch) { return m_batches[batch]; }
    const SBatch& getBatch(uint32_t batch) const { return m_batches[batch]; }
    const core::aabbox3df& getStaticBoundingBox() const { return m_staticBox; }
    uint32_t getBoxStamp() const { return m_boxStamp; }

private:
    static bool isTransparent(const video::CMaterial* material) {
        return material != nullptr && (material->getTechniqueFlags() & video::CMaterialRenderer::ETF_TRANSPARENT) != 0;
    }
    // The global number of a link key; false for a key that names none.
    bool decodeSegmentKey(const void* key, uint32_t& segment) const {
        const auto value = reinterpret_cast<uintptr_t>(key);
        if (value == 0 || value - 1 >= m_handles.size()) {
            return false;
        }
        segment = static_cast<uint32_t>(value - 1);
        return true;
    }

    std::vector<SBatchHandleInfo> m_handles;
    std::vector<SBatch> m_batches;
    // Box computation may run inside getBoundingBox.
    mutable core::aabbox3df m_staticBox = core::aabbox3df::empty();
    mutable core::aabbox3df m_box = core::aabbox3df::empty();
    uint32_t m_opaqueBatchCount = 0;
    mutable uint32_t m_boxStamp = 0xFFFFFFFF;
    mutable bool m_boxesDirty = true;
};

// --- Definitions ---

template <class ExtraData, class Policy> CBatchMesh<ExtraData, Policy>::~CBatchMesh() {
    for (SBatch& batch : m_batches) {
        for (Segment& segment : batch.segments) {
            if (segment.sourceBuffer != nullptr) {
                segment.sourceBuffer->clearBatchSegment(this);
            }
        }
        Ptr<video::CMaterialRenderer> own = std::move(batch.ownRenderer);
        batch.material = nullptr;
        batch.attributeMap = nullptr;
        video::withdrawMaterialRenderer(std::move(own));
    }
}

template <class ExtraData, class Policy>
Ptr<CMeshBuffer> CBatchMesh<ExtraData, Policy>::getMeshBuffer(uint32_t batch) const {
    return batch < m_batches.size() ? m_batches[batch].buffer : nullptr;
}

template <class ExtraData, class Policy>
Ptr<video::CMaterial> CBatchMesh<ExtraData, Policy>::getMaterial(uint32_t batch) const {
    return batch < m_batches.size() ? m_batches[batch].material : nullptr;
}

template <class ExtraData, class Policy>
Ptr<video::CMaterialVertexAttributeMap>
CBatchMesh<ExtraData, Policy>::getMaterialVertexAttributeMap(uint32_t batch) const {
    return batch < m_batches.size() ? m_batches[batch].attributeMap : nullptr;
}

template <class ExtraData, class Policy>
void CBatchMesh<ExtraData, Policy>::setMaterial(uint32_t batch, const Ptr<video::CMaterial>& material,
                                                const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) {
    if (batch >= m_batches.size()) {
        return;
    }
    m_batches[batch].material = material;
    m_batches[batch].attributeMap = attributeMap;
}

template <class ExtraData, class Policy> const core::aabbox3df& CBatchMesh<ExtraData, Policy>::getBoundingBox() const {
    if (m_boxesDirty) {
        const_cast<CBatchMesh*>(this)->updateBoundingBox();
    }
    return m_box;
}

template <class ExtraData, class Policy>
void CBatchMesh<ExtraData, Policy>::setBoundingBox(const core::aabbox3df& box) {
    m_box = box;
    m_boxStamp = os::Timer::getFrameCounter();
}

template <class ExtraData, class Policy>
void CBatchMesh<ExtraData, Policy>::setUpSegment(void* key, CMeshBuffer& buffer, uint32_t attributeMask, uint32_t flag,
                                                 video::CMaterial* material, video::CVertexAttributeMap* attributeMap,
                                                 const core::matrix4& world) {
    uint32_t segment = 0;
    const Ptr<video::CMaterialRenderer>* renderer = material != nullptr ? &material->getMaterialRenderer() : nullptr;
    video::IVideoDriver* driver = renderer != nullptr && *renderer != nullptr ? (*renderer)->getDriver() : nullptr;
    if (!decodeSegmentKey(key, segment) || driver == nullptr) {
        return;
    }
    driver->setTransform(video::ETS_WORLD, world);
    updateSegmentContent(segment, buffer, attributeMask, flag != 0, material, attributeMap, driver);
}

template <class ExtraData, class Policy>
void CBatchMesh<ExtraData, Policy>::setSegmentVisible(void* key, bool visible) {
    uint32_t segment = 0;
    if (decodeSegmentKey(key, segment)) {
        setSegmentVisible(segment, visible);
    }
}

template <class ExtraData, class Policy>
bool CBatchMesh<ExtraData, Policy>::getVertexRange(uint32_t segment, uint16_t& start, uint16_t& end) const {
    const Segment& found = getSegment(segment);
    start = static_cast<uint16_t>(found.vertexStart);
    end = static_cast<uint16_t>(found.vertexEnd);
    return true;
}

template <class ExtraData, class Policy>
bool CBatchMesh<ExtraData, Policy>::getVertexRangeStorage(uint32_t segment, uint16_t& start,
                                                          uint16_t& storageEnd) const {
    const Segment& found = getSegment(segment);
    start = static_cast<uint16_t>(found.vertexStart);
    storageEnd = static_cast<uint16_t>(found.vertexStorageEnd);
    return true;
}

template <class ExtraData, class Policy>
bool CBatchMesh<ExtraData, Policy>::getIndexRange(uint32_t segment, uint32_t& start, uint32_t& end) const {
    const Segment& found = getSegment(segment);
    start = found.indexStart;
    end = found.indexEnd;
    return true;
}

template <class ExtraData, class Policy>
bool CBatchMesh<ExtraData, Policy>::getIndexRangeStorage(uint32_t segment, uint32_t& start,
                                                         uint32_t& storageEnd) const {
    const Segment& found = getSegment(segment);
    start = found.indexStart;
    storageEnd = found.indexStorageEnd;
    return true;
}

template <class ExtraData, class Policy>
bool CBatchMesh<ExtraData, Policy>::getSegmentInfo(uint32_t segment, SegmentInfo& info) {
    Segment& found = getSegment(segment);
    info.sourceBuffer = found.sourceBuffer.get();
    info.box = &found.getBox();
    info.indexStart = found.indexStart;
    info.indexEnd = found.indexEnd;
    info.indexStorageEnd = found.indexStorageEnd;
    info.flags = found.flags;
    info.layer = found.layer;
    info.vertexStart = found.vertexStart;
    info.vertexEnd = found.vertexEnd;
    info.vertexStorageEnd = found.vertexStorageEnd;
    info.extraData = &found.extra;
    return true;
}

template <class ExtraData, class Policy>
Ptr<CMeshBuffer> CBatchMesh<ExtraData, Policy>::getBufferForSegment(uint32_t segment) const {
    return m_batches[m_handles[segment].batch].buffer;
}

template <class ExtraData, class Policy>
bool CBatchMesh<ExtraData, Policy>::setSegmentVisible(uint32_t segment, bool visible) {
    getSegment(segment).setVisible(visible);
    return true;
}

template <class ExtraData, class Policy>
bool CBatchMesh<ExtraData, Policy>::updateSegmentContent(uint32_t segment, const CMeshBuffer& source, uint32_t mask,
                                                         bool /*flag*/, video::CMaterial* material,
                                                         video::CVertexAttributeMap* attributeMap,
                                                         video::IVideoDriver* driver) {
    if (mask == 0) {
        return true;
    }
    const SBatchHandleInfo& handle = m_handles[segment];
    SBatch& batch = m_batches[handle.batch];
    Segment& target = batch.segments[handle.position];
    const video::CPrimitiveStream& primitives = source.getPrimitiveStream();
    const Ptr<video::CVertexStreams>& sourceStreams = source.getVertexStreams();
    const video::SRenderPass* pass = material != nullptr && material->getMaterialRenderer() != nullptr
                                         ? material->getMaterialRenderer()->getPass(material->getTechnique(), 0)
                                         : nullptr;
    const Ptr<video::CBatchingPolicy> policy =
        pass != nullptr && pass->shader != nullptr ? pass->shader->getBatchInfo() : nullptr;
    const video::SRenderPass* batchPass =
        batch.material != nullptr ? batch.material->getMaterialRenderer()->getPass(batch.material->getTechnique(), 0)
                                  : nullptr;
    const video::CVertexAttributeMap* batchMap =
        batch.attributeMap != nullptr && batchPass != nullptr
            ? batch.attributeMap->getAttributeMap(batch.material->getTechnique(), 0)
            : nullptr;
    if (policy == nullptr || batchMap == nullptr || driver == nullptr || sourceStreams == nullptr ||
        batch.buffer == nullptr) {
        return false;
    }

    // The vertex count is taken in 16 bits, as the batch's indices are.
    const auto vertexCount = static_cast<uint16_t>(primitives.endVertex - primitives.firstVertex);
    const uint32_t primitiveCount = primitives.getPrimitiveCount();
    const uint32_t indexCount =
        3 * video::getTriangleIndexCount(primitives.primitiveType, 0, primitiveCount, primitives.isIndexed());
    if (vertexCount > target.vertexStorageEnd - target.vertexStart ||
        indexCount > target.indexStorageEnd - target.indexStart) {
        return false;
    }

    uint8_t fallback[video::CVertexAttributeMap::kAttributeCount];
    const uint8_t* sourceMap = nullptr;
    if (attributeMap != nullptr) {
        sourceMap = attributeMap->getStreamIndices();
    } else {
        video::CVertexAttributeMap::fillFromStreams(sourceStreams.get(), fallback);
        sourceMap = fallback;
    }
    const CMeshBuffer& destination = *batch.buffer;
    policy->appendToBatch(*sourceStreams, primitives, *material, material->getTechnique(), sourceMap,
                          *destination.getVertexStreams(), destination.getPrimitiveStream(),
                          batchMap->getStreamIndices(), *driver, primitives.firstVertex, primitives.endVertex, 0,
                          primitiveCount, target.vertexStart, target.indexStart / 3, mask);
    target.vertexEnd = target.vertexStart + vertexCount;
    target.indexEnd = target.indexStart + indexCount;
    batch.indexChanged = 1;
    return true;
}

template <class ExtraData, class Policy>
void CBatchMesh<ExtraData, Policy>::construct(std::vector<SBatchMetaInfo>& metaInfos, uint32_t segmentCount,
                                              video::IVideoDriver* driver, video::E_BUFFER_USAGE vertexUsage,
                                              video::E_BUFFER_USAGE indexUsage) {
    m_opaqueBatchCount = static_cast<uint32_t>(detail::swapPartition(
        metaInfos, [](const SBatchMetaInfo& record) { return !isTransparent(record.material.get()); }));
    m_batches.resize(metaInfos.size());
    m_handles.resize(segmentCount);

    for (std::size_t i = 0; i < metaInfos.size(); ++i) {
        SBatchMetaInfo& record = metaInfos[i];
        SBatch& batch = m_batches[i];
        batch.material = record.material;
        batch.ownRenderer = std::move(record.ownRenderer);
        batch.attributeMap = record.material != nullptr && record.buffer != nullptr
                                 ? video::CMaterialVertexAttributeMap::allocate(record.material->getMaterialRenderer(),
                                                                                record.buffer->getVertexStreams().get())
                                 : nullptr;

        const std::size_t staticCount = detail::swapPartition(
            record.segments, [](const SSegmentConstructInfo& segment) { return !segment.isDynamic(); });
        if (staticCount != 0 && staticCount != record.segments.size() && driver != nullptr) {
            // Static and dynamic segments in one batch: the static ones are packed at the front.
            if (Ptr<CMeshBuffer> repacked = repackBatchSegments(record, *driver, vertexUsage, indexUsage)) {
                record.buffer = repacked;
            }
        }
        batch.buffer = std::move(record.buffer);

        batch.segments.resize(record.segments.size());
        uint32_t indexPosition = 0;
        uint32_t vertexPosition = 0;
        for (std::size_t k = 0; k < record.segments.size(); ++k) {
            const SSegmentConstructInfo& from = record.segments[k];
            Segment& segment = batch.segments[k];
            Policy::copyExtraData(segment, from.extraData);
            const uint32_t indexCount = from.indexEnd - from.indexStart;
            const uint32_t vertexCount = from.vertexEnd - from.vertexStart;
            segment.indexStart = indexPosition;
            segment.indexEnd = segment.indexStorageEnd = indexPosition + indexCount;
            segment.vertexStart = vertexPosition;
            segment.vertexEnd = segment.vertexStorageEnd = vertexPosition + vertexCount;
            segment.flags = from.flags;
            segment.layer = from.layer;
            segment.stamp = 0;
            indexPosition += indexCount;
            vertexPosition += vertexCount;
            if (from.isDynamic()) {
                segment.sourceBuffer = from.sourceBuffer;
                segment.boxSource = from.boxSource;
                segment.sourceBuffer->setBatchSegment(this, makeSegmentKey(from.segment));
            }
            assert(from.segment < segmentCount && "segment number outside the compile run");
            if (from.segment < segmentCount) {
                m_handles[from.segment] = {static_cast<uint32_t>(i), static_cast<uint32_t>(k)};
            }
        }
        batch.staticCount = static_cast<uint16_t>(staticCount);
    }
    m_boxesDirty = true;
    updateBoundingBox();
}

template <class ExtraData, class Policy>
void CBatchMesh<ExtraData, Policy>::quantizeComponents(const core::SQuantizeInfo& info, video::IVideoDriver* driver) {
    if (driver == nullptr) {
        return;
    }
    for (SBatch& batch : m_batches) {
        const Ptr<video::CVertexStreams>& streams =
            batch.buffer != nullptr ? batch.buffer->getVertexStreams() : nullptr;
        if (batch.staticCount != batch.segments.size() || streams == nullptr || (*streams)[0].buffer == nullptr) {
            continue;
        }
        if (Ptr<CMeshBuffer> quantized = core::quantizeMeshBufferComponents(*batch.buffer, info, *driver)) {
            batch.buffer = quantized;
        }
    }
}

template <class ExtraData, class Policy> void CBatchMesh<ExtraData, Policy>::initStaticSegmentBoundingBoxes() {
    for (SBatch& batch : m_batches) {
        const video::CVertexStreams* streams =
            batch.buffer != nullptr ? batch.buffer->getVertexStreams().get() : nullptr;
        for (uint32_t k = 0; k < batch.staticCount && k < batch.segments.size(); ++k) {
            Segment& segment = batch.segments[k];
            if (segment.box != nullptr) {
                continue;
            }
            segment.box.reset(core::CBoundingBoxPool::allocate());
            if (streams != nullptr) {
                streams->computePositionBoundingBox(segment.vertexStart, segment.vertexEnd, *segment.box);
            }
        }
    }
}

template <class ExtraData, class Policy> void CBatchMesh<ExtraData, Policy>::updateBoundingBox() {
    const bool dirty = m_boxesDirty;
    if (dirty) {
        initStaticSegmentBoundingBoxes();
        m_staticBox = core::aabbox3df::empty();
    }
    m_box = core::aabbox3df::empty();
    for (SBatch& batch : m_batches) {
        batch.box = core::aabbox3df::empty();
        const std::size_t staticCount = std::min<std::size_t>(batch.staticCount, batch.segments.size());
        if (dirty) {
            for (std::size_t k = 0; k < staticCount; ++k) {
                batch.box.extendByBox(batch.segments[k].getBox());
            }
            m_staticBox.extendByBox(batch.box);
        }
        for (std::size_t k = staticCount; k < batch.segments.size(); ++k) {
            batch.box.extendByBox(batch.segments[k].getBox());
        }
        m_box.extendByBox(batch.box);
    }
    m_box.extendByBox(m_staticBox);
    m_boxesDirty = false;
    m_boxStamp = os::Timer::getFrameCounter();
}

template <class ExtraData, class Policy>
uint32_t CBatchMesh<ExtraData, Policy>::SBatch::indexReorder(void* scratch, uint32_t size, uint32_t stamp) {
    const Ptr<video::IBuffer>& indices = buffer != nullptr ? buffer->getPrimitiveStream().indexBuffer : nullptr;
    const uint32_t bytes = indices != nullptr ? indices->getSize() : 0;
    if (indices == nullptr || indices->getClientData() == nullptr || scratch == nullptr || size < bytes) {
        assert(size >= bytes && "index reorder scratch smaller than the index buffer");
        return 0;
    }
    uint64_t storageTotal = 0;
    for (const Segment& segment : segments) {
        storageTotal += segment.indexStorageEnd - segment.indexStart;
    }
    if (storageTotal > bytes / 2) {
        assert(!"segment storage larger than the batch's index buffer");
        return 0;
    }
    const auto* source = reinterpret_cast<const uint16_t*>(indices->getClientData());
    auto* target = static_cast<uint16_t*>(scratch);
    uint32_t front = 0;
    uint32_t back = bytes / 2;
    for (Segment& segment : segments) {
        const uint32_t count = segment.indexEnd - segment.indexStart;
        const uint32_t storage = segment.indexStorageEnd - segment.indexStart;
        const bool drawn = segment.isVisible() && segment.stamp == stamp;
        uint32_t at = 0;
        if (drawn) {
            at = front;
            front += storage;
        } else {
            back -= storage;
            at = back;
        }
        // Source and scratch are distinct blocks.
        std::memcpy(target + at, source + segment.indexStart, uint64_t{count} * 2);
        if (storage != count) {
            std::memset(target + at + count, 0, uint64_t{storage - count} * 2);
        }
        segment.indexStart = at;
        segment.indexEnd = at + count;
        segment.indexStorageEnd = at + storage;
    }
    // Written through a mapping, so that a buffer with device storage is uploaded again.
    if (void* written = indices->mapRange(video::IBuffer::kAccessWriteClient, 0, bytes)) {
        std::memcpy(written, scratch, bytes);
        indices->unmap();
    }
    indexChanged = 0;
    return front;
}

} // namespace vantor::scene

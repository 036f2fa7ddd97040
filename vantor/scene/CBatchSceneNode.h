#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/scene/INodeRegisterer.h"
#include "vantor/video/CBufferMapping.h"
#include "vantor/video/CDriverBinding.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/E_BUFFER_TYPE.h"
#include "vantor/video/E_BUFFER_USAGE.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vantor::scene {

// The scene node that draws a batch mesh (BatchMesh: a CBatchMesh). Every segment is a culling item of its own;
// each frame the node collects the visible segments per batch, registers each opaque batch once (pass 4, render
// data the batch) and each visible transparent segment on its own (pass 9, sorted by its layer and distance),
// and draws an opaque batch with one draw call after moving the indices of its visible segments to the front
// of the batch's index buffer; that buffer is rewritten only when the visible set changed since the batch was
// last drawn. Transparent segments are drawn in the scene manager's sorted order, a run of one batch's segments
// that follow one another in the list merged into one draw. The node keeps the identity transformation: the
// batches hold world positions. Game thread only.
//
// Culling items and registration contexts are segment number + 1 (null stands for the node as a whole: a
// registration without culling registers every visible segment). Render data: 0xFFFFFFFF every opaque batch
// (the whole-node registration), below 0x10000 one opaque batch, otherwise ((position + 1) << 16) | batch, one
// transparent segment.
template <class BatchMesh> class CBatchSceneNode : public IMeshSceneNode {
public:
    static constexpr uint32_t kTypeCode = makeTypeCode('b', 'a', 's', 'n');
    static constexpr uint32_t kAllOpaqueBatches = 0xFFFFFFFF;

    using Segment = typename BatchMesh::Segment;

    // Per batch, what the frame's registrations collected and what the last draw built.
    struct SBatchVisibilityInfo {
        // The frame counter of the last frame a segment of the batch was registered in.
        uint32_t registeredStamp = 0;
        // The registered stamp at the end of the batch's last draw.
        uint32_t drawnStamp = 0;
        // The number of collected segments when the indices were last rebuilt.
        uint32_t builtCount = 0;
        // The visible set may differ from the one last built.
        bool changed = true;
        std::vector<Segment*> collected;
        // The indices the last rebuild put at the front.
        uint32_t indexCount = 0;
    };

    // Identity transformation; without a mesh the node makes an empty one of its own. With wholeNodeRegistration
    // the opaque batches register as one entry of the node (pass 3, render data kAllOpaqueBatches). The last
    // flag has no effect.
    CBatchSceneNode(int32_t id, video::IVideoDriver* driver, video::E_BUFFER_USAGE indexUsage, Ptr<BatchMesh> mesh,
                    bool wholeNodeRegistration, bool unused);

    void renderInternal(void* renderData) override;
    // Registers one segment (see the class comment); always true.
    bool onRegisterSceneNodeInternal(const void* segmentContext) override;
    const core::aabbox3df& getBoundingBox() const override { return m_mesh->getBoundingBox(); }
    const core::aabbox3df& getTransformedBoundingBox() override { return m_mesh->getBoundingBox(); }
    void getTransformedBoundingBox(const void* segmentContext, core::aabbox3df& out) override;
    // A segment's visible bit; for the node as a whole (null) the node's own visibility.
    bool isVisible(const void* segmentContext = nullptr) const override;
    // Every segment, as culling item segment + 1.
    void getCullingData(ICullingDataConsumer& consumer) override;
    Ptr<video::CMaterial> getMaterial(uint32_t batch) override { return m_mesh->getMaterial(batch); }
    uint32_t getMaterialCount() const override { return m_mesh->getMeshBufferCount(); }
    void setAutomaticCulling(const void* /*segmentContext*/, E_CULLING_TYPE type) override { m_culling = type; }
    E_CULLING_TYPE getAutomaticCulling(const void* /*segmentContext*/ = nullptr) const override { return m_culling; }
    uint32_t getType() const override { return kTypeCode; }
    void serializeAttributes(io::IAttributes* /*out*/, io::SAttributeReadWriteOptions* /*options*/) const override {}
    void deserializeAttributes(io::IAttributes* /*in*/, io::SAttributeReadWriteOptions* /*options*/) override {}
    Ptr<ISceneNode> clone() override { return nullptr; }
    void setMesh(const Ptr<IMesh>& /*mesh*/) override {}
    Ptr<IMesh> getMesh() const override { return m_mesh; }

    // Sizes the per-batch records for the mesh's batches and makes the working index buffer.
    virtual void setup();
    // Copies the indices of the batch's collected segments one after another into destination; answers their
    // number.
    virtual uint32_t updateIndices(uint32_t batch, video::IBuffer& destination, video::IBuffer& source);

    // The working index buffer: twice as many bytes as the most indices any batch holds, and at least the size of
    // the largest batch index buffer (the scratch block of index reordering).
    void setupWorkingCache();
    // Draws the batch's collected segments of this frame: an opaque batch from its own reordered index buffer,
    // a transparent run (useWorkingBuffer) from indices copied into the working buffer.
    void flushBatch(uint32_t batch, video::IVideoDriver* driver, bool useWorkingBuffer);
    void renderTransparentSegment(video::IVideoDriver* driver, uint32_t batch, uint32_t position);

    BatchMesh* getBatchMesh() const { return m_mesh.get(); }
    const SBatchVisibilityInfo& getVisibilityInfo(uint32_t batch) const { return m_records[batch]; }
    const Ptr<video::IBuffer>& getWorkingIndexBuffer() const { return m_workingIndices; }
    static const void* makeSegmentContext(uint32_t segment) {
        return reinterpret_cast<const void*>(uintptr_t{segment} + 1);
    }

private:
    static uint32_t encodeTransparent(uint32_t batch, uint32_t position) { return ((position + 1) << 16) | batch; }
    void registerSegment(uint32_t segment);
    void drawBatch(video::IVideoDriver* driver, const typename BatchMesh::SBatch& batch,
                   const Ptr<video::IBuffer>& indices, uint32_t indexCount) const;

    Ptr<BatchMesh> m_mesh;
    E_CULLING_TYPE m_culling = EAC_FRUSTUM_BOX;
    bool m_wholeNodeRegistration;
    Ptr<video::IBuffer> m_workingIndices;
    video::E_BUFFER_USAGE m_indexUsage;
    Ptr<video::IVideoDriver> m_driver;
    uint32_t m_wholeNodeStamp = 0;
    // The batch whose transparent segments are being collected; none as made.
    uint32_t m_currentTransparentBatch = 0xFFFFFFFF;
    std::vector<SBatchVisibilityInfo> m_records;
};

// --- Definitions ---

template <class BatchMesh>
CBatchSceneNode<BatchMesh>::CBatchSceneNode(int32_t id, video::IVideoDriver* driver, video::E_BUFFER_USAGE indexUsage,
                                            Ptr<BatchMesh> mesh, bool wholeNodeRegistration, bool /*unused*/)
    : IMeshSceneNode(id, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                     core::vector3df(1.0f, 1.0f, 1.0f)),
      m_mesh(mesh != nullptr ? std::move(mesh) : Ptr<BatchMesh>(new BatchMesh)),
      m_wholeNodeRegistration(wholeNodeRegistration), m_indexUsage(indexUsage), m_driver(driver) {}

template <class BatchMesh> void CBatchSceneNode<BatchMesh>::setup() {
    m_records.resize(m_mesh->getBatchCount());
    setupWorkingCache();
}

template <class BatchMesh> void CBatchSceneNode<BatchMesh>::setupWorkingCache() {
    uint32_t size = 0;
    for (uint32_t b = 0; b < m_mesh->getBatchCount(); ++b) {
        uint64_t indices = 0;
        for (const Segment& segment : m_mesh->getBatch(b).segments) {
            indices += segment.indexEnd - segment.indexStart;
        }
        const auto& buffer = m_mesh->getBatch(b).buffer;
        const video::IBuffer* batchIndices =
            buffer != nullptr ? buffer->getPrimitiveStream().indexBuffer.get() : nullptr;
        size = std::max(
            {size, static_cast<uint32_t>(2 * indices), batchIndices != nullptr ? batchIndices->getSize() : 0u});
    }
    // The block stays in client memory whatever the usage: index reordering reads back what it wrote there.
    auto* block = size != 0 ? new uint8_t[size]() : nullptr;
    if (m_workingIndices == nullptr) {
        if (m_driver != nullptr) {
            m_workingIndices = m_driver->createBuffer(video::EBT_INDEX, m_indexUsage, size, block, true);
        } else {
            delete[] block;
        }
    } else {
        m_workingIndices->reset(size, block, true, false);
    }
}

template <class BatchMesh> void CBatchSceneNode<BatchMesh>::getCullingData(ICullingDataConsumer& consumer) {
    const uint32_t count = m_mesh->getTotalSegmentCount();
    for (uint32_t segment = 0; segment < count; ++segment) {
        consumer.consume(this, makeSegmentContext(segment));
    }
}

template <class BatchMesh> bool CBatchSceneNode<BatchMesh>::isVisible(const void* segmentContext) const {
    if (segmentContext == nullptr) {
        return IMeshSceneNode::isVisible(nullptr);
    }
    const auto segment = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(segmentContext) - 1);
    return segment < m_mesh->getTotalSegmentCount() && m_mesh->getSegment(segment).isVisible();
}

template <class BatchMesh>
void CBatchSceneNode<BatchMesh>::getTransformedBoundingBox(const void* segmentContext, core::aabbox3df& out) {
    if (segmentContext == nullptr) {
        out = m_mesh->getBoundingBox();
        return;
    }
    const auto segment = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(segmentContext) - 1);
    out = segment < m_mesh->getTotalSegmentCount() ? m_mesh->getSegment(segment).getBox() : core::aabbox3df::empty();
}

template <class BatchMesh> bool CBatchSceneNode<BatchMesh>::onRegisterSceneNodeInternal(const void* segmentContext) {
    const uint32_t count = m_mesh->getTotalSegmentCount();
    if (segmentContext != nullptr) {
        const auto segment = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(segmentContext) - 1);
        if (segment < count) {
            registerSegment(segment);
        }
        return true;
    }
    for (uint32_t segment = 0; segment < count; ++segment) {
        if (m_mesh->getSegment(segment).isVisible()) {
            registerSegment(segment);
        }
    }
    return true;
}

template <class BatchMesh> void CBatchSceneNode<BatchMesh>::registerSegment(uint32_t segmentNumber) {
    CSceneManager* manager = getSceneManager();
    const auto& handle = m_mesh->getHandle(segmentNumber);
    if (manager == nullptr || handle.batch >= m_records.size()) {
        return;
    }
    INodeRegisterer& registerer = *manager->getNodeRegisterer();
    const uint32_t stamp = os::Timer::getFrameCounter();
    const uint32_t b = handle.batch;
    Segment& segment = m_mesh->getBatchSegment(b, handle.position);
    SBatchVisibilityInfo& record = m_records[b];
    const void* context = makeSegmentContext(segmentNumber);
    video::CMaterial* material = m_mesh->getBatch(b).material.get();

    if (b < m_mesh->getOpaqueBatchCount()) {
        if (record.registeredStamp != stamp) {
            // The batch's first visible segment in this frame.
            record.collected.clear();
            if (!m_wholeNodeRegistration) {
                registerer.registerNodeForRendering(this, context, material, reinterpret_cast<void*>(uintptr_t{b}),
                                                    ESNRP_SOLID, nullptr, kNodeRenderingLayer);
            } else if (m_wholeNodeStamp != stamp) {
                m_wholeNodeStamp = stamp;
                registerer.registerNodeForRendering(this, context, nullptr,
                                                    reinterpret_cast<void*>(uintptr_t{kAllOpaqueBatches}),
                                                    ESNRP_AUTOMATIC, nullptr, kNodeRenderingLayer);
            }
            record.registeredStamp = stamp;
        }
        // Not visible when the batch was last drawn: the indices must be rebuilt.
        record.changed = record.changed || segment.stamp != record.drawnStamp;
        segment.stamp = stamp;
        record.collected.push_back(&segment);
        return;
    }
    if (record.registeredStamp != stamp) {
        record.collected.clear();
        record.registeredStamp = stamp;
    }
    const core::aabbox3df& box = segment.getBox();
    const core::vector3df centre = (box.MinEdge + box.MaxEdge) * 0.5f;
    registerer.registerNodeForRendering(this, context, material,
                                        reinterpret_cast<void*>(uintptr_t{encodeTransparent(b, handle.position)}),
                                        ESNRP_TRANSPARENT, &centre, segment.layer);
    record.changed = true;
}

template <class BatchMesh> void CBatchSceneNode<BatchMesh>::renderInternal(void* renderData) {
    video::IVideoDriver* driver = m_driver.get();
    if (driver == nullptr) {
        return;
    }
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    const bool batching = (driver->getFeatures() & video::EDF_BATCHING) != 0;
    if (batching) {
        driver->enableFeatures(video::EDF_BATCHING, false);
    }
    const auto data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(renderData));
    if (data == kAllOpaqueBatches) {
        for (uint32_t b = 0; b < m_mesh->getOpaqueBatchCount() && b < m_records.size(); ++b) {
            flushBatch(b, driver, false);
        }
    } else if (data < 0x10000) {
        if (data < m_records.size()) {
            flushBatch(data, driver, false);
        }
    } else {
        const uint32_t batch = data & 0xFFFF;
        const uint32_t position = (data >> 16) - 1;
        if (batch < m_records.size() && position < m_mesh->getSegmentCount(batch)) {
            renderTransparentSegment(driver, batch, position);
        }
    }
    if (batching) {
        driver->enableFeatures(video::EDF_BATCHING, true);
    }
}

template <class BatchMesh>
void CBatchSceneNode<BatchMesh>::drawBatch(video::IVideoDriver* driver, const typename BatchMesh::SBatch& batch,
                                           const Ptr<video::IBuffer>& indices, uint32_t indexCount) const {
    const video::CPrimitiveStream& own = batch.buffer->getPrimitiveStream();
    video::CPrimitiveStream primitives;
    primitives.indexBuffer = indices;
    primitives.indexOffset = 0;
    primitives.count = indexCount;
    primitives.firstVertex = own.firstVertex;
    primitives.endVertex = own.endVertex;
    primitives.indexType = own.indexType;
    primitives.primitiveType = own.primitiveType;
    video::CDriverBinding* binding = nullptr;
    driver->draw(batch.buffer->getVertexStreams().get(), primitives, &binding);
    delete binding;
}

template <class BatchMesh>
void CBatchSceneNode<BatchMesh>::flushBatch(uint32_t b, video::IVideoDriver* driver, bool useWorkingBuffer) {
    SBatchVisibilityInfo& record = m_records[b];
    auto& batch = m_mesh->getBatch(b);
    if (record.registeredStamp != os::Timer::getFrameCounter() || record.collected.empty() || batch.buffer == nullptr ||
        m_workingIndices == nullptr) {
        return;
    }
    driver->setMaterial(batch.material.get(), batch.attributeMap.get());
    if (!useWorkingBuffer) {
        if (record.changed || record.collected.size() != record.builtCount || batch.indexChanged != 0) {
            void* scratch =
                m_workingIndices->mapRange(video::IBuffer::kAccessWriteClient, 0, video::IBuffer::kRangeNone);
            record.indexCount = batch.indexReorder(scratch, m_workingIndices->getSize(), record.registeredStamp);
            if (scratch != nullptr) {
                m_workingIndices->unmap();
            }
            record.changed = false;
            record.builtCount = static_cast<uint32_t>(record.collected.size());
        }
        drawBatch(driver, batch, batch.buffer->getPrimitiveStream().indexBuffer, record.indexCount);
    } else if (const Ptr<video::IBuffer>& source = batch.buffer->getPrimitiveStream().indexBuffer) {
        const uint32_t count = updateIndices(b, *m_workingIndices, *source);
        drawBatch(driver, batch, m_workingIndices, count);
    }
    record.drawnStamp = record.registeredStamp;
}

template <class BatchMesh>
uint32_t CBatchSceneNode<BatchMesh>::updateIndices(uint32_t b, video::IBuffer& destination, video::IBuffer& source) {
    SBatchVisibilityInfo& record = m_records[b];
    auto* to =
        static_cast<uint8_t*>(destination.mapRange(video::IBuffer::kAccessWriteClient, 0, video::IBuffer::kRangeNone));
    const auto* from = static_cast<const uint8_t*>(source.map(video::IBuffer::kAccessRead));
    uint32_t count = 0;
    if (to != nullptr && from != nullptr) {
        for (const Segment* segment : record.collected) {
            const uint32_t indices = segment->indexEnd - segment->indexStart;
            if (uint64_t{count + indices} * 2 > destination.getSize() ||
                uint64_t{segment->indexEnd} * 2 > source.getSize()) {
                break;
            }
            std::memcpy(to + uint64_t{count} * 2, from + uint64_t{segment->indexStart} * 2, uint64_t{indices} * 2);
            count += indices;
        }
    }
    if (from != nullptr) {
        source.unmap();
    }
    if (to != nullptr) {
        destination.unmap();
    }
    record.changed = false;
    return count;
}

template <class BatchMesh>
void CBatchSceneNode<BatchMesh>::renderTransparentSegment(video::IVideoDriver* driver, uint32_t b, uint32_t position) {
    if (m_records[b].collected.empty() && m_currentTransparentBatch < m_records.size()) {
        // A run of another batch ends here.
        flushBatch(m_currentTransparentBatch, driver, true);
        m_records[m_currentTransparentBatch].collected.clear();
    }
    m_currentTransparentBatch = b;
    m_records[b].collected.push_back(&m_mesh->getBatchSegment(b, position));
    CSceneManager* manager = getSceneManager();
    if (manager == nullptr || manager->getNextRenderEntry() != this) {
        flushBatch(b, driver, true);
        m_records[b].collected.clear();
    }
}

} // namespace vantor::scene

/*
 * Copies a batch's vertices and indices into a new pair of buffers so that its segments lie back
 * to back. Everything is checked first, then the new buffers are made and mapped, and only then
 * are segments copied and their ranges rewritten, so an early null return leaves the record as it
 * was. Afterwards the ranges describe the returned buffer while record.buffer still points to the
 * old one; the two agree again once the caller puts the result in its place.
 */
#include "vantor/scene/repackBatchSegments.h"

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/SBatchMetaInfo.h"
#include "vantor/video/CBufferMapping.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_INDEX_TYPE.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>

namespace vantor::scene {

namespace {

// A buffer of the size owning a fresh client block.
Ptr<video::IBuffer> MakeRepackBuffer(video::IVideoDriver& driver, video::E_BUFFER_TYPE type,
                                     video::E_BUFFER_USAGE usage, uint32_t size) {
    return driver.createBuffer(type, usage, size, size != 0 ? new uint8_t[size]() : nullptr, true);
}

// Copies count indices, each raised by delta (wrapping at the index width).
template <class Index> void CopyRebasedIndices(const uint8_t* from, uint8_t* to, uint32_t count, uint32_t delta) {
    for (uint32_t i = 0; i < count; ++i) {
        Index index;
        std::memcpy(&index, from + i * sizeof(Index), sizeof(Index));
        // Unsigned arithmetic wraps, so one delta serves moves in both directions: moving from
        // vertex 10 to 0 gives a delta of 2^32 - 10, and index 12 becomes 2 at either width.
        index = static_cast<Index>(index + delta);
        std::memcpy(to + i * sizeof(Index), &index, sizeof(Index));
    }
}

} // namespace

Ptr<CMeshBuffer> repackBatchSegments(SBatchMetaInfo& record, video::IVideoDriver& driver,
                                     video::E_BUFFER_USAGE vertexUsage, video::E_BUFFER_USAGE indexUsage) {
    if (record.buffer == nullptr || record.buffer->getVertexStreams() == nullptr) {
        return nullptr;
    }
    const video::CVertexStreams& streams = *record.buffer->getVertexStreams();
    const video::CPrimitiveStream& primitives = record.buffer->getPrimitiveStream();
    const Ptr<video::IBuffer>& oldVertices = streams[0].buffer;
    const uint32_t stride = streams[0].stride;
    const uint32_t indexSize = video::getIndexTypeSize(primitives.indexType);
    if (oldVertices == nullptr || primitives.indexBuffer == nullptr || stride == 0 ||
        (indexSize != 2 && indexSize != 4)) {
        return nullptr;
    }
    // One buffer with one stride is copied below, so a stream in a second buffer could not be
    // carried over; streams without a buffer are let through.
    for (const video::SVertexStream& stream : streams) {
        if (stream.buffer != nullptr && stream.buffer != oldVertices) {
            return nullptr;
        }
    }
    const uint32_t vertexBytes = oldVertices->getSize();
    const uint32_t indexBytes = primitives.indexBuffer->getSize();
    // The products are taken in 64 bits: an end of 0x10000000 at a stride of 16 would wrap to 0 in
    // 32 bits and pass. Empty segments are accepted and copy nothing.
    for (const SSegmentConstructInfo& segment : record.segments) {
        if (segment.vertexEnd < segment.vertexStart || segment.indexEnd < segment.indexStart ||
            uint64_t{segment.vertexEnd} * stride > vertexBytes || uint64_t{segment.indexEnd} * indexSize > indexBytes) {
            return nullptr;
        }
    }

    // The targets are as large as the sources, which is enough as long as segments do not overlap;
    // the space the packed data leaves over stays zero.
    const Ptr<video::IBuffer> newVertices = MakeRepackBuffer(driver, video::EBT_VERTEX, vertexUsage, vertexBytes);
    const Ptr<video::IBuffer> newIndices = MakeRepackBuffer(driver, video::EBT_INDEX, indexUsage, indexBytes);
    if (newVertices == nullptr || newIndices == nullptr) {
        return nullptr;
    }
    {
        const video::CBufferMapping sourceVertices(oldVertices, video::IBuffer::kAccessRead);
        const video::CBufferMapping sourceIndices(primitives.indexBuffer, video::IBuffer::kAccessRead);
        const video::CBufferMapping targetVertices(newVertices, video::IBuffer::kAccessWriteClient);
        const video::CBufferMapping targetIndices(newIndices, video::IBuffer::kAccessWriteClient);
        if (sourceVertices.getData() == nullptr || sourceIndices.getData() == nullptr ||
            targetVertices.getData() == nullptr || targetIndices.getData() == nullptr) {
            return nullptr;
        }
        uint32_t nextVertex = 0;
        uint32_t nextIndex = 0;
        // Segments [10, 14) and [2, 5) become [0, 4) and [4, 7); the second has a delta of 4 - 2 =
        // 2, so its index 3 becomes 5. Indices count from the start of the vertex buffer, and each
        // must refer to its own segment's vertices.
        for (SSegmentConstructInfo& segment : record.segments) {
            const uint32_t vertexCount = segment.vertexEnd - segment.vertexStart;
            const uint32_t indexCount = segment.indexEnd - segment.indexStart;
            std::memcpy(targetVertices.getData() + uint64_t{nextVertex} * stride,
                        sourceVertices.getData() + uint64_t{segment.vertexStart} * stride,
                        uint64_t{vertexCount} * stride);
            const uint8_t* from = sourceIndices.getData() + uint64_t{segment.indexStart} * indexSize;
            uint8_t* to = targetIndices.getData() + uint64_t{nextIndex} * indexSize;
            const uint32_t delta = nextVertex - segment.vertexStart;
            if (indexSize == 2) {
                CopyRebasedIndices<uint16_t>(from, to, indexCount, delta);
            } else {
                CopyRebasedIndices<uint32_t>(from, to, indexCount, delta);
            }
            segment.vertexStart = nextVertex;
            segment.vertexEnd = nextVertex + vertexCount;
            segment.indexStart = nextIndex;
            segment.indexEnd = nextIndex + indexCount;
            nextVertex += vertexCount;
            nextIndex += indexCount;
        }
    }

    // The clone supplies the attribute layout; its streams are then pointed at the new buffer,
    // except those that had none.
    Ptr<video::CVertexStreams> newStreams = video::CVertexStreams::clone(streams);
    for (video::SVertexStream& stream : *newStreams) {
        if (stream.buffer != nullptr) {
            stream.buffer = newVertices;
        }
    }
    newStreams->updateFlags(false);
    video::CPrimitiveStream newPrimitives;
    newPrimitives.indexBuffer = newIndices;
    newPrimitives.indexOffset = 0;
    // Taken over from the old primitives and not from nextIndex, so the count does not shrink to
    // the packed data.
    newPrimitives.count = primitives.count;
    newPrimitives.firstVertex = 0;
    newPrimitives.endVertex = newStreams->getVertexCount();
    newPrimitives.indexType = primitives.indexType;
    newPrimitives.primitiveType = primitives.primitiveType;
    return Ptr<CMeshBuffer>(new CMeshBuffer(newStreams, newPrimitives));
}

} // namespace vantor::scene

/*
 * Manages one vertex and one index buffer that many small draws are written into, and keeps the
 * mesh buffer's streams and draw range in step with them. The list of stream positions filled by
 * addStream is what setVertexStride and resetStreams walk, so the stride has to be set after the
 * last stream is added. It also has to be set before setUsed, which divides by it to turn byte
 * totals into counts.
 */
#include "vantor/scene/CAppendMeshBuffer.h"

#include "vantor/video/IVideoDriver.h"

namespace vantor::scene {

namespace {

video::CPrimitiveStream makeEmptyTriangleList() {
    video::CPrimitiveStream primitives;
    primitives.indexType = video::EIT_NONE;
    primitives.primitiveType = video::EPT_TRIANGLES;
    return primitives;
}

// Device storage where the usage asks for it; client memory of the capacity where the buffer still has none.
bool giveStorage(video::IBuffer& buffer, uint32_t capacity) {
    // The flag is tested again after the bind, so a buffer that gained storage here does not get
    // client memory as well.
    if (buffer.getUsage() != video::EBU_CLIENT_MEMORY && !buffer.hasStateFlag(video::IBuffer::EBSF_HAS_STORAGE)) {
        buffer.bindImpl(0, 0);
    }
    if (buffer.hasStateFlag(video::IBuffer::EBSF_HAS_STORAGE)) {
        return false;
    }
    // The block is zero-filled; a capacity of 0 passes null instead of allocating.
    buffer.reset(capacity, capacity != 0 ? new uint8_t[capacity]() : nullptr, true, false);
    return true;
}

} // namespace

CAppendMeshBuffer::CAppendMeshBuffer(uint32_t vertexCapacity, uint32_t indexCapacity, video::IVideoDriver* driver,
                                     video::E_BUFFER_USAGE usage, uint32_t mask, uint32_t indexType)
    : CMeshBuffer(video::CVertexStreams::allocate(mask), makeEmptyTriangleList()), m_vertexCapacity(vertexCapacity),
      m_indexCapacity(indexCapacity), m_indexSize(video::getIndexTypeSize(indexType)),
      m_vertexBuffer(driver->createBuffer(video::EBT_VERTEX, usage, vertexCapacity, nullptr, true)),
      m_indexBuffer(driver->createBuffer(video::EBT_INDEX, usage, indexCapacity, nullptr, true)) {
    const bool vertexMemory = giveStorage(*m_vertexBuffer, vertexCapacity);
    const bool indexMemory = giveStorage(*m_indexBuffer, indexCapacity);
    m_ownsClientMemory = vertexMemory || indexMemory;
    // The base class is built before m_indexBuffer exists, so it started with an empty list; the
    // real index buffer and type can only be set here.
    video::CPrimitiveStream primitives = makeEmptyTriangleList();
    primitives.indexBuffer = m_indexBuffer;
    primitives.indexType = static_cast<uint16_t>(indexType);
    setPrimitiveStream(primitives);
}

CAppendMeshBuffer::~CAppendMeshBuffer() {
    ReleaseBuffers();
}

void CAppendMeshBuffer::mapForWriting() {
    // The vertex pointer alone marks the mapped state for both buffers, here and in
    // ReleaseBuffers.
    if (m_mappedVertices != nullptr) {
        return;
    }
    m_mappedVertices = static_cast<uint8_t*>(
        m_vertexBuffer->mapRange(video::IBuffer::kAccessWriteClient, 0, video::IBuffer::kRangeNone));
    m_mappedIndices = static_cast<uint8_t*>(
        m_indexBuffer->mapRange(video::IBuffer::kAccessWriteClient, 0, video::IBuffer::kRangeNone));
}

void CAppendMeshBuffer::ReleaseBuffers() {
    if (m_mappedVertices == nullptr) {
        return;
    }
    m_vertexBuffer->unmap();
    if (m_mappedIndices != nullptr) {
        m_indexBuffer->unmap();
    }
    m_mappedVertices = nullptr;
    m_mappedIndices = nullptr;
}

void CAppendMeshBuffer::resetStreams() {
    ReleaseBuffers();
    clear();
    video::CVertexStreams& streams = *getVertexStreams();
    // Must run before the list is emptied, as only listed positions are detached. Their offset and
    // format stay until addStream overwrites them.
    for (const uint8_t position : m_streamList) {
        streams[position].buffer = nullptr;
    }
    streams.updateSingleBufferFlag(false);
    m_streamList.clear();
}

void CAppendMeshBuffer::addStream(uint8_t streamPosition, uint32_t offset, uint16_t valueType,
                                  uint16_t componentCount) {
    video::CVertexStreams& streams = *getVertexStreams();
    video::SVertexStream& stream = streams[streamPosition];
    stream.buffer = m_vertexBuffer;
    stream.offset = offset;
    stream.componentType = valueType;
    stream.componentCount = componentCount;
    stream.stride = 0;
    streams.updateSingleBufferFlag(false);
    m_streamList.push_back(streamPosition);
}

void CAppendMeshBuffer::setVertexStride(uint32_t stride) {
    video::CVertexStreams& streams = *getVertexStreams();
    for (const uint8_t position : m_streamList) {
        streams[position].stride = static_cast<uint16_t>(stride);
    }
    // Never 0, because getUsedVertexCount divides by it.
    m_vertexStride = stride != 0 ? stride : 1;
}

// Takes totals, not increments. With stride 24 and 2-byte indices, 96 and 12 bytes give 4 vertices
// and 6 indices.
void CAppendMeshBuffer::setUsed(uint32_t vertexBytes, uint32_t indexBytes) {
    // Stored first, since the counts below are computed from these fields.
    m_vertexBytesUsed = vertexBytes;
    m_indexBytesUsed = indexBytes;
    getVertexStreams()->setVertexCount(getUsedVertexCount());
    video::CPrimitiveStream primitives = getPrimitiveStream();
    primitives.count = getUsedIndexCount();
    primitives.firstVertex = 0;
    primitives.endVertex = getUsedVertexCount();
    setPrimitiveStream(primitives);
}

} // namespace vantor::scene

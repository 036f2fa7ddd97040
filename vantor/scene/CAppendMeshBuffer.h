#pragma once

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/E_BUFFER_USAGE.h"

#include <cstdint>
#include <vector>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

// The destination of draw-call batching: a mesh buffer of fixed byte capacities that small draws sharing a
// shader are appended to until it is full; it is then handed on (drawn, or given to the batch compiler) and
// cleared for the next batch. Its layout is set by the batching policy: the listed streams point at the one
// vertex buffer with their offsets and the common stride.
//
// Cycle: layout prepared (resetStreams, addStream, setVertexStride), buffers mapped for writing on the first
// append (mapForWriting), draws appended, unmapped (ReleaseBuffers), handed on, clear.
class CAppendMeshBuffer : public CMeshBuffer {
public:
    // The stream set covers mask; the buffers are made through the driver with the usage, given device storage
    // where the usage asks for it and client memory of their capacity otherwise.
    CAppendMeshBuffer(uint32_t vertexCapacity, uint32_t indexCapacity, video::IVideoDriver* driver,
                      video::E_BUFFER_USAGE usage, uint32_t mask, uint32_t indexType);
    ~CAppendMeshBuffer() override;

    // Maps both buffers for writing over their whole range unless they are mapped already.
    void mapForWriting();
    // Unmaps both buffers when the vertex data is mapped; the buffers stay.
    void ReleaseBuffers();
    // Nothing used any more.
    void clear() { m_vertexBytesUsed = m_indexBytesUsed = 0; }
    // ReleaseBuffers, clear, and every listed stream loses its buffer.
    void resetStreams();
    // The stream at the position points at the vertex buffer with the offset, value type and component count
    // (stride 0 until setVertexStride).
    void addStream(uint8_t streamPosition, uint32_t offset, uint16_t valueType, uint16_t componentCount);
    // Every listed stream takes the stride.
    void setVertexStride(uint32_t stride);
    // Records what was appended: the used bytes and the draw range of the buffer's streams and indices.
    void setUsed(uint32_t vertexBytes, uint32_t indexBytes);

    uint32_t getVertexCapacity() const { return m_vertexCapacity; }
    uint32_t getVertexBytesUsed() const { return m_vertexBytesUsed; }
    uint32_t getIndexCapacity() const { return m_indexCapacity; }
    uint32_t getIndexBytesUsed() const { return m_indexBytesUsed; }
    uint32_t getVertexStride() const { return m_vertexStride; }
    uint32_t getIndexSize() const { return m_indexSize; }
    uint32_t getUsedVertexCount() const { return m_vertexBytesUsed / m_vertexStride; }
    uint32_t getUsedIndexCount() const { return m_indexSize != 0 ? m_indexBytesUsed / m_indexSize : 0; }
    uint8_t* getMappedVertexData() const { return m_mappedVertices; }
    uint8_t* getMappedIndexData() const { return m_mappedIndices; }
    const Ptr<video::IBuffer>& getVertexBuffer() const { return m_vertexBuffer; }
    const Ptr<video::IBuffer>& getIndexBuffer() const { return m_indexBuffer; }
    bool ownsClientMemory() const { return m_ownsClientMemory; }
    const std::vector<uint8_t>& getStreamList() const { return m_streamList; }

private:
    uint32_t m_vertexCapacity;
    uint32_t m_vertexBytesUsed = 0;
    uint32_t m_indexCapacity;
    uint32_t m_indexBytesUsed = 0;
    uint32_t m_vertexStride = 1;
    uint32_t m_indexSize;
    uint8_t* m_mappedVertices = nullptr;
    uint8_t* m_mappedIndices = nullptr;
    Ptr<video::IBuffer> m_vertexBuffer;
    Ptr<video::IBuffer> m_indexBuffer;
    bool m_ownsClientMemory = false;
    std::vector<uint8_t> m_streamList;
};

} // namespace vantor::scene

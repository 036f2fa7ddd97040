#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/IMeshBufferBatch.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

namespace vantor::scene {

// One drawable section of a mesh: where its vertices live (the stream set) and which primitives its indices make
// (the primitive stream). Holds one reference on the stream set and, through the primitive stream, on the index
// buffer.
class CMeshBuffer : public virtual IReferenceCounted {
public:
    CMeshBuffer(const Ptr<video::CVertexStreams>& vertexStreams, const video::CPrimitiveStream& primitiveStream)
        : m_vertexStreams(vertexStreams), m_primitiveStream(primitiveStream) {}

    const Ptr<video::CVertexStreams>& getVertexStreams() const { return m_vertexStreams; }
    const video::CPrimitiveStream& getPrimitiveStream() const { return m_primitiveStream; }
    // Buffers whose index list is rewritten in place (terrain) change their draw range through this.
    void setPrimitiveStream(const video::CPrimitiveStream& primitiveStream) { m_primitiveStream = primitiveStream; }

    // Dynamic: the content may change after the buffer was compiled into a batch. The batch then keeps the
    // buffer linked to its segment, so that the segment can be rewritten from it.
    bool isDynamic() const { return m_dynamic; }
    void setDynamic(bool dynamic) { m_dynamic = dynamic; }

    // The batch segment the buffer's geometry was compiled into (none by default), and the node that last set
    // the segment up (compared only, never followed). The batch is not counted: it links its dynamic sources
    // and takes the link back when it goes (clearBatchSegment), so a buffer that outlives its batch finds none.
    void setBatchSegment(IMeshBufferBatch* batch, void* segment) {
        m_batch = batch;
        m_batchSegment = segment;
        m_batchOwner = nullptr;
    }
    // Forgets the link when it names that batch (a later batch may have taken the buffer over).
    void clearBatchSegment(const IMeshBufferBatch* batch) {
        if (m_batch == batch) {
            setBatchSegment(nullptr, nullptr);
        }
    }
    IMeshBufferBatch* getBatch() const { return m_batch; }
    void* getBatchSegment() const { return m_batchSegment; }
    const void* getBatchOwner() const { return m_batchOwner; }
    void setBatchOwner(const void* owner) { m_batchOwner = owner; }

private:
    Ptr<video::CVertexStreams> m_vertexStreams;
    video::CPrimitiveStream m_primitiveStream;
    IMeshBufferBatch* m_batch = nullptr;
    void* m_batchSegment = nullptr;
    const void* m_batchOwner = nullptr;
    bool m_dynamic = false;
};

} // namespace vantor::scene

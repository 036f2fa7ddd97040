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

    // The batch segment the buffer's geometry was compiled into (none by default), and the node that last set
    // the segment up (compared only, never followed).
    void setBatchSegment(const Ptr<IMeshBufferBatch>& batch, void* segment) {
        m_batch = batch;
        m_batchSegment = segment;
        m_batchOwner = nullptr;
    }
    IMeshBufferBatch* getBatch() const { return m_batch.get(); }
    void* getBatchSegment() const { return m_batchSegment; }
    const void* getBatchOwner() const { return m_batchOwner; }
    void setBatchOwner(const void* owner) { m_batchOwner = owner; }

private:
    Ptr<video::CVertexStreams> m_vertexStreams;
    video::CPrimitiveStream m_primitiveStream;
    Ptr<IMeshBufferBatch> m_batch;
    void* m_batchSegment = nullptr;
    const void* m_batchOwner = nullptr;
};

} // namespace vantor::scene

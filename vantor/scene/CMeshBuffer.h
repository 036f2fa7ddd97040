#pragma once

#include "vantor/IReferenceCounted.h"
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

private:
    Ptr<video::CVertexStreams> m_vertexStreams;
    video::CPrimitiveStream m_primitiveStream;
};

} // namespace vantor::scene

#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

#include <memory>

namespace vantor::video {
class CDriverBinding;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::scene {

// One draw of a mesh: the vertex streams and the primitive stream over them.
class CMeshBuffer : public virtual IReferenceCounted {
public:
    CMeshBuffer(const Ptr<video::CVertexStreams>& streams, const video::CPrimitiveStream& primitives)
        : m_streams(streams), m_primitives(primitives) {}
    ~CMeshBuffer() override;

    const Ptr<video::CVertexStreams>& getVertexStreams() const { return m_streams; }
    void setVertexStreams(const Ptr<video::CVertexStreams>& streams) { m_streams = streams; }
    const video::CPrimitiveStream& getPrimitiveStream() const { return m_primitives; }
    video::CPrimitiveStream& getPrimitiveStream() { return m_primitives; }

    // The box of the positions of the buffer's vertex range; false, leaving box alone, when the positions
    // cannot be read.
    bool computeBoundingBox(core::aabbox3df& box) const;

    // Draws the buffer with the driver's current material and transforms.
    void draw(video::IVideoDriver& driver);

private:
    Ptr<video::CVertexStreams> m_streams;
    video::CPrimitiveStream m_primitives;
    // What the driver keeps for drawing these streams.
    video::CDriverBinding* m_binding = nullptr;
};

} // namespace vantor::scene

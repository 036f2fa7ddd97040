#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"

#include <cstdint>

namespace vantor::video {
class CMaterial;
class CVertexAttributeMap;
} // namespace vantor::video

namespace vantor::scene {

class CMeshBuffer;

// A batch that a mesh buffer's geometry was compiled into: the buffer lies in one segment of it. The node that
// shows the buffer sets the segment up with its own draw settings (and world transformation) when it takes the
// segment over, and tells the batch whether the segment is to be drawn.
class IMeshBufferBatch : public virtual IReferenceCounted {
public:
    virtual void setUpSegment(void* segment, CMeshBuffer& buffer, uint32_t attributeMask, uint32_t flag,
                              video::CMaterial* material, video::CVertexAttributeMap* attributeMap,
                              const core::matrix4& world) = 0;
    virtual void setSegmentVisible(void* segment, bool visible) = 0;
};

} // namespace vantor::scene

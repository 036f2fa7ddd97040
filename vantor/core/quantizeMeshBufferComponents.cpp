/*
 * Applies quantizeVertexStreams to a whole mesh buffer: only the vertex data is converted, and the
 * source's primitive stream is handed on as it is, which works because vertex count and order do
 * not change.
 */
#include "vantor/core/quantizeMeshBufferComponents.h"

#include "vantor/core/quantizeVertexStreams.h"
#include "vantor/scene/CMeshBuffer.h"

namespace vantor::core {

Ptr<scene::CMeshBuffer> quantizeMeshBufferComponents(const scene::CMeshBuffer& source, const SQuantizeInfo& info,
                                                     video::IVideoDriver& driver) {
    if (source.getVertexStreams() == nullptr) {
        return nullptr;
    }
    Ptr<video::CVertexStreams> streams = quantizeVertexStreams(*source.getVertexStreams(), info, driver);
    if (streams == nullptr) {
        return nullptr;
    }
    return Ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, source.getPrimitiveStream()));
}

} // namespace vantor::core

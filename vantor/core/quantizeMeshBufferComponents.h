#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/SQuantizeInfo.h"

namespace vantor::scene {
class CMeshBuffer;
}
namespace vantor::video {
class IVideoDriver;
}

namespace vantor::core {

// A new mesh buffer over the source's primitives whose vertex streams are those of quantizeVertexStreams; the
// source stays unchanged. Null when the streams cannot be converted (or the source has none).
Ptr<scene::CMeshBuffer> quantizeMeshBufferComponents(const scene::CMeshBuffer& source, const SQuantizeInfo& info,
                                                     video::IVideoDriver& driver);

} // namespace vantor::core

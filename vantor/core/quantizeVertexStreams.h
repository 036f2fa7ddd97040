#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/SQuantizeInfo.h"

namespace vantor::video {
class CVertexStreams;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::core {

// A stream set holding the source's vertices in smaller types, the source left unchanged. Each source buffer
// gets one new buffer from the driver (same usage) into which its streams are re-interleaved, every stream at a
// multiple of its new component size and every vertex padded to the buffer's largest component size:
// - float positions become three shorts through quantizeScaleOffset; the scale and offset go into the set's
//   slot 0 and the positions are marked quantised;
// - float texture coordinates become two shorts the same way from their two-component box (scale = extent /
//   65535), into the slot of their attribute;
// - float normals, tangents and binormals become three shorts (×32767) or three bytes (×127);
// - everything else, and whatever the info keeps, is copied.
// Only float streams are converted: another stream keeps its type. Null when a stream's vertices do not lie
// inside its buffer or its buffer has no client data to read. With info.upload, device buffers are bound once
// so that their storage is made and filled.
Ptr<video::CVertexStreams> quantizeVertexStreams(const video::CVertexStreams& source, const SQuantizeInfo& info,
                                                 video::IVideoDriver& driver);

} // namespace vantor::core

#pragma once

#include "vantor/video/CDriverBinding.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_BUFFER_USAGE.h"

#include <cstdint>

namespace vantor::video {

// Process buffers: vertex buffers holding data made on the CPU for one draw (skinned or morphed positions,
// overridden attributes), attached to selected streams of a stream set in a packed layout: the streams of the
// mask in ascending attribute order, one after another without padding, each as wide as its current value type
// and component count.

// Results of the binding operations.
constexpr uint32_t kBindingDone = 4;
constexpr uint32_t kBindingFailed = 8;   // nothing to size, or a buffer or its storage could not be made
constexpr uint32_t kBindingMismatch = 9; // capacity too small or another mask: size it again
constexpr uint32_t kBindingEmpty = 16;   // no buffer yet: size it

// Writes the packed offsets into the streams of the mask and answers the stride (0 for an empty mask).
uint16_t computeProcessLayout(uint32_t mask, CVertexStreams& streams);
// Every stream of the mask gets the buffer, the stride and its offset raised by byteOffset; the set is no longer
// marked single-buffer.
void attachProcessBuffer(const Ptr<IBuffer>& buffer, uint16_t stride, uint32_t byteOffset, uint32_t mask,
                         CVertexStreams& streams);
// Answers the buffer of the first stream of the mask; every stream of the mask loses its buffer and stride.
Ptr<IBuffer> detachProcessBuffer(uint32_t mask, CVertexStreams& streams);

namespace detail {
// Hands out a buffer that exists already (it is not resized).
struct SReuseBufferAllocator {
    Ptr<IBuffer> buffer;
};
} // namespace detail

// Lays the streams of the mask out, stores the stride and attaches the allocator's buffer at offset 0; null (the
// streams untouched) for a zero vertex count or mask.
Ptr<IBuffer> allocateProcessBuffer(uint32_t vertexCount, uint32_t mask, CVertexStreams& streams,
                                   const detail::SReuseBufferAllocator& allocator, uint16_t& stride);

// Sizes the binding for vertexCount vertices of the mask: count buffers (one for client-memory usage, at most
// three), made through the binding's driver where missing, all sharing one client block when client memory is
// used or wanted, else each with GPU storage; slot 0 is attached to the streams.
uint32_t updateBinding(CDriverBinding& binding, uint32_t vertexCount, uint32_t mask, CVertexStreams& streams,
                       E_BUFFER_USAGE usage, uint32_t count, bool clientMemoryWanted);
// Rotates the binding's buffers and attaches the new slot 0, when the binding fits the draw.
uint32_t reuseBinding(CDriverBinding& binding, uint32_t vertexCount, uint32_t mask, CVertexStreams& streams);
// Detaches the process buffer from the streams (when given) and drops its data, then releases the binding's
// buffers (from slot 1 when streams were given, the detached one being slot 0).
void releaseBinding(CDriverBinding& binding, CVertexStreams* streams, uint32_t mask);
// Releases every buffer and zeroes capacity, mask and stride.
void clearBinding(CDriverBinding& binding);

} // namespace vantor::video

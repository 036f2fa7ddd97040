/*
 * Keeps one vertex stream mapped at a time and stores the stream's address, not a copy, so the
 * stream must outlive the mapping.
 */
#include "vantor/video/SMappedVertexStream.h"

namespace vantor::video {

void SMappedVertexStream::map(const SVertexStream& mapped, uint32_t access) {
    unmap();
    stream = &mapped;
    if (mapped.buffer == nullptr) {
        return;
    }
    // The map starts at byte 0, hence the added offset.
    auto* base = static_cast<uint8_t*>(mapped.buffer->mapRange(access, 0, IBuffer::kRangeNone));
    data = base != nullptr ? base + mapped.offset : nullptr;
}

void SMappedVertexStream::unmap() {
    if (stream != nullptr && stream->buffer != nullptr) {
        stream->buffer->unmap();
    }
    stream = nullptr;
    data = nullptr;
}

} // namespace vantor::video

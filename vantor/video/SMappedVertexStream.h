#pragma once

#include "vantor/video/SVertexStream.h"

namespace vantor::video {

// A vertex stream mapped for access: the stream and a pointer to its first element (null while not mapped).
// Mapping another stream unmaps the previous one; so does destruction.
struct SMappedVertexStream {
    const SVertexStream* stream = nullptr;
    uint8_t* data = nullptr;

    SMappedVertexStream() = default;
    SMappedVertexStream(const SMappedVertexStream&) = delete;
    SMappedVertexStream& operator=(const SMappedVertexStream&) = delete;
    ~SMappedVertexStream() { unmap(); }

    // Maps the whole of the stream's buffer with the access code (IBuffer::mapRange).
    void map(const SVertexStream& mapped, uint32_t access);
    // The same for read-only accessors.
    void mapConst(const SVertexStream& mapped, uint32_t access) { map(mapped, access); }
    void unmap();
};

} // namespace vantor::video

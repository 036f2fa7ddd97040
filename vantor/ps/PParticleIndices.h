#pragma once

#include "vantor/video/IBuffer.h"

#include <cstdint>

namespace vantor::ps {

// Index buffers that draw n copies of a template mesh with one call: the template's indices repeated per
// particle, each copy offset by the template's vertex count. Indices are 16-bit.

// The most particles of a template of templateVertices vertices whose indices still fit 16 bits: at most
// 65536 vertices in all (a larger count would wrap the indices onto the first particles).
inline int32_t cappedParticleCount(int32_t requested, uint32_t templateVertices) {
    if (requested <= 0 || templateVertices == 0) {
        return requested < 0 ? 0 : requested;
    }
    const int64_t limit = 65536 / templateVertices;
    return requested < limit ? requested : static_cast<int32_t>(limit);
}

// Makes buffer hold the indices of `count` particles (capped as above). A buffer already large enough is left
// as it is; otherwise it is given a new block of its own.
inline void buildParticleIndices(video::IBuffer& buffer, const uint16_t* templateIndices, uint32_t indexCount,
                                 uint32_t templateVertices, int32_t count) {
    const auto particles = static_cast<uint32_t>(cappedParticleCount(count, templateVertices));
    const uint32_t total = particles * indexCount;
    if (buffer.getSize() >= total * 2u && buffer.getClientData() != nullptr) {
        return;
    }
    // The buffer frees its own block as bytes; operator new[] aligns it for 16-bit words.
    auto* block = new uint8_t[total * 2u];
    auto* indices = reinterpret_cast<uint16_t*>(block);
    for (uint32_t particle = 0; particle < particles; ++particle) {
        for (uint32_t i = 0; i < indexCount; ++i) {
            indices[particle * indexCount + i] = static_cast<uint16_t>(templateIndices[i] + particle * templateVertices);
        }
    }
    buffer.reset(total * 2u, block, true, false);
}

} // namespace vantor::ps

#pragma once

#include "vantor/ps/PBakeGeometry.h"
#include "vantor/ps/PRenderFades.h"

#include <cstdint>
#include <cstring>

namespace vantor::ps {

// Where each attribute sits in one interleaved output vertex (byte offsets; -1: the layout has none).
struct SBakeLayout {
    uint32_t stride = 0;
    int32_t position = 0;
    int32_t normal = -1;
    int32_t texCoord = -1;
    int32_t color = -1;
};

namespace detail {
inline void storeVector(uint8_t* vertex, int32_t offset, const core::vector3df& v) {
    const float values[3] = {v.X, v.Y, v.Z};
    std::memcpy(vertex + offset, values, sizeof values);
}
} // namespace detail

// Bakes camera-facing quads: for every particle, in the (sorted) order given, the four template vertices are
// copied into the particle's slot, and when the particle is visible after the distance fades its corners,
// normal, texture corners and faded colour are written over them. An invisible particle keeps the template's
// vertices but its slot. Writes only whole slots that fit in outBytes and answers how many particles it baked.
template <class Particle>
uint32_t bakeBillboards(const Particle* particles, uint32_t count, const SBillboardFrame& frame,
                        const SRenderFades& fades, bool useVelocityAxis, const SBakeLayout& layout,
                        const uint8_t* templateVertices, uint8_t* out, uint32_t outBytes) {
    const uint32_t slotBytes = layout.stride * 4u;
    if (slotBytes == 0) {
        return 0;
    }
    const uint32_t fitting = outBytes / slotBytes;
    count = count < fitting ? count : fitting;
    for (uint32_t index = 0; index < count; ++index) {
        const Particle& particle = particles[index];
        uint8_t* slot = out + index * slotBytes;
        std::memcpy(slot, templateVertices, slotBytes);
        const uint32_t color = fades.applyToColor(particle.cameraDistanceSq, particle.color);
        if ((color >> 24) == 0) {
            continue;
        }
        const SBillboardCorners corners = billboardCorners(frame, particle, useVelocityAxis);
        const core::vector3df centre = frame.positionMatrix.transformVect(particle.position) + corners.positionOffset;
        const float* t = particle.texMatrix;
        for (int i = 0; i < 4; ++i) {
            uint8_t* vertex = slot + i * layout.stride;
            detail::storeVector(vertex, layout.position, centre + corners.corner[i]);
            if (layout.normal >= 0) {
                detail::storeVector(vertex, layout.normal, frame.cameraForward);
            }
            if (layout.texCoord >= 0) {
                const float u = corners.texCoord[i][0];
                const float v = corners.texCoord[i][1];
                const float uv[2] = {t[0] * u + t[1] * v + t[2], t[3] * u + t[4] * v + t[5]};
                std::memcpy(vertex + layout.texCoord, uv, sizeof uv);
            }
            if (layout.color >= 0) {
                std::memcpy(vertex + layout.color, &color, sizeof color);
            }
        }
    }
    return count;
}

} // namespace vantor::ps

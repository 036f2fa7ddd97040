#pragma once

#include "vantor/ps/PSBakers.h"

#include <cstdint>

namespace vantor::ps {

// Bakes camera-facing quads (four template vertices per particle) with the billboard bakers: corners, the
// camera's forward axis as normal where the layout has one, texture corners and the faded colour.
template <class Particle>
uint32_t bakeBillboards(const Particle* particles, uint32_t count, const SBillboardFrame& frame,
                        const SRenderFades& fades, bool useVelocityAxis, const SBakeLayout& layout,
                        const uint8_t* templateVertices, uint8_t* out, uint32_t outBytes) {
    SBakeState state;
    state.frame = frame;
    state.useVelocityAxis = useVelocityAxis;
    return bakeParticles<Particle, PSNullShaderParametersBaker, PSBillboardColorBaker, PSBillboardNormalBaker,
                         PSBillboardPositionBaker, PSBillboardTexCoordsBaker>(particles, count, state, fades, layout, 4,
                                                                              templateVertices, out, outBytes);
}

} // namespace vantor::ps

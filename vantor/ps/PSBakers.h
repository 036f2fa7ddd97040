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

// What the bakers of one bake share: the camera frame (billboards) or the orientation (mesh particles), set up
// once per bake, and what the position baker works out for the particle being baked. A local of the bake.
struct SBakeState {
    SBillboardFrame frame;
    bool useVelocityAxis = false;
    SBillboardCorners corners;
    core::vector3df centre; // billboard centre in the buffer's space
    SGenericOrientation orientation;
    SGenericAlignment alignment;
    uint32_t color = 0; // the particle's colour with the distance fades applied
};

namespace detail {
inline void storeVector(uint8_t* vertex, int32_t offset, const core::vector3df& v) {
    const float values[3] = {v.X, v.Y, v.Z};
    std::memcpy(vertex + offset, values, sizeof values);
}
inline core::vector3df loadVector(const uint8_t* vertex, int32_t offset) {
    float values[3];
    std::memcpy(values, vertex + offset, sizeof values);
    return {values[0], values[1], values[2]};
}
// (u, v) through the particle's 2×3 texture transform, written over the vertex's first texture coordinates.
inline void storeTexCoord(uint8_t* vertex, int32_t offset, const float* t, float u, float v) {
    const float uv[2] = {t[0] * u + t[1] * v + t[2], t[3] * u + t[4] * v + t[5]};
    std::memcpy(vertex + offset, uv, sizeof uv);
}
inline void orient(SBakeState& state, const GNPSParticle& particle) {
    orientParticle(state.orientation, particle, state.alignment);
}
inline void orient(SBakeState& state, const SParticle& particle) {
    orientParticle(state.orientation, particle);
}
} // namespace detail

// A baker does nothing unless it says otherwise: beginParticle runs once per visible particle (position bakers
// work out the particle's geometry there), bakeVertex once per template vertex of it.
struct PSNullBaker {
    template <class Particle> static void beginParticle(SBakeState& /*state*/, const Particle& /*particle*/) {}
    template <class Particle>
    static void bakeVertex(const SBakeState& /*state*/, const Particle& /*particle*/, uint32_t /*index*/,
                           uint8_t* /*vertex*/, const SBakeLayout& /*layout*/) {}
};

struct PSNullShaderParametersBaker : PSNullBaker {};
struct PSNullNormalBaker : PSNullBaker {};
// No vertex colour: the output layout carries none.
struct PSNullColorBaker : PSNullBaker {};

// The particle's colour, faded by distance, on every vertex.
struct PSBillboardColorBaker : PSNullBaker {
    template <class Particle>
    static void bakeVertex(const SBakeState& state, const Particle& /*particle*/, uint32_t /*index*/, uint8_t* vertex,
                           const SBakeLayout& layout) {
        if (layout.color >= 0) {
            std::memcpy(vertex + layout.color, &state.color, sizeof state.color);
        }
    }
};
struct PSGenericColorBaker : PSBillboardColorBaker {};

// Camera-facing quads: the four corners of the particle around its centre. Vertices past the fourth of a
// template keep the template's position.
struct PSBillboardPositionBaker : PSNullBaker {
    template <class Particle> static void beginParticle(SBakeState& state, const Particle& particle) {
        state.corners = billboardCorners(state.frame, particle, state.useVelocityAxis);
        state.centre = state.frame.positionMatrix.transformVect(particle.position) + state.corners.positionOffset;
    }
    template <class Particle>
    static void bakeVertex(const SBakeState& state, const Particle& /*particle*/, uint32_t index, uint8_t* vertex,
                           const SBakeLayout& layout) {
        if (index < 4) {
            detail::storeVector(vertex, layout.position, state.centre + state.corners.corner[index]);
        }
    }
};

// Billboards face the camera: their normal is the camera's forward axis.
struct PSBillboardNormalBaker : PSNullBaker {
    template <class Particle>
    static void bakeVertex(const SBakeState& state, const Particle& /*particle*/, uint32_t /*index*/, uint8_t* vertex,
                           const SBakeLayout& layout) {
        if (layout.normal >= 0) {
            detail::storeVector(vertex, layout.normal, state.frame.cameraForward);
        }
    }
};

// The corner's texture coordinates (the particle's tile) through its texture transform.
struct PSBillboardTexCoordsBaker : PSNullBaker {
    template <class Particle>
    static void bakeVertex(const SBakeState& state, const Particle& particle, uint32_t index, uint8_t* vertex,
                           const SBakeLayout& layout) {
        if (layout.texCoord >= 0 && index < 4) {
            const float* uv = state.corners.texCoord[index];
            detail::storeTexCoord(vertex, layout.texCoord, particle.texMatrix, uv[0], uv[1]);
        }
    }
};

// Mesh particles: each template vertex scaled, turned by the world, spin and alignment, and placed.
struct PSGenericPositionBaker : PSNullBaker {
    template <class Particle> static void beginParticle(SBakeState& state, const Particle& particle) {
        detail::orient(state, particle);
    }
    template <class Particle>
    static void bakeVertex(const SBakeState& state, const Particle& particle, uint32_t /*index*/, uint8_t* vertex,
                           const SBakeLayout& layout) {
        const core::vector3df p = detail::loadVector(vertex, layout.position);
        detail::storeVector(vertex, layout.position, placeVertex(state.orientation, particle, p));
    }
};

// The template's normal turned as the particle is (world, spin, alignment), not scaled.
struct PSGenericNormalBaker : PSNullBaker {
    template <class Particle>
    static void bakeVertex(const SBakeState& state, const Particle& /*particle*/, uint32_t /*index*/, uint8_t* vertex,
                           const SBakeLayout& layout) {
        if (layout.normal < 0) {
            return;
        }
        const SGenericOrientation& o = state.orientation;
        const core::vector3df n =
            o.alignment.rotateVect(o.spin.rotateVect(o.world.rotateVect(detail::loadVector(vertex, layout.normal))));
        detail::storeVector(vertex, layout.normal, core::vector3df(n).normalize());
    }
};

// The template's texture coordinates through the particle's texture transform.
struct PSGenericTexCoordsBaker : PSNullBaker {
    template <class Particle>
    static void bakeVertex(const SBakeState& /*state*/, const Particle& particle, uint32_t /*index*/, uint8_t* vertex,
                           const SBakeLayout& layout) {
        if (layout.texCoord < 0) {
            return;
        }
        float uv[2];
        std::memcpy(uv, vertex + layout.texCoord, sizeof uv);
        detail::storeTexCoord(vertex, layout.texCoord, particle.texMatrix, uv[0], uv[1]);
    }
};

// Bakes the particles, in the (sorted) order given, into consecutive slots of templateCount vertices: each slot
// first gets the template's vertices; a particle still visible after the distance fades then has its vertices
// rewritten by the bakers. An invisible particle keeps the template's vertices and its slot. Writes only whole
// slots that fit in outBytes and answers how many particles it baked.
template <class Particle, class Shader, class Color, class Normal, class Position, class TexCoords>
uint32_t bakeParticles(const Particle* particles, uint32_t count, SBakeState& state, const SRenderFades& fades,
                       const SBakeLayout& layout, uint32_t templateCount, const uint8_t* templateVertices, uint8_t* out,
                       uint32_t outBytes) {
    const uint64_t slotBytes = uint64_t{layout.stride} * templateCount;
    if (slotBytes == 0) {
        return 0;
    }
    const uint64_t fitting = outBytes / slotBytes;
    count = count < fitting ? count : static_cast<uint32_t>(fitting);
    for (uint32_t index = 0; index < count; ++index) {
        const Particle& particle = particles[index];
        uint8_t* slot = out + index * slotBytes;
        std::memcpy(slot, templateVertices, slotBytes);
        state.color = fades.applyToColor(particle.cameraDistanceSq, particle.color);
        if ((state.color >> 24) == 0) {
            continue;
        }
        Shader::beginParticle(state, particle);
        Position::beginParticle(state, particle);
        for (uint32_t i = 0; i < templateCount; ++i) {
            uint8_t* vertex = slot + i * layout.stride;
            Position::bakeVertex(state, particle, i, vertex, layout);
            Normal::bakeVertex(state, particle, i, vertex, layout);
            TexCoords::bakeVertex(state, particle, i, vertex, layout);
            Color::bakeVertex(state, particle, i, vertex, layout);
            Shader::bakeVertex(state, particle, i, vertex, layout);
        }
    }
    return count;
}

} // namespace vantor::ps

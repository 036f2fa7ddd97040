#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <type_traits>

namespace vantor::ps {

// One particle of the P family: plain 32-bit words, copied word by word. The member initialisers are the
// default record that fills the particle vector when it grows: zero but for opaque white and the identity
// texture transform.
struct SParticle {
    core::vector3df position;
    core::vector3df velocity;                                  // units per second
    uint32_t color = 0xFFFFFFFFu;                              // highest byte alpha
    float texMatrix[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}; // 2×3 affine texture transform
    float colorAnimOffset = 0.0f;
    float colorAnimLength = 0.0f;
    float age = 0.0f;  // seconds since birth
    float life = 0.0f; // lifetime in seconds
    float size = 0.0f;
    float baseSize = 0.0f;
    float spinTime = 0.0f;  // seconds per full turn
    float spinAngle = 0.0f; // radians
    core::vector3df spinAxis;
    float cameraDistanceSq = 0.0f; // the depth-sort key
};

static_assert(sizeof(SParticle) == 25 * 4, "a P particle is 25 words");
static_assert(std::is_trivially_copyable_v<SParticle>);

// Extends the box by the particle's extent: position ± size / 2 on all three axes.
inline void extendBoundingBox(core::aabbox3df& box, const SParticle& particle) {
    const core::vector3df half(particle.size * 0.5f);
    box.addInternalPoint(particle.position - half);
    box.addInternalPoint(particle.position + half);
}

} // namespace vantor::ps

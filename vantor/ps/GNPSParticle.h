#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <type_traits>

namespace vantor::ps {

// One particle of the GNPS family: plain 32-bit words, copied word by word. The member initialisers are the
// default record that fills the particle vector when it grows: zero but for opaque white, the identity texture
// transform and the whole texture as tile.
struct GNPSParticle {
    core::vector3df position;
    core::vector3df velocity;                                  // units per second
    core::vector3df direction;                                 // unit emission direction chosen at birth
    uint32_t color = 0xFFFFFFFFu;                              // highest byte alpha
    float texMatrix[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}; // 2×3 affine texture transform
    float texRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};               // left, top, right, bottom
    float age = 0.0f;                                          // seconds since birth
    float life = 0.0f;                                         // lifetime in seconds
    core::vector3df size;
    core::vector3df baseSize;
    float spinRate = 0.0f;  // degrees per second
    float spinAngle = 0.0f; // radians
    core::vector3df spinAxis;
    float spinAngleOffset = 0.0f; // radians
    float baseSpinRate = 0.0f;    // degrees per second
    core::vector3df spinPivot;
    float randomStrength = 0.0f;
    core::vector3df randomDirection;
    float cameraDistanceSq = 0.0f; // the depth-sort key
};

static_assert(sizeof(GNPSParticle) == 43 * 4, "a GNPS particle is 43 words");
static_assert(std::is_trivially_copyable_v<GNPSParticle>);

// Extends the box by the particle's extent: position ± size per axis.
inline void extendBoundingBox(core::aabbox3df& box, const GNPSParticle& particle) {
    box.addInternalPoint(particle.position - particle.size);
    box.addInternalPoint(particle.position + particle.size);
}

} // namespace vantor::ps

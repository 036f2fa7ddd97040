#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <type_traits>

namespace lumet {

class IParticleEmitter;

// One particle of an emitter. Records live in blocks of the particle pool and are copied and cleared as
// raw memory, so the record stays trivially copyable: the mesh node that mesh particles draw lies in the
// pool's side table, not here.
struct SParticle {
    vantor::core::vector3df birthPosition;
    vantor::core::vector3df birthDirection;
    // Rotation from the emission direction in the emitter's space to the birth direction (column-major).
    float birthOrientation[16];
    vantor::core::vector3df position;
    vantor::core::vector3df previousPosition;
    // Units per millisecond.
    vantor::core::vector3df velocity;
    uint8_t colour[4];      // red, green, blue, alpha
    uint8_t startColour[4]; // red, green, blue, alpha
    vantor::core::vector3df startVelocity;
    float spinAngle;     // radians
    float spinSpeed;     // radians per second
    float orbitSpeed[3]; // x, y, z; a speed w turns the particle by w * 0.001 degrees per second
    float size[2];       // width, height
    float startSize[2];
    float startAngle; // degrees
    uint8_t alive;
    uint8_t hasClipPlane;
    int32_t frameIndex;
    // The emitter the particle belongs to; not owned.
    const IParticleEmitter* emitter;
    float age;  // seconds since birth
    float life; // seconds
    int32_t kind;
    // For an emitter not in world space: 1 draws the particle where the node is now, 0 where it was at birth.
    float followFactor;
    float clipPlane[4]; // normal x, y, z, distance
};

static_assert(std::is_trivially_copyable_v<SParticle>, "particle records are copied as raw memory");

} // namespace lumet

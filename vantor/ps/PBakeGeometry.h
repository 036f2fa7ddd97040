#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"
#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/SParticle.h"

#include <algorithm>
#include <cmath>

namespace vantor::ps {

// The per-particle geometry of the bakes: corners and texture corners of camera-facing billboards, and the
// orientation and per-vertex transform of mesh ("generic") particles. Everything lives in values the bake owns
// (no shared scratch state), so systems may bake on different threads.

// The camera frame of one billboard bake.
struct SBillboardFrame {
    core::vector3df cameraUp;
    core::vector3df cameraForward;
    core::vector3df halfAxisX{0.5f, 0.0f, 0.0f};
    core::vector3df halfAxisY{0.0f, 0.5f, 0.0f};
    core::matrix4 positionMatrix; // particles' space to the buffer's space
};

// One billboard's four corner offsets and texture corners, and the offset of its centre (spin pivot).
struct SBillboardCorners {
    core::vector3df corner[4];
    float texCoord[4][2];
    core::vector3df positionOffset;
};

// Rotation matrix of the unit quaternion (x, y, z, w), right-handed, column layout.
inline core::matrix4 rotationFromQuaternion(float x, float y, float z, float w) {
    core::matrix4 m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + z * w);
    m[2] = 2.0f * (x * z - y * w);
    m[4] = 2.0f * (x * y - z * w);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z + x * w);
    m[8] = 2.0f * (x * z + y * w);
    m[9] = 2.0f * (y * z - x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

// acos with its argument kept in [-1, 1]: rounding may push a dot product of unit vectors just past either end.
inline float clampedAcos(float cosine) { return std::acos(std::clamp(cosine, -1.0f, 1.0f)); }

// A matrix fit for transforming: null or singular (no inverse) stands for the identity.
inline core::matrix4 usableMatrix(const core::matrix4* matrix) {
    core::matrix4 inverse;
    if (matrix == nullptr || !matrix->getInverse(inverse)) {
        return core::matrix4();
    }
    return *matrix;
}

// The frame from the camera's view matrix and the context's billboard settings. axisB2 is B', the axis used
// when aligning to axis B (the motion direction when the context asks for it, else axisB).
inline SBillboardFrame makeBillboardFrame(const core::matrix4& view, const core::matrix4& positionMatrix,
                                          core::vector3df axisA, core::vector3df axisB, core::vector3df axisB2,
                                          bool alignToAxisA, bool alignToAxisB) {
    SBillboardFrame frame;
    frame.cameraUp.set(view[1], view[5], view[9]);
    frame.cameraForward.set(view[2], view[6], view[10]);
    frame.positionMatrix = positionMatrix;
    frame.halfAxisX = axisA;
    frame.halfAxisY = axisB;
    if (alignToAxisA && alignToAxisB) {
        return frame;
    }
    frame.halfAxisX = frame.cameraUp.crossProduct(frame.cameraForward).normalize() * 0.5f;
    frame.cameraUp.normalize();
    frame.halfAxisY = frame.cameraUp * 0.5f;
    const core::vector3df w = frame.halfAxisX.crossProduct(frame.halfAxisY);
    if (alignToAxisA) {
        const core::vector3df a = core::vector3df(axisA).normalize();
        frame.halfAxisX = a * 0.5f;
        frame.halfAxisY = w.crossProduct(a).normalize() * 0.5f;
    }
    if (alignToAxisB) {
        const core::vector3df b = core::vector3df(axisB2).normalize();
        frame.halfAxisY = b * 0.5f;
        frame.halfAxisX = b.crossProduct(w).normalize() * 0.5f;
    }
    return frame;
}

namespace detail {

// v rotated by the unit quaternion (u, w): v + 2w(u × v) + 2u × (u × v).
inline core::vector3df rotateByQuaternion(const core::vector3df& v, const core::vector3df& u, float w) {
    const core::vector3df uv = u.crossProduct(v);
    return v + uv * (2.0f * w) + u.crossProduct(uv) * 2.0f;
}

// Half axes of one billboard; the P family turns the velocity frame the other way.
inline void billboardAxes(const SBillboardFrame& frame, bool useVelocityAxis, const core::vector3df& velocity,
                          float sideSign, core::vector3df& a, core::vector3df& b) {
    if (!useVelocityAxis) {
        a = frame.halfAxisX;
        b = frame.halfAxisY;
        return;
    }
    b = core::vector3df(velocity).normalize() * 0.5f;
    a = b.crossProduct(frame.cameraForward).normalize() * (0.5f * sideSign);
}

inline void spinAxes(float spinAngle, const core::vector3df& spinAxis, core::vector3df& a, core::vector3df& b,
                     core::vector3df* offset) {
    if (spinAngle == 0.0f) {
        return;
    }
    const core::vector3df n = a.crossProduct(b).normalize();
    const float half = spinAngle * 0.5f;
    const float sign = spinAxis.X > 0.0f ? 1.0f : -1.0f;
    const core::vector3df u = n * (sign * std::sin(half));
    const float w = std::cos(half);
    a = rotateByQuaternion(a, u, w);
    b = rotateByQuaternion(b, u, w);
    if (offset != nullptr) {
        *offset = rotateByQuaternion(*offset, u, w);
    }
}

inline void fillCorners(SBillboardCorners& out, const core::vector3df& a, const core::vector3df& b, float sx,
                        float sy) {
    out.corner[0] = -a * sx + b * sy;
    out.corner[1] = -a * sx - b * sy;
    out.corner[2] = a * sx - b * sy;
    out.corner[3] = a * sx + b * sy;
}

} // namespace detail

// GNPS billboard: size per axis, spin about the pivot, texture corners from the particle's tile rectangle.
inline SBillboardCorners billboardCorners(const SBillboardFrame& frame, const GNPSParticle& particle,
                                          bool useVelocityAxis) {
    SBillboardCorners out;
    const float* rect = particle.texRect; // left, top, right, bottom
    const float corners[4][2] = {{rect[0], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[3]}, {rect[2], rect[1]}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &out.texCoord[0][0]);
    core::vector3df a;
    core::vector3df b;
    detail::billboardAxes(frame, useVelocityAxis, particle.velocity, 1.0f, a, b);
    out.positionOffset = (a * particle.spinPivot.X + b * particle.spinPivot.Y) * 2.0f;
    detail::spinAxes(particle.spinAngle, particle.spinAxis, a, b, &out.positionOffset);
    detail::fillCorners(out, a, b, particle.size.X, particle.size.Y);
    return out;
}

// P billboard: one size, spin without pivot, the whole texture.
inline SBillboardCorners billboardCorners(const SBillboardFrame& frame, const SParticle& particle,
                                          bool useVelocityAxis) {
    SBillboardCorners out;
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &out.texCoord[0][0]);
    core::vector3df a;
    core::vector3df b;
    detail::billboardAxes(frame, useVelocityAxis, particle.velocity, -1.0f, a, b);
    detail::spinAxes(particle.spinAngle, particle.spinAxis, a, b, nullptr);
    detail::fillCorners(out, a, b, particle.size, particle.size);
    return out;
}

// The orientation of one mesh particle. Matrices keep their value from the previous particle when the particle
// does not set them (no alignment asked, no spin), as the bake walks the particles in order.
struct SGenericOrientation {
    core::matrix4 spin;
    core::matrix4 alignment;
    core::matrix4 world; // the system's world matrix (identity when it has none or it is singular)
};

// What a GNPS system tells its mesh particles about alignment.
struct SGenericAlignment {
    bool alignUpToVelocity = true;
    bool keepAlignUpToVelocity = true;
    const core::vector3df* upVector = nullptr; // the mesh's up vector; none: the particle keeps the last alignment
};

inline void orientParticle(SGenericOrientation& orientation, const GNPSParticle& particle,
                           const SGenericAlignment& settings) {
    if (settings.alignUpToVelocity && settings.upVector != nullptr) {
        const core::vector3df d = settings.keepAlignUpToVelocity ? particle.velocity : particle.direction;
        const core::vector3df& up = *settings.upVector;
        const core::vector3df axis = up.crossProduct(d).normalize();
        const float theta = clampedAcos(core::vector3df(d).normalize().dotProduct(up));
        const float s = std::sin(theta * 0.5f);
        orientation.alignment = rotationFromQuaternion(-axis.X * s, -axis.Y * s, -axis.Z * s, std::cos(theta * 0.5f));
    }
    if (particle.spinAngle > 0.0f) {
        const float s = std::sin(particle.spinAngle * 0.5f);
        const core::vector3df& axis = particle.spinAxis;
        orientation.spin = rotationFromQuaternion(-axis.X * s, -axis.Y * s, -axis.Z * s,
                                                  std::cos(particle.spinAngle * 0.5f));
    }
}

// P mesh particles turn +Z onto their velocity.
inline void orientParticle(SGenericOrientation& orientation, const SParticle& particle) {
    const core::vector3df v = core::vector3df(particle.velocity).normalize();
    const core::vector3df axis = core::vector3df(0.0f, 0.0f, 1.0f).crossProduct(v).normalize();
    const float theta = clampedAcos(v.Z);
    const float s = std::sin(theta * 0.5f);
    orientation.alignment = rotationFromQuaternion(axis.X * s, axis.Y * s, axis.Z * s, std::cos(theta * 0.5f));
    if (particle.spinAngle > 0.0f) {
        core::vector3df axis2 = particle.spinAxis;
        if (axis2.X <= 0.0f) {
            axis2 = -axis2;
        }
        const float h = std::sin(particle.spinAngle * 0.5f);
        orientation.spin = rotationFromQuaternion(axis2.X * h, axis2.Y * h, axis2.Z * h,
                                                  std::cos(particle.spinAngle * 0.5f));
    }
}

namespace detail {
inline core::vector3df orientVertex(const SGenericOrientation& o, core::vector3df p, const core::vector3df& at) {
    p = o.world.rotateVect(p);
    p = o.spin.rotateVect(p);
    p = o.alignment.rotateVect(p);
    return p + at;
}
} // namespace detail

// One template vertex of a mesh particle: scaled, turned, placed.
inline core::vector3df placeVertex(const SGenericOrientation& o, const GNPSParticle& particle,
                                   const core::vector3df& vertex) {
    const core::vector3df scaled(vertex.X * particle.size.X, vertex.Y * particle.size.Y,
                                 vertex.Z * particle.size.Z);
    return detail::orientVertex(o, scaled - particle.spinPivot, particle.position);
}

inline core::vector3df placeVertex(const SGenericOrientation& o, const SParticle& particle,
                                   const core::vector3df& vertex) {
    return detail::orientVertex(o, vertex * particle.size, particle.position);
}

} // namespace vantor::ps

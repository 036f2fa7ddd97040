/*
 * Spawns points in a cylinder described by a base point, an axis vector and two radial directions.
 * The constructor builds this frame in local space, and setTransform rebuilds and transforms it,
 * so a changed height takes effect there, while generate reads the radius at every draw.
 */
#include "vantor/ps/PCylinderDomain.h"

#include "vantor/ps/PRandom.h"

#include <cmath>

namespace vantor::ps {

PCylinderDomain::PCylinderDomain(const float* radius, const float* height) : m_radius(radius), m_height(height) {
    buildLocalFrame();
}

void PCylinderDomain::buildLocalFrame() {
    const float h = *m_height;
    m_base.set(0.0f, -h * 0.5f, 0.0f);
    m_axis.set(0.0f, h, 0.0f);
    // A zero axis gives a zero direction, and the reference vector then serves as U.
    const float axisLength = m_axis.getLength();
    const core::vector3df n = m_axis * (axisLength != 0.0f ? 1.0f / axisLength : 0.0f);
    // The reference must not be nearly parallel to the axis, or its projection below would shrink
    // to almost nothing.
    const core::vector3df reference =
        std::fabs(n.X) > 0.999f ? core::vector3df(0.0f, 1.0f, 0.0f) : core::vector3df(1.0f, 0.0f, 0.0f);
    m_radialU = reference - n * reference.dotProduct(n);
    m_radialU.normalize();
    m_radialV.set(n.Y * m_radialU.Z - n.Z * m_radialU.Y, n.Z * m_radialU.X - n.X * m_radialU.Z,
                  n.X * m_radialU.Y - n.Y * m_radialU.X);
}

void PCylinderDomain::setTransform(const core::matrix4& matrix) {
    // Starting again from the local frame keeps successive transforms from piling up on each
    // other.
    buildLocalFrame();
    m_base = matrix.transformVect(m_base);
    m_axis = matrix.rotateVect(m_axis);
    m_radialU = matrix.rotateVect(m_radialU);
    m_radialV = matrix.rotateVect(m_radialV);
}

void PCylinderDomain::generate(core::vector3df& out, int32_t* state, float /*fraction*/) {
    const float t = drawRandom(state);
    const float a = drawRandom(state);
    const float s = drawRandom(state);
    const float angle = a * 2.0f * 3.1415927f;
    const float rho = s * *m_radius;
    // With an identity matrix, height 2, radius 2 and draws t = 0.5, a = 0.25, s = 0.5, the angle
    // is a quarter turn and rho is 1, giving about (0, 0, -1).
    out = m_base + m_axis * t + m_radialU * (std::cos(angle) * rho) + m_radialV * (std::sin(angle) * rho);
}

} // namespace vantor::ps

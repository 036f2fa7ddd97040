/*
 * Turns directions into yaw and pitch and back, using a frame built once from the record's two
 * stored vectors. Surfaces that straddle the yaw seam are moved to one side of it when they are
 * added, which can push corners beyond pi; lookUp makes up for that by trying a missed yaw again
 * from the other side.
 */
#include "vantor/collada/CSphericalParametricController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantor::collada {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The same angle a full turn toward zero.
float acrossSeam(float yaw) { return yaw > 0 ? yaw - 2 * kPi : yaw + 2 * kPi; }

} // namespace

CSphericalParametricController::CSphericalParametricController(const TResRef<anim_pack::SController>& record,
                                                               const std::vector<SClipReference>& clipReferences)
    : IParametricController2d(record, clipReferences), m_u(m_storedU), m_v(m_storedV) {
    // normalize leaves a zero vector zero.
    m_u.normalize();
    m_v.normalize();
    // For V = (0, 0, 1) and U = (1, 0, 0) this gives (0, 1, 0). toParameter and fromParameter undo
    // each other only while U is perpendicular to V.
    m_w = m_v.crossProduct(m_u);
    m_w.normalize();
}

void CSphericalParametricController::toParameter(const core::vector3df& v, core::vector2df& out) const {
    const float length = v.getLength();
    // A zero vector has no direction and leaves the output as the caller set it. The clamp keeps
    // rounding from handing acos a value just past 1, which would give NaN; atan2 needs no
    // division by the length, as only the ratio counts.
    if (length > 0) {
        out = {std::atan2(v.dotProduct(m_w), v.dotProduct(m_u)), std::acos(std::clamp(v.dotProduct(m_v) / length, -1.0f, 1.0f))};
    }
}

void CSphericalParametricController::fromParameter(const core::vector2df& p, core::vector3df& out) const {
    out = (std::cos(p.X) * m_u + std::sin(p.X) * m_w) * std::sin(p.Y) + std::cos(p.Y) * m_v;
}

void CSphericalParametricController::addSurface(const SAnimationSurface& payload, const core::vector2df& a,
                                                const core::vector2df& b, const core::vector2df& c) {
    core::vector2df corners[3] = {a, b, c};
    float& ya = corners[0].X;
    float& yb = corners[1].X;
    float& yc = corners[2].X;
    const bool ab = std::fabs(ya - yb) > kPi;
    const bool ac = std::fabs(ya - yc) > kPi;
    const bool bc = std::fabs(yb - yc) > kPi;
    // Two far pairs share the one corner that lies alone across the seam, and only that one moves.
    // Yaws 3.0, 3.1 and -3.0 have ac and bc far apart, so the third becomes about 3.28.
    if (ab && ac) {
        ya = acrossSeam(ya);
    } else if (ab && bc) {
        yb = acrossSeam(yb);
    } else if (bc && ac) {
        yc = acrossSeam(yc);
    }
    IParametricController2d::addSurface(payload, corners[0], corners[1], corners[2]);
}

const SAnimationSurface* CSphericalParametricController::lookUp(core::vector2df& parameter,
                                                                core::vector3df& weights) const {
    if (const SAnimationSurface* surface = m_grid->get(parameter, weights)) {
        return surface;
    }
    // The caller's parameter itself is changed, so it matches the surface and weights returned; it
    // stays shifted even when the second try misses too.
    parameter.X = acrossSeam(parameter.X);
    return m_grid->get(parameter, weights);
}

} // namespace vantor::collada

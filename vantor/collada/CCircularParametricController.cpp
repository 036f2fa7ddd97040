/*
 * Converts between a direction and a turn fraction, using two perpendicular directions in the
 * plane across an axis. The constructor derives them once from the stored axes, and fromParameter
 * and toParameter both rely on them.
 */
#include "vantor/collada/CCircularParametricController.h"

#include <cmath>
#include <numbers>

namespace vantor::collada {

namespace {
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
}

CCircularParametricController::CCircularParametricController(const TResRef<anim_pack::SController>& record,
                                                             const std::vector<SClipReference>& clipReferences)
    : IParametricController1d(record, clipReferences), m_u(m_storedU), m_v(m_storedV) {
    m_u.normalize();
    m_v.normalize();
    m_w = m_v.crossProduct(m_u);
}

void CCircularParametricController::fromParameter(core::vector3df& out, float parameter) const {
    // Parameter 0 gives U and 0.25 gives m_w.
    out = std::sin(kTwoPi * parameter) * m_w + std::cos(kTwoPi * parameter) * m_u;
}

float CCircularParametricController::toParameter(const core::vector3df& v) const {
    // The part of v along the axis has no effect, nor has its length. A direction of -m_w gives
    // -pi/2, which becomes 3pi/2 and so 0.75.
    float angle = std::atan2(v.dotProduct(m_w), v.dotProduct(m_u));
    if (angle < 0) {
        angle += kTwoPi;
    }
    const float parameter = angle / kTwoPi;
    // A tiny negative angle rounds up to a full turn.
    return parameter < 1 ? parameter : 0;
}

bool CCircularParametricController::sampleParameter(core::vector3df& out,
                                                    const SParametricSamplingContext& context) const {
    return sampleMarker(context, true, out);
}

} // namespace vantor::collada

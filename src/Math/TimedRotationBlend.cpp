/*
 * Counts m_remaining down from m_duration and slerps between the stored start and target, so a
 * blend needs no result from the previous call.
 */
#include "Math/TimedRotationBlend.h"

#include "Math/GameMath.h"

#include <algorithm>

vantor::core::quaternion TimedRotationBlend::Update(const vantor::core::quaternion& current,
                                                    const vantor::core::vector3df& targetDegrees, int32_t elapsedMs) {
    if (targetDegrees.X != m_lastAngles.X || targetDegrees.Y != m_lastAngles.Y || targetDegrees.Z != m_lastAngles.Z) {
        m_lastAngles = targetDegrees;
        m_remaining = m_duration;
        m_from = current;
        m_to = QuaternionFromEulerDegrees(targetDegrees);
    }
    if (m_remaining <= 0) {
        return m_to;
    }
    // With a duration of 200 and 50 ms elapsed, 150 remain and the start keeps a weight of 0.75;
    // the clamp stops a long frame from pushing the weight below 0.
    m_remaining = std::max(0, m_remaining - elapsedMs);
    // The weight of the start rotation: 1 when the blend begins, 0 when it ends.
    const float towardStart = static_cast<float>(m_remaining) / static_cast<float>(m_duration);
    vantor::core::quaternion result;
    result.slerp(m_to, m_from, towardStart);
    return result;
}

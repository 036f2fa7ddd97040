#pragma once

#include "Math/CapsuleTests.h"

#include "vantor/core/vector3d.h"

#include <algorithm>

// A capsule made ready for many quick "can it come near this point?" questions, the broad phase of a pick
// over many targets: a point farther from the segment than the capsule's radius plus the asked reach cannot
// be touched by it. The answer is conservative: a small margin covers the rounding of the exact tests, so
// "no" is sure and "maybe" asks for the exact test.
class CSegmentReach {
public:
    explicit CSegmentReach(const SCapsule& capsule)
        : m_start(capsule.start), m_along(capsule.end - capsule.start), m_radius(capsule.radius) {
        const float lengthSq = m_along.dotProduct(m_along);
        m_lengthSq = lengthSq;
        m_inverseLengthSq = lengthSq > 0.0f ? 1.0f / lengthSq : 0.0f;
    }

    // False when no point of the capsule comes within reach of the point.
    bool MayReach(const vantor::core::vector3df& point, float reach) const {
        const vantor::core::vector3df offset = point - m_start;
        // Clamped without branches: where along the segment the nearest point lies is anybody's guess.
        const float t = Clamp01(offset.dotProduct(m_along) * m_inverseLengthSq);
        const vantor::core::vector3df apart = offset - m_along * t;
        const float limit = (m_radius + reach) * kRelativeMargin + kAbsoluteMargin;
        return apart.dotProduct(apart) <= limit * limit;
    }

    // False when no point of the capsule comes within reach of the segment a0-a1: the least distance of the
    // two segments (their closest points, each clamped to its segment), asked once the sphere around a0-a1
    // may be reached.
    bool MayReachSegment(const vantor::core::vector3df& a0, const vantor::core::vector3df& a1, float reach) const {
        const vantor::core::vector3df other = a1 - a0;
        const vantor::core::vector3df between = m_start - a0;
        const float otherSq = other.dotProduct(other);
        const float f = other.dotProduct(between);
        const float c = m_along.dotProduct(between);
        const float b = m_along.dotProduct(other);
        float s = 0.0f;
        float t = 0.0f;
        if (m_lengthSq <= 0.0f) {
            t = otherSq > 0.0f ? Clamp01(f / otherSq) : 0.0f;
        } else if (otherSq <= 0.0f) {
            s = Clamp01(-c * m_inverseLengthSq);
        } else {
            const float denominator = m_lengthSq * otherSq - b * b;
            s = denominator > 0.0f ? Clamp01((b * f - c * otherSq) / denominator) : 0.0f;
            t = (b * s + f) / otherSq;
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c * m_inverseLengthSq);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) * m_inverseLengthSq);
            }
        }
        const vantor::core::vector3df apart = between + m_along * s - other * t;
        const float limit = (m_radius + reach) * kRelativeMargin + kAbsoluteMargin;
        return apart.dotProduct(apart) <= limit * limit;
    }

private:
    static float Clamp01(float value) { return std::min(std::max(value, 0.0f), 1.0f); }

    static constexpr float kRelativeMargin = 1.001f;
    static constexpr float kAbsoluteMargin = 0.01f;

    vantor::core::vector3df m_start;
    vantor::core::vector3df m_along;
    float m_radius;
    float m_lengthSq;
    float m_inverseLengthSq;
};

#include "HUD/CTiltProcessor.h"

#include "HUD/CTiltListener.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kNearZero = 0.000001;

// atan2 (numerator, denominator) while the denominator is clear of zero; else a quarter turn with the sign of
// the previous angle (negative for an angle of 0).
float TiltAngle(float numerator, float denominator, float previous) {
    if (std::fabs(static_cast<double>(denominator)) > kNearZero) {
        return static_cast<float>(std::atan2(static_cast<double>(numerator), static_cast<double>(denominator)));
    }
    constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;
    return previous > 0.0f ? kQuarterTurn : -kQuarterTurn;
}

} // namespace

CTiltProcessor::CTiltProcessor() {
    ComputeAngles();
}

void CTiltProcessor::ComputeAngles() {
    m_angleXY = TiltAngle(m_sample[1], m_sample[0], m_angleXY);
    m_angleYZ = TiltAngle(m_sample[2], m_sample[1], m_angleYZ);
    m_angleZX = TiltAngle(m_sample[0], m_sample[2], m_angleZX);
}

void CTiltProcessor::OnAcceleration(float x, float y, float z) {
    m_sample[0] = x;
    m_sample[1] = y;
    m_sample[2] = z;
    ComputeAngles();
    if (m_listener != nullptr) {
        m_listener->OnSample(x, y, z, m_angleXY, m_angleYZ, m_angleZX);
    }
}

void CTiltProcessor::BeginFrame() {
    for (int axis = 0; axis < 3; ++axis) {
        m_previousSample[axis] = m_sample[axis];
    }
}

#include "HUD/CHud.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// The change between two angles in degrees, taken the short way round.
float AngleChange(float from, float to) {
    float change = std::fmod(to - from, 360.0f);
    if (change > 180.0f) {
        change -= 360.0f;
    } else if (change < -180.0f) {
        change += 360.0f;
    }
    return change;
}

} // namespace

void CHud::SetCameraView(const vantor::core::vector3df& position, const vantor::core::vector3df& direction) {
    // The engine's up axis is z: yaw turns about it, pitch rises from the ground plane.
    const float yaw = std::atan2(direction.Y, direction.X) * kDegreesPerRadian;
    const float ground = std::sqrt(direction.X * direction.X + direction.Y * direction.Y);
    const float pitch = std::atan2(direction.Z, ground) * kDegreesPerRadian;
    m_yawChange = m_hasView ? AngleChange(m_yaw, yaw) : 0.0f;
    m_pitchChange = m_hasView ? pitch - m_pitch : 0.0f;
    m_yaw = yaw;
    m_pitch = pitch;
    m_hasView = true;
    m_cameraPosition = position;
    m_cameraDirection = direction;
}

// The level's world box, over which every position of the session's messages is quantised.
#include "Multiplayer/GameMpManager.h"

#include "Physics/CPhysicsWorld.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kPositionSteps = 65535.0f;

// 65535 / extent and its inverse; 0 for an axis without (finite) extent, which then carries nothing.
void AxisScales(float minimum, float maximum, float& scale, float& inverse) {
    const float extent = maximum - minimum;
    const bool usable = std::isfinite(extent) && extent > 0.0f;
    scale = usable ? kPositionSteps / extent : 0.0f;
    inverse = usable ? extent / kPositionSteps : 0.0f;
}

uint16_t QuantizeAxis(float value, float minimum, float maximum, float scale) {
    // The far edge is the last step even where the float scale falls a hair short of it.
    if (scale > 0.0f && value >= maximum) {
        return static_cast<uint16_t>(kPositionSteps);
    }
    const float steps = (value - minimum) * scale;
    if (!std::isfinite(steps)) {
        return 0;
    }
    // Truncated; outside the box the nearest edge travels, which every peer decodes alike.
    return static_cast<uint16_t>(std::clamp(steps, 0.0f, kPositionSteps));
}

} // namespace

void GameMpManager::InitPositionQuantization() {
    vantor::core::aabbox3df box = vantor::core::aabbox3df::empty();
    if (const CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->GetWorldBounds(box);
    }
    SetWorldBox(box.isEmpty() ? vantor::core::aabbox3df() : box);
}

void GameMpManager::SetWorldBox(const vantor::core::aabbox3df& box) {
    m_worldBox = box;
    AxisScales(m_worldBox.MinEdge.X, m_worldBox.MaxEdge.X, m_positionScale.X, m_positionInverseScale.X);
    AxisScales(m_worldBox.MinEdge.Y, m_worldBox.MaxEdge.Y, m_positionScale.Y, m_positionInverseScale.Y);
    AxisScales(m_worldBox.MinEdge.Z, m_worldBox.MaxEdge.Z, m_positionScale.Z, m_positionInverseScale.Z);
}

void GameMpManager::QuantizePosition(const vector3df& position, uint16_t steps[3]) const {
    steps[0] = QuantizeAxis(position.X, m_worldBox.MinEdge.X, m_worldBox.MaxEdge.X, m_positionScale.X);
    steps[1] = QuantizeAxis(position.Y, m_worldBox.MinEdge.Y, m_worldBox.MaxEdge.Y, m_positionScale.Y);
    steps[2] = QuantizeAxis(position.Z, m_worldBox.MinEdge.Z, m_worldBox.MaxEdge.Z, m_positionScale.Z);
}

vector3df GameMpManager::DequantizePosition(const uint16_t steps[3]) const {
    return {m_worldBox.MinEdge.X + static_cast<float>(steps[0]) * m_positionInverseScale.X,
            m_worldBox.MinEdge.Y + static_cast<float>(steps[1]) * m_positionInverseScale.Y,
            m_worldBox.MinEdge.Z + static_cast<float>(steps[2]) * m_positionInverseScale.Z};
}

uint8_t GameMpManager::AngleToByte(float degrees) {
    if (!std::isfinite(degrees)) {
        return 0;
    }
    float whole = std::fmod(std::trunc(degrees), 360.0f);
    if (whole < 0.0f) {
        whole += 360.0f;
    }
    // 256 / 360 as the float the peers use; the product stays below 256.
    return static_cast<uint8_t>(whole * 0.7111111f);
}

uint16_t GameMpManager::QuantizeUnitComponent(float component) {
    const float steps = (component + 1.0f) * 32767.5f;
    return std::isfinite(steps) ? static_cast<uint16_t>(std::clamp(steps, 0.0f, kPositionSteps)) : 32767u;
}

float GameMpManager::DequantizeUnitComponent(uint16_t steps) {
    return static_cast<float>(steps) * 2.0f / 65535.0f - 1.0f;
}

void GameMpManager::AddPositionSample(const vector3df& position, PlayerPositionHistory& history) const {
    history.AddReceived({position.X, position.Y, position.Z, GetSessionTime()});
}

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

uint16_t QuantizeAxis(float value, float minimum, float scale) {
    const float steps = (value - minimum) * scale;
    if (!std::isfinite(steps)) {
        return 0;
    }
    // Truncated, and of a position outside the box only the low 16 bits travel.
    const auto whole = static_cast<int64_t>(std::clamp(steps, -2.0e9f, 2.0e9f));
    return static_cast<uint16_t>(whole & 0xFFFF);
}

} // namespace

void GameMpManager::InitPositionQuantization() {
    vantor::core::aabbox3df box = vantor::core::aabbox3df::empty();
    if (const CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->GetWorldBounds(box);
    }
    m_worldBox = box.isEmpty() ? vantor::core::aabbox3df() : box;
    AxisScales(m_worldBox.MinEdge.X, m_worldBox.MaxEdge.X, m_positionScale.X, m_positionInverseScale.X);
    AxisScales(m_worldBox.MinEdge.Y, m_worldBox.MaxEdge.Y, m_positionScale.Y, m_positionInverseScale.Y);
    AxisScales(m_worldBox.MinEdge.Z, m_worldBox.MaxEdge.Z, m_positionScale.Z, m_positionInverseScale.Z);
}

void GameMpManager::QuantizePosition(const vector3df& position, uint16_t steps[3]) const {
    steps[0] = QuantizeAxis(position.X, m_worldBox.MinEdge.X, m_positionScale.X);
    steps[1] = QuantizeAxis(position.Y, m_worldBox.MinEdge.Y, m_positionScale.Y);
    steps[2] = QuantizeAxis(position.Z, m_worldBox.MinEdge.Z, m_positionScale.Z);
}

vector3df GameMpManager::DequantizePosition(const uint16_t steps[3]) const {
    return {m_worldBox.MinEdge.X + static_cast<float>(steps[0]) * m_positionInverseScale.X,
            m_worldBox.MinEdge.Y + static_cast<float>(steps[1]) * m_positionInverseScale.Y,
            m_worldBox.MinEdge.Z + static_cast<float>(steps[2]) * m_positionInverseScale.Z};
}

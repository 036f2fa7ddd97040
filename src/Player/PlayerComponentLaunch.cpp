// The player thrown by a jump pad, and the straight move with collision the throw flies by.

#include "Player/PlayerComponent.h"

#include "Objects/CGameObject.h"
#include "Player/IPlayerHost.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// Half the gravity of the throw's parabola, in units per second squared.
constexpr float kHalfGravity = 4.9f;
// The walk steers a throw by this much of its velocity.
constexpr float kLaunchSteering = 0.2f;
// Ground counts as under the player when the capsule meets it within this depth below its feet.
constexpr float kGroundProbeDepth = 0.02f;
// Steeper ground than 60 degrees cannot be stood on: its normal is replaced by the up vector turned
// toward it by that angle.
constexpr float kSteepSlopeCos = 0.4999999f;
constexpr float kSteepSlopeRadians = 1.0471976f;

} // namespace

void PlayerComponent::Launch(const vector3df& velocityA, const vector3df& velocityB, const vector3df& start) {
    m_launchClock = 0;
    m_launchVelocityA = velocityA;
    m_launchVelocityB = velocityB;
    m_launchOffset = start;
    SetMovementState(kMovementLaunched);
}

void PlayerComponent::UpdateLaunch(int elapsedMs) {
    m_movingOnGround = true;
    m_launchClock += elapsedMs;
    const float t = static_cast<float>(m_launchClock) * 0.001f;
    m_launchOffset += m_walkVelocity * (static_cast<float>(elapsedMs) * kLaunchSteering);
    vector3df target = m_launchOffset + (m_launchVelocityA + m_launchVelocityB) * t;
    target.Z -= kHalfGravity * t * t;
    if (!MoveTo(target, true, false, false)) {
        SetMovementState(kMovementGround);
    }
    UpdateFireInput(elapsedMs);
}

bool PlayerComponent::MoveTo(const vector3df& target, bool /*segment*/, bool ramActors, bool flingDebris) {
    // Without the mover, or with the debug switch without collision, the target is taken as it is.
    if (!m_moverBound || PlayerNoCollision()) {
        vector3df end = target;
        PushThroughZoneObjects(end, ramActors, flingDebris);
        m_owner->SetPosition(end);
        return true;
    }
    m_mover->MoveBy(target - m_owner->GetPosition());
    m_owner->SetPosition(m_mover->GetPosition());
    // Actors in the way push the end out; the world's collision then takes the move from there again.
    vector3df end = m_mover->GetPosition();
    if (PushThroughZoneObjects(end, ramActors, flingDebris)) {
        m_mover->MoveBy(end - m_owner->GetPosition());
        m_owner->SetPosition(m_mover->GetPosition());
    }
    vector3df normal;
    if (!m_mover->ProbeGround(kGroundProbeDepth, normal)) {
        return true;
    }
    m_groundNormal = normal;
    if (normal.Z >= kSteepSlopeCos) {
        return false;
    }
    // Too steep: up turned toward the slope's normal by the steep-slope angle, and the player slides.
    vector3df across(normal.X, normal.Y, 0.0f);
    if (across.getLengthSQ() > 0.0f) {
        across.normalize();
        m_groundNormal = vector3df(0.0f, 0.0f, std::cos(kSteepSlopeRadians)) + across * std::sin(kSteepSlopeRadians);
    } else {
        m_groundNormal = vector3df(0.0f, 0.0f, 1.0f);
    }
    return true;
}

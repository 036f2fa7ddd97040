// The cybertooth's locomotion: the easing of its heading and speed value with a speed-dependent turn rate, fed to
// the "Move" blender, and the start of its jumps by height.
#include "AI/CCybertoothAiComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCybertoothAi.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// A jump climbs or drops when the point lies more than this above or below the creature.
constexpr float kJumpHeightStep = 1.0f;

// Moves value toward target by at most step, stopping on it.
float Approach(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

} // namespace

// --- Locomotion easing ---------------------------------------------------------------------------------------

void CCybertoothAiComponent::StepLocomotion(const CComponentCybertoothAi& data, SLocomotion& motion, float seconds) {
    // Equal speed factors leave nothing to interpolate between: the walk rate holds (and no division by 0).
    float rate = data.turnRateWalk;
    const float factorSpan = data.runSpeedFactor - data.walkSpeedFactor;
    if (factorSpan != 0.0f) {
        rate += (data.turnRateRun - data.turnRateWalk) * (motion.speed - data.walkSpeedFactor) / factorSpan;
    }
    const bool straightening = (motion.heading < 0.0f && motion.targetHeading > motion.heading) ||
                               (motion.heading > 0.0f && motion.targetHeading < motion.heading);
    if (straightening) {
        rate *= data.straighteningFactor;
    }
    motion.heading = Approach(motion.heading, motion.targetHeading, std::fabs(rate) * seconds);

    if (motion.speed < motion.targetSpeed) {
        // Without a positive limit, only a creature heading straight on accelerates.
        float share = motion.heading == 0.0f ? 1.0f : 0.0f;
        if (data.headingForNoAcceleration > 0.0f) {
            share = std::max(0.0f, 1.0f - std::fabs(motion.heading) / data.headingForNoAcceleration);
        }
        motion.speed = std::min(motion.speed + data.acceleration * share * seconds, motion.targetSpeed);
    } else if (motion.speed > motion.targetSpeed) {
        motion.speed = std::max(motion.speed - data.deceleration * seconds, motion.targetSpeed);
    }
}

CCybertoothAiComponent::ERow CCybertoothAiComponent::JumpStartRow(float heightDifference) {
    if (heightDifference > kJumpHeightStep) {
        return ROW_JUMP_UP_START;
    }
    if (heightDifference < -kJumpHeightStep) {
        return ROW_JUMP_DOWN_START;
    }
    return ROW_JUMP_START;
}

void CCybertoothAiComponent::UpdateMoveBlend(int elapsedMs) {
    if (m_inert) {
        return;
    }
    if (m_state == STATE_MOVE || m_state == STATE_CIRCLE) {
        vector3df velocity;
        m_owner->GetVelocity(velocity);
        if (velocity.getLengthSQ() > 0.0f) {
            vantor::core::quaternion rotation;
            m_owner->GetRotationQuat(rotation);
            m_locomotion.targetHeading = HeadingInFrame(rotation, velocity) * m_cybertoothData->headingScale;
        }
        m_locomotion.targetSpeed = velocity.getLength() * m_speedFactor;
    }
    StepLocomotion(*m_cybertoothData, m_locomotion, static_cast<float>(elapsedMs) * 0.001f);
    const vantor::core::vector2df position(m_locomotion.heading, m_locomotion.speed);
    m_states->SetBlend2DPosition(m_layers.moveBlend, &position);
    AlignToGround();
}

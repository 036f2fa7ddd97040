// The physics object's update steps: resting, moving, lifted to the hold point, thrown, and the throws that
// end a lift.
#include "Physics/CPhysicsObjectComponent.h"

#include "Level/CLevel.h"
#include "Math/CapsuleTests.h"
#include "Objects/CGameObject.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CRigidBody.h"
#include "Player/THitRecord.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The gravity of a throw when no world runs.
constexpr float kDefaultGravityZ = -9.81f;
// A throw's push lands above the centre, so that the object turns over in flight.
const vector3df kThrowPushPoint(0.0f, 0.0f, 0.5f);

float WorldGravityZ() {
    const CPhysicsWorld* world = CPhysicsWorld::Get();
    return world != nullptr && world->HasWorld() ? world->GetGravity().Z : kDefaultGravityZ;
}

// The vector turned about the unit axis by the angle (right-handed).
vector3df Rotated(const vector3df& v, const vector3df& axis, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1.0f - c));
}

} // namespace

bool CPhysicsObjectComponent::BodySleeps() const {
    if (!m_body || !m_body->IsInWorld()) {
        return true;
    }
    const int32_t state = m_body->GetActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

vector3df CPhysicsObjectComponent::GetBodyPosition() const {
    return m_body ? m_body->GetPosition() : m_owner->GetPosition();
}

void CPhysicsObjectComponent::MoveBodyTo(const vector3df& position) {
    if (m_body) {
        m_body->SetPosition(position);
    } else {
        m_owner->SetPosition(position);
    }
}

void CPhysicsObjectComponent::ClearHeld() {
    m_held = false;
    m_liftScore = -1.0f;
}

void CPhysicsObjectComponent::UpdateResting() {
    if (BodySleeps()) {
        OfferAsLiftTarget();
    } else {
        m_state = STATE_MOVING;
    }
}

void CPhysicsObjectComponent::UpdateMoving(int elapsedMs) {
    if (m_restoreDelayMs >= 1) {
        m_restoreDelayMs -= elapsedMs;
        if (m_restoreDelayMs < 1 && m_body) {
            m_body->RestoreCollisionFilter();
        }
        OfferAsLiftTarget();
        return;
    }
    if (BodySleeps()) {
        m_state = STATE_RESTING;
        return;
    }
    if (HitsPlayerOnItsWay()) {
        if (auto* throwMotion =
                static_cast<CThrowMotionComponent*>(m_owner->GetComponent(CThrowMotionComponent::kTypeId))) {
            throwMotion->Die();
        }
        return;
    }
    OfferAsLiftTarget();
}

bool CPhysicsObjectComponent::HitsPlayerOnItsWay() const {
    const CComponentPhysicsObject* data = GetData();
    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (data == nullptr || !data->hitsPlayer || player == nullptr || !m_body ||
        m_body->GetLinearVelocity().getLength() < data->minImpactSpeed) {
        return false;
    }
    // The way it came since the last frame, as thick as the object.
    const SCapsule way{m_owner->GetPreviousPosition(), m_owner->GetPosition(), m_owner->GetCollisionRadius()};
    THitRecord hit;
    return player->TargetableHitTest(way, hit, 0);
}

void CPhysicsObjectComponent::UpdateLifted(int elapsedMs) {
    const CComponentPhysicsObject* data = GetData();
    const CGameObject* holder = m_holder.Get();
    // A holder that went lets the object fall.
    if (holder == nullptr || data == nullptr) {
        Drop();
        return;
    }
    const vector3df hold = GetHoldPoint();
    if (m_subState == LIFT_TAKE) {
        if (m_body) {
            m_body->MakeKinematic();
        }
        m_startDistance = (m_owner->GetPosition() - holder->GetPosition()).getLength();
        m_subState = LIFT_RISE;
    }
    switch (m_subState) {
    case LIFT_RISE: {
        // A share of the way each frame, but never slower than the lift speed; far away it also rises,
        // the more the farther, so that it clears what lies between.
        const vector3df from = GetBodyPosition();
        const vector3df toHold = hold - from;
        const float distance = toHold.getLength();
        const float least = data->liftSpeed * static_cast<float>(elapsedMs) * 0.001f;
        vector3df step;
        if (data->liftGain * distance >= least) {
            step = toHold * data->liftGain;
        } else if (distance > 0.0f) {
            step = toHold * (std::min(distance, least) / distance);
        }
        if (distance > 0.2f * m_startDistance) {
            const float weight =
                m_startDistance > 0.0f ? std::clamp(distance / (3.2f * m_startDistance), 0.0f, 1.0f) : 1.0f;
            step.Z += distance * data->liftGain * weight;
        }
        const vector3df to = from + step;
        MoveBodyTo(to);
        const vector3df off = to - hold;
        if (std::fabs(off.X) <= m_holdTolerance && std::fabs(off.Y) <= m_holdTolerance &&
            std::fabs(off.Z) <= m_holdTolerance) {
            m_subState = LIFT_HOLD;
            m_holdTimerMs = data->holdTime;
        }
        break;
    }
    case LIFT_HOLD:
        MoveBodyTo(hold);
        m_holdTimerMs -= static_cast<float>(elapsedMs);
        if (m_holdTimerMs < 0.0f) {
            m_subState = LIFT_FALL;
        }
        break;
    case LIFT_FALL:
        if (m_body) {
            m_body->MakeDynamic();
            // Back to its free filter: held it touched nothing and would fall through the floor.
            m_body->RestoreCollisionFilter();
        }
        ClearHeld();
        m_state = STATE_MOVING;
        m_subState = 0;
        break;
    default:
        m_subState = LIFT_FALL;
        break;
    }
}

void CPhysicsObjectComponent::UpdateThrown() {
    if (m_body) {
        m_body->MakeDynamic();
        m_body->ApplyImpulse(m_throwVelocity * m_body->GetMass(), kThrowPushPoint);
    }
    ClearHeld();
    m_state = STATE_MOVING;
    m_subState = 0;
}

bool CPhysicsObjectComponent::ThrowAt(const vector3df& target) {
    const CComponentPhysicsObject* data = GetData();
    if (!IsAtHoldPoint() || data == nullptr) {
        return false;
    }
    const float speed = data->throwSpeed;
    const vector3df offset = target - m_owner->GetPosition();
    const float length = offset.getLength();
    // Nowhere to throw to, or no speed to throw with: it falls where it is.
    if (!(length > 0.0f) || !(speed > 0.0f)) {
        return Drop();
    }
    // The start velocity that reaches the point after length / speed seconds under gravity.
    m_throwVelocity = vector3df(offset.X * speed / length, offset.Y * speed / length,
                                WorldGravityZ() * length / (-2.0f * speed) + speed * offset.Z / length);
    Release();
    return true;
}

bool CPhysicsObjectComponent::ThrowForward(float angleDegrees) {
    const CComponentPhysicsObject* data = GetData();
    const CGameObject* holder = m_holder.Get();
    if (!IsAtHoldPoint() || data == nullptr) {
        return false;
    }
    if (holder == nullptr) {
        return Drop();
    }
    const float radians = angleDegrees * static_cast<float>(M_PI) / 180.0f;
    m_throwVelocity = Rotated(holder->GetForwardAxis(), holder->GetRightAxis(), radians) * data->throwSpeed;
    Release();
    return true;
}

bool CPhysicsObjectComponent::Drop() {
    if (m_state != STATE_LIFTED) {
        return false;
    }
    m_throwVelocity = vector3df();
    Release();
    return true;
}

void CPhysicsObjectComponent::Release() {
    m_owner->SetObjectState(kObjectStateReleased);
    if (m_body) {
        m_body->SetCollisionFilter(kThrownGroup, kThrownMask, true, false);
    }
    m_restoreDelayMs = kRestoreDelayMs;
    m_state = STATE_THROWN;
    m_subState = 0;
    m_holder = ObjectHandle();
    m_holdNode = nullptr;
}

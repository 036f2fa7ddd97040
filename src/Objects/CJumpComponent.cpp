/*
 * Begin stores a curve and sets the moving state; while that state holds, Update turns speed and
 * elapsed time into a distance and spends it along straight chords between successive curve
 * points. The owner is placed on the chord reached, so its pace follows the speed and not the
 * spacing of the samples. Once the parameter reaches 1, Arrive puts the owner on the exact end
 * point and messages the enabled listeners.
 */
#include "Objects/CJumpComponent.h"

#include "Objects/CGameObject.h"

using vantor::core::vector3df;

namespace {

// The rise ends three quarters along the curve; from there the speed drops.
constexpr float kRiseEnd = 0.75f;

} // namespace

CJumpComponent::CJumpComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CJumpComponent::~CJumpComponent() {
    m_owner->RemoveMessageListener(this);
}

void CJumpComponent::Init() {
    m_t = -1.0f;
    m_state = kIdle;
}

// The four weights blend the end points and tangents. At t = 0 only the start counts and at t = 1
// only the end; at t = 0.5 the point is half of each end plus 0.125 of the start tangent minus
// 0.125 of the end tangent.
vector3df CJumpComponent::CurvePoint(float t) const {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return m_start * (2.0f * t3 - 3.0f * t2 + 1.0f) + m_startTangent * (t3 - 2.0f * t2 + t) +
           m_end * (-2.0f * t3 + 3.0f * t2) + m_endTangent * (t3 - t2);
}

void CJumpComponent::Begin(const vector3df& start, const vector3df& startTangent, const vector3df& end,
                           const vector3df& endTangent, float tStep, float speed, float acceleration) {
    m_start = start;
    m_startTangent = startTangent;
    m_end = end;
    m_endTangent = endTangent;
    m_tStep = tStep;
    m_speed = speed;
    m_acceleration = acceleration;
    m_t = 0.0f;
    m_distanceLeft = 0.0f;
    m_segmentLength = 0.0f;
    m_previousPoint = start;
    m_currentPoint = start;
    m_segmentDirection = vector3df();
    m_rising = true;
    // A step that never advances the parameter would never arrive.
    m_state = tStep > 0.0f ? kMoving : kIdle;
}

void CJumpComponent::Update(int elapsedMs) {
    if (m_state != kMoving) {
        return;
    }
    const float dt = static_cast<float>(elapsedMs) * 0.001f;
    m_distanceLeft += m_speed * dt;
    m_speed += m_rising ? m_acceleration * dt : -m_acceleration * dt;
    // Begin leaves the segment length at 0, so the first positive distance samples the first
    // chord. With 5 units left on a chord of 2, 3 carry over to the next one.
    while (m_distanceLeft > m_segmentLength) {
        m_t += m_tStep;
        if (m_rising && m_t >= kRiseEnd) {
            m_rising = false;
        }
        if (m_t >= 1.0f) {
            Arrive();
            return;
        }
        m_distanceLeft -= m_segmentLength;
        m_previousPoint = m_currentPoint;
        m_currentPoint = CurvePoint(m_t);
        m_segmentDirection = m_currentPoint - m_previousPoint;
        m_segmentLength = m_segmentDirection.getLength();
        // Two equal samples give a chord without length; dividing by it would spoil the direction.
        if (m_segmentLength != 0.0f) {
            m_segmentDirection = m_segmentDirection / m_segmentLength;
        }
    }
    m_owner->SetPosition(m_previousPoint + m_segmentDirection * m_distanceLeft);
}

void CJumpComponent::Arrive() {
    // Idle is set before the listeners hear of the arrival, so a jump begun from a listener is not
    // cancelled here.
    m_state = kIdle;
    m_owner->SetPosition(m_end);
    for (int i = 0; i < m_listeners.GetCount(); ++i) {
        IComponent* listener = m_listeners.Get(i);
        if (listener != nullptr && listener->IsEnabled()) {
            listener->OnMessage(kMessageJumpEnded, nullptr);
        }
    }
}

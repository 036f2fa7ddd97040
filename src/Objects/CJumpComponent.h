#pragma once

#include "Objects/CListenerSet.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

// The behaviour of component type id 37: moves its object along a cubic Hermite curve at a speed that
// grows while rising (the first three quarters of the curve) and shrinks after, in steps of the curve
// parameter, and tells its listeners (message 16) when it has arrived. Its record is read with the
// object, but nothing in the game begins a jump, so in play it keeps its object still.
class CJumpComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 37;
    static constexpr int kMessageJumpEnded = 16;

    // Listens to its object's messages.
    explicit CJumpComponent(CGameObject* owner);
    ~CJumpComponent() override;

    // Idle, the curve parameter unset (-1).
    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Starts a jump from start to end with the curve's tangents, the parameter step of each segment, the
    // speed (units per second) and the acceleration (units per second squared).
    void Begin(const vantor::core::vector3df& start, const vantor::core::vector3df& startTangent,
               const vantor::core::vector3df& end, const vantor::core::vector3df& endTangent, float tStep, float speed,
               float acceleration);
    CListenerSet& GetListeners() { return m_listeners; }
    bool IsMoving() const { return m_state == kMoving; }
    float GetCurveParameter() const { return m_t; }
    float GetSpeed() const { return m_speed; }
    bool IsRising() const { return m_rising; }

    // The curve's point at t.
    vantor::core::vector3df CurvePoint(float t) const;

private:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kMoving = 1;

    void Arrive();

    int32_t m_state = kIdle;
    CListenerSet m_listeners;
    float m_t = -1.0f;
    float m_tStep = 0.0f;
    float m_speed = 0.0f;
    float m_acceleration = 0.0f;
    float m_distanceLeft = 0.0f;
    float m_segmentLength = 0.0f;
    vantor::core::vector3df m_startTangent;
    vantor::core::vector3df m_endTangent;
    vantor::core::vector3df m_start;
    vantor::core::vector3df m_end;
    vantor::core::vector3df m_segmentDirection;
    vantor::core::vector3df m_previousPoint;
    vantor::core::vector3df m_currentPoint;
    bool m_rising = false;
};

#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 95: a car that drives on its own. So far it keeps the driving values
// scripts set: the cruising speed, the acceleration, the braking value and whether it is told to stop.
class CCarAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 95;

    explicit CCarAIComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    float GetCruiseSpeed() const { return m_cruiseSpeed; }
    void SetCruiseSpeed(float speed) { m_cruiseSpeed = speed; }
    float GetAcceleration() const { return m_acceleration; }
    void SetAcceleration(float value) { m_acceleration = value; }
    float GetBraking() const { return m_braking; }
    void SetBraking(float value) { m_braking = value; }
    bool IsStopped() const { return m_stop; }
    void SetStop(bool stop) { m_stop = stop; }

private:
    float m_cruiseSpeed = 0.0f;
    float m_acceleration = 0.0f;
    float m_braking = 0.0f;
    bool m_stop = false;
};

#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 94: the driving physics of a car. So far it keeps the car's current
// speed (units per second) and its gear.
class CCarPhysicsComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 94;

    explicit CCarPhysicsComponent(CGameObject* owner) : IComponent(owner) {}

    // Standing again in the first gear (the car is put back at a spawn point).
    void Reset() override {
        m_speed = 0.0f;
        m_gear = 0;
    }
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // The car moves at the speed from now on. Without gear data the car keeps its first gear.
    void SetStartingSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }
    int32_t GetGear() const { return m_gear; }

private:
    float m_speed = 0.0f;
    int32_t m_gear = 0;
};

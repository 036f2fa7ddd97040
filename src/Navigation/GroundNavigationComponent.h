#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

// The behaviour of component type id 29: how an AI walks. So far it keeps the velocity of its
// owner's movement (world units per second).
class GroundNavigationComponent : public IComponent {
public:
    explicit GroundNavigationComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_GROUND_NAVIGATION; }

    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }

private:
    vantor::core::vector3df m_velocity;
};

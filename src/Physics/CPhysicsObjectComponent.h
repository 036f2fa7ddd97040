#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <memory>

class CRigidBody;

// The behaviour of component type id 143: a free physics object. So far it holds the object's rigid body,
// which the object follows while the body is simulated, and ends a thrown object's flight when it touches
// something damageable.
class CPhysicsObjectComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = COMPONENT_PHYSICS_OBJECT;
    // The filter of a free physics object: the default group, colliding with everything.
    static constexpr uint16_t kBodyGroup = 1;
    static constexpr uint16_t kBodyMask = 0xFFFF;

    explicit CPhysicsObjectComponent(CGameObject* owner);
    ~CPhysicsObjectComponent() override;

    // Makes the body once from the record's mass and friction, a capsule around the object's box, and puts
    // it in the world; no record or a mass of 0 or less makes none.
    void Init() override;
    void Update(int elapsedMs) override;
    void OnCollisionBegin(CGameObject* other) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Null when the object has none.
    CRigidBody* GetRigidBody() const { return m_body.get(); }
    void SetRigidBody(std::unique_ptr<CRigidBody> body);

private:
    std::unique_ptr<CRigidBody> m_body;
};

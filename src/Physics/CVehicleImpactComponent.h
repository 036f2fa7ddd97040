#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class CComponentVehicleImpact;
class CRigidBody;

// The behaviour of component type id 161: a player's body in a match carries an upright capsule that sleeps at
// the player. A jeep driven by a player knocks the capsule away and the player's object flies with it; the
// driver's device deals the run-over damage (kind 8, from the driver), the knock-back travels to the others.
class CVehicleImpactComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 161;
    static constexpr int32_t kRunOverDamageKind = 8;
    static constexpr uint16_t kBodyGroup = 0x0200;
    static constexpr uint16_t kBodyMask = 0x0106;
    static constexpr float kBodyMass = 100.0f;
    static constexpr float kBodyFriction = 0.9f;
    // Objects of this template are never run over.
    static constexpr int32_t kImmuneTemplate = 7010;
    // Received knock-back faster than this (units/s) is refused.
    static constexpr float kMaxKnockBackSpeed = 100.0f;
    // Frames the object follows the body after a received knock-back.
    static constexpr int32_t kKnockBackFrames = 2;

    explicit CVehicleImpactComponent(CGameObject* owner);
    ~CVehicleImpactComponent() override;

    // Reads the capsules and builds the body from the first: a Z capsule of its radius and half its length in
    // height, dynamic, never turning, in the world.
    void CreateData(CDataStream* stream) override;
    // Collision tracking on, the body above the object, enabled.
    void Init() override;
    void OnNodesChanged() override;
    // In a session only: a knocked object follows its flying body; at rest the body sleeps at the object.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // A jeep driven by a player ran into the body.
    void OnCollisionBegin(CGameObject* other) override;

    // The body out of the world, the hit and the countdown cleared, tracking off, disabled.
    void ResetBody();
    // A knock-back another device sent: while enabled, the body wakes with the velocity and the object follows
    // for two frames. A velocity not finite or faster than kMaxKnockBackSpeed is refused (logged, false).
    bool ApplyKnockBack(const vantor::core::vector3df& velocity);
    // The damage the vehicle deals the owner: 0 unless a player drives it, the owner is a player of another
    // team and not of the immune template; else from 20 % (standing) to 60 % (at its speed limit) of the
    // owner's maximum health.
    float RunOverDamage(const CGameObject* vehicle) const;
    // 2 × (M / 10 + r × (3M / 10 − M / 10)) with r = speed / limit within [0, 1], 1 for a limit of 0 or less.
    static float RunOverDamageFor(float maxHealth, float speedKmH, float speedLimitKmH);

    bool IsHit() const { return m_hit; }
    int32_t GetKnockBackFrames() const { return m_countdown; }
    bool IsBodyEnabled() const { return m_bodyEnabled; }
    const CRigidBody* GetBody() const { return m_body.get(); }

private:
    const CComponentVehicleImpact* GetImpactData() const;
    float CapsuleLength() const;
    void BuildBody();
    // Back into the world above the object, the hit cleared, tracking on, enabled.
    void Enable();
    // The object stands at the body's foot.
    void FollowBody();

    std::unique_ptr<CRigidBody> m_body;
    bool m_hit = false;
    int32_t m_countdown = 0;
    bool m_bodyEnabled = false;
};

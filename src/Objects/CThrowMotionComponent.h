#pragma once

#include "Math/CRandStream.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"
#include "vantor/IReferenceCounted.h"

#include <cstdint>

class CComponentThrowMotion;
class CRigidBody;

namespace vantor::scene {
class ISceneNode;
}

// The behaviour of component type id 59: an object a boss lifts from rest, carries to a point in front of
// itself and hurls at its target with a physics impulse. The boss calls Lift, Step, CarryTo and ThrowAt in
// turn; the object explodes when the thrown object touches something damageable, after 30 s in the air,
// or when its lifter dies. A thrown object whose body comes to rest goes back to rest and can be lifted
// again.
class CThrowMotionComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 59;
    static constexpr int32_t kMaxFlightMs = 30000;
    // The object's render flags while lifted: drawn after the screen copy, with a scrolling texture.
    static constexpr uint32_t kLiftedRenderFlags = 0x1 | 0x2;

    enum EState : int32_t { STATE_REST = 0, STATE_THROWN = 1, STATE_LIFTED = 2, STATE_CARRIED = 3, STATE_DEAD = 4 };

    explicit CThrowMotionComponent(CGameObject* owner);
    ~CThrowMotionComponent() override;

    // Makes the record, then counts one more user of the explosion's effect pool.
    void CreateData(CDataStream* stream) override;
    void Init() override { OnNodesChanged(); }
    // Finds the rest and lifted nodes again; shows the rest node and hides the lifted one.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Leaves rest along the record's lift direction; the lifter's death makes the object explode.
    void Lift(CGameObject* lifter);
    // Moves a lifted or carried object by the frame's part of its motion.
    void Step(int elapsedMs);
    bool IsLiftDone() const;
    float GetLiftDistance() const;
    // The height the enemies that throw such objects aim from: the lift distance in whole units (the data has
    // no other height).
    int32_t GetThrowHeight() const { return static_cast<int32_t>(GetLiftDistance()); }
    // Carries the object toward the point at the speed, in units per second.
    void CarryTo(const vantor::core::vector3df& point, float speed);
    bool IsCarried() const { return m_carriedDistance >= m_carryDistance; }
    // Hurls the object at the target's centre height with an impulse on its body.
    void ThrowAt(const CGameObject& target);
    // The explosion; an object already dead ignores it.
    void Die();

    int32_t GetState() const { return m_state; }
    CGameObject* GetLifter() const { return m_lifter.Get(); }
    const vantor::core::vector3df& GetDirection() const { return m_direction; }
    float GetLiftedDistance() const { return m_liftedDistance; }
    float GetCarriedDistance() const { return m_carriedDistance; }
    float GetCarryDistance() const { return m_carryDistance; }
    int32_t GetFlightMs() const { return m_flightMs; }
    // Seeds the draw of the explosion sound (C library order).
    void SeedSoundDraws(uint32_t seed) { m_soundDraws.Seed(seed); }

private:
    const CComponentThrowMotion* GetThrowData() const;
    CRigidBody* GetBody() const;
    void Explode(const CComponentThrowMotion& data);

    int32_t m_state = STATE_REST;
    float m_speed = 0.0f;
    vantor::core::vector3df m_direction;
    ObjectHandle m_lifter;
    float m_liftedDistance = 0.0f;
    vantor::core::vector3df m_carryVelocity;
    float m_carriedDistance = 0.0f;
    float m_carryDistance = 1.0f;
    vantor::Ptr<vantor::scene::ISceneNode> m_restNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_liftedNode;
    int32_t m_flightMs = 0;
    CRandStream m_soundDraws;
};

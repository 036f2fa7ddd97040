#pragma once

#include "Physics/CPhysicsWorldMember.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>

class btCapsuleShape;
class btDiscreteDynamicsWorld;
class btRigidBody;
class CGameObject;

// One limb of a ragdoll's body set: a capsule standing along y, with its own mass while it simulates and a
// heavy mass (kHeavyMass) while the animation carries it, so that the simulated limbs cannot push it. Hits
// on it report the body set's owner. It joins the level's world on request and leaves it when asked, when
// destroyed or when the world is destroyed first. Game thread only.
//
// Until Create only IsInWorld and the destructor may be called.
class CBodyPart : public CPhysicsWorldMember {
public:
    static constexpr float kHeavyMass = 1000.0f;

    // bodyId: the limb's number in the body set; owner: the object the body set belongs to.
    CBodyPart(int32_t bodyId, CGameObject* owner);
    CBodyPart(const CBodyPart&) = delete;
    CBodyPart& operator=(const CBodyPart&) = delete;
    virtual ~CBodyPart();

    // The capsule of radius and height (the straight part between the centres of its caps) with the
    // mass, starting at the origin unturned; the position and rotation given are kept, not applied. The
    // group and mask are those it joins the world with. Friction 0.7; Bullet's extra damping of slow
    // motion keeps a lying ragdoll from creeping.
    void Create(float mass, float radius, float height, const vantor::core::vector3df& position,
                const vantor::core::quaternion& rotation, uint16_t group, uint16_t mask);

    // Joins the running level's physics world once; nothing without a world or when already in it.
    void AddToWorld();
    void RemoveFromWorld() override;
    bool IsInWorld() const { return m_world != nullptr; }

    // Writes the pair into the broadphase proxy only (a part out of the world has none): the group and
    // mask it joins the world with stay those of Create, the body set keeps the current ones.
    void SetCollisionFilter(uint16_t group, uint16_t mask);
    // Brings the part's broadphase box to where the body stands now: a moved part's box otherwise waits for
    // the next step, and ray and sweep tests made before it miss the part. Nothing out of the world.
    void RefreshBroadphaseBox();
    uint16_t GetGroup() const { return m_group; }
    uint16_t GetMask() const { return m_mask; }

    // On: the part's own mass; off: kHeavyMass. The inertia follows the mass.
    void SetSimulating(bool on);
    bool IsSimulating() const { return m_simulating; }
    float GetMass() const { return m_mass; }

    // The stored position, which SetPosition sets and UpdatePosition copies from the body: what hit
    // reactions and the network read.
    void SetPosition(const vantor::core::vector3df& position);
    void UpdatePosition();
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    void SetRotation(const vantor::core::quaternion& rotation);
    vantor::core::quaternion GetRotation() const;
    const vantor::core::vector3df& GetCreationPosition() const { return m_creationPosition; }
    const vantor::core::quaternion& GetCreationRotation() const { return m_creationRotation; }
    float GetRadius() const;

    void SetDamageFactor(float factor) { m_damageFactor = factor; }
    float GetDamageFactor() const { return m_damageFactor; }
    void SetMpDamageFactor(float factor) { m_mpDamageFactor = factor; }
    float GetMpDamageFactor() const { return m_mpDamageFactor; }

    int32_t GetBodyId() const { return m_bodyId; }
    btRigidBody* GetBulletBody() const { return m_body.get(); }

private:
    int32_t m_bodyId;
    float m_mass = 0.0f;
    bool m_simulating = false;
    vantor::core::vector3df m_creationPosition;
    vantor::core::quaternion m_creationRotation;
    vantor::core::vector3df m_position;
    float m_damageFactor = 1.0f;
    float m_mpDamageFactor = 1.0f;
    uint16_t m_group = 0;
    uint16_t m_mask = 0;
    SPhysicsUserData m_userData;
    std::unique_ptr<btCapsuleShape> m_shape;
    std::unique_ptr<btRigidBody> m_body;
    btDiscreteDynamicsWorld* m_world = nullptr;
};

#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class btDiscreteDynamicsWorld;
class btRigidBody;
class CBodyPart;
class CGameObject;
class CJoint;
struct CContainerBodyPart;
struct CContainerSkeleton;

// The query capsule of CRagdoll::SegmentTest.
struct SRagdollQuery {
    vantor::core::vector3df start;
    vantor::core::vector3df end;
    float radius = 0.0f;
};

// A body of a ragdoll that a query touched.
struct SRagdollHit {
    CGameObject* object = nullptr;
    // Squared distance from the query's start to the point.
    float distanceSq = 0.0f;
    vantor::core::vector3df point;
    // The point in the body's own frame.
    vantor::core::vector3df localPoint;
    vantor::core::vector3df bodyCentre;
    vantor::core::vector3df bodyCentreAgain;
    float damageFactor = 1.0f;
    int32_t bodyId = 0;
};

// The physical body of a character's ragdoll: one capsule limb (CBodyPart) per body of its skeleton in the
// program-wide ragdoll settings, held together by joints (CJoint). It has no behaviour of its own: the
// character's ragdoll behaviour adds it to the world, switches it between following the animation (heavy,
// kinematic, asleep) and simulating, and pushes it; hit tests find a body by id or by a capsule query.
// Limbs and joints leave the world when destroyed or when the world goes first. Game thread only.
class CRagdoll {
public:
    // Bits of AddToWorld and RemoveFromWorld.
    enum EWorldFlags : int32_t { WORLD_BODIES = 1, WORLD_JOINTS = 2, WORLD_ALL = -1 };
    // Skeleton indices the bone tables have room for.
    static constexpr int32_t kSkeletonSlots = 5;

    // The skeleton's bone lengths (one per body, settings order) and bone offsets (one per body), measured once
    // per run by the ragdoll behaviour from the first character of that skeleton: Build and the joint set-up
    // read them. Null outside the slots.
    static std::vector<float>* BoneLengths(int32_t skeletonIndex);
    static std::vector<vantor::core::vector3df>* BoneOffsets(int32_t skeletonIndex);
    static void ClearBoneTables();

    // world: the dynamics world whose gravity the limbs take. A skeleton index that the settings or the tables
    // do not have (or no settings at all) leaves the set without a skeleton: Build makes nothing.
    CRagdoll(int32_t skeletonIndex, btDiscreteDynamicsWorld* world, CGameObject* owner);
    CRagdoll(const CRagdoll&) = delete;
    CRagdoll& operator=(const CRagdoll&) = delete;
    ~CRagdoll();

    // A limb per body of the skeleton and a joint per joint, at the origin; false, with nothing made, when the
    // owner has no scene node or the set has no skeleton.
    bool Build();
    // The limb's index.
    int32_t AddBody(int32_t id, float mass, float radius, float height, float damageFactor, float mpDamageFactor);
    // Nothing when either body is missing or the kind is unknown.
    void AddJoint(int32_t jointId, int32_t kind, int32_t firstBodyId, int32_t secondBodyId,
                  const vantor::core::vector3df& limits);

    // Limbs (each with the filter it was created with) and joints by the bits.
    void AddToWorld(int32_t flags);
    void RemoveFromWorld(int32_t flags);
    bool AreBodiesInWorld() const;
    bool AreJointsInWorld() const;

    // Changes the current filter (saving the old values first when save is set) and writes it into the limbs'
    // proxies while they are in the world.
    void SetCollisionFilters(uint16_t group, uint16_t mask, bool save);
    void RestoreCollisionFilters();
    uint16_t GetGroup() const { return m_group; }
    uint16_t GetMask() const { return m_mask; }

    // On: own masses, dynamic, awake (never sleeping when asked); off: heavy, kinematic, asleep.
    void SetSimulating(bool on, bool neverSleep);
    bool IsSimulating() const { return m_simulating; }

    int32_t GetBodyCount() const { return static_cast<int32_t>(m_bodies.size()); }
    CBodyPart* GetBody(int32_t index) const;
    int32_t IndexOfBody(int32_t id) const;
    CBodyPart* FindBodyByBone(int32_t id) const;
    // The index of the limb with that Bullet body; -1 for another body.
    int32_t IndexOfBulletBody(const btRigidBody* body) const;
    const CContainerBodyPart* GetBodySettings(int32_t index) const;
    int32_t GetJointCount() const { return static_cast<int32_t>(m_joints.size()); }
    CJoint* GetJoint(int32_t index) const;
    float GetTotalMass() const { return m_totalMass; }
    int32_t GetSkeletonIndex() const { return m_skeletonIndex; }

    // The hit region of a body id (1 legs and hips, 2 chest and arms, 3 head), when the skeleton has a body
    // with that id; else 0.
    static int32_t GetRegionBody(int32_t bodyId, int32_t skeletonIndex);
    // The death mode of the first death entry of the damage kind; 1 without one or for a negative mode.
    static int32_t GetDeathMode(int32_t damageKind);

    // The first limb the query capsule touches, or with pickByAngle the touched limb whose centre lies
    // closest in angle to the query's direction; false when none does.
    bool SegmentTest(const SRagdollQuery& query, SRagdollHit& hit, bool pickByAngle) const;

    // None of these wakes a limb: the caller activates the set first.
    void ApplyImpulse(int32_t id, const vantor::core::vector3df& impulse, const vantor::core::vector3df& relative);
    void ApplyForce(int32_t id, const vantor::core::vector3df& force, const vantor::core::vector3df& relative);
    // Every limb gets the direction shared by its mass, the hit body 3.6 times its share; nothing for id 0.
    void ApplyImpulseByMass(const vantor::core::vector3df& direction, int32_t hitBodyId,
                            const vantor::core::vector3df& relative);
    // The centre limb gets the impulse scaled by its mass (the horizontal part halved); the others inside the
    // radius get less the further they lie from it.
    void ApplyImpulseAround(const vantor::core::vector3df& impulse, float radius, int32_t centreIndex, bool activate,
                            bool neverSleep);
    void SetLinearVelocity(const vantor::core::vector3df& velocity);
    void StopBodies();
    // Every body sleeps (Bullet put its island to rest); false for a set without bodies.
    bool IsAtRest() const;
    void SetDamping(float linear, float angular);
    void SetDeactivationTime(float seconds);
    void SetSleepingThresholds(float linear, float angular);
    void Translate(const vantor::core::vector3df& offset);
    // Every limb in the world gets a broadphase box around where it stands now.
    void RefreshBroadphaseBoxes();
    // Copies every limb's world position into its stored position.
    void Update();

    // One rotation per limb (settings order) sets every joint from the pose; another count sets the default
    // limits by body id.
    void SetupJoints(const std::vector<vantor::core::quaternion>& rotations);
    // The joint of a child limb: pivots from the bone tables, frame A turned so that the present pose is the
    // joint's zero pose. Nothing for a root or when the parent or the joint is missing.
    void SetJointFromPose(int32_t bodyId, const vantor::core::vector3df& limits);
    void SetJointFromRotation(int32_t bodyId, const vantor::core::quaternion& rotation,
                              const vantor::core::vector3df& limits);

    // Euler angles (about x, y, z) of a rotation matrix for the joints' Z-Y-X frames; m is row-major.
    static vantor::core::vector3df EulerZYXOf(const float m[3][3]);

private:
    // The joint that holds the limb to its parent, with the limb's settings; null when it has none.
    CJoint* ChildJoint(int32_t bodyId, const CContainerBodyPart** settings) const;
    float BoneLength(int32_t index) const;

    int32_t m_skeletonIndex;
    const CContainerSkeleton* m_skeleton = nullptr;
    btDiscreteDynamicsWorld* m_world;
    CGameObject* m_owner;
    std::vector<std::unique_ptr<CBodyPart>> m_bodies;
    std::vector<std::unique_ptr<CJoint>> m_joints;
    std::unordered_map<const btRigidBody*, int32_t> m_bodyMap;
    float m_totalMass = 0.0f;
    uint16_t m_group = 0;
    uint16_t m_mask = 0;
    uint16_t m_savedGroup = 0;
    uint16_t m_savedMask = 0;
    bool m_simulating = false;
};

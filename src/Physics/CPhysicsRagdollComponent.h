#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Physics/CRagdoll.h"

#include <LinearMath/btTransform.h>

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class CAnimationComponent;
class CBodyPart;
class CComponentPhysicsRagdoll;
class CHealthComponent;
struct SViewVolume;
struct TDamageInfo;

// The last two places of one ragdoll body while it follows the animation: the start velocity of a fall.
struct SBoneHistory {
    struct SBoneHistoryValue {
        // Seconds the frame took.
        float frameTime = 0.0f;
        vantor::core::vector3df position;
    };
    int32_t index = 0;
    int32_t size = 2;
    std::vector<SBoneHistoryValue> values = std::vector<SBoneHistoryValue>(2);
};

// The nearest ragdoll body to a point.
struct SRagdollNearestBody {
    int32_t found = 0;
    float distanceSq = 0.0f;
    float radius = 0.0f;
    vantor::core::vector3df position;
    float damageFactor = 1.0f;
    int32_t bodyId = 0;
};

// The behaviour of component type id 142: a character's physical ragdoll. While the character lives the body
// set's limbs follow the animated bones as heavy kinematic bodies (the character's precise hit shapes); on death,
// a knock-down or the repel power they are simulated and the skeleton follows them, and a knocked-down character
// gets up again. Game thread only, but RequestKnockDown and HoldsNoObject, which the physics step's collision
// filter calls (the game thread leaves the fields they touch alone while a step is pending).
class CPhysicsRagdollComponent : public IComponent, public IEventRecv {
public:
    static constexpr int32_t kTypeId = 142;

    enum EState : int32_t {
        STATE_RESET = 0,
        STATE_ALIVE = 1,
        STATE_LYING = 2,
        STATE_ENDING_DEATH = 3,
        STATE_REPELLED = 4,
        STATE_KNOCKED_DOWN = 5,
        STATE_GETTING_UP = 6,
        STATE_GOT_UP = 7,
        STATE_SETTLING = 8,
        STATE_SETTLED = 9,
    };
    enum EWorldState : int32_t { WORLD_NOT_BUILT = 0, WORLD_FOLLOWING = 1, WORLD_SIMULATING = 2 };

    // Messages to the listeners: the simulation starts, the character got up, it was knocked down.
    static constexpr int kMessageStarted = 31;
    static constexpr int kMessageGotUp = 32;
    static constexpr int kMessageKnockedDown = 33;
    // Received: the owner moved by the offset of the parameter.
    static constexpr int kMessageMoved = 35;
    // How long the owner's zone stays active after a start.
    static constexpr int32_t kZoneHoldMs = 30000;
    // Limbs and joints collide as actors with everything but the hit shapes' group (0x800).
    static constexpr uint16_t kGroup = 64;
    static constexpr uint16_t kMask = static_cast<uint16_t>(-2049);
    // A flying object pushes at least this hard (squared) to knock a character down.
    static constexpr float kKnockDownImpulseSq = 2.0f;
    // The quarter turn about z between a bone and its limb, whose capsule stands along y.
    static const vantor::core::quaternion kQ90;

    explicit CPhysicsRagdollComponent(CGameObject* owner);
    ~CPhysicsRagdollComponent() override;

    // The data, then the body set (collision group and mask above) and one bone history per body.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    bool HasNoSaveState() const override { return false; }
    // Event 11 forgets the picked body; event 61 is the repel power.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    void AddListener(IComponent* component) { m_listeners.Add(component); }
    void RemoveListener(IComponent* component) { m_listeners.Remove(component); }
    // Records the switch; with apply also (un)registers with the owner's health component.
    void SetDeathListening(bool on, bool apply);
    // Draws the lie time into the timer and lies (state 2).
    void StartLieTimer();
    // The lie time drawn as StartLieTimer draws it.
    float DrawLieTime() const;
    // The data's lie time scaled by the device's simulation quality, without the random part.
    float NominalLieTime() const;
    void SetForcedDeathMode(int32_t mode) { m_forcedDeathMode = mode; }

    // --- Pose transfer ------------------------------------------------------------------------------------
    void SetBoneNodes(bool collect, bool mark);
    void SetupJointsFromClip();
    void StartFromHistory();
    void StartFromHistoryAlways();
    void ApplyPresetImpulses();
    void StartWithPresetImpulses();
    void StartWithImpulse(const vantor::core::vector3df& impulse);
    void StartKnockDown();
    void StartExplosion(const vantor::core::vector3df& direction);
    void StartHeadOrBodyHit(const TDamageInfo& damage, float scale);
    void StartShotHit(const TDamageInfo& damage, float scale, bool spin, bool tilt, float angleDegrees);
    void StopSimulation();
    // Updates the node alone, then every child that is not another ragdoll bone.
    void UpdateSubtreeSkippingBones(vantor::scene::ISceneNode* node);

    // --- Hit queries and reactions ---------------------------------------------------------------------
    CBodyPart* FindNearestBody(const vantor::core::vector3df& point, float& distanceSq) const;
    // The nearest body's id (0 without bodies, the record untouched).
    int32_t NearestBodyHit(const vantor::core::vector3df& point, SRagdollNearestBody& out) const;
    void CollectTouchedBodies(const SRagdollQuery& query, std::vector<CBodyPart*>& out) const;
    bool FindVisibleBodyPoint(const SViewVolume& view, vantor::core::vector3df& out) const;
    bool HitTest(const SRagdollQuery& query, SRagdollHit& hit, bool score);
    void Repel(const vantor::core::vector3df& playerPosition, const CGameObject* player);
    void RequestKnockDown(const vantor::core::vector3df& point, const vantor::core::vector3df& impulse);
    bool HoldsNoObject() const;
    void AddHeldObject(CGameObject* object);
    void RemoveHeldObject(CGameObject* object);
    // Whether the collider is one of this character's limbs and the object is on its held list: what the
    // character holds or throws passes through its own limbs. Read by the collision filter during the step.
    bool IgnoresCollision(const CGameObject& object, const btCollisionObject* collider) const;

    // --- State -------------------------------------------------------------------------------------------
    CRagdoll* GetRagdoll() const { return m_ragdoll.get(); }
    int32_t GetState() const { return m_state; }
    int32_t GetWorldState() const { return m_worldState; }
    float GetTimer() const { return m_timer; }
    int32_t GetPickedBody() const { return m_pickedBody; }
    bool IsKnockDownRequested() const { return m_knockDownRequested; }
    const vantor::core::vector3df& GetImpulse() const { return m_impulse; }
    const std::vector<SBoneHistory>& GetBoneHistory() const { return m_boneHistory; }
    // The bone node of the body with the id; null when none.
    vantor::Ptr<vantor::scene::ISceneNode> GetBodyNode(int32_t bodyId) const;
    const CComponentPhysicsRagdoll* GetRagdollData() const;

private:
    CHealthComponent* GetHealth() const;
    CAnimationComponent* GetAnimation() const;
    void Tell(int message);
    void OnDeath(const TDamageInfo& damage);
    void ShotPush(const TDamageInfo& damage);
    // The shot's direction: the record's, else from the shooter to the owner; normalised.
    vantor::core::vector3df ShotDirection(const TDamageInfo& damage) const;
    float ClampedHitImpulse(float damage) const;
    void UpdateState(int elapsedMs);
    void UpdateRepel(int elapsedMs);
    void UpdateGettingUp();
    void UpdateWorld(int elapsedMs);
    void Build();
    void MeasureBoneTables();
    void FollowAnimation(int elapsedMs);
    void DriveSkeleton();
    // Says once per fall that every body has come to rest.
    void NoticeRest();
    void CommonStart();
    void ZoneHoldAndJoints();
    void StartFromHistory(bool always);
    void HandSkeletonOver();
    void PinJointsAtBones();
    // Half the first limb's last step over its frame time; zero for a frame of no time.
    vantor::core::vector3df HistoryVelocity() const;
    // The data's pose clip in the owner's animation, -1 when none.
    int PoseClip() const;
    // The rotation of a bone at the pose clip's start; false without the clip or the track.
    bool PoseClipRotation(int clip, vantor::scene::ISceneNode* node, vantor::core::quaternion& out) const;

    std::unique_ptr<CRagdoll> m_ragdoll;
    int32_t m_state = STATE_ALIVE;
    int32_t m_worldState = WORLD_NOT_BUILT;
    float m_timer = 0.0f;
    bool m_knockDownRequested = false;
    vantor::core::vector3df m_knockDownPoint;
    vantor::core::vector3df m_knockDownImpulse;
    float m_repelDelay = 0.0f;
    vantor::core::vector3df m_impulse;
    bool m_repelDamagePending = false;
    CListenerSet m_listeners;
    int32_t m_zoneHoldMs = 0;
    int32_t m_forcedDeathMode = -1;
    // Objects this character holds, by handle: one that goes back to its pool counts as none.
    std::vector<ObjectHandle> m_heldObjects;
    vantor::Ptr<vantor::scene::ISceneNode> m_skeletonRoot;
    vantor::core::quaternion m_rootOffset;
    // The skeleton root's place in the first bone's frame, taken at the build.
    btTransform m_rootFromFirstBone = btTransform::getIdentity();
    vantor::core::matrix4 m_rootMatrix;
    bool m_rootMatrixSet = false;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_boneNodes;
    std::vector<vantor::core::quaternion> m_boneRotations;
    // The pose clip's rotation of each limb when the joints are set up, kept so a start takes no memory.
    std::vector<vantor::core::quaternion> m_poseRotations;
    bool m_deathListening = true;
    int32_t m_pickedBody = -1;
    std::vector<SBoneHistory> m_boneHistory;
    bool m_repelRegistered = false;
    bool m_stickRegistered = false;
    // The rest of the current fall has been told.
    bool m_restTold = false;
};

#pragma once

#include "AI/TMovementOrder.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class AirNavigationComponent;
class CActorWeaponComponent;
class CComponentActor;
class CComponentActor_Config;
class CEffectsComponent;
class CMachineGunAIComponent;
class CPatrolPointObject;
class CRigidBody;
class CStatesSetComponent;
class CWayPointObject;
class IProceduralSkeleton;
struct SScriptCommand;
struct TDamageInfo;

// The behaviour of component type id 80: a scripted actor (the flying enemies of the campaign). It has no
// decisions of its own: level scripts drive it through the actor script functions and commands. It keeps
// one target, fires its actor weapons, hits in melee, posts explosions and spawns pooled objects when its
// states reach their track events, registers as an active enemy, takes attack slots, and dies in up to
// four steps: a falling or short death state, a fall body that drops it to the ground, a landing state
// and the health component's death.
//
// Every object it keeps past a call (target, spawned object, machine gun, defense object, weapon objects
// of its own aside) is a handle; the weapon objects, the rig and the fall body are its own.
class CActorComponent : public IComponent {
public:
    enum EDeathState : int32_t { DEATH_ALIVE = 0, DEATH_FALLING = 1, DEATH_LANDING = 2, DEATH_DYING = 3, DEATH_DEAD = 4 };
    enum EMode : int32_t { MODE_FREE = 0, MODE_MOUNTED = 3 };

    // Track events of the state set (message 9).
    static constexpr int32_t kEventFire = 1;
    static constexpr int32_t kEventMelee = 14;
    static constexpr int32_t kEventHeavyMelee = 15;
    static constexpr int32_t kEventExplode = 17;
    static constexpr int32_t kEventSpawn = 19;
    static constexpr int32_t kEventShake = 46;
    static constexpr int32_t kEventKeepTargetInSight = 53;
    static constexpr int32_t kEventFall = 54;
    static constexpr int32_t kEventSpawnStart = 56;
    // Messages from the health component, the motion, the owner and other objects.
    static constexpr int kMessageMoved = 3;
    static constexpr int kMessageMovedToo = 4;
    static constexpr int kMessageNavigationStopped = 5;
    static constexpr int kMessageHitByOwnKind = 19;
    static constexpr int kMessageActivated = 24;
    static constexpr int kMessageDeactivated = 25;
    // Index attributes of states the queries test.
    static constexpr int32_t kAttackingStateId = 12;
    static constexpr int32_t kAttackStateIdA = 3;
    static constexpr int32_t kAttackStateIdB = 14;
    // Melee reach per unit of the owner's y scale.
    static constexpr float kMeleeReach = 320.0f;
    static constexpr int32_t kMeleeKind = 5;
    static constexpr int32_t kHeavyMeleeKind = 6;
    // Aim heights as parts of the target's collision height.
    static constexpr float kLowAim = 0.6f;
    static constexpr float kHighAim = 0.95f;
    // The fall body and the death drops.
    static constexpr float kFallRadius = 1.3f;
    static constexpr float kFallBodyMass = 10.0f;
    static constexpr float kFallBodyFriction = 0.8f;
    static constexpr uint16_t kFallBodyGroup = 64;
    static constexpr float kLandingMargin = 0.1f;
    static constexpr float kDeathRayLength = 200.0f;
    static constexpr float kShortDrop = 2.0f;
    static constexpr float kHighDrop = 15.0f;
    // Ray filters: every group but 3, 8 and 15 (line of fire); but 3, 4, 6, 7, 8 and 15 (death drop).
    static constexpr uint16_t kRayGroup = 1;
    static constexpr int32_t kLineOfFireMask = -33033;
    static constexpr int32_t kDeathDropMask = -33241;
    static constexpr uint16_t kLandingMask = 6;

    explicit CActorComponent(CGameObject* owner);
    ~CActorComponent() override;

    // --- IComponent ------------------------------------------------------------------------------------

    // With a stream the actor reads and owns its data; else it keeps the template's. The pools of its
    // pooled and spawned templates gain a user and the rig of its kind is made.
    void CreateData(CDataStream* stream) override;
    // The per-object record (type 81) with the patrol point id; the actor owns it.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_ACTOR; }
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // One byte: 1 when the owner is dead. A dead actor loads hidden in its final death state.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    // --- Targets ---------------------------------------------------------------------------------------

    // Takes the target; the first time it is the local player one of the spotted sounds plays.
    void SetTarget(CGameObject* target);
    CGameObject* GetTarget() const { return m_target.Get(); }
    void LockCurrentTarget(bool lock) { m_targetLock = lock; }
    bool IsTargetLocked() const { return m_targetLock; }
    bool IsFacingTarget(const CGameObject* object, float angleDegrees) const;
    void KeepTargetInSight(bool keep) { m_keepTargetInSight = keep; }
    bool IsKeepingTargetInSight() const { return m_keepTargetInSight; }
    // The actors' draws (spotted sounds, patrol links) come from a stream of their own, apart from the
    // game's generator; tests seed it.
    static void SeedRandomStream(uint32_t seed);
    static int DrawRandom();

    // --- Attacks ---------------------------------------------------------------------------------------

    bool IsAttacking() const;
    bool CanAttack(float angleDegrees) const;
    void DoAttack(const char* stateName, int layer, bool sweep, int sweepMs, bool stopRig);
    void CancelAttack(int layer);
    bool GetAttackTicket();
    void ReleaseAttackTicket();
    // One shot of the weapon at the index at the current target.
    void FireWeapon(int index);
    void MeleeHit(bool heavy);
    // The target is not hidden from the eye at from by anything nearer than the aim point.
    bool HasLineOfFire(CGameObject* target, const vantor::core::vector3df& from, bool lowEye, bool highAim);
    float GetEyeHeight() const;
    int32_t GetAttackRow() const { return m_attackRow; }
    int32_t GetIdleAttackRow() const { return m_idleAttackRow; }
    int32_t GetSweepTimeLeft() const { return m_sweepTimeLeft; }
    bool IsLineOfFireHigh() const { return m_lineOfFireHigh; }
    void SetLineOfFireHigh(bool high) { m_lineOfFireHigh = high; }

    // --- Places ----------------------------------------------------------------------------------------

    void SetPatrolArea(const vantor::core::vector3df& halfExtents);
    vantor::core::vector3df GetPatrolRandomPoint() const;
    bool MoveInPosition(const vantor::core::vector3df& point, int flags);
    float GetPreferredRange() const;
    bool GetPositionAroundTarget(CGameObject* target, vantor::core::vector3df& out) const;
    CPatrolPointObject* GetPatrolPoint() const { return m_patrolPoint; }
    bool GetStartSpawn() const { return m_startSpawn; }
    void SetStartSpawn(bool on) { m_startSpawn = on; }

    // --- Movement orders -------------------------------------------------------------------------------

    // The order replaces the current one.
    void PushMovementOrder(const TMovementOrder& order);
    // Leaves an order of type 0 and a stopped navigation.
    void CancelAllMovementOrders();
    bool HasPendingMovementOrder() const { return m_order.GetType() != 0; }
    bool HasMovementOrder(int type) const { return m_order.GetType() == type; }
    bool IsExecutingMovementOrder(int type) const;
    const TMovementOrder& GetMovementOrder() const { return m_order; }
    // The evade state's end point is in the navigation space, free and not behind geometry.
    bool CanEvade(const char* stateName) const;
    int32_t GetReservedPosition() const { return m_reservedPosition; }
    int32_t GetOrderPhase() const { return m_orderPhase; }

    // --- Objects, death and state ------------------------------------------------------------------

    void SpawnPooledObject();
    void MountMachineGun();
    void StartDeath();
    void UpdateDeath();
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    int32_t GetDeathState() const { return m_deathState; }
    bool IsFallStarted() const { return m_fallStarted; }
    CGameObject* GetSpawnedObject() const { return m_spawnedObject.Get(); }
    CGameObject* GetMachineGunObject() const { return m_machineGunObject.Get(); }
    CGameObject* GetDefenseObject() const { return m_defenseObject.Get(); }
    size_t GetCoverPointCount() const { return m_coverPoints.size(); }
    size_t GetWeaponCount() const { return m_weapons.size(); }
    CActorWeaponComponent* GetWeapon(size_t index) const;
    CRigidBody* GetFallBody() const { return m_fallBody.get(); }
    IProceduralSkeleton* GetRig() const { return m_rig.get(); }
    const CComponentActor* GetActorData() const;
    int32_t GetStoppedTimeMs() const { return m_stoppedTime; }

private:
    // One weapon of the actor: its object (the actor's own) and that object's actor weapon.
    struct TActorWeapons {
        std::unique_ptr<CGameObject> object;
        CActorWeaponComponent* weapon = nullptr;
    };

    void ResetActorState();
    // --- Movement orders (CActorComponentMovement.cpp) ---
    void ChangeMovementOrder(const TMovementOrder& previous, const TMovementOrder& next);
    void UpdateMovement(int elapsedMs);
    void ExecuteMovementOrder(int elapsedMs);
    void MoveInTargetRangeStep();
    void ChooseLineOfFireStep();
    // Takes the first free candidate with a line of fire (low first, then high) and plans to it; false
    // when none qualifies. Index 0 skips the space test.
    bool TakeFiringPosition(CGameObject* target, const vantor::core::vector3df& candidate, bool spaceTest);
    void MoveAroundTargetStep();
    bool PlanAroundTarget();
    void MoveInDiveAttackPosStep();
    void MoveInWayPointStep();
    void MoveToObjectStep();
    void EvadeStep();
    void StartDive();
    void DiveAttackStep();
    void PatrolStep();
    // Releases the position held, then reserves the point.
    void ReservePoint(const vantor::core::vector3df& point);
    void ReleaseReservation();
    // The order's range above 0.01, else the data's preferred range.
    float OrderRange() const;
    bool IsFree(const vantor::core::vector3df& point) const;
    bool InSpace(const vantor::core::vector3df& point) const;
    // Where the evade state's root motion ends; false without the state.
    bool EvadeEndPoint(int row, vantor::core::vector3df& out) const;
    void SetRigActive(bool active);
    void FinishAndEnd();
    void RebuildWeapons();
    void OnTrackEvent(int32_t id, int32_t value);
    void OnHit(TDamageInfo* damage);
    void OnScriptCommand(const SScriptCommand& command);
    void PostExplosion();
    void ShakeCamera(int32_t value);
    void StartSpawnHook();
    void StartFall();
    void MoveWithFallBody();
    // The state set's layer switches to the row (flags 0, variant -1) when it has one.
    void SwitchLayer(int layer, int row);
    void StopEffects();
    void PlaySpottedSound();
    // The first body of the owner's targetable behaviour's scene node, or null.
    vantor::scene::ISceneNode* FirstBodyNode() const;
    CGameObject* FindLevelObject(int32_t id) const;

    int32_t m_attackRow = -1;
    int32_t m_idleAttackRow = -1;
    int32_t m_deathStartRow = -1;
    int32_t m_deathLandingRow = -1;
    bool m_sweep = false;
    int32_t m_sweepTimeLeft = 0;
    int32_t m_sweepDuration = 0;
    bool m_sweepSide = false;
    CStatesSetComponent* m_stateSet = nullptr;
    AirNavigationComponent* m_navigation = nullptr;
    CEffectsComponent* m_effects = nullptr;
    const CComponentActor* m_actorData = nullptr;
    std::unique_ptr<CComponentActor_Config> m_config;
    std::vector<TActorWeapons> m_weapons;
    vantor::Ptr<vantor::scene::ISceneNode> m_spawnNode;
    ObjectHandle m_target;
    int32_t m_deathState = DEATH_ALIVE;
    int32_t m_mode = MODE_FREE;
    ObjectHandle m_machineGunObject;
    float m_meleeCosine = 1.0f;
    CPatrolPointObject* m_patrolPoint = nullptr;
    int32_t m_orderPhase = 0;
    ObjectHandle m_defenseObject;
    // Indices into the defense object's cover points.
    std::vector<size_t> m_coverPoints;
    ObjectHandle m_spawnedObject;
    int32_t m_materialPack = -1;
    float m_hoverHeight = 0.0f;
    std::vector<int32_t> m_spottedSounds;
    bool m_targetLock = false;
    int32_t m_reservedPosition = 0;
    float m_chosenDistance = -10000.0f;
    bool m_keepTargetInSight = false;
    int32_t m_stoppedTime = 0;
    TMovementOrder m_order;
    vantor::core::vector3df m_patrolCentre;
    vantor::core::vector3df m_patrolExtents;
    bool m_lineOfFireHigh = false;
    std::unique_ptr<IProceduralSkeleton> m_rig;
    std::unique_ptr<CRigidBody> m_fallBody;
    float m_fallRadius = kFallRadius;
    bool m_fallStarted = false;
    CWayPointObject* m_spawnStartWaypoint = nullptr;
    bool m_startSpawn = false;
};

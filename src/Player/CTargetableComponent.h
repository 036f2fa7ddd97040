#pragma once

#include "Events/IEventRecv.h"
#include "Math/CapsuleTests.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Sound/CSoundManager.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAIController;
class CComponentTargetable;
class GameMpManager;
class CPhysicsCollisionBody;
class CPhysicsRagdollComponent;
struct SRagdollQuery;
class CPSEffect;
struct THitRecord;

// The nearest hit body to a point, as FindNearestBody reports it.
struct TNearestBody {
    uint8_t found = 0;
    float distanceSq = 0.0f;
    float radiusSq = 0.0f;
    vantor::core::vector3df centre;
    float damageFactor = 0.0f;
    int32_t word = 0;
};

// One standing point of the melee ring around a target.
struct TMeleeSector {
    static constexpr uint32_t kReachable = 1;
    static constexpr uint32_t kTaken = 2;

    uint32_t flags = 0;
    vantor::core::vector3df position;
};

// The behaviour of component type id 141: what makes an object a target of shots, view-volume picks and
// melee attackers. It carries one physics hit body per capsule of its data, following the bones of the
// object's scene node, answers the geometric questions of the game (shots, nearest body, view volume,
// nodes touched), plays the hit and death effects and the damage sound, and keeps the ring of melee
// sectors that attackers reserve. It keeps running while its object is paralysed.
class CTargetableComponent : public IComponent, public IEventRecv {
public:
    // Collision groups of the bodies by what the owner is; every body's mask is kBodyMask.
    static constexpr uint16_t kGroupLocalPlayer = 16;
    static constexpr uint16_t kGroupRemotePlayer = 128;
    static constexpr uint16_t kGroupActor = 64;
    static constexpr uint16_t kGroupOther = 1;
    static constexpr uint16_t kBodyMask = 0x400;
    // The owner moved by the vector3df of the parameter, its node not following.
    static constexpr int kMessageMoved = 35;
    // Time after a hit effect before the next may start.
    static constexpr int kHitEffectCooldownMs = 500;
    // The ring's standing points lie this far beyond the collision radius.
    static constexpr float kMeleeSectorDistance = 3.0f;
    // The owner's ragdoll (component type 142), which the physics' ragdolls bring.
    static constexpr int32_t kRagdollTypeId = 142;
    static constexpr int32_t kLinkObjectTypeId = 23;

    explicit CTargetableComponent(CGameObject* owner);
    ~CTargetableComponent() override;

    void Init() override;
    void OnNodesChanged() override;
    // Forgets the playing effects after handing them back to their pools.
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_TARGETABLE; }
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // Nothing is saved or loaded, yet the object keeps its save slot.
    bool HasNoSaveState() const override { return false; }
    // The hit events of the owner (bullets, grenades, explosions, area hits): for an enabled, active,
    // living target each becomes damage by the team and player-damage rules, then the damage-effect
    // check runs.
    void OnEvent(const EventRecord* event, EventManager* sender) override;
    // Damages the owner by an area hit along the shot from the source and puts the area-hit effect on
    // the nodes it touched (up to the data's limit of emitters per node). 1 when it applied, else 0.
    int AreaHit(CGameObject* source, const SCapsule& shot, float damage);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // Ray picks over the zones skip objects without it.
    bool IsPickable() const { return m_pickable; }
    void SetPickable(bool pickable) { m_pickable = pickable; }
    // Aim assist and the level's picking consider the object.
    bool HasDataFlag() const { return m_dataFlag; }
    void SetDataFlag(bool flag) { m_dataFlag = flag; }
    bool IsAimAssistTarget() const { return m_dataFlag; }
    bool IsLockOnTarget() const;
    bool CanPlayerDamage() const { return m_playerCanDamage; }

    // --- Hit bodies ----------------------------------------------------------------------------------

    // While active and the owner lives: the shot capsule against every body (each widened by 0.02);
    // among the bodies it overlaps nearer to the start than a hit already in the record, the one whose
    // axis it passes closest fills the record. True when one did.
    bool HitTest(const SCapsule& shot, THitRecord& hit, int flag) const;
    // While active: the first body inside the view volume that a ray from the eye reaches unblocked
    // fills the record with its centre. True when one did.
    bool PickTest(const SViewVolume& volume, THitRecord& hit) const;
    // The body with the smallest surface distance to the point (earlier on ties); untouched without bodies.
    void FindNearestBody(const vantor::core::vector3df& point, TNearestBody& result) const;
    // The body whose centre is nearest to the point; null and the greatest float without bodies.
    const CPhysicsCollisionBody* GetNearestBodyToPoint(const vantor::core::vector3df& point, float& distanceSq) const;
    // The scene nodes of the bodies the shot touches, in body order; none while inactive or dead.
    void CollectHitNodes(const SCapsule& shot, std::vector<vantor::scene::ISceneNode*>& nodes) const;
    // Brings the owner's node tree up to date and moves every body to its node.
    void UpdateBodies();
    void SetBodiesInWorld(bool inWorld);
    bool AreBodiesInWorld() const;
    // Sets the group and mask of the bodies; with save, each body keeps its previous pair first.
    void SetCollisionFilters(uint16_t group, uint16_t mask, bool save);
    void RestoreCollisionFilters();
    const std::vector<std::unique_ptr<CPhysicsCollisionBody>>& GetBodies() const { return m_bodies; }
    const CPhysicsCollisionBody* GetHeadBody() const { return m_headBody; }

    // Whether the owner has a ragdoll component, and the bone node of its body with the id (null outside its
    // bodies).
    bool HasRagdoll() const;
    vantor::Ptr<vantor::scene::ISceneNode> GetRagdollBodyNode(int32_t bodyId) const;

    // --- Effects -------------------------------------------------------------------------------------

    // The hit effect at the point, unless one started within the cooldown; the damage sound starts with
    // it when none plays.
    void StartHitEffect(const vantor::core::vector3df& point);
    void StartDeathEffect();
    int GetHitEffectCooldownMs() const { return m_hitEffectCooldownMs; }
    const CPSEffect* GetHitEffect() const { return m_hitEffect.Get(); }
    const CPSEffect* GetDeathEffect() const { return m_deathEffect.Get(); }
    int64_t GetDamageSoundHandle() const { return m_damageSoundHandle; }

    // --- Melee ring ----------------------------------------------------------------------------------

    int32_t GetMeleeSectorCount() const { return static_cast<int32_t>(m_meleeSectors.size()); }
    // Recomputes the standing points once the owner moved by 0.1 or more on an axis since the last
    // successful computation. A computation that found nothing reachable is not repeated in the frame.
    void UpdateMeleeSectors();
    bool IsMeleeSectorReachable(int32_t index);
    // The sector in the attacker's direction when usable and free, else -1.
    int32_t GetMeleeSectorFacing(const CGameObject* attacker, int32_t allowedSector);
    // The nearest usable free sector to the attacker's direction, searching to both sides; -1 when none.
    int32_t FindMeleeSector(const CGameObject* attacker, int32_t allowedSector);
    int32_t FindMeleeSectorInDirection(const vantor::core::vector3df& direction, const CGameObject* attacker,
                                       int32_t allowedSector);
    const vantor::core::vector3df& GetMeleeSectorPos(int32_t index) const;
    // The point on the ray from the owner through the sector, distance - 3 beyond the sector's position.
    vantor::core::vector3df GetMeleeSectorPoint(int32_t index, float distance) const;
    void SetMeleeSectorTaken(int32_t index, bool taken);
    // Whether the sector may still serve the attacker (melee AIs ask before keeping one they hold).
    bool IsMeleeSectorUsable(int32_t index, const CGameObject* attacker, int32_t allowedSector) const;
    // The sector index of a unit ground direction from the owner (the attacker's own side).
    int32_t GetMeleeSectorIndex(const vantor::core::vector3df& direction) const;

private:
    // Each handles one event; false when the handling stops without the damage-effect check.
    bool OnBulletHit(const struct EvBulletHitObject& bullet);
    void OnGrenadeTravel(const struct EvGrenadeTravel& travel);
    bool OnExplosion(const struct EvGrenadeExplode& explosion);
    // The session's side of hits (CTargetableComponentSession.cpp). The host's team rules make a shooter's bullet
    // friendly: in a team mode or co-op (7) with friendly fire off, a shot between participants of one team (any
    // two in co-op); with friendly fire on in the last-standing mode (2), between team mates.
    bool IsFriendlyOnSessionHost(GameMpManager& session, const CGameObject* shooter) const;
    // A friendly bullet in co-op shows where it hit and does no harm.
    void ShowHarmlessHit(const SCapsule& shot, int32_t damageKind);
    // Explosions in a session: the host alone applies them, by its team rules, fades and player values sent to
    // the participant's device, vehicles and mechs measured from their bodies' surface, and a hit on a vehicle's
    // seated model given to the rider.
    bool OnSessionExplosion(const struct EvGrenadeExplode& explosion, GameMpManager& session);
    // Starts the damage effect once health is at or below the data's percentage, unless one runs.
    void CheckDamageEffect();
    const CComponentTargetable* GetTargetableData() const;
    uint16_t ChooseGroup() const;
    void BuildBodies(const CComponentTargetable& data);
    void ResolveResources();
    void HandleCommand(const void* parameter);
    // Gives a playing effect back to its pool and forgets it; an effect its pool took back meanwhile is only
    // forgotten.
    void ReleaseEffect(EffectHandle& effect);
    // The handle of an effect taken from a pool; none for null.
    static EffectHandle HandleOf(const CPSEffect* effect);
    bool HasNavigationData() const;
    CPhysicsRagdollComponent* GetEnabledRagdoll() const;
    CPhysicsRagdollComponent* RagdollComponent() const;
    // The shot as the ragdoll tests it: its end moved kRagdollShotExtension further along it.
    static SRagdollQuery RagdollShot(const SCapsule& shot);

    std::vector<std::unique_ptr<CPhysicsCollisionBody>> m_bodies;
    CPhysicsCollisionBody* m_headBody = nullptr;
    bool m_bodiesCreated = false;
    bool m_registered = false;
    bool m_active = false;
    bool m_pickable = true;
    bool m_dataFlag = false;
    bool m_playerCanDamage = false;
    bool m_deathEffectEnabled = true;
    int32_t m_hitEffectPool = -1;
    int32_t m_damageEffectPool = -1;
    int32_t m_deathEffectPool = -1;
    vantor::Ptr<vantor::scene::ISceneNode> m_effectNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_deathNode;
    int32_t m_damageSoundId = -1;
    int64_t m_damageSoundHandle = CSoundManager::kNoEmitter;
    int m_hitEffectCooldownMs = -1;
    std::vector<TMeleeSector> m_meleeSectors;
    vantor::core::vector3df m_meleeSectorsOrigin;
    bool m_meleeRingComputed = false;
    // The frame counter of a ring update that found nothing reachable; -1 for none.
    int64_t m_meleeFailedFrame = -1;
    int64_t m_frame = 0;
    // Pooled effects kept across frames by handle: the level's pools take every effect back at a restart.
    EffectHandle m_damageEffect;
    EffectHandle m_hitEffect;
    EffectHandle m_deathEffect;
    // The nodes an area hit touched, kept to reuse its storage.
    std::vector<vantor::scene::ISceneNode*> m_hitNodes;
};

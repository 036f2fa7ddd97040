#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Objects/SScriptCommand.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAwarenessComponent;
class CZone;
class CComponentAlienCommanderAI;
class CComponentAlienCommanderAI_Config;
class CHealthComponent;
class CPlayerCaughtComponent;
class CStatesSetComponent;
class CTentacleAIComponent;
class CThrowMotionComponent;
class GroundNavigationComponent;

// The behaviour of component type id 33: the alien commander boss. It runs to and around its target, strikes or
// grabs the player in melee, lifts objects with a tentacle and throws them, fires bolts and a fire trail that
// spawns another object, jumps between jump points, and cloaks behind an air-distortion effect that reads the
// screen copy. Its timing comes from the state table of its state set (layer 0): the track events of its
// states fire the attacks (message 9), the ends of its states drive the decisions (message 17). Level scripts
// queue commands for it (message 18: "run", "jump", "cloack", "decloack", "disable"), run one at a time between
// its attacks.
//
// Everything it keeps past a call is a handle: the thrown object, the tentacle, the grabbed player, the spawned
// object, the fire trail and the jump point. Without health, ground navigation, awareness or state set, or
// without its scene node, it stays inert (one log line). Game thread only.
class CAlienCommanderAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 33;
    // The pooled objects it uses: the tentacle, the bolt and the fire trail.
    static constexpr int32_t kTentacleTemplate = 20;
    static constexpr int32_t kBoltTemplate = 23;
    static constexpr int32_t kFireTrailTemplate = 4107;
    // The scene database of the invisibility materials, and their names.
    static constexpr const char* kEffectFile = "alien_commander_inv_effect.bdae";
    static constexpr const char* kDistortionMaterial = "AirDistorsionFx";
    static constexpr const char* kBlendMaterial = "AirDistorsionBlendFx";
    // Its paths may take jump links (cell link type 1), and it walks by its clips' root motion along them.
    static constexpr uint32_t kJumpLinkMask = 0x2;
    static constexpr int32_t kNavigationMoveMode = 1;
    // The block time the held player's caught component gets when he resisted.
    static constexpr int32_t kBlockSignalMs = 300;

    enum ECloak : int32_t {
        CLOAK_VISIBLE = 0,
        CLOAK_INVISIBLE = 1,
        CLOAK_FADING_OUT = 2,
        CLOAK_FADING_IN = 3,
    };

    // The states of layer 0 it looks up by name, in their order.
    enum EState : int32_t {
        ST_IDLE,
        ST_SEARCH_PLAYER,
        ST_STRAFE_LEFT,
        ST_STRAFE_RIGHT,
        ST_RUN,
        ST_FOLLOW_PLAYER,
        ST_START_MELEE,
        ST_ATTACK_MELEE,
        ST_ATTACK_MELEE_TO_IDLE,
        ST_HOLD_MC,
        ST_MELEE_BLOCKED,
        ST_THROW_START,
        ST_THROW_MOVE_OBJ,
        ST_THROW_OBJ,
        ST_THROW_END,
        ST_START_FIRE_TRAIL,
        ST_IDLE_FIRE_TRAIL,
        ST_REPEL,
        ST_REPEL_SWEEP,
        ST_HIT,
        ST_HEAD_SHOT,
        ST_HIGH_IMPACT,
        ST_DEATH,
        ST_SIMPLE_MELEE,
        ST_START_JUMP,
        ST_JUMP,
        ST_END_JUMP,
        ST_MOVE_BACK,
        ST_DECLOAK,
        ST_MELEE_HIT,
        ST_MELEE_DEATH,
        kStateCount
    };
    static const char* const kStateNames[kStateCount];

    // The game events of its state table it reacts to (message 9).
    enum EGameEvent : int32_t {
        EVENT_STRIKE_HIT = 14,
        EVENT_STRIKE_PUSH = 16,
        EVENT_KILL_SELF = 29,
        EVENT_HOLD_DAMAGE = 30,
        EVENT_SPAWN = 31,
        EVENT_SPREAD_BOLT = 32,
        EVENT_AIMED_BOLT = 33,
        EVENT_GRAB = 34,
        EVENT_TENTACLE = 35,
        EVENT_FIRE_TRAIL_ON = 38,
        EVENT_FIRE_TRAIL_OFF = 39,
        EVENT_BLOCK_SIGNAL = 40,
        EVENT_BLOCK_REQUEST = 41,
    };

    // One mesh node of the commander with its three looks: its own materials, the distortion and the blend,
    // each with the attribute maps that bind the material's renderer to the mesh's vertex streams.
    struct TInvisibleNode {
        vantor::Ptr<vantor::scene::ISceneNode> node;
        vantor::Ptr<vantor::scene::IMesh> mesh;
        std::vector<vantor::Ptr<vantor::video::CMaterial>> meshMaterials;
        std::vector<vantor::Ptr<vantor::video::CMaterial>> distortionMaterials;
        std::vector<vantor::Ptr<vantor::video::CMaterial>> blendMaterials;
        std::vector<vantor::Ptr<vantor::video::CMaterialVertexAttributeMap>> meshMaps;
        std::vector<vantor::Ptr<vantor::video::CMaterialVertexAttributeMap>> distortionMaps;
        std::vector<vantor::Ptr<vantor::video::CMaterialVertexAttributeMap>> blendMaps;
    };

    // A queued script command.
    struct TScriptCommand {
        std::string name;
        std::vector<paramData> params;
    };

    explicit CAlienCommanderAIComponent(CGameObject* owner);
    // The meshes get their own materials back.
    ~CAlienCommanderAIComponent() override;

    // --- IComponent ---------------------------------------------------------------------------------------

    // Own data or the template's; builds the invisibility looks and takes pool references on the spawn,
    // tentacle, fire-trail and bolt templates.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // One byte: whether the owner is dead.
    void SaveState(CDataStream& stream) override;
    // A dead commander is hidden in "Death"; a block without its byte (or with another value than 0 or 1) is
    // refused and the commander keeps its state.
    void LoadState(CDataStream& stream) override;
    // The configuration record (type 34); the component keeps it.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;

    // --- Decisions (CAlienCommanderAIComponentDecisions.cpp) ------------------------------------------------

    void Decide();
    // Whether a movement started.
    bool ChooseMovement();
    bool RunToRandomPoint();
    void StartFollow(bool chase);
    void UpdateFollow(int elapsedMs);
    // Runs the first queued command when no attack or jump plays; whether it ran one.
    bool ProcessScriptQueue();
    void PlayTaunt();
    // Seeds the draws of the taunt (C library order).
    static void SeedTauntDraws(uint32_t seed);

    // --- Cloak (CAlienCommanderAIComponentCloak.cpp) --------------------------------------------------------

    void StartCloak();
    void StartDecloak();
    void UpdateFade();
    // One record for every mesh node under the node that is not in the owner's attached-node list.
    void BuildInvisibleNodes(vantor::scene::ISceneNode* node, const vantor::Ptr<vantor::video::CMaterial>& distortion,
                             const vantor::Ptr<vantor::video::CMaterial>& blend);
    void ApplyVisibleMaterials();
    void ApplyBlendMaterials();
    void ApplyInvisibleMaterials();

    // --- Attacks (CAlienCommanderAIComponentAttacks.cpp) ----------------------------------------------------

    bool ChooseAttack();
    bool TryThrow();
    void UpdateThrow(int elapsedMs);
    void ThrowAtPlayer();
    bool TryRepelSweep();
    void FireSpreadBolt();
    void FireAimedBolt();
    bool TryFireTrail();

    // --- Melee (CAlienCommanderAIComponentMelee.cpp) --------------------------------------------------------

    void StartMeleeStrike();
    void StartMeleeGrab();

    // --- Jump (CAlienCommanderAIComponentJump.cpp) ----------------------------------------------------------

    bool TryJump();
    void UpdateJump(int elapsedMs);

    // --- State ----------------------------------------------------------------------------------------------

    bool IsInert() const { return m_inert; }
    int32_t GetCloakState() const { return m_cloakState; }
    int32_t GetFadeTimer() const { return m_fadeTimer; }
    int32_t GetInvisibleTime() const { return m_invisibleTime; }
    int32_t GetCloakCooldown() const { return m_cloakCooldown; }
    float GetCloakBreakThreshold() const { return m_cloakBreakThreshold; }
    float GetCloakTriggerThreshold() const { return m_cloakTriggerThreshold; }
    const std::vector<TInvisibleNode>& GetInvisibleNodes() const { return m_invisibleNodes; }
    int32_t GetStateRow(EState state) const { return m_rows[state]; }
    // Whether layer 0 plays that state.
    bool IsInState(EState state) const;
    CGameObject* GetThrownObject() const { return m_thrownObject.Get(); }
    CGameObject* GetTentacleObject() const { return m_tentacleObject.Get(); }
    CGameObject* GetGrabbedPlayer() const { return m_grabbedPlayer.Get(); }
    CGameObject* GetSpawnedObject() const { return m_spawnedObject.Get(); }
    CGameObject* GetFireTrailObject() const { return m_fireTrailObject.Get(); }
    CWayPointObject* GetJumpPoint() const { return m_jumpPoint.Get(); }
    const vantor::core::vector3df& GetJumpVelocity() const { return m_jumpVelocity; }
    const vantor::core::vector3df& GetJumpVerticalVelocity() const { return m_jumpVerticalVelocity; }
    float GetFlightTime() const { return m_flightTime; }
    int32_t GetSpawnCount() const { return m_spawnCount; }
    int32_t GetChainChance() const { return m_chainChance; }
    bool IsPlayerResisted() const { return m_playerResisted; }
    bool HasBlockRequest() const { return m_blockRequest; }
    const std::vector<TScriptCommand>& GetScriptQueue() const { return m_scriptQueue; }
    bool IsQueueDrained() const { return m_queueDrained; }
    const CComponentAlienCommanderAI* GetCommanderData() const { return m_commanderData; }
    const CComponentAlienCommanderAI_Config* GetConfig() const { return m_config; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetHandNode() const { return m_handNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraNode() const { return m_cameraNode; }

private:
    // --- Shared steps (CAlienCommanderAIComponent.cpp) ------------------------------------------------------

    // SetState on layer 0 with flags 0 and a free variant; a state the table lacks plays nothing.
    void Enter(EState state);
    void LookUpStates();
    CGameObject* GetTarget() const;
    // The hand node's absolute position, or the owner's without a hand node.
    vantor::core::vector3df GetHandPosition() const;
    void FacePoint(const vantor::core::vector3df& point);
    void FaceLastKnownPosition();
    // The attack slot on the target and the melee-attacker slot are given back when held.
    void ReleaseAttackSlot();
    void ReleaseMeleeSlot();
    bool IsMeleeState() const;
    bool IsThrowState() const;
    bool IsJumpState() const;
    void ReturnFireTrail();
    void ReleaseTentacle();
    void ReleaseGrabbedPlayer();
    // The caught component of the grabbed player while it exists.
    CPlayerCaughtComponent* GetCaughtComponent() const;
    void StopSoundFaded(int32_t soundId, int64_t& emitter);

    // --- Messages (CAlienCommanderAIComponentMessages.cpp) --------------------------------------------------

    void OnDeadMessage(int message);
    void OnHit();
    void OnStateEnded();
    void OnGameEvent(int32_t id);
    void OnLinkReached(const void* parameter);

    // --- Steps of the attacks, the melee and the jump -----------------------------------------------------

    // Opens the effect database and builds the records of the owner's scene node, once per node.
    void BuildInvisibility();
    void UpdateCloak(int elapsedMs);
    void StartTentacle();
    void SpawnAtHand();
    void PlaceFireTrail();
    void FireBolt(const vantor::core::vector3df& from, const vantor::core::vector3df& to);
    vantor::core::vector3df GetBoltAimPoint() const;
    void StrikeHit();
    void PushPlayer();
    void StepBack();
    void GrabPlayer();
    void DamageGrabbedPlayer();
    void KillSelf();
    void TakeOff();
    // The waypoint's zone; the commander's own for a waypoint that names none.
    CZone* ZoneOf(const CWayPointObject& waypoint) const;
    // Releases the current jump point in the owner's zone and takes the waypoint as the next one.
    void SetJumpPoint(CWayPointObject* waypoint);

    const CComponentAlienCommanderAI* m_commanderData = nullptr;
    // The object's configuration, or the defaults when it carries none.
    const CComponentAlienCommanderAI_Config* m_config = nullptr;
    std::unique_ptr<IComponentData> m_ownedConfig;
    ObjectHandle m_thrownObject;
    vantor::Ptr<vantor::scene::ISceneNode> m_handNode;
    int32_t m_followTimer = 0;
    bool m_chaseForMelee = false;
    ObjectHandle m_tentacleObject;
    bool m_deciding = false;
    std::vector<TInvisibleNode> m_invisibleNodes;
    // The scene node the records were built for.
    vantor::Ptr<vantor::scene::ISceneNode> m_effectRoot;
    int32_t m_cloakState = CLOAK_VISIBLE;
    int32_t m_fadeTimer = 0;
    ObjectHandle m_grabbedPlayer;
    bool m_playerResisted = false;
    bool m_blockRequest = false;
    float m_cloakBreakThreshold = 0.0f;
    float m_cloakTriggerThreshold = 0.0f;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraNode;
    bool m_attackAlternation = false;
    int32_t m_chainChance = 0;
    WaypointHandle m_jumpPoint;
    int32_t m_jumpTimer = 0;
    vantor::core::vector3df m_jumpVelocity;
    vantor::core::vector3df m_jumpVerticalVelocity;
    float m_flightTime = 0.0f;
    vantor::core::vector3df m_jumpStart;
    vantor::core::vector3df m_landingPoint;
    ObjectHandle m_spawnedObject;
    ObjectHandle m_fireTrailObject;
    int32_t m_spawnCount = 0;
    std::vector<TScriptCommand> m_scriptQueue;
    bool m_queueDrained = false;
    int32_t m_invisibleTime = 0;
    CStatesSetComponent* m_states = nullptr;
    std::vector<int32_t> m_tauntSounds;
    int32_t m_tentacleLoopSound = 0;
    int32_t m_throwSound = 0;
    int64_t m_tentacleLoopEmitter = -1;
    int64_t m_throwEmitter = -1;
    int32_t m_cloakCooldown = 0;
    std::array<int32_t, kStateCount> m_rows{};
    // Set by Init when a component or the scene node it needs is missing.
    bool m_inert = true;
    CHealthComponent* m_health = nullptr;
    CAwarenessComponent* m_awareness = nullptr;
    GroundNavigationComponent* m_navigation = nullptr;
};

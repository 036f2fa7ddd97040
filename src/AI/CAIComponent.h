#pragma once

#include "AI/CRandomChoiceTable.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentAI_Config.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CAiRegionObject;
class CAttackBehaviours;
class CComponentAI;
struct CContainerName;
class CPatrolPointObject;
struct SScriptCommand;
struct TDamageInfo;
class CCoverPoint;
class CNPCComponent;
class CZone;

// The behaviour of component type id 78: the soldier's mind above its body. So far it carries out the orders
// that level and state-machine scripts queue (move, jump, turn, act, throw, crouch, teleport), each with a
// command id of the script's choosing: at most 16 wait, a seventeenth is dropped. An order starts when the
// NPC is free, is handed to the NPC's action queue, and ends when the NPC is done with it; its end is posted
// as EvNpcCmdFinished. Every object and waypoint an order names is a handle.
class CAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 78;
    static constexpr size_t kQueueSize = 16;
    // The order kinds.
    enum EKind : int32_t {
        KIND_TAKE_COVER = 1,
        // The AI's own move to a firing position.
        KIND_FIRING_POSITION = 2,
        KIND_MACHINE_GUN = 3,
        KIND_MOVE_TO_OBJECT = 4,
        KIND_MOVE_TO_WAYPOINT = 5,
        KIND_MOVE_TARGETED_TO_WAYPOINT = 6,
        KIND_DO_ACTION = 7,
        KIND_THROW_OBJECT = 8,
        KIND_JUMP_TO_WAYPOINT = 9,
        KIND_CROUCH = 10,
        KIND_TURN_TO_WAYPOINT = 11,
        KIND_TELEPORT_TO_WAYPOINT = 12,
        KIND_TELEPORT_TO_TARGET = 13,
    };

    // One order and its operands (the kind says which it uses).
    struct SCommand {
        int32_t kind = 0;
        // The script's command id (0 to 65535), -1 for the AI's own orders.
        int32_t id = -1;
        // The target, align or thrown object.
        ObjectHandle object;
        // The throw's target.
        ObjectHandle other;
        WaypointHandle waypoint;
        vantor::Ptr<vantor::scene::ISceneNode> node;
        // The machine gun's standing point and its zone.
        vantor::core::vector3df point;
        CZone* zone = nullptr;
        // A row of the NPC's state set, -1 for none.
        int32_t stateRow = -1;
        // The cover point's index on the cover object (take cover).
        int32_t coverIndex = -1;
        bool flag = false;
    };

    // The script switch that sends the soldier to a machine gun (message 18; its argument is the gun's id).
    static constexpr const char* kUseMachineGun = "use_machinegun";

    // The AI listens to its object's messages (script switches come as message 18).
    explicit CAIComponent(CGameObject* owner);
    ~CAIComponent() override;

    // With a stream the AI reads and owns its data; else it keeps the template's. The template's attack
    // chooser and scripted attack behaviours are then registered with the AI director, once per template.
    void CreateData(CDataStream* stream) override;
    // Starts, ends and hands over the queued orders.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Script switches (message 18); so far "use_machinegun".
    void OnMessage(int message, void* parameter) override;

    // Appends the order; false (and nothing queued) when 16 were queued since the queue last ran empty.
    bool QueueCommand(const SCommand& command);
    // Empties the queue, freeing the machine guns of waiting gun orders; with force, or while the NPC runs to a
    // waypoint, the order being carried out is dropped with the NPC's actions.
    void CancelAllCommands(bool force);
    // The orders that wait, the next first.
    std::span<const SCommand> GetCommands() const {
        return {m_queue.data() + m_readIndex, static_cast<size_t>(m_writeIndex - m_readIndex)};
    }
    // The command id of the order being carried out; -1 while none is (or for the AI's own orders).
    int32_t GetCurrentCommandId() const { return m_current.kind != 0 ? m_currentId : -1; }
    int32_t GetCurrentKind() const { return m_current.kind; }

    const CComponentAI* GetAIData() const;

    // Aggressiveness 0 to 100; a locked value stays until unlocked.
    float GetAggressiveness() const { return m_aggressiveness; }
    void LockAggressiveness(float value);
    void UnlockAggressiveness() { m_aggressivenessLocked = false; }
    bool IsAggressivenessLocked() const { return m_aggressivenessLocked; }
    // Accuracy 0 to 1 handed to the NPC's weapons.
    float GetAccuracy() const { return m_accuracy; }

    // Enemies nearer than this count as close: cover must hide from them too.
    static constexpr float kCloseRadius = 5.0f;
    // The awareness's targets within the close radius (none without an awareness).
    void CollectCloseEnemies(std::vector<CGameObject*>& out);
    // The region the soldier keeps to ("link_region"), or null.
    CAiRegionObject* GetLinkedRegion() const { return m_linkedRegion; }
    void SetLinkedRegion(CAiRegionObject* region) { m_linkedRegion = region; }
    // "lock_in_cover": the soldier holds one cover point and only re-checks it.
    bool IsLockedInCover() const { return m_lockedInCover; }
    void SetLockedInCover(bool locked) { m_lockedInCover = locked; }
    CCoverPoint* GetLockedCoverPoint() const { return m_lockedCover; }
    void SetLockedCoverPoint(CCoverPoint* point) { m_lockedCover = point; }
    // How long the soldier stays in one cover, in milliseconds: [min, max).
    int32_t GetCoverTimeMin() const;
    int32_t GetCoverTimeMax() const;
    // The attack chance of the aggressiveness profile in force (the first whose threshold is not above the
    // aggressiveness); 0 when none is.
    float GetProfileAttackChance() const;

    // --- Values the soldier's fire, cloak and self-destruct read (CAIComponentCombatValues.cpp).

    // The profile values (GetProfile, its burst shots, shot interval and burst pause) and the aggressiveness
    // blend are the mind's, below.
    void SetAccuracy(float accuracy) { m_accuracy = accuracy; }
    // The range of an attack's duration in milliseconds.
    int32_t GetAttackDurationMin() const;
    int32_t GetAttackDurationMax() const;
    // The soldier blows itself up once its target is within melee reach.
    bool SelfDestructsInReach() const;
    // The switches of the designer data that the soldier's body reads; all off without data.
    // The simple soldier may try its specials in the open while it is busy with an order.
    bool MayTrySpecialsWhileBusy() const;
    // The side-step and cover dashes (and, with them, the split and approach attacks of the open field).
    bool MayDash() const;
    // In the open the soldier looks for cover where it would otherwise dash.
    bool SeeksCoverInTheOpen() const;
    // The soldier dashes into a new cover; without this it leaves the posture it holds and runs.
    bool DashesToCover() const;
    bool MaySplit() const;
    // Percent chance of an evasive roll where a new firing position cannot be had.
    float GetRollChance() const;
    // The range in milliseconds of the cooldown after a roll or a dash.
    int32_t GetEvasionCooldownMin() const;
    int32_t GetEvasionCooldownMax() const;
    // The cloak: how long it stays invisible ([min, max) ms), how long before it may cloak again (ms) and the
    // recent damage at which it cloaks (above 0.8 of it) or gives its cloak up.
    float GetInvisibleTimeMin() const;
    float GetInvisibleTimeMax() const;
    float GetCloakCooldown() const;
    float GetCloakDamageThreshold() const;
    // The guns this soldier's orders reserved (waiting ones and the one being carried out) are free again.
    void ReleaseMachineGuns();

    // How the soldier picks up and throws level objects.
    struct SThrowSettings {
        bool allowed = false;
        int32_t intervalMin = 3000;
        int32_t intervalMax = 6000;
        float pickupRadius = 6.0f;
        float holdOffset = 1.0f;
        float minTargetDistance = 4.0f;
        float keepAwayDistance = 3.0f;
    };
    // Which attacks the mind lets the soldier choose.
    struct SAttackSwitches {
        bool ranged = true;
        bool meleeFirst = false;
        bool meleeSecond = false;
    };
    const SAttackSwitches& GetAttackSwitches() const { return m_attackSwitches; }
    void SetAttackSwitches(const SAttackSwitches& switches) { m_attackSwitches = switches; }
    const SThrowSettings& GetThrowSettings() const { return m_throw; }
    void SetThrowSettings(const SThrowSettings& settings) { m_throw = settings; }

    // --- Attack behaviours (AttackBehaviours/): in combat and close combat one behaviour runs a frame, chosen
    // by the soldier's posture (RunAttackBehavior). The AI's own orders (cover, firing position, jump) live in
    // the current-order slot like a script's, with id -1.
    CAttackBehaviours& GetAttackBehaviours();
    const SCommand& GetCurrentOrder() const { return m_current; }
    void SetOwnOrder(const SCommand& order) {
        m_current = order;
        m_currentId = -1;
    }
    void ClearCurrentOrder() {
        m_current = SCommand{};
        m_currentId = -1;
    }

private:
    void RegisterAttackBehaviors();
    void ProcessCommandQueue();
    void StartNextCommand(CNPCComponent& npc);
    void FreeQueuedMachineGuns();
    // "use_machinegun": the gun of the id (none: leave the gun the soldier is on).
    void UseMachineGun(int32_t gunId);

    std::array<SCommand, kQueueSize> m_queue{};
    // First order not yet started; next free place.
    int32_t m_readIndex = 0;
    int32_t m_writeIndex = 0;
    SCommand m_current;
    // The current order's id as the script gave it, -1 for the AI's own.
    int32_t m_currentId = -1;
    float m_aggressiveness = 50.0f;
    bool m_aggressivenessLocked = false;
    float m_accuracy = 0.0f;
    // Not owned: the zone keeps its regions and cover points.
    CAiRegionObject* m_linkedRegion = nullptr;
    bool m_lockedInCover = false;
    CCoverPoint* m_lockedCover = nullptr;
    SThrowSettings m_throw;
    SAttackSwitches m_attackSwitches;
    std::unique_ptr<CAttackBehaviours> m_attackBehaviours;

    // --- The mind: AI states from patrol to combat, aggressiveness and accuracy (CAIComponentMind.cpp,
    // CAIComponentTuning.cpp, CAIComponentMessages.cpp, CAIComponentCombat.cpp).
public:
    enum EState : int32_t {
        STATE_IDLE = 0,
        STATE_PATROL = 1,
        STATE_FOLLOW = 2,
        STATE_ALERTED = 3,
        STATE_COMBAT = 4,
        STATE_CLOSE_COMBAT = 5,
        STATE_DEAD = 6,
    };
    // Milliseconds combat keeps a target before it chooses again.
    static constexpr int32_t kTargetHoldMs = 5000;
    // Purpose of the patrol walk.
    static constexpr int32_t kPatrolPurpose = 0x200;
    // Script switches (message 18).
    static constexpr const char* kLinkRegion = "link_region";
    static constexpr const char* kFollowMode = "follow_mode";
    static constexpr const char* kLockInCover = "lock_in_cover";
    static constexpr const char* kLockAI = "lock_ai";
    static constexpr const char* kResetAttackTimers = "reset_attack_timers";

    // The patrol point, the follow mode, the starting state (idle, patrol or follow), the timers of the attack
    // requests and the awareness's time parameters.
    void Init() override;
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    int32_t GetState() const { return m_state; }
    // Every change away from patrol ends the patrol run first; from alerted on the zone stays active. Each change
    // is logged ("AI <id>: patrolling -> alerted").
    void SetState(int32_t state);
    // The state's name in the log, "unknown" for a value outside the states.
    static const char* StateName(int32_t state);
    // Asks for a new target choice at the next update.
    void RequestReevaluation() { m_reevaluate = true; }
    bool IsReevaluationRequested() const { return m_reevaluate; }
    bool IsAILocked() const { return m_lockAI; }
    bool IsFollowing() const { return m_followedPlayer.Get() != nullptr && m_followMode; }
    int32_t GetFollowQuadrant() const { return m_followQuadrant; }
    // The engagement distances of the profiles are times this.
    float GetDistanceScale() const { return m_distanceScale; }
    void SetDistanceScale(float scale) { m_distanceScale = scale; }
    // Set when the aggressiveness dropped: the soldier may then step away from a target nearer than preferred
    // (which uses the drop up).
    bool HasAggressivenessDropped() const { return m_dropped; }
    void ClearAggressivenessDrop() { m_dropped = false; }
    // A soldier crouched by an order stays crouched until it may attack.
    bool IsCrouchedByOrder() const { return m_crouchedByOrder; }
    void SetCrouchedByOrder(bool crouched) { m_crouchedByOrder = crouched; }
    // The attack behaviours' phases (0 before any behaviour ran).
    int32_t GetLowCoverPhase() const;
    int32_t GetHighCoverPhase() const;
    int32_t GetCrouchPhase() const;
    bool IsHighCoverPhaseIdle() const {
        const int32_t phase = GetHighCoverPhase();
        return phase == 0 || phase == 3;
    }
    // The crouch phase back to 0 and the attack slot given back.
    void EndCrouchAttack();
    CRandomChoiceTable& GetPostureChoice() { return m_postureChoice; }
    CRandomChoiceTable& GetSideChoice() { return m_sideChoice; }

    // Aggressiveness after one frame of gains and losses (nothing while locked or without a target).
    void UpdateAggressiveness(int elapsedMs);
    // Accuracy from the target's distance and the time the awareness has seen it; handed to every weapon.
    void UpdateAccuracy();
    // 100 x accuracy into both.
    void GetAccuracyPercent(int32_t& low, int32_t& high) const;
    // a + aggressiveness x (b - a) / 100.
    float LerpByAggressiveness(float a, float b) const;
    // The aggressiveness profile in force: the first whose threshold is not above the aggressiveness.
    const CContainerName* GetProfile() const;
    // Shots per burst (0 without a profile); the two-output getters leave their outputs without one.
    int32_t GetProfileBurstShots() const;
    void GetProfileShotInterval(int32_t& low, int32_t& high) const;
    void GetProfileBurstPause(int32_t& low, int32_t& high) const;

    // How the attack behaviours are entered: once per frame of combat (and for a follower in cover) the
    // behaviour of the soldier's cover posture runs; in close combat the close-combat behaviour. A target that
    // is gone asks for a new choice.
    void RunAttackBehavior(int elapsedMs);

private:
    void UpdateCalm();
    void UpdateFollow(int elapsedMs);
    bool TryFollowPosition(float degrees);
    void UpdateAlerted();
    void UpdateCombat(int elapsedMs);
    void UpdateCloseCombat(int elapsedMs);
    // From calm, follow or an alarm: the zone stays active and the soldier chooses a target.
    void BecomeAlerted();
    // State 0 or 2 once nothing is left to fight.
    void CalmDown();
    void ReevaluateIfAsked();
    void AlertFromAllies();
    // Reset the NPC: no actions, no movement, the free state.
    void ResetNpc(bool stop);
    // Enters the state, logging the change.
    void EnterState(int32_t state);
    void RememberDrop();
    // Messages of the health and the awareness (11 to 25).
    void OnHit(int message, const TDamageInfo* damage);
    void OnDeath();
    void OnSwitch(const SScriptCommand& command);

    int32_t m_state = STATE_IDLE;
    bool m_reevaluate = false;
    int32_t m_targetHold = 0;
    // Found at Init in the owner's zone, which keeps its patrol points for the level's life.
    CPatrolPointObject* m_patrolPoint = nullptr;
    std::unique_ptr<CComponentAI_Config> m_aiConfig;
    ObjectHandle m_followedPlayer;
    bool m_followMode = false;
    int32_t m_followQuadrant = -1;
    float m_distanceScale = 1.0f;
    bool m_dropped = false;
    float m_valueBeforeDrop = 0.0f;
    int32_t m_allies = -1;
    int32_t m_markedAllies = -1;
    float m_lastTargetHealth = -1.0f;
    ObjectHandle m_healthWatched;
    bool m_lockAI = false;
    bool m_crouchedByOrder = false;
    CRandomChoiceTable m_postureChoice;
    CRandomChoiceTable m_sideChoice;
};

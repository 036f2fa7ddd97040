#pragma once

#include "AI/BipedBones.h"
#include "AI/CNPCFire.h"
#include "AI/CNPCGrenade.h"
#include "AI/CNPCReload.h"
#include "AI/NPCAction.h"
#include "AI/NPCAnimationSet.h"
#include "Events/IEventRecv.h"
#include "Multiplayer/NPCCParams.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CAIComponent;
class CAiRegionObject;
class CCoverPoint;
class CComponentNPC;
class CComponentNPC_Config;
class CMachineGunAIComponent;
class CNPCWeaponComponent;
class CPatrolPointObject;
class CPhysicsObjectComponent;
class CStatesSetComponent;
class GroundNavigationComponent;
class CScriptThread;
class CWayPointObject;
class CZone;
struct SScriptCommand;
struct TDamageInfo;

// The behaviour of component type id 75: a soldier NPC. It holds the NPC's target (a handle: a target that
// went back to its pool or was destroyed reads as none), its cover posture, the linked flag (bit 0 of its
// flags: the NPC rides on another object and does not move itself) and its queue of actions: at most eight
// live in fixed slots, the newest queued goes first, and the front one is carried out each frame.
//
// Each frame one behaviour state runs (idle, engage, or the state of the front queued action); a hurt reaction
// overrides it while it plays, and death replaces the whole update. Runs follow the ground navigation's paths
// on the zone's mesh (gliding straight where there is none), turns play the turn row of their angle, jumps fly
// to their waypoint; a transition with a destination moves the NPC there over the row's length and a teleport
// fades out and reappears.
//
// A scripted cloak makes it invisible behind the blend of a material pack of its own.
class CNPCComponent : public IComponent, public IEventRecv {
public:
    enum EFlag : uint32_t {
        // The NPC does not move by itself (the configuration's startImmobile, script "imobile").
        FLAG_IMMOBILE = 0x1,
        // The turn marker of a full-body transition was reached.
        FLAG_TURN_MARKER = 0x2,
        // A script's attack row plays; the script waits until it is over.
        FLAG_SCRIPT_WAITS_FOR_ATTACK = 0x4,
        // A hurt or repel reaction plays.
        FLAG_REACTION = 0x8,
        // The AI passes of the update are skipped (ragdoll, getting up).
        FLAG_SUSPENDED = 0x10,
        FLAG_NO_HURT_REACTION = 0x20,
        // The configuration's start cloak was applied on scene load.
        FLAG_CLOAK_READY = 0x40,
        // An invisible NPC stays so until something moves it.
        FLAG_HOLD_CLOAK = 0x80,
        // Rides on another object and does not move itself.
        FLAG_LINKED = 0x100,
        FLAG_CAN_CLOAK = 0x200,
        FLAG_ATTACK_INVISIBLE = 0x400,
        // A script made the NPC invisible: only the script ends it.
        FLAG_CLOAK_FORCED = 0x800,
        // The next attack may be requested at once.
        FLAG_AI_ORDER = 0x1000,
        FLAG_PASSIVE = 0x2000,
        FLAG_USE_RANGED_WEAPONS = 0x4000,
    };
    // The behaviour states; one handler runs each frame for states 0 to 4 and 6 to 11. 5 is never entered
    // but keeps the numbers after it, which peers receive.
    enum EBehaviorState : int32_t {
        STATE_IDLE = 0,
        STATE_ENGAGE = 1,
        STATE_TURN = 2,
        STATE_RUN_TO_WAYPOINT = 3,
        STATE_STRAFE_TO_WAYPOINT = 4,
        STATE_COMBAT_MOVE = 5,
        STATE_JUMP_TO_WAYPOINT = 6,
        STATE_FULL_BODY_TRANSITION = 7,
        STATE_FULL_BODY_TRANSITION_WITH_DESTINATION = 8,
        STATE_SUPER_SPEED = 9,
        STATE_TELEPORT = 10,
        STATE_ROLL = 11,
        STATE_SCRIPTED_ANIMATION = 12,
        STATE_SUPER_SPEED_DASH = 13,
        STATE_SPLIT = 14,
        STATE_SPLIT_CLONE = 15,
        STATE_RAGDOLL_RECOVER = 16,
        STATE_LEVITATE = 17,
    };
    // The commands the NPC sends its peers: stopped at a position, weapon aiming, behaviour state.
    static constexpr int32_t kNpcCommandStop = 11;
    static constexpr int32_t kNpcCommandAiming = 19;
    // A strafe's blend speeds: the one aimed at and the present one.
    static constexpr int32_t kNpcCommandStrafeSpeeds = 20;
    static constexpr int32_t kNpcCommandBehaviorState = 21;
    static constexpr int32_t kNpcCommandCoverPosture = 22;
    // The barks the NPC calls out.
    enum EBark : int32_t {
        BARK_SPOTTED_AHEAD = 1,
        BARK_SPOTTED_LEFT = 2,
        BARK_SPOTTED_RIGHT = 3,
        BARK_SPOTTED_BEHIND = 4,
        BARK_SPOTTED = 5,
        // Into cover: the shared call (13), or the one of high (20) or low cover (21); out of cover (22).
        BARK_TAKING_COVER = 13,
        BARK_HURT = 15,
        BARK_HIGH_COVER = 20,
        BARK_LOW_COVER = 21,
        BARK_LEAVING_COVER = 22,
        // An attack script starts: for soldiers of class 2 and of class 3.
        BARK_ATTACK_SCRIPT_CLASS_2 = 36,
        BARK_ATTACK_SCRIPT_CLASS_3 = 38,
        BARK_LOST_SIGHT = 39,
    };
    // Candidate angles a firing-position search may take on each side (one per degree of a half turn).
    static constexpr int32_t kMaxPositionAngles = 180;
    // A lift from farther than this (squared) does not reach the NPC.
    static constexpr float kLiftReachSquared = 100.0f;
    // m_deathState.
    enum EDeathState : int32_t {
        DEATH_ALIVE = 0,
        DEATH_DYING = 1,
        DEATH_FADING = 2,
        DEATH_GONE = 3,
        DEATH_DEAD = 4,
        DEATH_DEAD_IN_FLAMES = 5,
    };
    // One weighted attack animation: its state row (-1 when the state set lacks it) and its share in percent.
    struct TAttacks {
        int32_t row = -1;
        int32_t weight = 0;
    };
    static constexpr int kTimerCount = 28;
    // The only timer that runs at the urgency rate from the start.
    static constexpr int kUrgentTimerAtStart = 11;
    // Timer of the next cloak.
    static constexpr int kCloakTimer = 20;
    // The upper-body modes; one handler runs each frame in the mode pass.
    enum EMode : int32_t {
        MODE_CALM = 0,
        MODE_ENGAGED = 1,
        MODE_ATTACK = 2,
        MODE_RELOAD = 3,
        MODE_THROW = 4,
        MODE_MACHINE_GUN = 5,
    };
    // Purpose of the transitions that mount and leave a machine gun.
    static constexpr int32_t kPurposeMachineGun = 0x80;
    // The animation's game events (message 9) that the NPC handles.
    static constexpr int32_t kTrackEventCoverState = 61;
    // The cloak's states.
    enum ECloak : int32_t {
        CLOAK_VISIBLE = 0,
        CLOAK_INVISIBLE = 1,
        CLOAK_FADING_OUT = 2,
        CLOAK_FADING_IN = 3,
    };
    // The cover postures ("Npc_GetPosture").
    enum EPosture : int32_t {
        POSTURE_STAND = 0,
        POSTURE_COVER = 1,
        POSTURE_COVER_FIRE = 2,
        POSTURE_MACHINE_GUN = 3,
        POSTURE_HIGH_COVER = 4,
        POSTURE_CROUCH = 5,
    };
    static constexpr int kActionSlots = 8;
    // Units per second of a plain run until the soldier's data gives its own.
    static constexpr float kDefaultRunSpeed = 4.0f;
    // The level rays of sight and fire: their group and the mask of what stops them.
    static constexpr uint16_t kLevelRayGroup = 1;
    static constexpr uint16_t kLevelSightMask = 0x7627;
    // Purpose of a run to cover.
    static constexpr int32_t kPurposeCover = 1;
    // Purpose of the run of a melee approach.
    static constexpr int32_t kPurposeMeleeApproach = 8;
    // Purposes of the plain runs the level script orders: a run to a waypoint or out of the area, and the
    // way to a jump's take-off point.
    static constexpr int32_t kPurposeScriptRun = 0x10;
    static constexpr int32_t kPurposeScriptJump = 0x400;

    // Listens for its health's death; sets the ground navigation's facing, move mode and allowed links.
    explicit CNPCComponent(CGameObject* owner);
    // A behaviour script still running for this NPC stops; the weapon objects it made are deleted.
    ~CNPCComponent() override;

    // --- Data and life cycle (CNPCComponentLife.cpp).

    // With a stream reads and owns its own data, else keeps the template's; sizes the angle scratch array and
    // keeps the pools of the grenade, drone, clone and thrown-object templates.
    void CreateData(CDataStream* stream) override;
    // The object's configuration (type 76): the NPC keeps its own copy.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    // Reads a configuration record from a level object's stream and keeps it.
    void ReadConfig(CDataStream& stream);
    // Keeps a copy of the template's configuration.
    void CopyConfig(const CComponentNPC_Config& config);
    // Finds its siblings, listens to the state set, clears the timers and runs the reset; then calm, the idle
    // row on the idle-action layer, the spotted sounds, an empty queue and the start crouch.
    void Init() override;
    // Back to the pool or alive again: a behaviour script stops, the melee place is given back, then Init.
    void Reset() override;
    void OnNodesChanged() override;
    // Binds the hand and weapon bones, hangs the weapons and measures the rolls' displacements.
    void OnSceneNodeLoaded() override;
    // Releases the bones, takes the weapons down and empties the queue.
    void OnSceneNodeUnloaded() override;
    // The lift power (event 67) lifts the NPC or slams a floating one down; the repel power (event 61) plays
    // the repel reaction when the data asks for it.
    void OnEvent(const EventRecord* event, EventManager* sender) override;
    // One byte: whether the owner is dead.
    void SaveState(CDataStream& stream) override;
    // A dead owner is hidden and gone: the update does nothing more for it.
    void LoadState(CDataStream& stream) override;

    const CComponentNPC* GetNpcData() const;
    const CComponentNPC_Config* GetConfig() const { return m_config.get(); }
    const NPCAnimationSet& GetAnimationSet() const { return m_anims; }
    int32_t AnimRow(NPCAnim anim) const { return m_anims.Row(anim); }
    // One entry per data attack, weights scaled to add up to about 100.
    void BuildAttacks();
    const std::vector<TAttacks>& GetAttacks() const { return m_attacks; }
    const std::vector<int32_t>& GetSpottedSounds() const { return m_spottedSounds; }
    int32_t GetBehaviorState() const { return m_behaviorState; }
    bool IsStateEntered() const { return m_stateEntered; }
    int32_t GetDeathState() const { return m_deathState; }
    int32_t GetReactionRow() const { return m_reactionAnim; }
    float GetLiftSpeed() const { return m_liftSpeed; }
    float GetLiftTime() const { return m_liftTime; }
    float GetTimer(int index) const { return index >= 0 && index < kTimerCount ? m_timers[index] : 0.0f; }
    uint32_t GetUrgentTimers() const { return m_urgentTimers; }
    int32_t GetNpcClass() const { return m_npcClass; }
    int32_t GetGrenadesLeft() const { return m_grenadesLeft; }
    float GetViewConeCos() const { return m_viewConeCos; }
    int32_t GetPendingIdleRow() const { return m_pendingIdleAnim; }
    int32_t GetNoFireFrames() const { return m_noFireFrames; }
    size_t GetAngleOrderSize() const { return m_angleOrder.size(); }
    float GetGroundOffset() const { return m_groundOffset; }
    // The weapon the NPC holds now, null when it has none.
    CNPCWeaponComponent* GetCurrentWeapon() const;
    // Every weapon stops firing and the firing pass stays off for two frames.
    void StopWeaponsFiring();
    // One frame: a dying NPC only its death; otherwise the urgency, dead references dropped, the behaviour
    // script, the queue, the behaviour state and the queue again (unless suspended or riding), then the
    // upper-body mode, the weapons, the timers and the cloak. On a session's client peer nothing.
    void Update(int elapsedMs) override;
    // The animation's game events (9) and state ends (17), hits (11, 13), death (14), script commands (18),
    // motion steps (3, 4), and the physics and ragdoll taking and giving back the body (30 to 33).
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_NPC; }

    // The one way the target changes: the melee place on the old one is given back, a first target is called
    // out, the player spotted plays a spotted sound (and a battle cry when it stands ahead), the weapons aim at
    // the new one and the awareness learns of it.
    void ChangeTarget(CGameObject* target);
    CGameObject* GetTarget() const { return m_target.Get(); }

    // --- What the AI component, scripts, link objects and the network copy ask (CNPCComponentRequests.cpp).

    // The target a script asks for: the AI's next choice prefers it; a new one makes the AI choose again.
    void SetTarget(CGameObject* target);
    CGameObject* GetRequestedTarget() const { return m_requestedTarget.Get(); }
    // Engage with a target, idle without.
    void SetFreeState() { SetBehaviorState(FreeState()); }
    void SetImmobile(bool on) { SetNpcFlag(FLAG_IMMOBILE, on); }
    // Every weapon aims with this accuracy (0 spread wide .. 1 on the point).
    void SetWeaponAccuracy(float accuracy);
    // The weapon id an NPC's shots carry to the peers: none of the player's weapons.
    int32_t GetWeaponId() const { return -1; }
    // The awareness sees the current target.
    bool IsTargetVisible() const;
    float GetUrgency() const { return m_urgency; }
    // The running blend's lean and speed ("Move"), and the strafing blend's speed ("DirMove").
    float GetRunBlendLean() const { return m_runBlendLean; }
    float GetRunBlendSpeed() const { return m_runBlendSpeed; }
    float GetMoveSpeed() const { return m_moveSpeed; }
    // A queued super-speed run is under way: invulnerable, in its distortion look.
    bool IsSuperSpeedRunning() const { return m_superSpeedRunning; }

    // --- Behaviour states (CNPCComponentBehavior.cpp).

    // The only way the state changes; false when nothing changed (same state). A state other than idle and
    // engage switches the weapon's aim off; the awareness keeps the time it saw its targets while the NPC
    // runs, jumps or plays a full-body transition.
    bool SetBehaviorState(int32_t state);
    // A client's copy takes the host's behaviour state as it stands (its own AI is off: no entry work).
    void SetReplicatedState(int32_t state) { m_behaviorState = state; }
    // Engage with a target, idle without.
    int32_t FreeState() const { return GetTarget() != nullptr ? STATE_ENGAGE : STATE_IDLE; }
    // Stops where it stands, in the free state.
    void StopMoving();
    // The handler of the state, or the reaction while one plays.
    void UpdateBehavior(int elapsedMs);
    // Feeds the queue's front action to the state machine: a finished one leaves the queue, a new or
    // restarted one enters the state that carries out its type.
    void UpdateActionQueue();
    // Dying: the health's kill once the body's layer plays, then the fade, then gone.
    void UpdateDeath(int elapsedMs);
    // Every countdown runs down (the urgent ones at the urgency's rate).
    void UpdateTimers(int elapsedMs);

    // --- Hits, death and orders (CNPCComponentReactions.cpp, CNPCComponentOrders.cpp).

    // A hit's reaction by body part (messages 11 and 13).
    void HurtReaction(const TDamageInfo& damage);
    // The health's death (message 14).
    void OnDeath(const TDamageInfo& damage);
    // A script command (message 18).
    void OnScriptCommand(const SScriptCommand& command);
    // "exit_area": runs to the nearest enabled exit point of its zone that a path reaches, then takes itself
    // out of the level; without such a point nothing happens.
    void ExitArea();
    // "jump": to the waypoint's linked one, running to the waypoint first when not there.
    void JumpFromWaypoint(const CWayPointObject& waypoint);
    // "take_cover": drops its orders and looks for cover, unless unloaded or in low cover already.
    void TakeCoverOnOrder();

    // --- What the body tells it (CNPCComponentBodyMessages.cpp).
    // A step of the motion component (messages 3, 4): kept the configured offset above the ground.
    void OnMotionStep();
    // The path reached a navigation link (message 7): a jump link (type 1) the zone knows is jumped.
    void OnLinkReached(uint8_t linkType, const uint8_t* linkData);
    // A layer's state ended (message 17): the death in flames hands the body back to path following.
    void OnLayerStateEnded(int32_t layer);
    // A physics reaction ended (message 30): the animation takes the body back from a hurt reaction.
    void OnPhysicsReactionEnded();
    // The ragdoll took over (31), handed the body back (32), came to rest (33).
    void OnRagdollStarted();
    void OnRagdollEnded();
    void OnRagdollAtRest();
    // The getting-up row ended (track event 57): on its feet and in charge again.
    void OnGotUp();
    // The awareness keeps its alert, now towards the level's player.
    void AlertTowardsPlayer();
    // The weapon goes back to the default mode: engaged (with a target) or calm, "AttackIdle" out of cover.
    void StopAttack();
    // Queues a turn towards the target when it stands at least a turn row's angle away; false otherwise.
    bool AddTurnToTarget();

    void SetLinked(bool linked);
    bool IsLinked() const { return (m_flags & FLAG_LINKED) != 0; }
    // Drops the current and queued actions; stop also ends the NPC's movement.
    void ResetActions(bool stop) { ClearActions(stop); }
    uint32_t GetFlags() const { return m_flags; }

    int32_t GetPosture() const { return m_coverState; }
    void SetPosture(int32_t posture) { m_coverState = posture; }
    // The animation's posture change: a machine gun is left before leaving posture 3 and taken on entering it.
    void SetCoverState(int32_t posture);
    // Logs cover taken or left: low or high, the point and its holder.
    void LogCoverChange(int32_t coverPosture, bool taken) const;
    // Out of low or high cover or a crouch back to standing; a machine gun is left by its own order.
    void LeaveCoverPosture();
    // Free for a new scripted order: no behaviour script runs or waits to start, no pinned transition is in
    // front, and the NPC neither attacks nor throws (an object, or a grenade through the reload mode).
    bool IsFreeForNewOrder() const;
    // Reloading through the reload mode with the row of its present posture (crouched or not); a grenade
    // thrown through the same mode is not a reload.
    bool IsReloadingForPosture() const;
    // How the present run was asked for (0: a plain run; melee chase, cover and the like set their own).
    int32_t GetWaypointMode() const { return m_waypointMode; }

    // --- Upper-body modes (CNPCComponentModes.cpp).
    int32_t GetMode() const { return m_mode; }
    // Nothing when the mode is set already; otherwise the new mode starts afresh and plays its entry row.
    void SetMode(int32_t mode);
    // Runs the handler of the mode; a mode that is done gives way to engaged (with a target) or calm.
    void UpdateMode(int elapsedMs);

    // --- Throwing an object at a target (CNPCComponentThrow.cpp).
    // Targets the throw's target, holds the object and enters the throw mode.
    void StartThrow(CGameObject* object, CGameObject* target);
    CGameObject* GetHeldObject() const { return m_heldObject.Get(); }
    // The throw mode: "ThrowAttackStart", then while "ThrowAttackIdle" plays the object is lifted once the
    // tentacle has grown to it and the soldier turns to its target before "ThrowAttack"; a vanished object or a
    // missing tentacle ends the throw, and so does any row that is not a throw row.
    void UpdateThrowMode();
    // Track event 35: the tentacle object from its pool reaches from the hand node for the held object.
    void SendTentacle();
    // Track event 10: the held object flies at the target; the tentacle goes back and the attack slot is free.
    void ThrowHeldObject();
    CGameObject* GetTentacleObject() const { return m_pooledObject.Get(); }
    // Holds the object (null: lets go) and keeps the ragdoll's held list with it, so the object passes
    // through the soldier's own limbs and flying objects do not knock it down while it holds one.
    void SetHeldObject(CGameObject* object);

    // --- Mounted machine gun (CNPCComponentMachineGun.cpp).
    // With a gun: runs to the standing point unless there already and mounts the gun from there. Without one:
    // stops and, when on a gun, leaves it.
    void MountMachineGun(const vantor::core::vector3df& point, CZone* zone, CGameObject* gun);
    // Mans the gun of the mount: weapons hidden, the gun taken, the NPC seated on it.
    void TakeMachineGun();
    // Gets off the gun: the gun is free again and the NPC stands where its seat was, weapons shown.
    void DismountMachineGun();
    // Each frame of the machine-gun mode (entered on taking the gun): "AttackMachineGun" once, then every 500 to
    // 1000 ms a soldier allowed guns by its configuration leaves the gun when its target is out of the gun's arc
    // or its awareness has no aware target.
    void UpdateMachineGunMode();
    CGameObject* GetMachineGun() const { return m_machineGunObject.Get(); }
    // Off the gun, and every gun reserved for this NPC (by its mount or its AI's orders) free again: when the
    // NPC dies, goes back to its pool, loses its scene node or goes.
    void FreeMachineGun();
    bool IsOnMachineGun() const { return m_onMachineGun; }

    // --- Fighting: the attack and its bursts (CNPCFire), reloads (CNPCReload), grenades, drones and the
    // self-destruct (CNPCGrenade); the component owns one of each and runs them from its passes.
    CNPCFire& Fire() { return m_fire; }
    const CNPCFire& Fire() const { return m_fire; }
    CNPCReload& Reload() { return m_reload; }
    const CNPCReload& Reload() const { return m_reload; }
    CNPCGrenade& Grenade() { return m_grenades; }
    int32_t GetReloadRow() const { return m_reloadAnim; }
    void SetAttackRow(int32_t row) { m_attackAnim = row; }
    void SetFireLaneFlags(uint32_t flags) { m_fireLaneFlags = flags; }

    // --- Under fire: rolls, firing positions and cover runs (CNPCComponentEvasion.cpp).

    // A hit in the open while free may roll the NPC aside or send it to a new firing position; in cover or
    // with an action queued it only resets the ranged timer.
    void ReactToHit();
    // With the chance in percent: a roll to one side, else to the other; true when one started.
    bool TryRoll(int32_t chance);
    // A roll to that side where the mesh has room (within 2 up or down, at least 0.6 of the roll away,
    // reachable and free); enters the roll state.
    bool TryRollLeft();
    bool TryRollRight();
    // The roll state: the row plays (its root motion carries the NPC), then the NPC stands calm.
    void UpdateRoll();
    int32_t GetRollSide() const { return m_rollSide; }
    // How far the two side rolls carry the NPC (measured from their clips' root motion on scene load).
    void SetRollLengths(float left, float right) {
        m_rollLeftLength = left;
        m_rollRightLength = right;
    }
    // How far the forward roll into cover carries the NPC (measured the same way).
    void SetRollEnterCoverLength(float length) { m_rollEnterCoverLength = length; }
    const vantor::core::vector3df& GetRollTarget() const { return m_rollTarget; }
    // A firing position around the target at its engage range (or in the linked region), and the run to it.
    bool ChooseCombatPosition();
    bool ChooseRegionPosition(const CAiRegionObject* region);
    // Takes an advance cover point and goes there: 0 none, 1 running (its side set by the path's arrival), 2 a
    // dash at super speed (by the data's chance, for a soldier whose AI has the dash).
    int32_t GoToCover(int32_t mode);
    // Into the point (or one GoToCover finds): the way there, then the posture's entry facing the cover.
    bool TakeCover(CCoverPoint* point);



    // min when max is -1 or not above min, else a whole random number in [min, max).
    static float RandomTimerValue(float min, float max);
    void SetTimer(int index, float min, float max);
    bool IsTimerExpired(int index) const { return GetTimer(index) < 0.0f; }
    void SetUrgentTimers(uint32_t bits) { m_urgentTimers = bits; }
    void SetUrgency(float urgency) { m_urgency = urgency; }
    void StartCoverCheckTimer();
    void StartApproachTimer();
    void StartRollTimer();
    void StartSpecialWeaponTimer();
    // With a target, leave to use guns, the three gun rows, the gun timer run out, idle or engaged and not in
    // low cover: the gun timer is armed again.
    void ArmMachineGunTimer();
    int32_t GetMachineGunTimer() const { return m_machineGunTimer; }
    // Frames left of the last weapon event of a row (negative once over).
    int32_t GetWeaponEventFrames() const { return m_weaponEventFrames; }
    int32_t GetCalmTimer() const { return m_calmTimer; }
    // The countdowns of the simple soldier's moves (run out below 0).
    int32_t GetSpecialWeaponTimer() const { return m_specialWeaponTimer; }
    int32_t GetRollTimer() const { return m_rollTimer; }
    int32_t GetApproachTimer() const { return m_approachTimer; }
    int32_t GetCoverCheckTimer() const { return m_coverCheckTimer; }
    // The data's engage range, doubled for class 2.
    float GetEngageRange() const;
    // The point lies within about 10 degrees of the facing, at about the length of the roll into cover (0.8 to 1.2
    // of it, with rollWindow) or 0.5 to 3 units away (with nearWindow).
    bool IsCoverStraightAhead(const CCoverPoint& point, bool rollWindow, bool nearWindow) const;
    bool IsNotClass2() const { return m_npcClass != 2; }
    bool IsClass3() const { return m_npcClass == 3; }
    bool IsHoldingCloak() const { return m_cloakState == CLOAK_INVISIBLE && (m_flags & FLAG_HOLD_CLOAK) != 0; }

    // --- Cover (CNPCComponentCover.cpp). Searches walk their own index of the zone's cover points, sorted by
    // distance (stable: equally near points keep the zone's order), so one NPC's search never reorders
    // what another walks. A point is held by writing the NPC into its occupant.

    // The level blocks the line from the watcher's eye (its position raised by its collision height) to the
    // point, short of the point.
    bool IsPointHiddenFrom(const CGameObject* watcher, const vantor::core::vector3df& point) const;
    // The position, raised by the NPC's height (0.45 of it for low cover), is hidden from the target and the
    // close enemies; reason (may be null) gets 1 when the target sees it, 2 when a close enemy does.
    bool IsCoverPositionHidden(const vantor::core::vector3df& position, bool low, int* reason) const;
    // Takes the nearest free usable reachable point of the NPC's zone (a point it already holds stays held).
    bool FindNearestCoverPoint();
    // Takes a point closer to the target within 15 units, facing and hidden from it, whose way there does not
    // pass the target; else (unless noFallback) the nearest hidden point well inside the target's distance.
    bool FindAdvanceCoverPoint(bool noFallback, CZone* zone);
    // Takes a point inside a distance window around the target (or the AI's locked point when locked).
    bool FindCoverPointInRange(CZone* zone, float minDist, float maxDist, float refDist, CCoverPoint* exclude);
    // Tests a point against a threat without changing anything.
    bool CheckCoverPoint(const CCoverPoint* point, const CGameObject* threat, bool skipThreat) const;
    // Frees the held point and re-rolls the cover timer.
    void ReleaseCoverPoint();
    // After a posture change: the navigation steps back onto the mesh first, peers learn the posture, and
    // with release the point is freed.
    void SyncCoverState(bool release);
    // Sets the side of the cover the NPC uses from its aim's yaw.
    void UpdateCoverSide();
    CCoverPoint* GetCoverPoint() const;
    bool IsInLowCover() const;
    bool IsInHighCover() const;
    bool IsCoverFacingTarget() const;
    bool CanLeanFromCover() const;
    bool CanFireFromCoverSide(bool checkSide) const;
    bool CanThrowGrenadeFromCover() const;
    void SetAimYaw(float degrees) { m_aimYaw = degrees; }

    // --- Attacks, melee and lines of fire (CNPCComponentAttack.cpp, CNPCComponentMelee.cpp).

    // The attack row of the weighted list (a draw past the weights: the class's default row).
    int32_t ChooseAttackAnimation();
    // A grenade goes to the hand when the grenade timer has run out, a target stands within the grenade
    // distances and the director has a grenade token; false otherwise.
    bool TryTakeGrenade();
    // Picks a throwable in reach, in the front cone and in sight into the held object.
    bool ChooseThrowObject();
    CGameObject* GetGrenade() const { return m_grenade.Get(); }
    // Picks the next attack into the attack row: a jump melee, a grenade, a throwable, a behaviour script's
    // choice, drones, a heavy attack or a weighted row; false when none is chosen.
    bool ChooseAttack();
    bool IsMeleeFromJump() const { return m_meleeFromJump; }
    // A player target within jump reach (not standing still too close) on a mesh that joins them; sets the
    // destination. With checkLineOfFire the crouched muzzle must also see the body.
    bool CanJumpMelee(bool checkLineOfFire);
    // Whether the behaviour state lets the NPC hit its target now.
    bool CanAttackNow();
    // Heads for a free melee place by the target; false (nothing queued) without one or a path there.
    bool StartMeleeApproach(bool halveRangedTimer);
    const vantor::core::vector3df& GetDestination() const { return m_destination; }
    // A grenade left the hand: the next may be taken once the grenade timer runs out again.
    void ArmGrenadeTimer();
    // The object stands within melee reach: seen, at an overlapping height, near enough and in the view cone.
    bool IsInMeleeReach(const CGameObject* object) const;
    bool IsInFrontCone(const CGameObject* object, float degrees) const;
    // The target takes a melee hit of the data's damage (kind 6 from a jump, else 5) when in reach.
    void ApplyMeleeHit(bool jumpHit);
    // Takes the best melee place by the target (keeping the held one when it still fits).
    bool ReserveMeleeSector();
    int32_t GetMeleeSector() const { return m_meleeSector; }
    // Asks for a melee: refused while the current action cannot be interrupted (or without a melee row);
    // else a running or held action starts over and the melee row of the jump or the stand becomes the attack.
    bool RequestMelee();
    // A clear line from the muzzle at from (raised for the posture) to the target's head or body: neither
    // the level nor a teammate stands in it.
    bool HasLineOfFire(CGameObject* target, const vantor::core::vector3df& from, int32_t posture, bool head);
    // Bit 1: the body can be hit from there, bit 0: the head; true when either.
    bool UpdateFireLanes(CGameObject* target, const vantor::core::vector3df& from, int32_t posture);
    bool UpdateFireLanesHere();
    uint32_t GetFireLaneFlags() const { return m_fireLaneFlags; }
    // The position suits firing at the target: in the distance limits (unless a region binds the NPC), free,
    // and with a line of fire.
    bool CheckFirePosition(const vantor::core::vector3df& position, float minDist, float maxDist, bool closer);
    // The attack slot or the timer allows a new attack to be chosen.
    bool MayChangeAttack() const;
    // The offset from the target's position to its head or body.
    void GetTargetAimOffset(vantor::core::vector3df& out, bool head) const;
    // Where the target's ragdoll holds its head or body; false for a target without ragdoll bodies.
    static bool FindRagdollAimPoint(const CGameObject& target, bool head, vantor::core::vector3df& out);
    void SetTimer(int index, float ms) {
        if (index >= 0 && index < kTimerCount) {
            m_timers[index] = ms;
        }
    }

    // --- Paths and jump routes (CNPCComponentRoutes.cpp).

    // Plans a path to the point and starts moving along it (keepPath: onto the path planned so far, append:
    // the point joins its end); false when no path reaches it, which also stops a moving NPC. With blendCheck
    // the direction follows the path only once the lower body's blend has settled.
    bool MoveTo(const vantor::core::vector3df& point, CZone* zone, bool blendCheck, bool keepPath, bool append);
    const vantor::core::vector3df& GetMoveTarget() const { return m_moveTarget; }
    // Reserves the nearest free pair of linked waypoints of the zone whose landing lies between the distances
    // from the target, with a line of fire, and whose start a short enough path reaches.
    bool FindJumpRoute(float minDist, float maxDist);
    CWayPointObject* GetJumpStart() const { return m_jumpStartPoint.Get(); }
    CWayPointObject* GetJumpLanding() const { return m_jumpLandingPoint.Get(); }
    bool IsRunningToJumpStart() const { return m_runToJumpStart; }
    // Puts the candidate on the zone's mesh at the NPC's height and on the ground, and tests it: far enough
    // from the NPC, on the target's floor (sameLevel), inside the region, free, not where the NPC stands, and
    // with a line of fire. The point is written back only when it passes.
    bool CheckAttackPosition(vantor::core::vector3df& point, bool sameLevel, CZone* zone, const CAiRegionObject* region,
                             float minDist);
    // Teleports to a firing position around the target between near and far (in the linked region when
    // there is one); false when no candidate angle passes.
    bool RelocateAroundTarget(float nearDist, float farDist, float preferred);
    // Teleports to one of five random points of the region that pass; false when none does.
    bool RelocateInRegion(const CAiRegionObject* region);
    const std::vector<int32_t>& GetAngleOrder() const { return m_angleOrder; }
    // Frees both waypoints of the reserved route (at its landing, and when the NPC goes).
    void ReleaseJumpRoute();

    // --- Teleport (CNPCComponentTeleport.cpp).
    // Takes a free melee place by the target (facing the target's own facing first), stands there facing the
    // target and fades back in. False without a target or a free place.
    bool TeleportToMeleeSector();

    // --- Cloak: invisible behind a fading material. Without a cloak material pack nothing happens.
    void SetCloakMaterial(int32_t pack, int32_t fadeMs) {
        m_cloakMaterialPack = pack;
        m_cloakFadeTime = fadeMs;
    }
    int32_t GetCloakState() const { return m_cloakState; }
    bool IsCloaked() const { return m_cloakState != CLOAK_VISIBLE; }
    // Fades out, or with forced turns invisible at once.
    void StartCloak(bool forced);
    // Fades back in; never while a script holds the cloak.
    void EndCloak();
    // "EnterInvisibility" and "ExitInvisibility".
    void ForceCloak();
    void ReleaseForcedCloak();
    void UpdateCloak(int elapsedMs);

    // --- Weapons: objects of their own with an NPC weapon behaviour, kept as handles.
    void AddWeapon(CGameObject* weapon);
    size_t GetWeaponCount() const { return m_weapons.size(); }
    // The weapon object at that place of the list; null past the list or when it is gone.
    CGameObject* GetWeapon(size_t index) const;
    // The weapon at that place takes the template as its projectile (a negative id gives it back its own);
    // an index past the list is ignored.
    void SetBulletType(uint32_t index, int32_t templateId);

    // --- Animation layers (CNPCComponentLayers.cpp). The state set's tree names them; an operation on a
    // layer or transition the tree lacks (index -1) does nothing.

    // Looks the layers and transitions up by name; the first full-body layer becomes current.
    void FindAnimationLayers();
    // Plays the row on the full-body pair and shows the pair: at once while the pair is hidden, else
    // cross-faded unless the current full-body layer plays it already. Duration -1: the transition's own.
    void PlayFullBody(int32_t row, int32_t durationMs, int32_t sync);
    // Plays the row on the other full-body layer and cross-fades to it.
    void CrossFadeFullBody(int32_t row, int32_t durationMs, int32_t sync);
    // Plays the row on the first full-body layer and shows the pair at once.
    void PlayFullBodyNow(int32_t row);
    // After a full-body action: the idle comes back, and standing, the pair is hidden again.
    void EndFullBody();
    // The idle-movement row (or the running idle action) and the whole lower body back on locomotion.
    void RestoreUpperBodyIdle();
    // "AttackIdle" on the current idle-movement layer unless it plays it already (force: always).
    void PlayIdleMovementRow(bool force);
    // The row on the idle-movement pair: cross-faded while the pair shows, else at once.
    void PlayIdleMovement(int32_t row, int32_t durationMs, int32_t sync);
    // The row on the idle-action layer, restarted.
    void PlayIdleAction(int32_t row);
    // Switches from the idle-movement side to the move blend.
    void SelectMoveBlend(int32_t durationMs, int32_t sync);
    // "AnimRoot" and "MoveSelect" back towards their first inputs.
    void ResetTransitions(int32_t sync);
    // The crouched start pose: the full-body pair shown at once with "CrouchIdle" on its first layer.
    void EnterCrouch();
    void PlayHighCoverAttackIdle();
    void PlayCrouchIdle();
    void PlayCrouchReload();
    bool IsPlayingCrouchReload() const;
    bool IsNotPlayingCrouchAttack() const;
    // Leaving an attack: the weapon stops aiming unless the idle-action layer is back on "AttackIdle".
    void LeaveMode();
    int32_t GetFullBodyLayer() const { return m_layerNonInterruptible; }
    int32_t GetIdleMovementLayer() const { return m_layerIdleMovement; }
    int32_t GetIdleActionLayer() const { return m_anims.Layers().idleAction; }
    bool IsCoverLeft() const { return m_coverLeft; }
    void SetCoverLeft(bool left) { m_coverLeft = left; }
    void SetReloadRow(int32_t row) { m_reloadAnim = row; }
    bool IsModeDone() const { return m_modeDone; }
    // "Npc_SetCustomIdleState": the named row (none: -1) becomes the idle row to show. An idle NPC standing
    // with nothing to do shows it (or its "Idle" row) at once; otherwise it stays pending.
    void SetCustomIdleRow(const char* name);
    int32_t GetCustomIdleRow() const { return m_customIdleRow; }
    // "NpcAction_Attack": the named row (none: the "Attack" row) plays on the idle-action layer and the
    // script waits for it to end; with a name the target's position is kept.
    void SetScriptAttack(const char* name);
    int32_t GetAttackRow() const { return m_attackAnim; }
    const vantor::core::vector3df& GetLastTargetPosition() const { return m_lastTargetPos; }

    // --- Scripted attack behaviours (CNPCComponentScripts.cpp).

    // "Npc_SetAttackBehavior": the template's behaviour of that name starts at the next update (an unknown
    // name leaves none pending).
    void SetAttackBehavior(const char* name);
    // Starts a pending behaviour in a free script slot, lets a behaviour waiting on its attack go on once the
    // idle-action layer leaves the attack row, and stops one whose NPC has no target to attack.
    void UpdateBehaviorScript();
    // The running behaviour's thread; null when none runs or its script host is gone.
    CScriptThread* GetBehaviorScript() const;
    // The behaviour script stops (its slot is free again) and none stays pending; on death, back in the pool
    // and when the NPC goes, so that no life of the NPC leaves a thread behind.
    void StopBehaviorScript();
    int GetPendingBehaviorKey() const { return m_pendingBehaviorScript; }

    float GetRunSpeed() const { return m_runSpeed; }
    void SetRunSpeed(float unitsPerSecond) { m_runSpeed = unitsPerSecond; }

    // --- Action builders: each puts its action at the front; false (nothing queued) when the slots are full.
    bool AddTurnToObject(CGameObject* object);
    bool AddTurnToWaypoint(const CWayPointObject& waypoint);
    bool AddRunToWaypoint(const vantor::core::vector3df& point, CZone* zone, int32_t purpose, int32_t row,
                          const vantor::core::vector3df& extraPoint);
    bool AddRunToPoint(const vantor::core::vector3df& point, CZone* zone, int32_t purpose);
    bool AddStrafeToWaypoint(const CWayPointObject& waypoint, bool followChain, int32_t purpose);
    bool AddRunToWaypointObject(const CWayPointObject& waypoint, bool followChain, int32_t purpose, int32_t row);
    // Needs two free slots: the jump, and in front of it its take-off.
    bool AddJumpToWaypoint(const CWayPointObject& waypoint, int32_t landingRow);
    bool AddFullBodyTransition(int32_t row, uint32_t flags, int32_t param);
    // The row's root motion scaled per axis by the vector.
    bool AddFullBodyTransitionScaled(int32_t row, uint32_t flags, int32_t param, const vantor::core::vector3df& scale);
    // The row's root motion scaled per axis by the vector, then turned into the world by the rotation (not by the
    // body's own rotation).
    bool AddFullBodyTransitionTo(int32_t row, uint32_t flags, int32_t param, const vantor::core::vector3df& scale,
                                 const vantor::core::quaternion& rotation);
    bool AddFullBodyTransitionWithDestination(int32_t row, uint32_t flags, int32_t param,
                                              const vantor::core::vector3df& destination,
                                              const vantor::core::vector3df& direction);
    // A dash to the point at the data's super speed; param is the purpose (1: to cover).
    bool AddSuperSpeed(const vantor::core::vector3df& point, int32_t parameter, int32_t purpose);
    bool AddTeleport(int32_t param);
    bool AddTeleportToWaypoint(const CWayPointObject& waypoint, int32_t param);
    // Sends the NPC to the point: forced drops what it was doing first.
    void RunToPoint(const vantor::core::vector3df& point, bool forced, bool immediate);

    // --- Moves of the attack behaviours (CNPCComponentCoverMoves.cpp; positions in CNPCComponentRoutes.cpp).
    // The full-body cover transitions queue the row of the side in use (m_coverLeft); one whose posture does
    // not hold queues no row (an empty transition that ends at once). False when the slots are full.
    bool AddEnterLowCoverFire();
    bool AddExitLowCoverFire();
    bool AddEnterLowCoverLean();
    bool AddExitLowCoverLean();
    bool AddEnterLowCoverBlindFire();
    // A lean peek on a side the point allows, half the time; else the plain peek of the side.
    bool AddCoverPeek();
    bool AddHighCoverLeanToFire();
    bool AddHighCoverLeanBack();
    bool AddCrouchEnter();
    bool AddCrouchExit();
    // The throw's transition from low cover, with a grenade from the pool in the hand of the cover's side.
    bool AddCoverGrenadeThrow();
    // The way out of low cover: over the next point when it can be jumped, else the stand exit of the side.
    void AddExitCover(bool toNext, const CCoverPoint* next);
    // A free hidden low point at about a crouched roll's length, facing away from the target; the side of the
    // roll is set, the point is not taken.
    bool PickLowCoverPoint(CCoverPoint** out);
    // How far the crouched roll onto low cover carries the NPC (measured from its clip on scene load).
    void SetRollLowCoverLength(float length) { m_rollLowCoverLength = length; }
    // The crouched roll onto the held point: the row's sideways root motion stretched to reach it and turned
    // towards it.
    bool AddRollToLowCover();
    // How far the row's clip carries the body (its root motion from start to end), zero without root motion.
    vantor::core::vector3df RowRootMotion(int32_t row) const;
    // Holds the point (or none) as the NPC's cover point.
    void SetCoverPoint(CCoverPoint* point) { HoldCoverPoint(point); }
    // Each frame of a melee approach's run: done once the target is in reach with a melee place; a target that
    // moved gets a new place to run to (re-planned at most every 300 ms), and none left fails the run.
    void UpdateMeleeApproach(NPCAction& action);
    // The first seen or heard player in reach with a clear line from head to head; else the last such object.
    CGameObject* FindMeleeTarget() const;
    // Queues a run to a firing position around the target inside the window (or along the path towards it);
    // false when none was queued, the soldier then fires from where it stands or cannot reach the target.
    bool FindCombatPosition(float minDist, float maxDist, float preferred, bool fixedDistance);
    // One of the weapons has a shot ready.
    bool HasReadyWeapon() const;
    bool IsImmobile() const { return (m_flags & FLAG_IMMOBILE) != 0; }
    // Running on a peer that is not the session's server: the server drives the NPC.
    bool IsSessionClient() const;
    void SetMeleeFromJump(bool on) { m_meleeFromJump = on; }
    void ClearFlags(uint32_t flags) { m_flags &= ~flags; }
    // m_destinationZone, where the last firing position or melee approach goes.
    CZone* GetDestinationZone() const { return m_destinationZone; }

    // --- Queries and edits of the queue.
    void ClearActions(bool stop);
    // The queue has a front action that is not held.
    bool IsActionPending() const;
    // The front action's type; an empty queue answers whether type is 0.
    bool IsFrontActionType(int32_t type) const;
    bool IsFrontTransitionPinned() const;
    void HoldFrontAction();
    void ResumeHeldAction();
    int GetActionCount() const { return m_queueLength; }
    // The action at that place from the front (0 the front), or null.
    const NPCAction* GetQueuedAction(int place) const;
    uint32_t GetUsedSlots() const { return m_actionSlotsUsed; }
    // The type of the action being carried out, 0 for none.
    int32_t GetCurrentActionType() const;

    // --- The mind's requests (CNPCComponentPatrol.cpp, CNPCComponentAiming.cpp).
    // A walk to the patrol point; following the chain it goes on along the points' links.
    bool AddRunToPatrolPoint(const CPatrolPointObject& point, bool followChain, int32_t purpose, int32_t row);
    // A patrol run at its point moves on to the next linked one; false at the end of the chain.
    bool NextPatrolPoint(NPCAction& action) const;
    void SetNpcFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    // Points the upper body at the target by posture: "PostureNormal" standing, the whole body crouched, the
    // spine bent over low and behind high cover. Once a frame after the timers, also while suspended.
    void UpdateAiming(int elapsedMs);
    float GetAimYaw() const { return m_aimYaw; }
    float GetAimPitch() const { return m_aimPitch; }
    const std::array<float, 2>& GetPostureBlend() const { return m_posture; }
    // The aim bones, looked up when the scene node loads and kept until it goes.
    void BindAimBones();
    void UnbindAimBones();
    const BipedBones& GetAimBones() const { return m_aimBones; }

    // --- Special abilities (CNPCComponentAbilities.cpp).
    // A dash at super speed to the point on the mesh, invulnerable until it arrives. Unless forced it needs
    // the dash cooldown run out and one of the director's dash tokens; false (nothing changed) when refused.
    bool StartSuperSpeedDash(const vantor::core::vector3df& point, bool forced, bool withAnimation);
    // A dash to one side of the line to the target.
    bool SideStepDash();
    // The passes of the update, before the action queue: the dash, then the lift.
    void UpdateSuperSpeedDash(int elapsedMs);
    void UpdateLevitation(int elapsedMs);
    bool IsSuperSpeedActive() const { return m_superSpeedActive; }
    const vantor::core::vector3df& GetSuperSpeedTarget() const { return m_superSpeedTarget; }
    float GetLiftHeight() const { return m_liftHeight; }
    // The split: true when it starts (the AI data allows it, none runs, its cooldown is over); its pass spawns
    // the clones, hides the soldier, regroups them when the split's time is up and shows the soldier again.
    bool StartSplit();
    bool SpawnSplitClones();
    void UpdateSplit(int elapsedMs);
    bool IsSplitActive() const { return m_splitActive; }
    int32_t GetSplitPhase() const { return m_splitPhase; }
    const std::vector<ObjectHandle>& GetSplitClones() const { return m_splitClones; }

private:
    // The cover aim's target angles; false when there is nothing to aim at (neutral).
    bool CoverAimAngles(float& yaw, float& pitch) const;
    void AimFromCover(int elapsedMs);
    void BendSpine();
    void AimCrouched();
    void AimInTheOpen(int elapsedMs);
    // What the crouched and standing aim points at: the target's position, or for a laser soldier (class 3)
    // the point its current weapon's sight ends on once the sight runs.
    vantor::core::vector3df AimedTargetPosition(const CGameObject& target) const;
    // Behind high cover the soldier rests its aim between its cover attacks; in a session only the replicated
    // soldiers do, the others keep following the target.
    bool RestsAimInHighCover() const;

    // The clear points round the soldier its clones dash to; false when the directions run out.
    bool PickSplitPoints(std::vector<vantor::core::vector3df>& points) const;
    void UpdateSplitClones(float elapsedMs);
    void EndSplit();

    BipedBones m_aimBones;
    std::vector<ObjectHandle> m_splitClones;
    float m_splitTimer = 0.0f;
    float m_splitRegroupTimer = 0.0f;
    bool m_splitRegroup = false;
    // The clones hold the soldier's health until they regroup.
    bool m_splitShared = false;
    vantor::core::vector3df m_splitCentre;
    vantor::core::vector3df m_superSpeedTarget;
    // Milliseconds since the dash started.
    float m_superSpeedTime = 0.0f;

public:

private:
    // A weapon the NPC carries: the object (made and owned by the NPC from its data, or handed over) and the
    // bones it hangs from.
    struct TWeapon {
        std::unique_ptr<CGameObject> owned;
        ObjectHandle object;
        vantor::Ptr<vantor::scene::ISceneNode> attachNode;
        vantor::Ptr<vantor::scene::ISceneNode> secondNode;
    };

    void ListenForDeath();
    void ResetState();
    // The angle scratch array: positionAngleCount on each side and the straight one.
    void SizeAngleOrder();
    void OnPowerLift(const CGameObject& lifter);
    void OnRepel();
    // The weapons of the data, made from their templates when the count changed, put into the world and shown.
    void RebuildWeapons();
    void RefreshSpottedSounds();
    // Whether the idle-action layer's row goes on over the idle-movement layer (the shared rule of EndFullBody
    // and RestoreUpperBodyIdle); true when it did.
    bool KeepIdleAction();
    CStatesSetComponent* States() const;
    // The named node below the owner's scene node; null for an empty name or without a node.
    vantor::Ptr<vantor::scene::ISceneNode> FindOwnNode(const char* name) const;
    void ForgetBehaviorScript();
    // Takes the lowest free slot, builds a fresh action of the type in it and puts it in front; null when full.
    NPCAction* PushAction(int32_t type);
    // The same at that place of the queue (0 the front).
    NPCAction* InsertAction(int32_t type, int place);
    // A run with the purpose, flags and row (-1: the fastest run there is); with plainMoveFlag, purposes 1
    // and 4096 also mark a plain move.
    NPCAction* PushRun(int32_t purpose, uint32_t flags, int32_t row, bool plainMoveFlag);
    void RemoveFront();
    // Carries out the front action for one frame.
    void RunAction(NPCAction& action, int elapsedMs);
    // The jump: a flight timed to arrive at the waypoint's height, then the landing.
    void StartJump(NPCAction& action);
    void UpdateJump(NPCAction& action, int elapsedMs);
    // The turn: rows chosen by the angle until the NPC faces what it turns to.
    void UpdateTurn(NPCAction& action);
    void StartTurnRow(NPCAction& action, int32_t row);
    // The turn row for the angle to the point (from 40 degrees on); -1 for none.
    int32_t ChooseTurnRow(const vantor::core::vector3df& goal) const;
    vantor::core::vector3df TurnGoal(const NPCAction& action) const;
    // The NPC has a ground navigation with a query and its zone a navigation mesh: runs follow paths.
    bool CanWalkMesh() const;
    // A run (or strafe) along a planned path of the ground navigation, on to the next waypoint of a chain.
    void UpdateRunOnMesh(NPCAction& action, int elapsedMs);
    // Plans the path of the run to its current goal; false when there is none.
    bool PlanRun(NPCAction& action);
    // Without an animation whose root motion drives the navigation, the NPC steps along its steering.
    void StepAlongPath(const NPCAction& action, int elapsedMs);
    // --- Locomotion blends (CNPCComponentLocomotion.cpp).
    // The navigation's velocity in the NPC's frame (x to its right, y ahead), and its heading there in degrees
    // (positive to the right; 0 without a velocity).
    vantor::core::vector3df LocalVelocity() const;
    float LocalHeading() const;
    // A run from standing: the lean follows the heading, the speed starts at the lowest.
    void StartRunBlend();
    // Each frame of a run: the lean and speed ease towards the velocity's and feed "Move"; without it the run
    // row plays at the velocity's pace.
    void UpdateRunBlend(const NPCAction& action, int elapsedMs);
    // The strafe's blend speed for a path of that length, between the lowest and highest turn-rate speeds.
    float StrafeTargetSpeed(float pathLength) const;
    // A strafe's start: its speed aimed at, the strafe blend started over when the legs stand; told to peers.
    void StartStrafeBlend(NPCAction& action);
    // Each frame of a strafe: the velocity in the NPC's frame to "DirMove" (or the "Run" directions).
    void UpdateStrafeBlend(const NPCAction& action, int elapsedMs);
    // The tree has a blender to strafe with.
    bool HasStrafeBlend() const;
    // --- Queued super-speed run (CNPCComponentSuperSpeed.cpp).
    void UpdateSuperSpeed(NPCAction& action, int elapsedMs);
    // Where the run goes now: its point, or its waypoint; false when the waypoint is gone.
    bool SuperSpeedGoal(const NPCAction& action, vantor::core::vector3df& goal) const;
    // The distortion material and invulnerability (a dash and a queued run share them).
    void BeginSuperSpeedLook();
    // A queued run's end: vulnerable again, the material pack restored; nothing when none runs.
    void EndSuperSpeedRun();
    // Faces the point at once through the navigation (which then keeps that facing), else directly.
    void FaceAtOnce(const vantor::core::vector3df& point, bool replicate);
    // Glides towards the action's destination (without a navigation mesh); true on arrival at the last point.
    bool Glide(NPCAction& action, int elapsedMs);
    void Face(const vantor::core::vector3df& point);
    void PlaceAt(const vantor::core::vector3df& point);
    void UpdateIdle();
    void UpdateEngage();
    void UpdateReaction();
    // Plays a hurt or repel row on the full-body layers and holds the behaviour until it ends.
    void StartReaction(int32_t row);
    // The hurt row for the body part; -1 for none.
    int32_t ChooseHurtRow(int32_t bodyPart) const;
    // The spotting bark of a first target.
    void BarkSpotted(const CGameObject& target);
    void SendBark(int32_t kind);
    void OnTrackEvent(int32_t id, int32_t value);
    // Queues the command for the peers when the NPC is networked, and records it as the last one sent.
    void SendNpcCommand(int32_t command, int32_t parameter, const vantor::core::vector3df& vector);
    void SendNpcCommand(int32_t command, const NPCCParams& parameters);
    // A row this NPC's state set now plays on the layer goes to the peers when this device owns the networked NPC.
    void ReplicateState(int32_t layer, int32_t row, int32_t flags);
    // The teleport's handler: fade out, move once invisible, done.
    void UpdateTeleport(NPCAction& action);
    // The full-body transition to a place: plays its row and moves the NPC there over the row's length.
    // Starts a new full-body row action (its row on the non-interruptible layer, lasting its clip's length);
    // whether a row plays.
    bool StartFullBodyRow(NPCAction& action);
    // A full-body transition: its row plays on the non-interruptible layer and the action ends once the layer
    // plays another state (a looping one with flag 0x2000) or the row's clip has played; without a row it ends
    // at once.
    void UpdateFullBodyTransition(NPCAction& action, int elapsedMs);
    // Hands the body to the row's root motion as the transition's flags ask: on the mesh, free, or turned into
    // the action's own frame.
    void StartTransitionMotion(const NPCAction& action);
    // A blow's transition pushes the local player standing in the soldier out along its forward vector; where
    // something stops the player, the soldier steps back by what is left (kept on the mesh and the ground).
    void PushPlayerAside();
    void UpdateTransitionWithDestination(NPCAction& action, int elapsedMs);
    // Gives back the melee place held on the previous target.
    void FreeMeleeSector();
    void ShowWeapons(bool shown);
    // Holds the point (or nothing): its occupant becomes the NPC.
    void HoldCoverPoint(CCoverPoint* point);
    // The relocation's jump: there at once, facing the target, seen again, its damage history forgotten.
    void TeleportTo(const vantor::core::vector3df& point);
    // Gives the point up when the NPC still occupies it; on death and back in the pool.
    void DropCoverPoint();
    // The zone positions around the target are searched in: the target's when it has a mesh, else the NPC's.
    CZone* PositionZone(const CGameObject& target) const;
    // A firing position's distance offset: from the data's pattern, else one of 0, -3r, 3r, 0.
    float DrawPositionOffset() const;
    // One cover transition: the Left row when m_coverLeft, else the Right one; none when the posture lacks.
    bool AddCoverTransition(NPCAnim left, NPCAnim right, int32_t neededPosture, uint32_t flags, int32_t param);

    // --- Throw.
    // The tentacle stops and its object goes back to its pool.
    void ReturnTentacle();
    void StopThrowSounds();
    // Lifted to the hand node, held half the object's size (plus a margin) in front of it.
    void LiftHeldObject(CGameObject& held, CPhysicsObjectComponent& physics);
    // Turns to the target until it faces it within 10 degrees, then "ThrowAttack" plays.
    void TurnOrThrow(CStatesSetComponent* states, int32_t layer);
    // The throw sounds' emitter ids, -1 for none.
    int64_t m_throwPickupEmitter = -1;
    int64_t m_throwHoldEmitter = -1;

    // --- Cloak.
    // Timer 19: a random time in the AI's invisible range.
    void RollInvisibleTime();
    // Timer 20: the AI's cool-down before the next cloak.
    void StartCooldown();
    // Cloaks when hurt enough after the cool-down; gives up an unheld cloak once its time is over or when hurt.
    void DecideCloak();

    // --- Under fire.
    bool TryRollSide(bool left);
    // m_angleOrder: 0, -1, 1, ... -count, count (as far as it holds), shuffled; used gets the entries filled.
    void ShuffleAngleOrder(int32_t count, size_t& used);
    // A point inside the region for a firing position: short steps around the NPC when it stands inside,
    // else five random points of the region's box.
    bool FindRegionPoint(const CAiRegionObject& region, vantor::core::vector3df& point);
    bool FindRegionBoxPoint(const CAiRegionObject& region, vantor::core::vector3df& point);
    void RunToFiringPosition(const vantor::core::vector3df& point, CZone* zone);
    int32_t m_rollAnim = -1;
    // 1 left, 2 right.
    int32_t m_rollSide = 0;
    vantor::core::vector3df m_rollTarget;
    CZone* m_rollZone = nullptr;

    // --- Fighting: the parts that run it reach into the component's state.
    friend class CNPCFire;
    friend class CNPCReload;
    friend class CNPCGrenade;
    CNPCFire m_fire{*this};
    CNPCReload m_reload{*this};
    CNPCGrenade m_grenades{*this};

    ObjectHandle m_target;
    // The held cover point; it lives as long as the object it belongs to, kept as a handle.
    CCoverPoint* m_coverPoint = nullptr;
    ObjectHandle m_coverOwner;
    uint32_t m_fireLaneFlags = 0;
    bool m_meleeFromJump = false;
    bool m_meleeRequested = false;
    int32_t m_droneCount = 0;
    // Where a melee approach or jump melee goes, and its zone.
    vantor::core::vector3df m_destination;
    CZone* m_destinationZone = nullptr;
    // The destination of the last path started, or where the NPC stopped.
    vantor::core::vector3df m_moveTarget;
    // The reserved jump route: its start and landing, and whether the path to the start is run.
    WaypointHandle m_jumpStartPoint;
    WaypointHandle m_jumpLandingPoint;
    bool m_runToJumpStart = false;
    // The zone whose waypoint list holds the reservations (zones live as long as the level).
    CZone* m_jumpZone = nullptr;
    uint32_t m_flags = 0;
    int32_t m_coverState = POSTURE_STAND;
    int32_t m_cloakState = CLOAK_VISIBLE;
    // Milliseconds into the fade.
    int32_t m_cloakFade = 0;
    int32_t m_cloakMaterialPack = -1;
    int32_t m_cloakFadeTime = 0;
    float m_runSpeed = kDefaultRunSpeed;
    std::vector<TWeapon> m_weapons;
    uint32_t m_currentWeapon = 0;
    int32_t m_mode = MODE_CALM;
    bool m_modeEntered = false;
    bool m_modeDone = false;
    ObjectHandle m_heldObject;
    ObjectHandle m_machineGunObject;
    bool m_onMachineGun = false;
    // The melee place held (-1 none) on the targetable of that object.
    int32_t m_meleeSector = -1;
    ObjectHandle m_meleeSectorHolder;
    // Whether this NPC is on its state set's list of game-event listeners.
    bool m_listensToStates = false;
    // Rows, layers and blenders of the state set's tree; -1 where it lacks them.
    NPCAnimationSet m_anims;
    // The current full-body and idle-movement layers of their pairs.
    int32_t m_layerNonInterruptible = -1;
    int32_t m_layerIdleMovement = -1;
    int32_t m_customIdleRow = -1;
    int32_t m_attackAnim = -1;
    int32_t m_reloadAnim = -1;
    bool m_coverLeft = false;
    // Set by the entry into low cover: the entry row's face-turn event turns the soldier once.
    bool m_facingTurnPending = false;
    // Siblings found at Init; null when the owner lacks them.
    CStatesSetComponent* m_statesSet = nullptr;
    GroundNavigationComponent* m_navigation = nullptr;
    CAIComponent* m_ai = nullptr;
    std::unique_ptr<CComponentNPC_Config> m_config;
    int32_t m_behaviorState = STATE_IDLE;
    // The state's entry work was done.
    bool m_stateEntered = false;
    // The last command sent to the peers (0: none yet), and the last aiming flag told (-1: none yet).
    int32_t m_lastNetCommand = 0;
    int32_t m_netAiming = -1;
    // How fast the urgent timers run: up to 10 when a player target is close.
    float m_urgency = 1.0f;
    // Lifted by the lift power: height, seconds aloft, the ground it left and its vertical speed.
    float m_liftHeight = 0.0f;
    float m_liftTime = 0.0f;
    vantor::core::vector3df m_liftBase;
    float m_liftSpeed = 0.0f;
    int32_t m_reactionAnim = -1;
    // Whether this NPC is on the global manager's receivers of the lift and of the repel event.
    bool m_listensToLift = false;
    bool m_listensToRepel = false;
    int32_t m_deathState = DEATH_ALIVE;
    int32_t m_waypointMode = 0;
    std::array<float, kTimerCount> m_timers{};
    uint32_t m_urgentTimers = 0;
    // Millisecond countdowns run by their users.
    int32_t m_coverCheckTimer = 0;
    int32_t m_calmTimer = 0;
    int32_t m_approachTimer = 0;
    int32_t m_rollTimer = 0;
    int32_t m_specialWeaponTimer = 0;
    int32_t m_machineGunTimer = 0;
    int32_t m_machineGunCheckTimer = 0;
    int32_t m_rangedTimer = 0;
    int32_t m_weaponEventFrames = -1;
    int32_t m_noFireFrames = -1;
    int32_t m_pendingIdleAnim = -1;
    int32_t m_npcClass = 0;
    int32_t m_grenadesLeft = 0;
    float m_viewConeCos = 1.0f;
    std::array<float, 2> m_posture{};
    float m_aimYaw = 0.0f;
    float m_aimPitch = 0.0f;
    float m_moveSpeed = 0.0f;
    // The "Move" blender's lean (x) and speed (y) while running.
    float m_runBlendLean = 0.0f;
    float m_runBlendSpeed = 0.0f;
    bool m_superSpeedRunning = false;
    float m_groundOffset = 0.0f;
    bool m_superSpeedActive = false;
    bool m_splitActive = false;
    int32_t m_splitCloneCount = 0;
    float m_splitCooldown = 0.0f;
    int32_t m_splitPhase = 0;
    ObjectHandle m_grenade;
    ObjectHandle m_spawnedObject;
    // The target a script asked for (SetTarget).
    ObjectHandle m_requestedTarget;
    ObjectHandle m_pooledObject;
    std::vector<int32_t> m_angleOrder;
    std::vector<TAttacks> m_attacks;
    std::vector<int32_t> m_spottedSounds;
    int32_t m_throwPickupSound = 0;
    int32_t m_throwHoldSound = 0;
    int32_t m_extraMaterialPack = -1;
    vantor::Ptr<vantor::scene::ISceneNode> m_handNodeA;
    vantor::Ptr<vantor::scene::ISceneNode> m_handNodeB;
    // Displacements of the rolls and cover entries, measured on scene load.
    float m_rollForwardLength = 0.0f;
    float m_rollEnterCoverLength = 0.0f;
    float m_rollLeftLength = 0.0f;
    float m_rollRightLength = 0.0f;
    float m_meleeJumpLength = 0.0f;
    float m_enterCoverLeftLength = 0.0f;
    float m_enterCoverRightLength = 0.0f;
    float m_rollLowCoverLength = 0.0f;
    vantor::core::vector3df m_lastTargetPos;
    // The running behaviour's slot (-1 none) in the script host of that serial: the slot is found again each
    // time, so a host shut down meanwhile is never reached. Its owner is this NPC.
    int m_behaviorSlot = -1;
    uint32_t m_behaviorHost = 0;
    // The function key of the behaviour to start, -1 for none.
    int m_pendingBehaviorScript = -1;
    std::array<NPCAction, kActionSlots> m_actionPool{};
    uint32_t m_actionSlotsUsed = 0;
    // Slot numbers, the front first.
    std::array<uint8_t, kActionSlots> m_actionQueue{};
    int m_queueLength = 0;
    // Slot of the action being carried out, -1 for none.
    int m_currentAction = -1;
};

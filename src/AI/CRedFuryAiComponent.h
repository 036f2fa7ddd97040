#pragma once

#include "Anim/CStatesSetComponent.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AirNavigationComponent;
class CAIGroup;
class CAnimationComponent;
class CAwarenessComponent;
class CComponentRedFuryAi;
class CCoverPoint;
class CEffectsComponent;
class CHealthComponent;
class CPhysicsRagdollComponent;
class CWayPointObject;
class CZone;
class GroundNavigationComponent;
struct CContainerName_;
struct SScriptCommand;
struct TDamageInfo;
struct paramData;

// The behaviour of component type id 89: the red fury, a jetpack trooper that fights on foot and in the air with
// two guns (two objects of their own, held in its hands). Its temper is an aggro value from 0 to 100 that picks
// one of the designer's aggro entries; its body is driven through the paired layers and blenders of its state
// set (the rig); its spatial questions (line of fire, cover, where to step or fly next, melee reach, where to
// land) go through the physics world, the zone's cover list and its two navigation agents.
//
// Everything it keeps past a call is a handle: the guns, the target, the route waypoint. A record cut short or
// without aggro entries is refused at load (one log line) and the component then stays inert: it makes no guns
// and does nothing. Game thread only.
class CRedFuryAiComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 89;

    // Modes (what it is trying to do) and the states it starts in.
    static constexpr int32_t kModeIdle = 0;
    static constexpr int32_t kModeGroundRest = 1;
    static constexpr int32_t kModeGroundAttack = 2;
    static constexpr int32_t kModeMelee = 3;
    static constexpr int32_t kModeToCover = 4;
    static constexpr int32_t kModeAirRest = 5;
    static constexpr int32_t kModeAirAttack = 6;
    static constexpr int32_t kModeScriptedFlight = 7;
    static constexpr int32_t kModeScriptedAttack = 8;
    static constexpr int32_t kModeExit = 9;
    static constexpr int32_t kModeDead = 10;
    static constexpr int32_t kStateIdle = 0;
    static constexpr int32_t kStateInCover = 1;
    static constexpr int32_t kStateAim = 2;
    static constexpr int32_t kStateFire = 3;
    static constexpr int32_t kStateToCover = 4;
    static constexpr int32_t kStateGroundReposition = 5;
    static constexpr int32_t kStateMeleeBlow = 6;
    static constexpr int32_t kStateJump = 7;
    static constexpr int32_t kStateTakeOff = 8;
    static constexpr int32_t kStateLanding = 9;
    static constexpr int32_t kStateFlightIdle = 10;
    static constexpr int32_t kStateAirReposition = 11;
    static constexpr int32_t kStateAirFire = 12;
    static constexpr int32_t kStateFlyForward = 13;
    static constexpr int32_t kStateAirStrafe = 14;
    static constexpr int32_t kStateAirDeath = 15;
    static constexpr int32_t kStateHurt = 16;
    static constexpr int32_t kStateDead = 17;
    // The effect of the jetpack flame, and the jetpack sounds.
    static constexpr int32_t kJetpackEffect = 0;
    static constexpr const char* kJetpackLoopSound = "sfx_redguard_jetpack_loop";
    static constexpr const char* kJetpackEndSound = "sfx_redguard_jetpack_outro";
    // The death sounds: blown out of the sky, and every other death.
    static constexpr const char* kKilledInSkySound = "sfx_redguard_killed_sky";
    static constexpr const char* kKilledOnGroundSound = "sfx_redguard_killed_ground";
    // The jump order is the ground agent's link message (7): a link of type 1 whose data starts with the id of a
    // path waypoint; that waypoint's next one is the point to jump to.
    static constexpr uint8_t kJumpLinkType = 1;
    // Jumps: the launch speed along the line to the point, the gravity, and the length of the "Jump" clip in
    // seconds at speed 1 (its speed is set so that it lasts the flight). A flight that has not passed its point
    // this long after its planned time ends where it is.
    static constexpr float kJumpSpeed = 6.0f;
    static constexpr float kGravity = 10.0f;
    static constexpr float kJumpClipSeconds = 0.332f;
    static constexpr float kJumpOvertimeSeconds = 1.0f;
    // The aggro a trooper starts with, and its range.
    static constexpr float kStartAggro = 50.0f;
    static constexpr float kMaxAggro = 100.0f;
    // Melee: the cone (cos 30 degrees), and how far a melee sector may lie.
    static constexpr float kMeleeConeCosine = 0.8660254f;
    static constexpr float kMeleeSectorReach = 7.0f;
    // The ray masks of the ground probe and of the line of fire.
    static constexpr uint16_t kProbeGroup = 1;
    static constexpr uint16_t kProbeMask = 2;
    static constexpr uint16_t kLineOfFireMask = 0x7E27;

    // The animation states the rig looks up, in this order.
    enum EAnim : int32_t {
        ANIM_IDLE,
        ANIM_RAGDOLL_POSE,
        ANIM_GET_UP_AFTER_REPEL,
        ANIM_ATTACK_IDLE,
        ANIM_PREP_FIRE,
        ANIM_FIRE,
        ANIM_RELOAD,
        ANIM_RUN,
        ANIM_RUN_FRONT,
        ANIM_RUN_BACK,
        ANIM_RUN_LEFT,
        ANIM_RUN_RIGHT,
        ANIM_TURN_RIGHT_45,
        ANIM_TURN_LEFT_45,
        ANIM_TURN_RIGHT_90,
        ANIM_TURN_LEFT_90,
        ANIM_TURN_RIGHT_135,
        ANIM_TURN_LEFT_135,
        ANIM_TURN_180,
        ANIM_MELEE_LEFT,
        ANIM_MELEE_RIGHT,
        ANIM_JUMP_START,
        ANIM_JUMP,
        ANIM_JUMP_END,
        ANIM_FLY_PREP_TAKE_OFF,
        ANIM_FLY_PREP_LAND,
        ANIM_FLY_LAND,
        ANIM_FLY_IDLE,
        ANIM_FLY_FRONT,
        ANIM_FLY_BACK,
        ANIM_FLY_LEFT,
        ANIM_FLY_RIGHT,
        ANIM_FLY_PREP_FIRE,
        ANIM_FLY_FIRE,
        ANIM_FLY_FIRE_IDLE,
        ANIM_FLY_RELOAD,
        ANIM_FLY_END_FIRE,
        ANIM_GND_HURT_LEFT_HAND,
        ANIM_GND_HURT_RIGHT_HAND,
        ANIM_GND_HURT_RIGHT_LEG,
        ANIM_GND_HURT_LEFT_LEG,
        ANIM_GND_HURT_BODY,
        ANIM_GND_HURT_HEAD,
        ANIM_FLY_HURT_RIGHT_LEG,
        ANIM_FLY_HURT_LEFT_LEG,
        ANIM_FLY_HURT_BODY,
        ANIM_FLY_HURT_HEAD,
        kAnimCount
    };
    static const char* const kAnimNames[kAnimCount];

    enum ELayer : int32_t {
        LAYER_MOVE_1,
        LAYER_MOVE_2,
        LAYER_ACTION_1,
        LAYER_ACTION_2,
        LAYER_NON_INTERRUPTIBLE_1,
        LAYER_NON_INTERRUPTIBLE_2,
        LAYER_RUN_DIRECTION_1,
        LAYER_RUN_DIRECTION_2,
        LAYER_PHYSICS,
        kLayerCount
    };
    static const char* const kLayerNames[kLayerCount];

    enum ETransition : int32_t {
        TRANS_ANIM_ROOT,
        TRANS_MOVE_ROOT,
        TRANS_ACTION_ROOT,
        TRANS_NON_INTERRUPTIBLE_ROOT,
        TRANS_LOWER_BODY,
        TRANS_PHYSICS_ROOT,
        kTransitionCount
    };
    static const char* const kTransitionNames[kTransitionCount];

    // One of the paired layers and the transitional that cross-fades them (weight 0: the first, 1: the second).
    struct TLayerPair {
        ELayer first;
        ELayer second;
        ETransition root;
    };
    static constexpr TLayerPair kMovePair{LAYER_MOVE_1, LAYER_MOVE_2, TRANS_MOVE_ROOT};
    static constexpr TLayerPair kActionPair{LAYER_ACTION_1, LAYER_ACTION_2, TRANS_ACTION_ROOT};
    static constexpr TLayerPair kNonInterruptiblePair{LAYER_NON_INTERRUPTIBLE_1, LAYER_NON_INTERRUPTIBLE_2,
                                                      TRANS_NON_INTERRUPTIBLE_ROOT};

    // What a reposition found: the point and the zone it lies in.
    struct TReposition {
        bool found = false;
        vantor::core::vector3df point;
        CZone* zone = nullptr;
    };

    explicit CRedFuryAiComponent(CGameObject* owner);
    // Lets go of the guns and of every listener set it joined.
    ~CRedFuryAiComponent() override;

    // --- IComponent (CRedFuryAiComponent.cpp) --------------------------------------------------------------

    // A stream: its own record; null: the template's. A record cut short or without aggro entries is refused.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void OnNodesChanged() override;
    // Aggro, target, aim easing, the guns' updates, and the jetpack loop follows the owner.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Joins the active enemies, hangs the guns in the hands and probes for ground below the feet.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;

    // --- Messages (CRedFuryAiComponentMessages.cpp) --------------------------------------------------------

    // Navigation stops (5), the jump link (7), track events (9), hits (11, 13), death (14), the awareness alert
    // (20), the ragdoll's start and end (31, 32) and script commands (18).
    void OnMessage(int message, void* parameter) override;
    // The hurt clip of the body part hit, on foot or flying.
    static EAnim HurtAnim(int32_t bodyPart, bool flying);

    // --- Aggro and target (CRedFuryAiComponentAggro.cpp) ---------------------------------------------------

    // Sets the aggro and freezes it until unlocked.
    void LockAggro(float value);
    void UnlockAggro() { m_aggroLocked = false; }
    void UpdateAggro(int elapsedMs);
    void UpdateTarget(int elapsedMs);
    void SetTarget(CGameObject* target);
    // Hits lower the aggro, locked or not: by the share of the maximum health times the damage factor.
    void LowerAggroForHit(float damage);

    // --- Modes (CRedFuryAiComponentModes.cpp) --------------------------------------------------------------

    // Stores the mode and clears the action-finished flag; leaving an attacking mode frees the attack slot;
    // entering one turns the body to it when the state shows it.
    void SetMode(int32_t mode);
    // The wish timers, then the move the mode makes from the wishes; a target within 5 units of a resting
    // trooper on foot gives melee.
    void UpdateMode(int elapsedMs);
    // On foot or flying by the phase wish, attacking or resting by the attack wish.
    void ChooseCombatMode();
    // The first entry whose threshold is at most the aggro; with none the current one stays (at start the last).
    void ChooseAggroEntry();

    // --- The rig (CRedFuryAiComponentRig.cpp) --------------------------------------------------------------

    void PlayMoveState(int32_t row, int32_t fadeMs);
    void PlayActionState(int32_t row, int32_t fadeMs);
    void PlayNonInterruptibleState(int32_t row, int32_t fadeMs);
    void PlayFullBodyMove(int32_t row, int32_t fadeMs);
    void PlayMoveAndAction(int32_t moveRow, int32_t actionRow, int32_t fadeMs);
    void ReleaseUpperBody(int32_t fadeMs);
    void PlayUpperBodyAction(int32_t row, int32_t fadeMs);
    // The velocity in the owner's frame, normalised, and the speed drive the "Run" blend.
    void SetRunBlend(const vantor::core::vector3df& velocity, float speed);
    // The velocity relative to the reference speed: its horizontal direction drives "Run" (at zero the last
    // direction stays), its horizontal length leaves that share to the flight layers.
    void SetFlyBlend(const vantor::core::vector3df& relativeVelocity);
    // The aim posture (horizontal in (-360, 0], vertical in [0, 360)) that points the upper body at the target.
    vantor::core::vector2df ComputeAimAngles() const;
    // The posture eases to the position over the time (0: at once at the next update).
    void SetAimTarget(const vantor::core::vector2df& position, int32_t easeMs);
    void UpdateAimPosture(int elapsedMs);
    // Binds the "Run" blend to the run or the flight states and puts the aim posture back to (0, 0).
    void BindRunBlend(bool flying);
    // The turn on the spot for a yaw in degrees; -1 for none (or a turn the tree lacks).
    int32_t ChooseTurn(float yawDegrees) const;
    // Refills both guns and plays the reload of the current state.
    void ReloadWeapons();
    float GetTransitionWeight(ETransition transition) const;

    // --- Action states (CRedFuryAiComponentStates.cpp, ...Actions.cpp, ...Stops.cpp) -------------------------

    // Through the guard of the state: the old state's exit, the new one's entry; false when refused. True at
    // once for the current state.
    bool SetState(int32_t state);
    bool CanEnterState(int32_t state);
    // What the state does this update, and which state it moves to.
    void UpdateState(int elapsedMs);
    // A navigation agent stopped (arrived, or without a path): the next step of the state.
    void OnNavigationStopped();
    // The blow of the melee clip: 30 points of kind 5 to a live target in reach.
    void MeleeHit();
    // Back on the feet after a ragdoll: down to earth when flying, and the get-up clip over the ragdoll's pose.
    void OnGotUp();
    // The first gun lacks ammunition for that many shots (no gun: not short).
    bool IsShortOfAmmo(int32_t shots) const;

    // --- Spatial queries (CRedFuryAiComponentQueries.cpp) --------------------------------------------------

    bool HasLineOfFire(const vantor::core::vector3df& point, const CGameObject* target, bool high) const;
    bool IsTargetInCone(const CGameObject* target, float angleDegrees) const;
    CCoverPoint* FindCover(float radius);
    TReposition ChooseGroundRepositionPoint(float preferred, float step, float fractionA, float fractionB);
    TReposition ChooseAirRepositionPoint(float preferred, float step, float fractionA, float fractionB, bool mirror);
    // Where to land, written into the destination point and zone.
    void ComputeLandingPoint();
    bool IsTargetInMeleeReach(const CGameObject* target) const;
    bool TakeMeleeSector();
    bool MoveToMeleeSector();
    void ReleaseMeleeSector();

    // The target distance of a reposition from the distance d, preferred distance p, step s and fractions a <= b
    // (on foot d is horizontal, in the air 3D). Draws once, and only when p lies outside the allowed range.
    static float ChooseGroundDistance(float d, float p, float s, float a, float b);
    static float ChooseAirDistance(float d, float p, float s, float a, float b);

    // --- State ---------------------------------------------------------------------------------------------

    bool IsInert() const { return m_data == nullptr || m_furyData == nullptr; }
    const CComponentRedFuryAi* GetFuryData() const { return m_furyData; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetState() const { return m_state; }
    // The state stored as it is, without guard, exit or entry (the scene load and tests).
    void ForceState(int32_t state) { m_state = state; }
    int32_t GetStateTimer() const { return m_stateTimer; }
    bool IsJumpInFlight() const { return m_jumpInFlight != 0; }
    const vantor::core::vector3df& GetJumpVelocity() const { return m_jumpVelocity; }
    float GetJumpDuration() const { return m_jumpDuration; }
    void SetDestination(const vantor::core::vector3df& point, CZone* zone) {
        m_destinationPoint = point;
        m_destinationZone = zone;
    }
    bool HoldsAttackSlot() const { return m_attackSlotHeld != 0; }
    bool IsFlying() const { return m_flying != 0; }
    float GetAggro() const { return m_aggro; }
    bool IsAggroLocked() const { return m_aggroLocked; }
    int32_t GetAggroEntryIndex() const { return m_aggroEntryIndex; }
    const CContainerName_* GetAggroEntry() const { return m_aggroEntry; }
    CGameObject* GetTarget() const { return m_target.Get(); }
    CGameObject* GetWeapon(int index) const { return m_weapons[static_cast<size_t>(index & 1)].Get(); }
    bool IsJetpackLoopPlaying() const { return m_jetpackEmitter >= 0; }
    bool GetCirclingSide() const { return m_circlingSide != 0; }
    void SetCirclingSide(bool side) { m_circlingSide = side ? 1 : 0; }
    float GetCircleAngle() const { return m_circleAngle; }
    void SetCircleAngle(float radians) { m_circleAngle = radians; }
    int32_t GetPhaseTimer() const { return m_phaseTimer; }
    void SetPhaseTimer(int32_t ms) { m_phaseTimer = ms; }
    void SetPhaseWish(bool onFoot) { m_phaseWish = onFoot ? 1 : 0; }
    bool WantsAttack() const { return m_attackWish != 0; }
    void SetAttackWish(bool attack, int32_t timerMs) {
        m_attackWish = attack ? 1 : 0;
        m_attackTimer = timerMs;
    }
    bool IsActionFinished() const { return m_actionFinished != 0; }
    void SetActionFinished() { m_actionFinished = 1; }
    bool WantsFoot() const { return m_phaseWish != 0; }
    int32_t GetMeleeSector() const { return m_meleeSector; }
    // The cover point in use while its carrier exists and still has it; null otherwise.
    CCoverPoint* GetCoverPoint() const;
    // Holds the point (null: none) by its carrier's handle and its index there.
    void SetCoverPoint(const CCoverPoint* point);
    const vantor::core::vector3df& GetDestinationPoint() const { return m_destinationPoint; }
    CZone* GetDestinationZone() const { return m_destinationZone; }
    CWayPointObject* GetRouteWaypoint() const { return m_routeWaypoint.Get(); }
    const vantor::core::vector2df& GetAimCurrent() const { return m_aimCurrent; }
    const vantor::core::vector2df& GetAimTarget() const { return m_aimTarget; }
    int32_t GetAimEaseTime() const { return m_aimEaseMs; }
    int32_t GetAnimRow(EAnim anim) const { return m_rows[anim]; }
    int32_t GetLayerInUse(const TLayerPair& pair) const;
    const vantor::core::vector3df& GetTargetPoint() const { return m_targetPoint; }
    const vantor::core::vector3df& GetFlyDirection() const { return m_flyDirection; }

private:
    // --- Shared steps (CRedFuryAiComponent.cpp) ------------------------------------------------------------

    void FindRig();
    void MakeWeapons();
    void AttachWeapons();
    void DetachWeapons();
    void StartFlightAtOnce();
    void LandAtOnce();
    void StartJetpackLoop();
    void StopJetpackLoop();
    void ReleaseAttackSlot();
    CEffectsComponent* Effects() const;
    int32_t RandomPhase(bool onFoot) const;

    // --- Message steps (CRedFuryAiComponentMessages.cpp) ---------------------------------------------------

    // In the firing states, on the action layer in use: 45 takes the aim snapshot, 2 and 3 fire the guns.
    void OnTrackEvent(const CStatesSetComponent::STrackEvent& event);
    // A shot at the snapshot (a laser-beam gun: at the target) raised to 0.6 of the target's height; a gun
    // short of ammo reloads both instead.
    void FireWeapon(CGameObject* weapon);
    void OnHit(const TDamageInfo& damage);
    // Damage above half the maximum health within the last second: the spinning fall when flying, the
    // explosion on foot; otherwise the shot hit. Ragdoll and effects steps are skipped for an owner without them.
    void OnDeath(const TDamageInfo& damage);
    void OnScriptCommand(const SScriptCommand& command);
    // "fly" (waypoint id [, cruise speed [, acceleration]]): a scripted flight to the waypoint.
    void OrderFlight(const std::vector<paramData>& params);
    // "exit_area": off to the nearest flagged navigation point of the zone; a zone without one ignores it.
    void OrderExit();

    // --- State steps (CRedFuryAiComponentStates.cpp) --------------------------------------------------------

    void ExitState(int32_t next);
    void EnterState(int32_t state, int32_t previous);
    // The ground range of the aggro entry holds the squared distance d2 (bounds included or not).
    bool InGroundBand(float d2, bool inclusive) const;
    bool InAirBand(float d2, bool inclusive) const;
    float TargetDistanceSq() const;
    // A new spot on foot or in the air around the target, planned (ground: MoveTo; air: the given planner).
    bool PlanGroundReposition();
    bool PlanAirReposition(bool mirror);
    // The strafe in the air continues the path, or plans afresh (a stopped agent).
    bool PlanAirStrafe(bool mirror, bool afresh);
    // The air path continues to the pending destination, whose zone is then cleared.
    bool PlanPathToDestination();
    // The attack slot held, or granted now.
    bool TakeAttackSlot();
    // A target in the 60 degree cone and in the line of fire, and the attack slot.
    bool CanShoot();
    // Whether the layer of the enum plays the row of the animation.
    bool Plays(ELayer layer, EAnim anim) const;
    // The layer of the pair in use seeks to another layer's time and end.
    void SeekLike(ELayer layer, ELayer source);

    // --- Action steps (CRedFuryAiComponentActions.cpp) -----------------------------------------------------

    // One step of the burst cycle: +1 a burst starts (the rest row goes to the fire row), -1 it ends, 0 keep.
    int32_t StepBurst(int elapsedMs, EAnim fire, EAnim rest, bool shootingCondition);
    // The ordinary bursts of states 5, 12 and 14 on the action layer.
    void RunActionBurst(int elapsedMs, EAnim fire, EAnim rest, bool shootingCondition);
    void UpdateIdle(int elapsedMs);
    void UpdateCover(int elapsedMs);
    void UpdateAim(int elapsedMs);
    void UpdateFire(int elapsedMs);
    void UpdateToCover(int elapsedMs);
    void UpdateGroundReposition(int elapsedMs);
    void UpdateJump(int elapsedMs);
    void UpdateTakeOff();
    void UpdateLanding(int elapsedMs);
    void UpdateFlyBlend();
    void UpdateAirReposition(int elapsedMs);
    void UpdateAirFire(int elapsedMs);
    void UpdateFlyForward();
    void UpdateAirStrafe(int elapsedMs);
    void UpdateAirDeath(int elapsedMs);
    void UpdateHurt();
    // From a finished blow, jump, landing or hurt on foot: the state the mode wants next.
    void ResumeOnFoot();
    // Modes 7 and 8 on the last leg: the route's next waypoint is appended, or the route forgotten.
    void FollowRoute();
    void Bark(int32_t kind) const;

    // --- Stop steps (CRedFuryAiComponentStops.cpp) ---------------------------------------------------------

    // The ground below the destination decides: land (on foot) or hover (flying).
    bool DestinationHasGround() const;
    void SettleAtDestination(bool targetMode);
    void Touchdown();
    // Down to earth: the flight blends, jetpack and flame off (its end sound once), the ground agent instead
    // of the air agent.
    void LeaveFlight();
    void OnJumpOrder(uint8_t linkType, const uint8_t* linkData);

    // --- Mode steps (CRedFuryAiComponentModes.cpp) ---------------------------------------------------------

    void EnterMode(int32_t previous);
    void UpdateWishTimers(int elapsedMs);
    // Resting on foot, or off to a cover point (found and reachable) by the entry's cover chance.
    void ChooseGroundRestOrCover();
    // Once the scripted flight or the exit is done: the air agent back to its speed, then the combat mode.
    void FinishLeaving(bool scriptedFlight);

    // --- Rig steps (CRedFuryAiComponentRig.cpp) ------------------------------------------------------------

    // Plays the row on the pair's layer in use, cross-fading to the other layer when asked, else resetting the
    // pair to its first layer at once.
    void PlayOnPair(const TLayerPair& pair, int32_t row, int32_t fadeMs, bool crossFade);
    void Transition(ETransition transition, int direction, int32_t fadeMs);
    void SetWeightNow(ETransition transition, float weight);
    void SetBodyMixer(float weight, int32_t fadeMs);
    float GetBodyMixer() const;
    void RewindRunBlend();
    // The rig's layer of the enum, -1 when the tree lacks it.
    int32_t Layer(ELayer layer) const { return m_layers[layer]; }

    // --- Query steps (CRedFuryAiComponentQueries.cpp) ------------------------------------------------------

    // The point at distance s from the owner and r from the target along the circle; false when they do not meet.
    static bool CircleMeeting(float d, float r, float s, float& x, float& h);

    // The IComponent part's data in use (the record of its own, or the template's).
    const CComponentRedFuryAi* m_furyData = nullptr;
    // Refused data: one log line at load, nothing more.
    bool m_refused = false;

    CAnimationComponent* m_animation = nullptr;
    CStatesSetComponent* m_states = nullptr;
    CHealthComponent* m_health = nullptr;
    CAwarenessComponent* m_awareness = nullptr;
    GroundNavigationComponent* m_ground = nullptr;
    AirNavigationComponent* m_air = nullptr;
    CPhysicsRagdollComponent* m_ragdoll = nullptr;
    CEffectsComponent* m_effects = nullptr;

    int32_t m_stateTimer = 0;
    int32_t m_jetpackLoopSound = -1;
    int32_t m_jetpackEndSound = -1;
    int64_t m_jetpackEmitter = -1;
    int32_t m_jetpackEmitterSound = -1;
    int32_t m_mode = -1;
    int32_t m_state = -1;
    uint8_t m_phaseWish = 1;
    int32_t m_phaseTimer = 0;
    uint8_t m_attackWish = 0;
    int32_t m_attackTimer = 0;
    uint8_t m_actionFinished = 0;
    uint8_t m_flying = 0;
    float m_aggro = kStartAggro;
    int32_t m_aggroEntryIndex = -1;
    const CContainerName_* m_aggroEntry = nullptr;
    bool m_aggroLocked = false;
    int32_t m_allyCount = -1;
    int32_t m_markedAllyCount = -1;
    float m_lastTargetHealth = -1.0f;
    ObjectHandle m_lastTarget;
    int32_t m_targetTimer = 0;
    ObjectHandle m_target;
    CAIGroup* m_enemyGroup = nullptr;
    vantor::core::vector3df m_targetPoint;
    uint8_t m_attackSlotHeld = 0;
    uint8_t m_circlingSide = 0;
    // The waypoint of a scripted flight.
    WaypointHandle m_routeWaypoint;
    vantor::core::vector3df m_destinationPoint;
    CZone* m_destinationZone = nullptr;
    uint8_t m_jumpInFlight = 0;
    vantor::core::vector3df m_jumpVelocity;
    // The planned flight time of the jump (s), and the time flown so far.
    float m_jumpDuration = 0.0f;
    float m_jumpFlown = 0.0f;
    // The guns are the component's own; everything else reaches them by handle.
    std::array<std::unique_ptr<CGameObject>, 2> m_ownedWeapons;
    std::array<ObjectHandle, 2> m_weapons;
    int32_t m_burstTimer = 0;
    uint8_t m_burstFiring = 0;
    // The cover point in use: its carrier object and its index among the carrier's points (-1: none).
    ObjectHandle m_coverCarrier;
    int32_t m_coverIndex = -1;
    int32_t m_meleeSector = -1;
    float m_meleeConeCosine = kMeleeConeCosine;
    int32_t m_meleeRepathTimer = 0;
    float m_lastTargetDistanceSq = 0.0f;
    vantor::core::vector2df m_aimTarget;
    vantor::core::vector2df m_aimCurrent;
    int32_t m_aimEaseMs = 0;
    // The circle angle of the air repositions (radians, 0: the top of the circle).
    float m_circleAngle = 0.0f;

    // The rig: state rows, layers, the pair layers in use, transitionals, mixer, run blend and aim posture.
    std::array<int32_t, kAnimCount> m_rows{};
    std::array<int32_t, kLayerCount> m_layers{};
    ELayer m_moveLayer = LAYER_MOVE_1;
    ELayer m_actionLayer = LAYER_ACTION_1;
    ELayer m_nonInterruptibleLayer = LAYER_NON_INTERRUPTIBLE_1;
    std::array<int32_t, kTransitionCount> m_transitions{};
    int32_t m_bodyMixer = -1;
    int32_t m_runBlend = -1;
    int32_t m_postureAim = -1;
    // The last horizontal flight direction given to "Run", kept when the velocity has none.
    vantor::core::vector3df m_flyDirection{0.0f, 1.0f, 0.0f};
};

#pragma once

#include "Navigation/CCharacterController.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Player/CKillCamera.h"
#include "Player/CPlayerControlHandler.h"
#include "Sound/CSoundManager.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

class CComponentPlayerComponent;
class CComponentSkin_Config;
class CGameObject;
class CSpawnPointObject;
struct TDamageInfo;
class CInteractiveComponent;
struct EvDynamicObjectMoved;
struct SPhysicsUserData;
class CSpecialPowersComponent;
class CWeaponManager;
class PlayerBaseComponent;
namespace vantor::video {
class CGlobalMaterialParameterManager;
}

// The behaviour of component type id 42: the local player. It is also the control handler of the player's
// input: once bound to its data at Init it walks and falls through the character mover under the movement
// stick, turns and pitches under the look controls, jumps, takes fall damage and dies on deadly ground. It
// also keeps the player's velocity, the invisibility counter, the two values the game object hands it, the
// moving object it stands on and the armour look, and saves the checkpoint. It owns the player's weapon
// manager and special powers and runs their frame after its own (the zone update's late step).
class PlayerComponent : public IComponent, public CPlayerControlHandler {
public:
    // Movement states: walking and falling are written by the walk itself, every other change goes
    // through SetMovementState.
    static constexpr int32_t kMovementGround = 0;
    static constexpr int32_t kMovementAirborne = 1;
    static constexpr int32_t kJetpackFlight = 2;
    static constexpr int32_t kMovementCinematic = 3;
    static constexpr int32_t kMovementLaunched = 4;
    static constexpr int32_t kMovementScriptedTurn = 5;
    static constexpr int32_t kMovementItemInteraction = 6;
    static constexpr int32_t kMovementInteraction = 7;
    static constexpr int32_t kMovementDowned = 8;
    static constexpr int32_t kMovementRising = 9;
    // The actor-sounds component (type 90) takes the player's sound requests as message 9.
    static constexpr int32_t kActorSoundsTypeId = 90;
    static constexpr int32_t kSoundMessage = 9;
    static constexpr int32_t kFootstepSound = 37;
    static constexpr int32_t kJumpLandSound = 44;
    static constexpr int32_t kSprintSound = 71;
    static constexpr int32_t kSprintSoundIntervalMs = 300;
    // The quick turn: half a turn toward a point this far away, over this long.
    static constexpr float kQuickTurnDistance = 20.0f;
    static constexpr int32_t kQuickTurnMs = 500;
    // The jump statistic.
    static constexpr int32_t kJumpStat = 7;
    // Ground kind that kills at once (lava, the void), with the damage it deals.
    static constexpr int32_t kDeadlyGroundKind = 29;
    static constexpr float kDeadlyGroundDamage = 10000.0f;
    static constexpr int32_t kDeadlyGroundDamageKind = 15;
    // Movement per unit of stick, in units per millisecond.
    static constexpr float kWalkScale = 0.02f;
    static constexpr float kCapsuleRadius = 0.5f;
    static constexpr float kCapsuleExtraHeight = 0.4f;

    explicit PlayerComponent(CGameObject* owner);
    ~PlayerComponent() override;

    // Binds the mover and the camera and takes the controls when the component has its data.
    void Init() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_PLAYER; }
    // Enabling resets the input and subscribes the controls; disabling resets and unsubscribes them.
    void SetEnabled(bool enabled) override;
    // The per-frame input step: look and turn from the handler's state, then the walk velocity.
    void UpdateInput(int elapsedMs) override;

    // Reads the data, creates the weapon manager and the special powers and the view cone.
    void CreateData(CDataStream* stream) override;
    // Arms fall damage (the level's nodes changed).
    void OnNodesChanged() override;
    // Back to the start of a life: airborne, no turn, sprint allowed, timers and velocities cleared.
    void Reset() override;

    // Unless the mover is already jumping or airborne: counts the jump, starts the mover's jump at the
    // data's speed (times the weapon's move factor) and time and asks for the jump sound.
    void Jump();
    // The weapon manager's and the special powers' frame: the aim may ask the view to turn toward the aim
    // point (a positive time, scaled by bullet time) or cancel an automatic turn (a negative one).
    void UpdateWeaponsAndPowers(int elapsedMs, bool flag);
    CWeaponManager* GetWeaponManager() const { return m_weapons.get(); }
    // A weapon manager made elsewhere (a player built without its records); CreateData keeps one it was given.
    void SetWeaponManager(std::unique_ptr<CWeaponManager> weapons);
    CSpecialPowersComponent* GetSpecialPowers() const { return m_powers.get(); }
    // The use button of the selected power (true) or item (false), when the special powers allow it.
    void TogglePower(bool power);
    // Turns the view to the point over ms (a scripted turn: it does not wait for the look hold).
    void LookAtPoint(const vantor::core::vector3df& point, int32_t ms);
    bool IsTurning() const { return m_turnTimeLeft >= 0; }
    // Drops a look-at turn that has not ended (a teleport sets the view itself).
    void CancelTurn() { m_turnTimeLeft = -1; }
    // A jump pad's throw: enters kMovementLaunched with the launch clock at 0; the flight follows
    // start + t (velocityA + velocityB), falling 4.9 t², steered by the walk, until ground is under the player.
    void Launch(const vantor::core::vector3df& velocityA, const vantor::core::vector3df& velocityB,
                const vantor::core::vector3df& start);
    int32_t GetLaunchClock() const { return m_launchClock; }
    // Moves the player straight to the point through the mover's collision sweeps. True when no ground
    // lies under the player after the move, or the ground there is too steep to stand on (the player then
    // slides as if airborne); false when it stands on ground.
    virtual bool MoveTo(const vantor::core::vector3df& target, bool segment, bool ramActors, bool flingDebris);
    const vantor::core::vector3df& GetGroundNormal() const { return m_groundNormal; }
    // The cut-scene start and end: the player gives up and takes back its controls.
    void EnterCinematic(bool useCamera);
    void LeaveCinematic();
    bool IsInCinematic() const { return m_movementState == kMovementCinematic; }
    // Whether the view aims at the point within 4 degrees (widened by the radius), no farther than 45 units
    // and with nothing between.
    bool IsAimedAt(const vantor::core::vector3df& point, float radius) const;
    // Whether the point lies within the view: no farther than 45 units, in front of the camera and inside the
    // view's cone widened by the size.
    bool IsPointInView(const vantor::core::vector3df& point, float size) const;
    // 1 with the whole sprint left, 0 with none.
    float GetSprintFraction() const;
    int32_t GetSprintUsed() const { return m_sprintUsed; }
    float GetSprintBoost() const { return m_sprintBoost; }
    void SetSprintAllowed(bool allowed) { m_sprintAllowed = allowed; }
    bool IsSprintAllowed() const { return m_sprintAllowed; }
    void ClearYawRequest() { lookTargetsValid = false; }
    // The slow of a multiplayer hit: walking is slower by the percent while the timer runs (-1 = off).
    void SetSlow(int32_t ms, int32_t percent) {
        m_slowTimer = ms;
        m_slowPercent = percent;
    }
    // The timers whose speed factors and hurt guard the player honours; nothing here starts them.
    void SetHurtSlowTimer(int32_t ms) { m_hurtSlowTimer = ms; }
    void SetSecondSlowTimer(int32_t ms) { m_secondSlowTimer = ms; }
    void SetInvulnerabilityTimer(int32_t ms) { m_invulnerabilityTimer = ms; }
    int32_t GetFootstepTimer() const { return m_footstepTimer; }
    // Walking on the ground this frame (the mover moved along the ground); the weapon in hand asks too.
    bool IsMovingOnGround() const { return m_movingOnGround; }
    // The copy of the object's skin configuration (record 45) the player keeps.
    void SetSkinConfig(const CComponentSkin_Config& config);
    const CComponentSkin_Config* GetSkinConfig() const { return m_skinConfig.get(); }
    // The eye point: the position lifted by the collision height.
    vantor::core::vector3df GetEyePoint() const;
    // The walk velocity of this frame, in units per millisecond.
    const vantor::core::vector3df& GetWalkVelocity() const { return m_walkVelocity; }
    // The mover: the physics world's player mover, or the component's own while another player object
    // holds that one (two player objects at once, as at a restart, never share one mover's motion).
    CCharacterController& GetMover() { return *m_mover; }
    bool IsMoverBound() const { return m_moverBound; }
    // Switching fall damage off disarms it at once; switching it on arms it at the next landing, so that
    // landing itself does no damage.
    void SetFallDamage(bool on) {
        if (on) {
            m_armFallDamage = !m_fallDamageArmed;
        } else {
            m_fallDamageArmed = false;
            m_armFallDamage = false;
        }
    }
    bool IsFallDamageArmed() const { return m_fallDamageArmed; }
    // The strength of the last landing: -1 none, 0 light, 1 medium, 2 hard.
    int32_t GetLastLandingStrength() const { return m_lastLandingStrength; }
    float GetLastFallHeight() const { return m_lastFallHeight; }

    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }
    // Invisible while the counter is above 0.
    int GetInvisibilityCounter() const { return m_invisibilityCounter; }
    void SetInvisibilityCounter(int counter) { m_invisibilityCounter = counter; }
    void SetValues(int a, int b) {
        m_valueA = a;
        m_valueB = b;
    }
    int GetValueA() const { return m_valueA; }
    int GetValueB() const { return m_valueB; }
    // The player's state word; kStateSequence while a scripted sequence runs.
    static constexpr int32_t kStateSequence = 3;
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }

    int32_t GetMovementState() const { return m_movementState; }
    int32_t GetPreviousMovementState() const { return m_previousMovementState; }
    // Leaves the current state and enters the new one with their actions (landing sound, jump latches,
    // cinematic input and fall start, the quick turn's return).
    void SetMovementState(int32_t state);
    // True while the player flies with the jetpack.
    bool IsJetpackActive() const { return m_movementState == kJetpackFlight; }

    // The steps the zone manager runs after the zones in the update pass of mask 4, once the player object
    // and the level camera object have updated: the behaviour's late step (flag 1), then the two follow steps
    // of the player's game camera. They come with the player's controls and its game camera.
    virtual void LateUpdate(int elapsedMs, int flag) { UpdateWeaponsAndPowers(elapsedMs, flag != 0); }
    virtual void UpdateCameraFollow(int /*elapsedMs*/) {}
    // Every weapon slot that holds a weapon gets its maximum ammunition (the weapon list comes with
    // the weapons).
    virtual void RefillWeapons() {}
    // Switches the player's armour look on (a consumable's effect).
    virtual void ShowArmourLook() { m_armourLook = true; }
    bool IsArmourLookShown() const { return m_armourLook; }
    // Switches the bio-armour look on or off, the arms' with it; only while a session runs.
    void SetBioArmour(bool on);
    // --- Hits, death and coming back --------------------------------------------------------------------
    // Game mode 7 refuses a fatal hit while another player stands: the player goes down with health 1, its
    // session record is down since now, and it keeps only the movement stick until revived or dead.
    virtual void Down();
    // A revive (the session tells the others who rose by whose hand): the weapon plays "HurtRise" and the
    // player rises (its end comes with the clip's end).
    void Rise();
    // The revive control: revives the downed player in reach (the server at once, a client asks it).
    void ThrowMedBox();
    // The reaction to one hit (a copy of the record after the health took it), also to the fatal one.
    virtual void OnHurt(const TDamageInfo& damage);
    // The health's listener messages: the filter (the sprint factor), the hits, the death and its end,
    // and the end of the weapon's clip (the rise's end, or the death's end that starts the kill camera).
    void OnMessage(int message, void* parameter) override;
    // A random hurt sound id of the damage kind, or -1 when the kind has none.
    int32_t PickHurtSound(int32_t kind) const;
    // Plays a hurt sound of the kind when it has one, and asks for the hurt voice when the kind is listed.
    void PlayHurtSound(int32_t kind);
    // Whether the death clip of the weapon in hand reached its end state "DeathEnd".
    bool IsDeathAnimationDone() const;
    // The source of the fatal hit, or null.
    CGameObject* GetKiller() const { return m_killer.Get(); }
    const CKillCamera& GetKillCamera() const { return m_killCamera; }
    // The session's dead player, every frame: the countdown, the client's one respawn request per death, the
    // server's respawn 5000 ms after the death, and the downed player's death after kDownedMs.
    void UpdateMpDeath();
    // Back to a new life in a session (or a match restart): health, controls, loadout and spawn point.
    virtual void Respawn();
    // Single player: back to life at the level's checkpoint spawn point after the death menu's restart.
    void RestartAtCheckpoint();
    // The player at the checkpoint's spawn point (a session: the chosen one), in its zone.
    virtual void PlaceAtSpawnPoint();
    // The vehicle the player's spawn point names, then its spawn script; the mover follows the player.
    virtual void EnterSpawnVehicle();
    // The checkpoint at a spawn point (the zone's checkpoint spawn point when null), outside a session.
    void SaveProgress(CSpawnPointObject* spawnPoint);
    // A session's loadout powers: the jetpack entry unlocked, selected and switched on when the loadout carries
    // the jetpack (else locked) with the jetpack loop following; then, while an item is selected, the item of
    // the first perk held of kLoadoutItemPerks is selected. Nothing outside a session or without a loadout.
    void ApplyMpLoadoutPowers();
    static constexpr int32_t kLoadoutItemPerks[] = {13, 1, 6, 16, 19, 2};
    // Stops the motion and hides the interface's controls (a spectator), or shows them again.
    void SuspendControls(bool suspend);
    // The spawn point of the next session respawn.
    void SetMpSpawnPoint(CSpawnPointObject* spawnPoint);
    CSpawnPointObject* GetMpSpawnPoint() const;
    int32_t GetDeathTime() const { return m_deathTime; }
    bool IsDeathSeen() const { return m_deathSeen; }
    bool IsRespawnRequested() const { return m_respawnRequested; }
    // The other player in revive reach who is downed, or null.
    CGameObject* GetReviveCandidate() const { return m_reviveCandidate.Get(); }
    // The checkpoint record: weapons, powers, spawn point id, ridden object, vehicles, sprint and jumps.
    bool HasNoSaveState() const override { return false; }
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;
    // The safe-jump flag level scripts set.
    void SetSafeJump(bool on) { m_safeJump = on; }
    bool IsSafeJump() const { return m_safeJump; }
    void SetJumpLimit(float limit) { m_jumpLimit = limit; }
    float GetJumpLimit() const { return m_jumpLimit; }
    void SetJumpDamageFactor(float factor) { m_jumpDamageFactor = factor; }
    float GetJumpDamageFactor() const { return m_jumpDamageFactor; }

    // --- Jetpack ---------------------------------------------------------------------------------------------
    // Jetpack energy over its maximum.
    float GetJetpackEnergyFraction() const;
    float GetJetpackEnergy() const { return m_jetpackEnergy; }
    void SetJetpackEnergy(float energy) { m_jetpackEnergy = energy; }
    // One frame of flight with the thrust control held or not (the flight's frame asks the jump control and
    // the selected power).
    void FlyJetpack(int elapsedMs, bool thrustHeld);
    // Ground regeneration, also called by the vehicles every frame while the player drives.
    void RegenerateJetpackEnergy(int elapsedMs);
    // Starts the jetpack's loop (once), or sends it "stop" and forgets it.
    void SetJetpackSound(bool on);
    bool IsJetpackSoundOn() const { return m_jetpackEmitter != CSoundManager::kNoEmitter; }
    // The script's switch of the jetpack's thrust.
    void SetJetpackThrustEnabled(bool enabled) { m_jetpackThrustEnabled = enabled; }
    bool IsJetpackThrustEnabled() const { return m_jetpackThrustEnabled; }
    const vantor::core::vector3df& GetThrustVelocity() const { return m_thrustVelocity; }
    void SetThrustVelocity(const vantor::core::vector3df& velocity) { m_thrustVelocity = velocity; }
    const vantor::core::vector3df& GetJetpackVelocity() const { return m_jetpackVelocity; }
    // How a weapon of the move factor weighs on the jetpack: the energy cost's factor and the lift's factor
    // (both 1 at a move factor of 1, and for a weapon without a move factor).
    static float JetpackCostFactor(float moveFactor, float weightFactor);
    static float JetpackLiftFactor(float moveFactor, float weightLift);

    // --- Breathing, landings, flashlight, arms ----------------------------------------------------------------
    int32_t GetBreathKind() const { return m_breathKind; }
    int32_t GetBattleBreathTimer() const { return m_battleBreathTimer; }
    // Stops the breathing loop over 500 ms / starts it again (not in a cinematic, not dead).
    void FadeOutBreathing();
    void ResumeBreathing();
    // The landing sound by the fall's height (unless one plays), and its interruption.
    void PlayLandingSound();
    void InterruptLandingSound();
    // The flashlight's shader parameters from the view's eye and target, into the global parameters.
    static vantor::core::vector3df FlashlightDirection(const vantor::core::vector3df& eye,
                                                       const vantor::core::vector3df& target);
    static void SetFlashlightParameters(vantor::video::CGlobalMaterialParameterManager& globals,
                                        const vantor::core::vector3df& eye, const vantor::core::vector3df& target);
    // The arms' distortion: the blend toward the target over ms (at once below 1 ms); the distortion pack on
    // the object (only where the device shows refracted objects); the invisibility power's start on the
    // weapon in hand for ms; the previous pack back on the distorted object, which is then forgotten.
    void SetDistortBlend(float target, int32_t ms);
    float GetDistortBlend() const { return m_distortBlend; }
    void SetArmsDistort(CGameObject* object);
    void StartArmsDistort(int32_t ms);
    void ClearArmsDistort();
    // The object that wears the distortion, null when none (or when it is gone).
    CGameObject* GetDistortedObject() const { return m_distortedObject.Get(); }
    bool IsInvisible() const { return m_invisibilityCounter > 0; }

    static constexpr int32_t kRespawnDelayMs = 5000;
    static constexpr int32_t kDownedMs = 10000;
    static constexpr float kReviveReachSq = 25.0f;
    static constexpr int32_t kBattleBreathMs = 5000;
    // Bark kind of the player's hurt (the source object barks back).
    static constexpr int32_t kHurtBarkKind = 18;

    // --- What the weapon in the player's hands asks and sets ----------------------------------------------
    // The walking speed, in units per second.
    float GetMoveSpeed() const { return m_walkVelocity.getLength() * 1000.0f; }
    // The movement speed factor a weapon asks for (aiming, a scope); 1 by default.
    void SetSpeedFactor(float factor) { m_speedFactor = factor; }
    float GetSpeedFactor() const { return m_speedFactor; }
    // The multiplayer bonus the player holds; the overlay's status icon shows while it is 1 or more.
    void SetBonusCounter(int32_t count) { m_bonusCounter = count; }
    int32_t GetBonusCounter() const { return m_bonusCounter; }
    // The breathing loop's kind by name ("breath_normal", "breath_battle", "breath_dying", "breath_running",
    // "breath_recovery"): the loop restarts when it does not play; the current kind again changes nothing;
    // "breath_battle" runs for kBattleBreathMs.
    void SetBreathState(const char* name);
    const std::string& GetBreathState() const { return m_breathState; }

    // How long the progress-saved notice stays after a checkpoint save, and the sound it plays.
    static constexpr int32_t kProgressSavedNoticeMs = 800;
    static constexpr const char* kProgressSavedSound = "sfx_save_progress";
    // --- Interactive objects ------------------------------------------------------------------------------
    // The item weapon some interactive objects are used with.
    static constexpr int32_t kItemWeaponId = 15107;
    // How long the player walks to an interactive object's attach point.
    static constexpr int32_t kInteractionApproachMs = 500;
    // The item's use clip and the state that ends an item use.
    static constexpr const char* kInteractState = "Interact";
    static constexpr const char* kInteractEndState = "InteractEnd";
    // The interactive object in range, or null.
    CGameObject* GetInteractObject() const { return m_interactObject.Get(); }
    // Every walking frame: while the interact object is a car the player drives nothing changes. Otherwise
    // the first active, living object of the player's zone whose interactive is enabled (one used with the
    // item weapon only while that weapon is available, one of a few templates only in the player's sight)
    // and whose use volume holds the player's capsule becomes the interact object; the old one is told it
    // left range, the new one that it entered. Then the latched touches go to the interact object.
    void SelectInteractiveObject();
    // The interface's use button: with an interact object used with the item, the item weapon is asked for
    // first; then message 28 to the object.
    void PressInteractive();
    // The interact object leaves range, gets message 29 and is forgotten.
    void ReleaseInteractObject();
    // The tool mode (the interact object is used with the item weapon) and the station mode: the player walks
    // to the object's attach point over kInteractionApproachMs turning towards its attach direction, and
    // then the object is used. The tool mode holds the item weapon meanwhile and puts it away afterwards.
    void UseInteractiveWithItem();
    void UseInteractive();
    // Forwards the value to the interact object's buttons, which draw with it.
    void SetInteractiveButtonsValue(int32_t value);

    // --- Moving platforms -----------------------------------------------------------------------------
    // A platform not found under the feet for this long is left at its next move.
    static constexpr int32_t kPlatformHoldMs = 1000;
    // Every frame: a ray down from above the feet. No ground zeroes the object's velocity; a moving body
    // there becomes the ridden platform, with the ground point kept in its node's frame, and a jump's
    // platform speed is taken back from the mover.
    void FindPlatform(int elapsedMs);
    // Leaves the old platform (a path-moving or ground-navigating object lets its zone sleep again) and
    // rides the new one (its zone is kept awake); null leaves without a new one.
    void SetPlatform(const SPhysicsUserData* record);
    // The ridden platform moved: the player is carried by the ground point's move and turns with it, or,
    // not found under the feet since the last move, leaves it (a jump keeps the platform's speed).
    void RidePlatform();
    // The handler's events, then the ridden platform's moves.
    void OnEvent(const EventRecord* event, EventManager* sender) override;
    void OnPlatformMoved(const EvDynamicObjectMoved& moved);
    // The ridden platform's object, or null (also once it was destroyed or pooled).
    CGameObject* GetPlatformObject() const;
    const vantor::core::vector3df& GetPlatformVelocity() const { return m_platformVelocity; }

    // --- Mounted guns, mechs and the session's awareness ---------------------------------------------------
    // Takes the gun when it is free: the machine-gun behaviour of the player's object takes over from this one
    // and the gun's user is the player. A client's request goes to the server instead; the server announces
    // the mount.
    void MountMachineGun(CGameObject* gun, bool request);
    // Enters the mech: the carried flag is dropped and the mech behaviour takes over. In a session a client's
    // request goes to the server, and the server hands out only a mech nobody drives (and announces it).
    void EnterMech(CGameObject* mech, bool request);
    // Leaves the mech the player drives: the player walks again and is put at the first of the mech's front,
    // left and right exits with a free way, ground and room, else at its rear exit.
    void ExitMech();
    // Brings a player back to life out of whatever it rode: the bike is switched off; a mounted gun hands the
    // player back at once; a mech is switched off and freed for the session. Otherwise the walking player is
    // switched on.
    void TakeBackFromRides();
    // In a session, every frame: whether the player rides an elevator (a platform moving on a path), told to
    // the others when it changes.
    void ReportElevator();
    bool IsElevatorReported() const { return m_elevatorReported; }
    // In a session, every frame: the enemy player in the view cone and in sight within TargetMaxDistance
    // (the farthest that passes), the target of the melee power; none for a spectator.
    void UpdateTargetedEnemy();
    CGameObject* GetTargetedEnemy() const { return m_targetedEnemy.Get(); }

    // The checkpoint at a spawn point (the level script's "SaveGame"), outside a multiplayer session
    // only. An id of 0 or below stands for the checkpoint spawn point of the player's zone, and nothing
    // happens without one. The id becomes the level's checkpoint spawn point, that spawn point is
    // deactivated (it saves once), the checkpoint is saved, also when no spawn point has the id, and a
    // save that was written shows the progress-saved notice and plays its sound.
    void SaveProgressById(int32_t spawnId);

private:
    // The view's apex and aim (the camera's, else the eye's along the body), and its half width in radians.
    float ViewApexAndAim(vantor::core::vector3df& apex, vantor::core::vector3df& aim) const;
    const CComponentPlayerComponent* Data() const;
    void UpdateLook(int elapsedMs);
    void UpdateQuickTurn();
    void UpdateTurn(int elapsedMs);
    void UpdateAutoLevel(int elapsedMs);
    void UpdateMovementInput(int elapsedMs);
    // Sprint bookkeeping of the frame; true while the player rushes.
    bool UpdateSprint(int elapsedMs, float& strafeScale, float& forwardScale);
    void UpdateFireInput(int elapsedMs);
    void UpdateFootsteps(int elapsedMs);
    void UpdateTimers(int elapsedMs);
    // The interact object's interactive, or null.
    CInteractiveComponent* InteractiveInRange() const;
    void ForwardTouches();
    // Starts the walk to the interact object's attach point in the movement state.
    void StartInteraction(int32_t state);
    void UpdateInteraction(int elapsedMs);
    // After an item use's approach: true once the item's clip has reached its end state (or the hand has no
    // clip to wait for); otherwise starts the use clip when it is not playing.
    bool ItemInteractionEnded();
    void Walk(int elapsedMs);
    // One frame of a jump pad's throw.
    void UpdateLaunch(int elapsedMs);
    // One frame of jetpack flight.
    void UpdateJetpack(int elapsedMs);
    bool IsJetpackSelected() const;
    // MoveTo's passes over the zone's objects: actors push the target out of their capsules (rammed: they
    // die), a breakable object in the way breaks. True when the target was pushed.
    bool PushThroughZoneObjects(vantor::core::vector3df& target, bool ramActors, bool flingDebris);
    // The jetpack loop between its "ride" and "idle" phases.
    void SetJetpackLoopPhase(bool idle);
    // Sound ids of the data's names.
    void ResolveHurtSounds();
    void ResolveLandingSounds();
    // The named state on the weapon in hand, then the weapon disabled when asked.
    void PlayWeaponState(const char* state, bool disable);
    // The end of the rise: health, controls, interface and weapons back.
    void FinishRise();
    void UpdateReviveCandidate();
    // The checkpoint's spawn point (in a session the chosen one), or null.
    CSpawnPointObject* CurrentSpawnPoint() const;
    // The checkpoint save at the id (the spawn point, when there is one, saves once).
    void SaveCheckpointAt(int32_t spawnId, CSpawnPointObject* spawnPoint);
    void UpdateBreathing(int elapsedMs);
    void StopBreathing();
    void UpdateFlashlight();
    void UpdateArmsDistort();
    // Subscribes the movement stick only (a downed player), or takes that back.
    void SetStickOnly(bool on);
    void Land(float height);
    void TakeOwnDamage(float amount, int32_t kind, CGameObject* source);
    // Message 9 to the actor-sounds component, when the owner has one.
    void SendSound(int32_t id, int32_t value) const;
    // The current weapon's move factor: what the weapon in hand set (1 without a weapon).
    float WeaponMoveFactor() const { return m_speedFactor; }
    // The speed factor of the slow timers.
    float SlowFactor() const;
    // The handler reads the owner's yaw and pitch through these, kept in step with the owner's rotation.
    void SyncAngles();

    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    std::shared_ptr<CCharacterController> m_worldMover;
    CCharacterController m_ownMover;
    CCharacterController* m_mover = &m_ownMover;
    bool m_moverBound = false;
    bool m_controlsRegistered = false;
    vantor::core::vector3df m_walkVelocity;
    vantor::core::vector3df m_groundNormal{0.0f, 0.0f, 1.0f};
    float m_fallStartHeight = -std::numeric_limits<float>::max();
    bool m_fallDamageArmed = true;
    bool m_armFallDamage = false;
    int32_t m_lastLandingStrength = -1;
    int32_t m_previousMovementState = 0;
    // Look-at turns (scripted, quick, automatic): time left below 0 means none.
    bool m_turnStarted = false;
    bool m_turnScripted = false;
    vantor::core::vector3df m_turnTarget;
    int32_t m_turnTimeLeft = -1;
    int32_t m_turnTimeTotal = 0;
    vantor::core::quaternion m_turnStart;
    vantor::core::quaternion m_turnEnd;
    // The auto-level pitch of the current idle period, once computed.
    bool m_levelPitchKnown = false;
    float m_levelPitch = 0.0f;
    // Sprint: extra forward speed, time used and time since it stopped (ms).
    float m_sprintBoost = 0.0f;
    int32_t m_sprintUsed = 0;
    int32_t m_restTime = 0;
    bool m_sprintAllowed = true;
    bool m_rushing = false;
    int32_t m_sprintSoundTimer = 0;
    int32_t m_footstepTimer = 0;
    bool m_movingOnGround = false;
    int32_t m_hurtSlowTimer = 0;
    int32_t m_secondSlowTimer = 0;
    int32_t m_invulnerabilityTimer = 0;
    int32_t m_slowTimer = -1;
    int32_t m_slowPercent = 0;
    bool m_jumpLatch = false;
    bool m_airJumpLatch = false;
    float m_viewConeCos = 1.0f;
    std::unique_ptr<CWeaponManager> m_weapons;
    std::unique_ptr<CSpecialPowersComponent> m_powers;
    std::unique_ptr<CComponentSkin_Config> m_skinConfig;
    float m_lastFallHeight = 0.0f;
    PlayerBaseComponent* m_base = nullptr;
    vantor::core::vector3df m_velocity;
    int32_t m_movementState = 0;
    int m_invisibilityCounter = 0;
    int m_valueA = 0;
    int m_valueB = 0;
    int32_t m_state = 0;
    bool m_armourLook = false;
    // A jump pad's throw: time since the launch (ms), the two launch velocities and the steered start.
    int32_t m_launchClock = 0;
    vantor::core::vector3df m_launchVelocityA;
    vantor::core::vector3df m_launchVelocityB;
    vantor::core::vector3df m_launchOffset;
    // Set by the weapon in the player's hands.
    float m_speedFactor = 1.0f;
    int32_t m_bonusCounter = 0;
    std::string m_breathState{"breath_normal"};
    ObjectHandle m_interactObject;
    int32_t m_interactionClock = 0;
    vantor::core::vector3df m_interactionStart;
    // The weapon in hand before the tool mode (-1 none).
    int m_savedWeapon = -1;
    // Hurt sounds by damage kind.
    struct SHurtSounds {
        int32_t kind = 0;
        std::vector<int32_t> ids;
    };
    std::vector<SHurtSounds> m_hurtSounds;
    // Death and coming back: the death's time (0 alive), the client's request, the killer, the session's
    // spawn point and the revive candidate.
    int32_t m_deathTime = 0;
    // The death was seen (the clock may read 0 at the death itself).
    bool m_deathSeen = false;
    bool m_respawnRequested = false;
    ObjectHandle m_killer;
    // The session's view of the killer while dead.
    CKillCamera m_killCamera;
    ObjectHandle m_mpSpawnPoint;
    ObjectHandle m_reviveCandidate;
    bool m_stickOnly = false;
    bool m_safeJump = false;
    float m_jumpLimit = 0.0f;
    float m_jumpDamageFactor = 0.0f;
    // Jetpack.
    bool m_jetpackThrustEnabled = true;
    float m_jetpackEnergy = 0.0f;
    vantor::core::vector3df m_thrustVelocity;
    vantor::core::vector3df m_steerVelocity;
    vantor::core::vector3df m_jetpackVelocity;
    bool m_jetpackIdle = false;
    int32_t m_jetpackSoundId = -1;
    int64_t m_jetpackEmitter = CSoundManager::kNoEmitter;
    // Breathing and landings.
    int32_t m_breathSoundId = -1;
    int64_t m_breathEmitter = CSoundManager::kNoEmitter;
    int32_t m_breathKind = 0;
    int32_t m_battleBreathTimer = 0;
    int32_t m_landingSoundId = -1;
    int32_t m_hardLandingSoundId = -1;
    int32_t m_landingInterruptSoundId = -1;
    // The arms' distortion.
    float m_distortBlend = 0.0f;
    float m_distortBlendTarget = 0.0f;
    int32_t m_distortBlendTime = 0;
    int m_distortPack = -1;
    int m_previousPack = -1;
    ObjectHandle m_distortedObject;
    // The ridden platform: its object (the record is compared only while the object lives), the node its
    // body follows, the ground point in that node's frame and in the world, and the platform's yaw, all as
    // last found; its last velocity (units per second) and whether a jump took it along.
    void SubscribePlatformMoves(bool on);
    ObjectHandle m_platformObject;
    const SPhysicsUserData* m_platformRecord = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> m_platformNode;
    int32_t m_platformTimer = 0;
    int32_t m_platformFrameMs = 0;
    float m_platformYaw = 0.0f;
    vantor::core::vector3df m_platformLocal;
    vantor::core::vector3df m_platformAnchor;
    vantor::core::vector3df m_platformVelocity;
    uint16_t m_platformFlags = 0;
    bool m_platformMovesSubscribed = false;
    // The session's elevator report (the object id of the last "entering") and the targeted enemy.
    bool m_elevatorReported = false;
    int32_t m_elevatorObjectId = 0;
    ObjectHandle m_targetedEnemy;
};

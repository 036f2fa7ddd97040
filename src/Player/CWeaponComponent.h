#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Player/THitRecord.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Sound/CSoundManager.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CComponentWeapon;
class CStatesSetComponent;
class CAnimationComponent;
class CGameObject;
class CLaserBeamSceneNode;
class CSprite;

// The behaviour of component type id 71: one first-person weapon of the player (or of a mounted gun). It
// keeps the ammunition of every fire mode, the attack timing (cool-downs, bursts, heat), launches the
// projectiles of a shot, plays the fire, loop and stop sounds, and drives its animation state set. It
// reads no input: the weapon manager calls StartAttack, Reload, Draw, Holster and Aim; the state set
// plays the matching clips, and their track events come back as message 9 and make the weapon shoot or
// refill its clip. Shooter, default target and locked target are handles; the aim point is asked of the
// holder each time it is needed.
class CWeaponComponent : public IComponent {
public:
    // State ids the weapon's data gives its states; what the weapon does in them.
    static constexpr int kStateIdle = 3;
    static constexpr int kStateWalk = 4;
    static constexpr int kStateReloadable = 7;
    static constexpr int kStateGetDown = 9;
    static constexpr int kStateAttack = 12;
    static constexpr int kStateSecondAttack = 13;
    static constexpr int kStatePutAway = 31;
    static constexpr int kStateAttackLoop = 37;
    static constexpr int kStateAimedReloadable = 38;
    static constexpr int kStateAttackStop = 39;
    static constexpr int kStateBlock = 32;
    // Messages.
    static constexpr int kMessageTrackEvent = 9;
    static constexpr int kMessageStateEnd = 17;
    // A named event (a script command block: the name, and the clip time as its first argument).
    static constexpr int kMessageNamedEvent = 18;
    static constexpr int kMessageHideFlashes = 29;
    // Track event codes of message 9.
    static constexpr int32_t kEventShoot = 1;
    static constexpr int32_t kEventShootSecond = 2;
    static constexpr int32_t kEventShootAlso = 3;
    static constexpr int32_t kEventReloadDone = 4;
    static constexpr int32_t kEventHideRoot = 12;
    // The special powers' melee strike and the release of an item's (58) or a power's (59) throw.
    static constexpr int32_t kEventMeleeHit = 14;
    static constexpr int32_t kEventReleaseItem = 58;
    static constexpr int32_t kEventReleasePower = 59;
    static constexpr int32_t kEventShowRoot = 13;
    static constexpr int32_t kEventClearLock = 6;
    static constexpr int32_t kEventDetonate = 26;
    static constexpr int32_t kEventFollowUp = 27;
    static constexpr int32_t kEventUnaim = 28;
    static constexpr int32_t kEventPowerBlend = 55;
    static constexpr int32_t kEventMarkMeshNodes = 65;
    // Codes of multiplayer message 137.
    static constexpr int kWeaponCodeAimEnded = 1;
    static constexpr int kWeaponCodeAimStarted = 2;
    static constexpr int kWeaponCodeReload = 3;
    // The player statistic a finished reload counts.
    static constexpr int32_t kReloadStat = 6;
    // The heat gauge holds this long after a shot before it cools.
    static constexpr int kHeatHoldMs = 200;
    // The game's default field of view, degrees.
    static constexpr float kDefaultFov = 70.0f;
    // Weapons whose attack interval is multiplied by the special-rate factor.
    static constexpr int32_t kSpecialRateWeapons[] = {9042, 23092, 23093};
    // Collision filter of the placement rays.
    static constexpr uint16_t kPlacementGroup = 1;
    static constexpr uint16_t kPlacementMask = 0x7EF7;
    // The largest angle from straight up of a ground placement, and the smallest of a wall placement.
    static constexpr float kGroundPlacementMaxAngle = 7.0f;
    static constexpr float kWallPlacementMinAngle = 80.0f;

    // The named states the weapon plays.
    enum EState : int {
        STATE_IDLE,
        STATE_AIM_IDLE,
        STATE_WALK,
        STATE_AIM_WALK,
        STATE_ATTACK_WALK,
        STATE_RUN,
        STATE_ATTACK,
        STATE_ATTACK_LOOP,
        STATE_ATTACK_END,
        STATE_AIM_ATTACK,
        STATE_AIM_LOOP_ATTACK,
        STATE_AIM_STOP_ATTACK,
        STATE_SECOND_ATTACK,
        STATE_SECOND_ATTACK_WALK,
        STATE_RELOAD,
        STATE_GET_DOWN,
        STATE_GET_UP,
        STATE_AIM,
        STATE_UN_AIM,
        STATE_START_RUSH,
        STATE_RUSH_WALK,
        STATE_END_RUSH,
        STATE_AIM_TO_RUSH,
        STATE_POWER_START,
        STATE_POWER_STOP,
        STATE_THROW_GRENADE_WAIT,
        STATE_COUNT
    };
    static const char* const kStateNames[STATE_COUNT];

    explicit CWeaponComponent(CGameObject* owner);
    ~CWeaponComponent() override;

    // --- IComponent ------------------------------------------------------------------------------------

    void CreateData(CDataStream* stream) override;
    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_WEAPON; }
    // Per fire mode its clip and reserve, then the reserve and clip factors.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    // --- Set-up and ammunition -------------------------------------------------------------------------

    const CComponentWeapon* GetWeaponData() const;
    void Setup();
    // Restocks every mode, back to mode 0 and the idle state.
    void ResetWeapon();
    void RefillClip(int mode);
    void RefillAllClips();
    // Sets a mode's reserve (capped at its maximum, -1 unlimited); returns the reserve gained.
    int SetReserve(int value, int mode);
    void EmptyClip(int mode);
    // One round less in the current mode's clip (a scripted shot); an empty clip stays empty.
    void TakeRound();
    void Reload();
    bool HasAmmo() const;
    bool HasSeveralFireModes() const;
    int GetModeCount() const { return static_cast<int>(m_clip.size()); }
    int GetMode() const { return m_mode; }
    int GetClip(int mode) const;
    int GetReserve(int mode) const;
    // ClipSize × clip factor; MaxReserve × reserve factor × reserve upgrade (-1 stays unlimited).
    int GetClipCapacity() const;
    int GetMaxReserve() const;
    void SetClipFactor(float factor) { m_clipFactor = factor; }
    void SetReserveFactor(float factor) { m_reserveFactor = factor; }
    void SetReserveUpgrade(float factor) { m_reserveUpgrade = factor; }
    void SetFireRateFactor(float factor) { m_fireRateFactor = factor; }
    void SetSpreadFactor(float factor) { m_spreadFactor = factor; }
    void SetDamageFactor(float factor) { m_damageFactor = factor; }
    void SetReloadSpeedFactor(float factor) { m_reloadSpeedFactor = factor; }
    void SetSpecialRateFactor(float factor) { m_specialRateFactor = factor; }
    // The weapon carries the lightening upgrade: the player moves at SpeedFactorLight.
    void SetLightUpgrade(bool light) { m_lightUpgrade = light; }
    // The player's movement speed factor while holding the weapon.
    float GetSpeedFactor() const;
    float GetCooldownFraction(int mode) const;
    void Draw();
    void Holster();

    // --- Attack ----------------------------------------------------------------------------------------

    // The attack preconditions of StartAttack without the cool-downs.
    bool CanFire(int mode) const;
    void ArmTrigger(int mode);
    // One attack: plays the attack state; the shot leaves on the clip's track event.
    bool StartAttack(CGameObject* target, int mode);
    void StopAttack(int mode, bool notify);
    // Makes the mode current (nothing for a mode the weapon lacks); an attack under way stops first, with
    // its stop state and sounds when withRows is set, else only its trigger is released.
    void SelectFireMode(int mode, bool withRows);
    // One continuous-beam shot toward the aiming ray's end (a held non-automatic mode of a beam weapon).
    void BeamFire();
    // Some fire mode's projectile travels instantly (decided at set-up).
    bool IsBeamCapable() const { return m_beamCapable; }
    // The end of the weapon's aiming ray, where beam shots go.
    void SetRayEnd(const vantor::core::vector3df& end) { m_rayEnd = end; }
    const vantor::core::vector3df& GetRayEnd() const { return m_rayEnd; }
    // ==== Aiming aids (CWeaponComponentAim.cpp) =========================================================
    // The lock grace after the locked target leaves the aim, ms.
    static constexpr int kLockHoldMs = 5000;
    // The laser dot stays at most this far in front of the surface it marks.
    static constexpr float kLaserDotLift = 0.25f;
    // The scope bars' colour.
    static constexpr uint32_t kScopeBarColor = 0x96000000;
    // The crosshair sheet's frame that pictures the weapon itself (the selector's and the kill feed's icon).
    static constexpr int32_t kIconFrame = 0;
    // Crosshair tints: neutral, allies, enemies, and enemies when the caller flags them.
    static constexpr uint32_t kCrosshairNeutral = 0xFFFFFFFF;
    static constexpr uint32_t kCrosshairAlly = 0xFF00FF00;
    static constexpr uint32_t kCrosshairEnemy = 0xFF0000FF;
    static constexpr uint32_t kCrosshairEnemyFlagged = 0xFF00FFFF;
    // The frame's aim from the manager's aimed-target record: the aiming ray (the aimed point of an aimed
    // object, else where a ray from the weapon's node along its forward direction, as long as its range, meets
    // the world, or its end), the placement preview, the laser, lock-on tracking and the aim focus.
    void UpdateAim(const THitRecord& aim);
    // The crosshair (sprite frames 4 to 8 tinted by what is aimed at), the scope bars and the scope's distance
    // label.
    void DrawCrosshair(const THitRecord& aim, bool enemyFlag, const vantor::core::vector3df& aimPoint, int maxAlpha);
    // The range label of a vehicle's aim, updated and drawn for this frame below the crosshair in the medium
    // font (while the level's interface is active): the distance to the hit in whole units, truncated ("37"),
    // in red (the colour code "#FF0000#" ... "##") when the hit lies beyond the weapon's range or the aim met
    // nothing (a squared distance of 1e8 and more: the aim ray's full 10000 units). Empty, and nothing drawn,
    // for a squared distance of 0 or less (no aim yet).
    void UpdateRangeLabel(const THitRecord& aim, bool outOfRange, float distanceSq);
    const std::string& GetRangeLabel() const { return m_rangeLabel; }
    // The weapon's sheet (its data's crosshair sprite), cached on first use; null when the data names none or
    // it cannot be loaded. Frame 0 is the weapon's icon (the kill feed's), frames 4 to 8 the crosshair.
    CSprite* GetCrosshairSprite();
    // The crosshair's centre frame alone at a screen point, tinted (a vehicle's crosshair that follows its
    // target); nothing without the sheet or an active interface.
    void DrawCrosshairCentre(int32_t x, int32_t y, uint32_t tint, int alpha);
    const vantor::core::vector3df& GetRayNormal() const { return m_rayNormal; }
    CGameObject* GetPreviewObject() const { return m_previewObject.get(); }
    // The preview's markers by their own visibility (the preview itself may be hidden meanwhile).
    bool IsPreviewValidShown() const;
    bool IsPreviewInvalidShown() const;
    CLaserBeamSceneNode* GetLaserBeam() const { return m_laserBeam.get(); }
    bool IsLaserShown() const;
    CGameObject* GetLockedTarget() const { return m_lockedTarget.Get(); }
    int GetLockTimer() const { return m_lockTimer; }
    int GetLockHold() const { return m_lockHold; }
    bool IsLockedOnAim() const { return m_lockedOnAim; }
    int GetCrosshairAlpha() const { return m_crosshairAlpha; }
    float GetCrosshairPulse() const { return m_crosshairPulse; }
    // Every registered ally (team 1, alive) takes the target: NPCs and mechs.
    static void SetAlliesTarget(CGameObject* target);
    void StopFireSounds(int mode, bool notify);
    void StartLoopSound(int mode);
    // One shot from the first or the second muzzle (track events 1 and 3, and 2).
    void Shoot(bool secondMuzzle);
    // Launches the pellets of one shot; the kind byte of the last projectile.
    uint8_t FireProjectiles(CGameObject* shooter, bool local, const vantor::core::vector3df& from,
                            const vantor::core::vector3df& to, int32_t weaponId, float spread, float damageFactor,
                            CGameObject* target, int mode, int32_t matchTime, uint8_t noRoundsLeft, bool locked,
                            bool secondMuzzle);
    vantor::core::vector3df PelletTarget(int pellet, float spread, const vantor::core::vector3df& from,
                                         const vantor::core::vector3df& to) const;
    void ShowFlash(bool secondMuzzle);
    void UpdateFlashes(int elapsedMs);
    void HideFlashes();
    // The flashes of a gun another player fires (a mounted gun or a vehicle's gun): index 0 the first muzzle,
    // else the second.
    void ShowMuzzleFlash(int index) { ShowFlash(index != 0); }
    void HideMuzzleFlash() { HideFlashes(); }
    void UpdateMuzzleFlash(int elapsedMs) { UpdateFlashes(elapsedMs); }
    bool IsFireArmed() const { return m_fireArmed; }
    int GetCooldown(int mode) const;
    int GetBurstPause(int mode) const;
    int GetHeat() const { return m_heat; }
    CGameObject* GetHeatGauge() const;
    bool IsOverheated() const { return m_overheated; }
    float GetSpread() const { return m_spread; }
    void SetSpread(float spread) { m_spread = spread; }
    float GetMaxSpread() const;

    // --- Holder ----------------------------------------------------------------------------------------

    void SetShooter(CGameObject* shooter);
    CGameObject* GetShooter() const { return m_shooter.Get(); }
    void SetDefaultTarget(CGameObject* target);
    // The aim point of a holder without a weapon manager (vehicles, tests); the weapon manager's own aim
    // point wins while one exists.
    void SetAimPoint(const vantor::core::vector3df& point) { m_aimPoint = point; }
    vantor::core::vector3df GetAimPoint() const;

    // --- States ----------------------------------------------------------------------------------------

    // The Main layer's state id; -1 without one.
    int GetStateId() const;
    int GetStateRow(EState state) const { return m_stateRows[state]; }
    // Plays a named row on both main layers (flags 2, variant -1 unless given).
    void PlayState(EState state, uint32_t flags = 2);
    // Plays the named state on both main layers; false without it. "Death" also drops the Root mixer.
    bool PlayAnimation(const char* stateName);
    // A special-power clip on Main2 (unaims at once); a camera clip on Camera. False without the layer or state.
    bool PlayPowerAnimation(const char* stateName);
    bool PlayCameraAnimation(const char* stateName);
    std::string GetCurrentStateName() const;
    void AddAnimationEndListener(IComponent* listener);
    void RemoveAnimationEndListener(IComponent* listener);
    void Aim();
    void Unaim(bool animated);
    void ForceUnaim();
    bool StartRush();
    bool EndRush();
    bool IsAiming() const { return m_aiming; }
    bool IsAimStarting() const { return m_aimStarting; }
    bool IsRushing() const { return m_rushing; }
    bool IsReloadPending() const { return m_reloadPending; }
    // State queries: id 9; id 31; id 3 or 4; the attack states 12, 37, 38; ids 3, 4, 7, 10-13, 22, 39.
    bool IsGettingDown() const;
    bool IsPutAway() const;
    bool IsStandingOrWalking() const;
    bool IsInAttackState() const;
    bool IsInActionState() const;
    // Aiming may start now (ids 3, 4, 38, not sprinting, an Aim state, not aiming).
    bool MayAim() const;
    bool CanAim() const;
    bool CanSprint() const;
    bool HasAttack() const;
    // The scope's zoom (field of view, clamped to the scope's range) as the overlay's slider sets it; while the
    // scope is open the player's speed blends between the two scope speed factors along the range.
    void SetScopeZoom(float fov);
    float GetScopeZoom() const { return m_scopeFov; }
    bool IsScopeOpen() const { return m_scopeOpen; }
    // The look movement of this frame (the weapon manager's), which drives the posture sway.
    void SetSwayInput(const vantor::core::vector3df& point);
    float GetPostureSwayX() const { return m_smoothSwayX; }
    float GetPostureSwayY() const { return m_smoothSwayY; }
    float GetWalkSway() const { return m_walkSway; }
    float GetViewAngleOffset() const;
    bool IsRootVisible() const;
    void SetRootVisible(bool visible);
    // The melee block words of a named animation event ("block", "block_fire", "block_end").
    void OnNamedEvent(const char* name, const int32_t* time);

    const char* GetName() const;
    bool IsAlwaysSelectable() const;
    bool IsAutomatic(int mode) const;
    int32_t GetRepeatInterval(int mode) const;
    float GetRange() const;
    int32_t GetRawMaxReserve() const;
    bool HasNoCrosshair() const;
    bool IsScoped() const;
    float GetAimTurnFactor() const;
    // The look factor at zoom t (0 at the scope slider's minimum, 1 at its maximum): the scope's two values
    // that also scale the player's speed, blended linearly.
    float GetZoomSensitivity(float t) const;
    // Spread rates of the current posture (aiming or hip), per second.
    float GetSpreadMoveRate() const;
    float GetSpreadRecoverRate() const;
    float GetSpreadFireRate() const;
    // The HUD asks before it shows the ammunition.
    bool ShowsAmmo() const { return true; }

    // --- Other operations ------------------------------------------------------------------------------

    // Hides the detonator control, posts EvDetonate (the local player's index, -1 outside multiplayer).
    void Detonate();
    // A pickup of DropTemplate from the pools; null without one.
    CGameObject* AcquireDropObject() const;
    // The first camera node below the weapon's scene node, found at construction.
    vantor::Ptr<vantor::scene::ISceneNode> GetCameraNode() const;
    // World positions of the probe nodes; false when the node is missing.
    bool GetProbePositionA(vantor::core::vector3df& out) const;
    bool GetProbePositionB(vantor::core::vector3df& out) const;

private:
    bool IsMode(int mode) const { return mode >= 0 && mode < GetModeCount(); }
    // A designer value times a factor, truncated toward zero; values beyond the int range saturate
    // instead of converting undefined (a factor of 0 divides to infinity).
    static int Truncate(double value);
    // States (CWeaponComponentStates.cpp).
    void LookUpStates();
    void PlayRow(int row, uint32_t flags);
    int GetCurrentRow() const;
    bool IsPlaying(EState state) const;
    int32_t ViewChangeDuration() const;
    void ZoomCamera(float fov, int32_t durationMs);
    void SetPlayerSpeedFactor(float factor);
    void SetPlayerBreath(const char* name);
    static void SetPostEffect(int32_t effect, bool enabled);
    void SetPosture(bool aimed);
    void CloseScope();
    // While the scope is open, the zoom and the player's speed follow the level interface's slider.
    void UpdateScopeSpeed();
    void ClearLock();
    void EndAimView(int32_t durationMs);
    void CompleteAim();
    void UpdateMovementRows();
    void UpdatePostureSway(int elapsedMs);
    void UpdateCameraMix();
    void OnTrackEvent(int32_t id, int32_t value);
    // The special powers' hit and throw events of the hands animation, for the local player's weapons.
    void OnPowerEvent(int32_t id);
    void SendWeaponCode(int code) const;
    static bool GetNodePosition(const vantor::Ptr<vantor::scene::ISceneNode>& node, vantor::core::vector3df& out);
    int TruncatedMaxReserve() const;
    bool StateIdRefusesAttack(int id) const;
    bool PlacementRefuses() const;
    bool PlacementTest(const vantor::core::vector3df& from);
    // Aiming aids (CWeaponComponentAim.cpp).
    void BuildPreviewAndLaser();
    void HidePreviewAndLaser();
    bool IsPlacementSpotValid(const vantor::core::vector3df& point, const vantor::core::vector3df& normal) const;
    void UpdateLockOn(const THitRecord& aim);
    // The locked point: the locked part's centre, else the target's position; false without a target.
    bool GetLockedPoint(vantor::core::vector3df& out) const;
    // Drops the lock and the level's marker (and the allies' target for a lock-on mode).
    void ClearLockAndAllies();
    bool IsLockOnMode() const;
    void UpdateLockTiming(int elapsedMs);
    void UpdateCrosshairPulse(int elapsedMs);
    void UpdateLaserDot();
    void UpdateAimFocus(const THitRecord& aim);
    void UpdateCrosshairFade(const CComponentWeapon& data);
    void PlayFireSound(int mode);
    void PlaySoundAtWeapon(int32_t soundId);
    vantor::Ptr<vantor::scene::ISceneNode> FindNode(const vantor::core::stringc& name) const;
    void DestroyAttachedObjects();
    // The stop state of an attack (AimStopAttack or Attack_End) from states 12, 37 and 39; with the
    // fallback, Idle or AimIdle when the weapon has no stop state.
    void PlayStopState(bool idleFallback);
    void UpdateHeat(int elapsedMs);
    void UpdateBeamCapable();
    // An object of the template attached under the named node (below the root), owned by the weapon.
    ObjectHandle MakeAttachedObject(int32_t templateId, const vantor::core::stringc& nodeName);
    static void EvaluateGauge(const ObjectHandle& handle, int32_t time);
    static int32_t GaugeLength(const ObjectHandle& handle);

    CStatesSetComponent* m_states = nullptr;
    CAnimationComponent* m_animation = nullptr;
    int m_mainLayer = 0;
    int m_invMainLayer = -1;
    int m_main2Layer = -1;
    int m_cameraLayer = -1;
    int m_rootMixer = -1;
    int m_weaponRootMixer = -1;
    int m_mainRootNode = -1;
    int m_postureRootNode = -1;
    int m_postureNormal = -1;
    int m_postureAim = -1;
    int m_stateRows[STATE_COUNT] = {};
    bool m_setUp = false;

    vantor::core::vector3df m_aimPoint;
    vantor::core::vector3df m_rayEnd;
    std::string m_rangeLabel;
    vantor::core::vector3df m_rayNormal;
    std::vector<int> m_reserve;
    std::vector<int> m_clip;
    float m_reserveFactor = 1.0f;
    float m_clipFactor = 1.0f;
    bool m_lightUpgrade = false;
    float m_spread = 0.0f;
    bool m_aiming = false;
    bool m_aimStarting = false;
    bool m_reloadPending = false;
    bool m_scopeReset = false;
    bool m_rushing = false;
    bool m_fireArmed = false;
    bool m_beamCapable = false;
    int m_heat = 0;
    int m_heatHold = 0;
    ObjectHandle m_heatGauge;
    ObjectHandle m_ammoCounter;
    // The counter and gauge objects the weapon made; they go with it.
    std::vector<std::unique_ptr<CGameObject>> m_attachedObjects;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_muzzleNodes;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_secondMuzzleNodes;
    // Owned flash objects per mode: the second-muzzle flash, the hip flash and the aimed flash.
    std::vector<std::unique_ptr<CGameObject>> m_secondFlashes;
    std::vector<std::unique_ptr<CGameObject>> m_hipFlashes;
    std::vector<std::unique_ptr<CGameObject>> m_aimFlashes;
    std::vector<int> m_flashTimer;
    std::vector<int> m_secondFlashTimer;
    vantor::Ptr<vantor::scene::ISceneNode> m_rootNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_probeNodeA;
    vantor::Ptr<vantor::scene::ISceneNode> m_probeNodeB;
    std::vector<std::vector<int32_t>> m_fireSounds;
    int m_fireSoundCursor = -1;
    std::vector<int32_t> m_reloadSounds;
    std::vector<int32_t> m_loopSounds;
    std::vector<int32_t> m_stopSounds;
    int64_t m_loopEmitter = CSoundManager::kNoEmitter;
    int m_loopSoundId = -1;
    ObjectHandle m_lockedTarget;
    int m_lockTimer = -1;
    // The aiming aids: the lock's grace and part (a body index of the target's hit bodies, -1 none), the
    // placement preview and its two marker nodes, the laser, and the crosshair's fade and pulse.
    int m_lockHold = -1;
    bool m_lockedOnAim = false;
    int32_t m_lockedPart = -1;
    std::unique_ptr<CGameObject> m_previewObject;
    vantor::Ptr<vantor::scene::ISceneNode> m_previewValidNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_previewInvalidNode;
    vantor::Ptr<CLaserBeamSceneNode> m_laserBeam;
    int m_crosshairAlpha = 0;
    float m_crosshairPulse = 0.0f;
    float m_pulseTarget = 0.0f;
    int m_frameElapsedMs = 0;
    bool m_crosshairLoaded = false;
    vantor::core::vector3df m_placementPoint;
    int m_mode = 0;
    std::vector<int> m_cooldown;
    std::vector<int> m_burstCount;
    std::vector<int> m_burstPause;
    float m_reserveUpgrade = 1.0f;
    float m_reloadSpeedFactor = 1.0f;
    float m_fireRateFactor = 1.0f;
    float m_spreadFactor = 1.0f;
    float m_damageFactor = 1.0f;
    float m_specialRateFactor = 1.0f;
    float m_hipViewOffset = 0.0f;
    float m_aimViewOffset = 0.0f;
    bool m_overheated = false;
    ObjectHandle m_shooter;
    ObjectHandle m_defaultTarget;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraNode;
    // The scope overlay's stand-in.
    bool m_scopeOpen = false;
    float m_scopeFov = 0.0f;
    // Posture sway.
    vantor::core::vector3df m_swayInput;
    vantor::core::vector3df m_previousSwayInput;
    float m_smoothSwayX = 0.0f;
    float m_smoothSwayY = 0.0f;
    float m_walkSway = 0.0f;
    float m_walkSwayTarget = 0.0f;
    float m_swayAmplitude = 0.0f;
};

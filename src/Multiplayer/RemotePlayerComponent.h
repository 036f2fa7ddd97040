#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CComponentRemotePlayer;
class CLaserBeamSceneNode;
class CMachineGunAIComponent;
class CRemoteMechComponent;
class CComponentWeapon;
class CRemoteWeaponComponent;
class CStatesSetComponent;
class CWeaponComponent;
struct MpPlayer;

// The behaviour of component type id 44: another device's player in a session, shown by an avatar. It decides
// nothing about the game: it turns what the network says about the player into what the local player sees and
// hears (where it stands and moves, the weapon it holds and its shots, its postures and looks). The weapon list
// is in RemotePlayerComponentWeapons.cpp, the animation in RemotePlayerComponentAnimation.cpp, the motion in
// RemotePlayerComponentMotion.cpp and the looks in RemotePlayerComponentLooks.cpp.
class RemotePlayerComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = COMPONENT_REMOTE_PLAYER;
    // The weapon whose shots draw the lightning beam.
    static constexpr int32_t kLightningWeaponId = 23088;
    // The weapon the vehicle gunner's seat fires (ended when the avatar leaves a vehicle).
    static constexpr int32_t kVehicleGunWeaponId = 23060;
    // The host kills a player that stays down longer than this (ms).
    static constexpr int32_t kBleedOutMs = 10000;
    // Moves up to this far (units a frame) leave the avatar standing; elevator steps up to kElevatorStillStep too.
    static constexpr float kIdleStep = 0.008f;
    static constexpr float kElevatorStillStep = 0.002f;
    // Until the rendered history holds this many positions the avatar counts as moving.
    static constexpr int kSettledHistory = 5;
    // Leg speeds (units a second) that play the running state, both ends included.
    static constexpr float kRunMinSpeed = 10.0f;
    static constexpr float kRunMaxSpeed = 17.0f;
    static constexpr int kBeamFrames = 4;
    // The event a moving elevator sends with its displacement.
    static constexpr int32_t kElevatorMovedEvent = 64;
    static constexpr const char* kBeamTexture = "LightningRay.tga";

    // The seven upper-body states a weapon entry carries, in the order of its record's state names.
    enum EWeaponState {
        kStateNormal = 0,
        kStateAiming = 1,
        kStateReloadNormal = 2,
        kStateReloadAiming = 3,
        kStateFireNormal = 4,
        kStateFireAiming = 5,
        kStateRunning = 6,
        kWeaponStateCount = 7
    };

    // One weapon the avatar can show: its third-person model (right hand, and a second in the left hand), the
    // weapon's data, its state rows and its sounds (negative ids play nothing).
    struct TWeapon {
        int32_t weaponId = 0;
        std::unique_ptr<CGameObject> object;
        CRemoteWeaponComponent* weapon = nullptr;
        vantor::Ptr<vantor::scene::ISceneNode> attachNode;
        std::unique_ptr<CGameObject> secondObject;
        CRemoteWeaponComponent* secondWeapon = nullptr;
        vantor::Ptr<vantor::scene::ISceneNode> secondAttachNode;
        const CComponentWeapon* weaponData = nullptr;
        bool available = false;
        bool isDefault = false;
        std::array<int32_t, kWeaponStateCount> states{-1, -1, -1, -1, -1, -1, -1};
        std::vector<int32_t> fireSounds;
        int32_t reloadSound = -1;
        int32_t fireLoopSound = -1;
        // The fire sound played last; -1 before the first shot.
        int32_t fireSoundIndex = -1;
        int32_t drawSound = -1;
    };

    explicit RemotePlayerComponent(CGameObject* owner);
    ~RemotePlayerComponent() override;

    // --- Life cycle ----------------------------------------------------------------------------------------
    // Builds the weapon list from the data (the template's, or one read from the stream).
    void CreateData(CDataStream* stream) override;
    void Init() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_REMOTE_PLAYER; }
    // Hangs every weapon model under its attach node and shows the current weapon.
    void OnSceneNodeLoaded() override;

    const CComponentRemotePlayer* GetRemotePlayerData() const;
    // The player's slot in the session's table; -1 until the level sets it.
    void SetPlayerId(int32_t playerId) { m_playerId = playerId; }
    int32_t GetPlayerId() const { return m_playerId; }
    // The player's session record: by slot, else by the avatar object.
    MpPlayer* GetMpPlayer() const;

    // --- Consumables and killchains ----------------------------------------------------------------------
    // Consumable kind 7: the player's armour look is on.
    virtual void ShowArmourLook() { SetBioArmor(true); }
    bool IsArmourLookShown() const { return m_bioArmour; }
    // Consumable kind 8: its effect object is shown on the player.
    virtual void ShowKind8Effect() { SetPowerUpObject(true); }
    bool IsKind8EffectShown() const { return m_powerUpShown; }
    // The protecting killchain's effect object (template kProtectionEffectTemplate, scaled
    // kProtectionEffectScale, in the player's zone) attached to the player or taken away.
    static constexpr int32_t kProtectionEffectTemplate = 4554;
    static constexpr float kProtectionEffectScale = 1.4f;
    void SetProtectionEffect(bool on) { m_protectionEffect = on; }
    bool IsProtectionEffectShown() const { return m_protectionEffect; }

    // --- Seats ---------------------------------------------------------------------------------------------
    // The mech the player drives: remembered on entering, forgotten on leaving; null on foot.
    void EnterMech(CGameObject* mech);
    void LeaveMech();
    CGameObject* GetMech() const { return m_mech.Get(); }
    // The vehicle the player sits in, as gunner (follows the vehicle) or driver (stays where the vehicle put it).
    void EnterVehicle(CGameObject* vehicle, bool gunnerSeat);
    void LeaveVehicle();
    CGameObject* GetVehicle() const { return m_vehicle.Get(); }
    bool IsGunner() const { return m_gunner; }
    // Shows or hides the avatar while it sits in a mech or a vehicle.
    void SetHidden(bool hide);
    // The mounted gun the avatar mans (by object id, 0 none): the weapon models hide while it does, the gun
    // takes the avatar as its user and the avatar sits at the gun's seat (RemotePlayerComponentMountedGun.cpp).
    void UseMountedGun(int32_t gunObjectId);
    void LeaveMountedGun();
    // Every frame on a gun instead of the spine's aim: the gun's pitch follows the player's aim, the posture
    // and turning clips follow the gun, and the avatar turns around the gun's pivot with it.
    void UpdateMountedGunPose();
    int32_t GetMountedGunId() const { return m_mountedGunId; }

    // Whether the player's avatar shows (the start countdown sets it from the player's state every frame).
    void SetAvatarActive(bool active) { m_avatarActive = active; }
    bool IsAvatarActive() const { return m_avatarActive; }

    // --- Life and death -------------------------------------------------------------------------------------
    // The player goes down: health 1, its session record down since now, the fire stops.
    virtual void KnockDown();
    // Messages 104 and 105: the player is up again; the reviver's own avatar throws the med box.
    void Revive(int32_t reviverId);
    // Restarts the health-regeneration countdown unless the avatar is dead.
    void OnDamaged();
    void ResetRegenDelay();
    // Runs every frame on every device; the host's health messages correct the estimate.
    void UpdateHealthRegen(int elapsedMs);
    int32_t GetRegenCountdown() const { return m_regenCountdownMs; }
    // Respawn: leaves seats, puts the avatar at its spawn point, clears the histories and effects.
    void ResetForRespawn();
    void RespawnAtSpawnPoint();
    void StartSpawnScript();
    // Entering the match: the spawn point it comes back at (-1 none), the skin colour of its body and the
    // spawn that shows the avatar.
    void SetSpawnPointId(int32_t spawnPointId) { m_spawnPointId = spawnPointId; }
    int32_t GetSpawnPointId() const { return m_spawnPointId; }
    void SetSkinColour(const std::array<uint8_t, 4>& colour) { SetTeamColor(colour); }
    const std::array<uint8_t, 4>& GetSkinColour() const { return m_teamColour; }
    // The player joined the running match: the avatar shows at its spawn point.
    virtual void Spawn() {
        m_avatarActive = true;
        ++m_spawnCount;
        RespawnAtSpawnPoint();
    }
    int GetSpawnCount() const { return m_spawnCount; }
    // The skin configuration the object library hands over; a copy is kept, not read.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    void SetSkinConfig(const IComponentData* config);
    const IComponentData* GetSkinConfig() const { return m_skinConfig.get(); }

    // --- Weapons (RemotePlayerComponentWeapons.cpp) ----------------------------------------------------------
    const std::vector<TWeapon>& GetWeapons() const { return m_weapons; }
    int32_t GetCurrentWeaponIndex() const { return m_currentWeapon; }
    // The weapon id of the current entry; without a list, the id the session last gave.
    int32_t GetCurrentWeaponId() const;
    // The snapshot's weapon: switches to it.
    void SetCurrentWeaponId(int32_t weaponId);
    const CComponentWeapon* GetCurrentWeaponData() const;
    // The current weapon's muzzle flash in the world, else the avatar's position.
    vantor::core::vector3df GetMuzzlePoint() const;
    int32_t FindWeaponIndex(int32_t weaponId) const;
    void SetWeaponAvailable(int32_t weaponId);
    // The reserve of the weapon's entry grows by the amount (capped); the amount actually added.
    int32_t AddAmmo(int32_t amount, int32_t weaponId);
    void SwitchWeapon(int32_t weaponId);
    void FireWeapon(int32_t weaponId, int32_t fireMode, int32_t displayOption);
    void EndFire(int32_t weaponId);
    void StopFire();
    void PlayFireSound();
    void PlayReloadSound();
    // A power-up the player took: its weapon becomes available and its ammunition goes to the reserve.
    void MarkWeaponOwned(int32_t weaponId);
    void AddReserve(int32_t weaponId, int32_t amount);
    bool IsWeaponOwned(int32_t weaponId) const;
    // 0 for a weapon it has no entry of.
    int32_t GetReserve(int32_t weaponId) const;

    // Two state words the session sets for the player; while either is set, the server's rewind of a shot
    // leaves the player where it stands.
    static constexpr int kStateWordCount = 2;
    int32_t GetStateWord(int index) const { return m_stateWords[index]; }
    void SetStateWord(int index, int32_t value) { m_stateWords[index] = value; }
    bool HasStateWordSet() const { return m_stateWords[0] != 0 || m_stateWords[1] != 0; }

    // --- Animation (RemotePlayerComponentAnimation.cpp) ----------------------------------------------------
    // Cross-fades the upper body to the state row on the idle-action layer that is not current.
    void PlayIdleAction(int32_t row, int32_t fadeMs);
    void PlayNonInterruptible(int32_t row, int32_t fadeMs);
    void PlayNonInterruptibleAction(int32_t row);
    // Message 137: 0 and 1 normal, 2 aiming, 3 reload.
    void SetWeaponPosture(int32_t kind);
    // The posture message 137 last gave (-1 none yet), kept even by an avatar without weapons.
    int32_t GetWeaponPosture() const { return m_weaponPosture; }
    // Message 49: the special-power and throwable actions.
    void PlayAction(int32_t action);
    void PlayMelee();
    void PlayThrowMedBox();
    // Leg direction and speed towards the target, the running state, and the move; 1.
    virtual int UpdateGroundMovement(const vantor::core::vector3df& target);
    // The aim pitch as the position message gives it (degrees, 0 to 358.6).
    void SetAimPitch(float degrees) { m_aimPitch = degrees; }
    float GetAimPitch() const { return m_aimPitch; }
    bool IsAiming() const { return m_aiming; }
    bool IsRunning() const { return m_running; }
    // Which idle-action layer holds the playing action: 1 or 2.
    int32_t GetIdleActionLayer() const { return m_idleActionSlot; }
    int32_t GetNonInterruptibleLayer() const { return m_nonInterruptibleSlot; }
    // The state row the current idle-action layer plays; -1 without a state set.
    int32_t GetIdleActionState() const;
    // Plays the current weapon's state of the posture (normal or aiming).
    void PlayPostureState();
    int32_t GetWeaponState(int state) const;

    // --- Looks (RemotePlayerComponentLooks.cpp) -------------------------------------------------------------
    // The bio-armour technique on or off; its factor runs while it is on.
    void SetBioArmor(bool on);
    bool IsBioArmorOn() const { return m_bioArmour; }
    // The factor the material last took; kept in 0 to 1.
    float GetBioArmorFactor() const { return m_bioArmourFactor; }
    // The colour-mask colour of every material, kept and applied again at respawn.
    void SetTeamColor(const std::array<uint8_t, 4>& colour);
    const std::array<uint8_t, 4>& GetTeamColor() const { return m_teamColour; }
    void SetPowerUpObject(bool on);
    void SetMarkerVisible(bool on);
    bool IsMarkerVisible() const { return m_markerVisible; }
    void SetJetpackEffect(bool on);
    bool IsJetpackEffectOn() const { return m_jetpackEffect; }
    // Hangs a carried object (a flag) under the avatar's root bone.
    void AttachToRootBone(CGameObject* object);
    // A shot of the lightning weapon: the beam from the muzzle to the aimed point (kept when locked).
    void ShowBeam(const vantor::core::vector3df& aimedPoint, bool locked);
    const vantor::core::vector3df& GetBeamEnd() const { return m_beamEnd; }
    int32_t GetBeamFrames() const { return m_beamFrames; }

    // --- Motion (RemotePlayerComponentMotion.cpp) ------------------------------------------------------------
    // Moves the avatar to the position the session renders for this frame.
    void UpdateRemotePlayerPosition(int elapsedMs, const vantor::core::vector3df& rendered);
    // Where the player is shown this frame: its received positions a render delay behind the match clock.
    vantor::core::vector3df GetRenderTarget();
    // Whether the last position step counted as a move.
    bool IsMoving() const { return m_moving; }
    bool IsOnGround() const { return m_onGround; }
    // The elevator the avatar rides (messages 149, 150), and its moves.
    void SetElevator(bool attach, int32_t elevatorId);
    void OnElevatorEvent(int32_t eventId, int32_t objectId, const vantor::core::vector3df& displacement);
    bool IsElevatorMoving() const { return m_elevatorMoving; }
    bool IsOnElevator() const { return m_elevatorAttached; }
    int32_t GetElevatorId() const { return m_elevatorId; }

    // Pure steps of the animation, kept apart so that their numbers can be checked on their own.
    // The pitch brought into -180 to 180 by one turn.
    static float FoldPitch(float degrees);
    // The spine's rotations for a pitch: kA turns the spine, kB each further bone (40 % and 20 % of the pitch).
    static vantor::core::quaternion SpineShare(float pitchDegrees, float share);
    // The mounted gun's posture: how far into its up or down clip (0 to 1) for a pitch above its base.
    static float GunPostureFraction(float pitchAboveBase);
    // The heading in degrees from a gun's pivot to its seat (-atan2, kept within -180 to 180, 180 straight back).
    static float GunSeatHeading(float dx, float dy);
    // The legs' speed factor for a speed in units a second.
    static float LegSpeed(float unitsPerSecond);
    // The bio-armour factor for a counter (kept in 0 to 1).
    static float BioArmorFactor(int32_t counter);

private:
    TWeapon* CurrentWeapon();
    // The weapon behaviour of the mounted gun the avatar mans; null on foot.
    CWeaponComponent* MountedGunWeapon() const;
    CMachineGunAIComponent* MountedGunAI() const;
    // The networked part of the mech the avatar pilots; null on foot or in a mech without one.
    CRemoteMechComponent* PilotedMech() const;
    const TWeapon* CurrentWeapon() const;
    void BuildWeaponList();
    void ShowWeaponObjects(TWeapon& entry, bool show);
    void BindAnimation();
    void UpdateAiming();
    void UpdateBeam();
    // Made once the lightning weapon's model has its muzzle.
    void CreateBeam();
    void UpdateBioArmor(int elapsedMs);
    // The two-slot cross-fader: the row goes to the slot that is not current, the root fades over to it.
    void PlayStateOnLayers(int32_t row, int32_t fadeMs, int32_t& slot, int32_t layer1, int32_t layer2, int32_t root);
    void SetIdlePose();
    void SetAirbornePose();
    void PlaySound(int32_t soundId) const;
    void DestroyLinkedObjects();
    bool IsDeadOrDown(const MpPlayer* player) const;
    void KillDownPlayer(MpPlayer& player);

    // Who the avatar is.
    int32_t m_playerId = -1;
    int32_t m_spawnPointId = -1;
    CStatesSetComponent* m_states = nullptr;
    std::unique_ptr<IComponentData> m_skinConfig;

    // Weapons.
    std::vector<TWeapon> m_weapons;
    int32_t m_currentWeapon = 0;
    // The session's weapon of an avatar without a list.
    int32_t m_sessionWeaponId = -1;
    // Dual weapons: set after the right hand fired, so that the left flashes next.
    bool m_secondHandNext = false;
    int32_t m_fireLoopSound = -1;
    int64_t m_fireLoopEmitter = -1;
    int32_t m_stateWords[kStateWordCount] = {};
    // Weapons the player took as power-ups that the list does not hold.
    struct SPickedWeapon {
        int32_t weaponId;
        bool owned;
        int32_t reserve;
    };
    std::vector<SPickedWeapon> m_pickedWeapons;
    SPickedWeapon& PickedEntry(int32_t weaponId);

    // Seats.
    ObjectHandle m_mech;
    ObjectHandle m_vehicle;
    bool m_gunner = false;
    int32_t m_mountedGunId = 0;
    // Taken when the avatar mans a gun: the gun object's rotation (Euler degrees), and the seat's horizontal
    // distance and heading from the gun's pivot.
    vantor::core::vector3df m_gunRotation;
    float m_gunSeatDistance = 0.0f;
    float m_gunSeatHeading = 0.0f;
    bool m_hidden = false;

    // Motion.
    bool m_onGround = true;
    bool m_moving = false;
    bool m_elevatorAttached = false;
    int32_t m_elevatorId = 0;
    bool m_elevatorMoving = false;
    int32_t m_footstepMs = 350;
    int32_t m_regenCountdownMs = 0;

    // Animation: the nodes and states of the state tree (-1: the tree lacks it).
    float m_aimPitch = 0.0f;
    bool m_aiming = false;
    int32_t m_weaponPosture = -1;
    bool m_running = false;
    int32_t m_idleActionSlot = 1;
    int32_t m_idleAction1 = -1;
    int32_t m_idleAction2 = -1;
    int32_t m_idleActionRoot = -1;
    int32_t m_nonInterruptibleSlot = 1;
    int32_t m_nonInterruptible1 = -1;
    int32_t m_nonInterruptible2 = -1;
    int32_t m_nonInterruptibleRoot = -1;
    int32_t m_animRoot = -1;
    int32_t m_move = -1;
    int32_t m_lowerBody = -1;
    int32_t m_lowerBodyJump = -1;
    int32_t m_jumpLayer = -1;
    int32_t m_jumpState = -1;
    int32_t m_throwGrenadeEnd = -1;
    int32_t m_throwMedBox = -1;
    int32_t m_idleState = -1;
    int32_t m_exitMachineGun = -1;
    int32_t m_upperBodyBlend = -1;
    int32_t m_gunPostureLayer = -1;
    int32_t m_gunTurnLayer = -1;
    int32_t m_gunIdleUp = -1;
    int32_t m_gunIdleDown = -1;
    int32_t m_gunRotate = -1;
    int32_t m_specialStateA = -1;
    int32_t m_mineState = -1;
    int32_t m_meleeState = -1;
    int32_t m_meleeSound = -1;
    vantor::core::vector3df m_lastDirection{1.0f, 0.0f, 0.0f};

    // Looks.
    bool m_avatarActive = false;
    bool m_bioArmour = false;
    int32_t m_bioArmourCounter = 0;
    float m_bioArmourFactor = 0.0f;
    std::array<uint8_t, 4> m_teamColour{0, 0, 0, 255};
    bool m_powerUpShown = false;
    bool m_protectionEffect = false;
    bool m_markerVisible = false;
    bool m_jetpackEffect = false;
    vantor::Ptr<CLaserBeamSceneNode> m_beam;
    vantor::Ptr<vantor::scene::ISceneNode> m_beamMuzzle;
    vantor::core::vector3df m_beamEnd;
    vantor::core::vector3df m_beamEndNormal;
    int32_t m_beamFrames = -1;
    int m_spawnCount = 0;
};

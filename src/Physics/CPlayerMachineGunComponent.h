#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Physics/IPlayerVehicleHud.h"
#include "Player/CPlayerControlHandler.h"
#include "Player/CWeaponManager.h"
#include "Player/THitRecord.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/SColor.h"

#include <cstdint>

class CComponentPlayerMachineGunComponent;
class CGameCamera;
class CHealthComponent;
class CMachineGunAIComponent;
class CWeaponComponent;
class PlayerBaseComponent;
class PlayerComponent;

// Component type id 51: the local player on a mounted machine gun. It sits on the player's object next to the
// walking player and is switched on in its place: the look controls turn the gun (its AI's yaw and pitch,
// within the gun's limits), the fire buttons fire the gun's weapon, the player is kept at the gun's camera and
// a ray along the barrel finds the aim point. Leaving steps the gun's pitch back towards level and hands the
// player back to the walking player once its weapon is free. It hears the player's hits and death: a hit plays
// the player's hit reaction, death puts the weapon in hand down. With aim assist on, the weapon manager's
// search turns the gun toward a target over time. The gun is kept by handle: it may go back to its pool while
// mounted. A gun carried by a car rides with the car's body, and the player is handed back when the car goes.
class CPlayerMachineGunComponent : public IComponent, public CPlayerControlHandler, public IPlayerVehicleHud {
public:
    static constexpr int32_t kTypeId = COMPONENT_PLAYER_MACHINE_GUN;
    // The player's weapon while on the gun when the gun names none: alone or in the cooperative mode, and
    // in the other multiplayer modes.
    static constexpr int32_t kDefaultWeaponId = 3027;
    static constexpr int32_t kDefaultMpWeaponId = 7005;
    // A shot keeps the spread from falling for this long.
    static constexpr int32_t kFireCooldownMs = 300;
    // The look stick's rate turns the gun by this many degrees per unit and millisecond.
    static constexpr float kYawRateDegrees = -0.02f;
    // The bark of a shot from the gun.
    static constexpr int32_t kFireBarkKind = 23;
    // The ray that finds the aim point, and how far it reaches.
    static constexpr uint16_t kAimRayGroup = 0x0401;
    static constexpr uint16_t kAimRayMask = 0x7EF7;
    static constexpr float kAimReach = 10000.0f;
    // The drop to the ground on leaving: from the view raised by 1, down 10.
    static constexpr uint16_t kGroundRayGroup = 0x0001;
    static constexpr uint16_t kGroundRayMask = 0x7EF7;
    // The gun's sight ("Ambient" of the materials under its "FX" node): on a target the walking player's
    // weapon aims at, and otherwise.
    static constexpr vantor::video::SColor kSightOnTarget{255, 1, 1, 255};
    static constexpr vantor::video::SColor kSightIdle{28, 75, 1, 255};
    static constexpr const char* kFxNodeName = "FX";
    static constexpr const char* kSightParameter = "Ambient";

    explicit CPlayerMachineGunComponent(CGameObject* owner);
    ~CPlayerMachineGunComponent() override;

    // Finds the walking player; the component starts switched off.
    void Init() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The owner's health messages: a hit (11, 13) plays the player's hit reaction; once the owner is dead
    // (14 or any of them) both weapons go back to fire mode 0 and the weapon in hand plays "Death" and stops.
    void OnMessage(int message, void* parameter) override;
    // On: the player takes the gun (its weapon in hand, the gun's user, the controls); off: the player is put
    // on the ground under the view, the gun is released and the walking player's weapon comes back.
    void SetEnabled(bool enabled) override;

    // Takes the gun with the player's weapon of the id (-1: the default one); does not switch on.
    void AttachToGun(CGameObject* gun, int32_t weaponId);
    // Starts getting off the gun: the pitch steps back towards level; the walking player takes over once its
    // weapon is free.
    void LeaveGun();
    // Gets off at once (the player comes back to life while on the gun).
    void FinishLeaving();
    // One frame of aiming: the handler's frame, a requested yaw, the look rate's easing, then pitch and yaw.
    void ApplyAim(int elapsedMs);
    // One step of the pitch towards the handler's pitch target; the step ends at the target.
    void StepPitch();
    // Turns the gun toward the point over the duration, starting once the handler's look hold (set to the
    // delay) has run out. A duration below 1 cancels a running turn.
    void AimAt(const vantor::core::vector3df& point, int32_t durationMs, int32_t delayMs);
    // The assist turn's remaining time and end angles (degrees).
    int32_t GetTurnRemaining() const { return m_turnRemaining; }
    float GetTurnEndYaw() const { return m_turnEndYaw; }
    float GetTurnEndPitch() const { return m_turnEndPitch; }

    // The gun weapon's recharge, for the second-shot gauge.
    float GetRechargeFraction(int mode) const override;
    // The gun weapon's crosshair at the aim point, tinted by the target the aim rests on.
    void DrawHud(int alpha) override;
    // The aim label step of the level's interface: the gun weapon's range label for this frame's aim, and the
    // sight's colour.
    void DrawRangeLabel();
    // The sight's colour for what the walking player's weapon manager aims at: kSightOnTarget on a visible,
    // active, not invisible object, else kSightIdle.
    vantor::video::SColor GetSightColor();

    // The level's camera, given when the level makes the player (kept by handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;
    CGameObject* GetGun() const { return m_gun.Get(); }
    CMachineGunAIComponent* GetGunAI() const;
    CWeaponComponent* GetGunWeapon() const;
    int32_t GetWeaponId() const { return m_weaponId; }
    bool IsLeaving() const { return m_leaving; }
    const vantor::core::vector3df& GetAimPoint() const { return m_aimPoint; }
    // This frame's aim: what the ray along the barrel met (object cleared for what is no target), its squared
    // distance from the eye (1e8 when it met nothing) and whether that lies beyond the weapon's range.
    THitRecord GetAimHit() const;
    float GetAimDistanceSq() const { return m_aimDistanceSq; }
    bool IsOutOfRange() const { return m_outOfRange; }
    // The car the gun stood on when it was taken, while it exists.
    CGameObject* GetCarrier() const { return m_carrier.Get(); }
    int32_t GetFireCooldown() const { return m_fireCooldown; }

private:
    const CComponentPlayerMachineGunComponent* Data() const;
    // The player at the gun's camera, looking along the gun.
    void PlaceAtGunCamera();
    void UpdateFire(int elapsedMs);
    // The spread of the gun's weapon moved by the amount, kept within 0..spreadMax.
    void AddSpread(float amount);
    void UpdateAimPoint(int elapsedMs);
    // One step of the assist turn.
    void StepAssistTurn(int elapsedMs);
    PlayerBaseComponent* PlayerBase() const;
    CHealthComponent* Health() const;
    // The handler reads the gun's yaw and pitch through copies kept here, never through the gun itself
    // (which may go while the handler still hears events).
    void SyncGunAngles();
    // The weapon id the walking player holds while on the gun.
    int32_t WeaponIdInUse() const;
    // Hands the player back to the walking player.
    void HandBack();
    // The walking player of the owner, or null.
    PlayerComponent* Walker();
    // This frame's aim from what the aim ray met (met false: nothing): hit record, distance and range flag.
    void TakeAim(const THitRecord& hit, bool met);
    // A gun on a car: the node the camera follows takes the body's height and tilt changes
    // (CPlayerMachineGunComponentCar.cpp).
    void FollowCarBody();
    // The car under the gun (its link parent with a car model), or null.
    static CGameObject* CarUnder(const CGameObject* gun);

    ObjectHandle m_gun;
    ObjectHandle m_camera;
    vantor::Ptr<vantor::scene::ISceneNode> m_gunCamera;
    vantor::Ptr<vantor::scene::ISceneNode> m_fxNode;
    vantor::core::vector3df m_eye;
    vantor::core::vector3df m_aimPoint;
    float m_aimDistanceSq = 0.0f;
    THitRecord m_aimHit;
    // The aimed object by handle: it may go between the frame's update and its drawing.
    ObjectHandle m_aimObject;
    bool m_outOfRange = false;
    int32_t m_fireCooldown = 0;
    bool m_leaving = false;
    int32_t m_savedWeapon = -1;
    int32_t m_weaponId = -1;
    PlayerComponent* m_walker = nullptr;
    bool m_inputRegistered = false;
    float m_gunYaw = 0.0f;
    float m_gunPitch = 0.0f;
    // What the game camera followed when the gun was taken; followed again on leaving.
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraNode;
    // The gun's own aim-assist state, kept between frames by the weapon manager's search.
    CWeaponManager::TAimAssistState m_aimAssist;
    int32_t m_turnRemaining = 0;
    int32_t m_turnTotal = 0;
    float m_turnStartYaw = 0.0f;
    float m_turnEndYaw = 0.0f;
    float m_turnStartPitch = 0.0f;
    float m_turnEndPitch = 0.0f;
    // The car the gun stands on, taken with the gun; the body's height and tilt of the previous frame.
    ObjectHandle m_carrier;
    bool m_onCar = false;
    float m_previousCarHeight = 0.0f;
    vantor::core::quaternion m_previousCarTilt;
};

#pragma once

#include "Math/CapsuleTests.h"
#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Physics/IPlayerVehicleHud.h"
#include "Player/CPlayerControlHandler.h"
#include "Player/THitRecord.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/line3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/SColor.h"

#include <cstdint>

class CComponentPlayerJeepComponent;
class CGameCamera;
class CVehicleCarComponent;
class PlayerBaseComponent;
class PlayerComponent;

// Component type id 47: the player sitting in a jeep-type car. Entering disables the on-foot behaviour and
// takes the player's bodies out of the physics world; while enabled this behaviour owns the car's chase camera,
// turns the move stick or the pedals into the car's throttle, brake and steering, aims and fires the car's gun
// for a gunner, keeps the player at the car and leaves by the first free exit on request. In single player the
// player takes both seats; in a multiplayer game the seats are taken one by one. The car calls UpdateCamera and
// UpdateDriveInput every frame while this behaviour is its occupant. Game thread only.
class CPlayerJeepComponent : public IComponent, public CPlayerControlHandler, public IPlayerVehicleHud {
public:
    static constexpr int32_t kTypeId = COMPONENT_PLAYER_JEEP;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    // The control modes of the data.
    enum EControlMode : int32_t { CONTROL_CAMERA = 0, CONTROL_PEDALS = 1, CONTROL_STICK = 2, CONTROL_CAMERA_STICK = 3 };
    // The aim point without a picked object lies this far along the camera's forward.
    static constexpr float kAimDistance = 100.0f;
    // The camera never comes closer than this share of its distance.
    static constexpr float kMinCameraFraction = 0.01f;
    // How far exits look down for ground.
    static constexpr float kExitDrop = 4.0f;
    static constexpr float kExitRise = 2.0f;

    explicit CPlayerJeepComponent(CGameObject* owner);
    ~CPlayerJeepComponent() override;

    void Init() override;
    // Drops the throttle and the steering.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The recentre timer, yaw, pitch and previous pitch.
    bool HasNoSaveState() const override { return false; }
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;
    // Only a change runs: see the source for what enabling and disabling hand over.
    void SetEnabled(bool enabled) override;
    // The HUD as the seat changes: the vehicle display shown while seated; the jetpack's indicator (and its
    // sound) back on leaving while the jetpack is the selected power.
    void SetVehicleHud(bool seated);
    // The move control's steering flags by the control mode: flag 1 on unless mode 0, flag 2 on unless mode 1;
    // forced (on leaving) both on. A flag is written only when it changes.
    void UpdateSteeringControlFlags(bool forced);

    // Takes the car: its camera nodes, and in single player both seats. With setOccupied the car is marked
    // occupied. A car without the camera nodes keeps working without a chase camera.
    void EnterVehicle(CVehicleCarComponent* car, bool setOccupied);
    void TakeDriverSeat();
    void TakeGunnerSeat();
    // A match's seat change inside the car (only while enabled): the behaviour leaves and takes the car again
    // from the other seat, so that the camera, the controls and the vehicle display are the new seat's. The car's
    // seats are the caller's to set.
    void ChangeSeat(bool toGunnerSeat);
    // Leaves the car (only while enabled) by the first free exit; in a multiplayer game with sendSeatMessage
    // the seat change goes to the peers.
    void ExitVehicle(bool sendSeatMessage);

    // The chase camera: look input, recentring, orbit, wall clearance and placement.
    void UpdateCamera(int elapsedMs);
    // The move stick or the pedals into throttle, brake and steering.
    void UpdateDriveInput(int elapsedMs);
    // Eases the camera's field of view towards the one of the car's speed.
    void UpdateFov(int elapsedMs, bool immediate);

    // One frame of the camera distance: no hit (fraction 1 or more) eases out by a tenth of the gap to the
    // full distance; a hit at the fraction (at least kMinCameraFraction) pulls in at once or eases out by a tenth.
    static float StepCameraDistance(float distance, float fullDistance, bool hit, float fraction);
    // The dead zones of a steer and throttle input; a zone of 1 or more leaves no input.
    static void ApplyDeadZones(float& steer, float& throttle, float steerZone, float throttleZone);
    // The gun's pick volume: from the camera towards the camera target, beyond the target by the near distance
    // up to the range, and within the planes through the camera spanned by the rays through the aim
    // rectangle's corners (top-left, top-right, bottom-left, bottom-right). False when the camera stands on its
    // target or two corner rays give no plane (no camera to pick with).
    static bool BuildPickVolume(const vantor::core::vector3df& camera, const vantor::core::vector3df& target,
                                float range, float nearDistance, const vantor::core::line3df corners[4],
                                SViewVolume& volume);

    // The player's game camera; the level hands it in (kept as a handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;

    int32_t GetControlMode() const;
    // Camera target minus camera position.
    vantor::core::vector3df GetViewDirection() const;
    const CComponentPlayerJeepComponent* GetJeepData() const;
    CVehicleCarComponent* GetVehicle() const;

    // The car gun's recharge, for the second-shot gauge.
    float GetRechargeFraction(int mode) const override;
    // The centre of the car gun's crosshair at the crosshair's place and in its colour. In a multiplayer game
    // only the player who drives sees it (a gunner beside another driver, or an empty driver seat, draws none).
    void DrawHud(int alpha) override;
    bool IsHudShown() const;
    // The car's driver, null when the seat is empty or there is no car.
    CGameObject* GetDriverObject() const;

    // The pedal buttons of the level interface (held when set).
    void SetPedals(bool accelerate, bool brake) {
        m_accelerateHeld = accelerate;
        m_brakeHeld = brake;
    }
    // The exit button of the level interface.
    void RequestExit() { m_exitRequested = true; }

    bool IsDriver() const { return m_driver; }
    bool IsGunner() const { return m_gunner; }
    float GetThrottle() const { return m_throttle; }
    float GetSteering() const { return m_steering; }
    float GetBrake() const { return m_brake; }
    float GetAutoSteer() const { return m_autoSteer; }
    float GetCameraDistance() const { return m_cameraDistance; }
    float GetCameraYaw() const { return m_cameraYaw; }
    float GetCameraPitch() const { return m_cameraPitch; }
    const vantor::core::vector3df& GetAimPoint() const { return m_aimPoint; }
    const vantor::core::vector3df& GetCameraForward() const { return m_cameraForward; }
    int32_t GetCrosshairX() const { return m_crosshairX; }
    int32_t GetCrosshairY() const { return m_crosshairY; }
    vantor::video::SColor GetCrosshairColor() const { return m_crosshairColor; }
    const int32_t* GetAimRect() const { return m_aimRect; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraNode() const { return m_cameraNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraTargetNode() const { return m_cameraTarget; }

private:
    PlayerComponent* FindPlayerComponent() const;
    // The data's camera distance of the seat (gunner's with the gunner flag).
    float DataDistance() const;
    float TargetHeight() const;
    void SetBodiesInWorld(bool inWorld);
    void OnEnable();
    void OnDisable();
    // The HUD's crosshair, aim rectangle and vehicle health.
    void UpdateHud() const;
    // Aims, fires and places the crosshair for a gunner.
    void UpdateGun();
    void PickTarget();
    // Recentring and camera steering for the frame; adds to the yaw input.
    void Recentre(int elapsedMs, float& yawInput, bool lookInput);
    // Where the exit puts the player; false when the car has none of the exit nodes.
    bool FindExit(vantor::core::vector3df& exit) const;
    // The stick forward and steer inputs of the camera-relative mode.
    void CameraRelativeInput(float sx, float sy, float& steer, float& throttle) const;

    // The data in use; the template's when the object has none of its own.
    ObjectHandle m_vehicle;
    ObjectHandle m_camera;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraTarget;
    vantor::Ptr<vantor::scene::ISceneNode> m_weaponNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraScene;
    vantor::Ptr<vantor::scene::ISceneNode> m_previousFollow;
    float m_wheelRoll = 0.0f;
    vantor::core::vector3df m_cameraForward{0.0f, 1.0f, 0.0f};
    vantor::core::vector3df m_orbitOffset;
    // Where the camera looks; the target node follows it when the car has one.
    vantor::core::vector3df m_cameraTargetPoint;
    float m_cameraDistance = 0.0f;
    float m_recentreTimer = 0.0f;
    float m_cameraYaw = 0.0f;
    float m_yawDifference = 0.0f;
    float m_previousYawDifference = 0.0f;
    float m_cameraPitch = 0.0f;
    float m_previousPitch = 0.0f;
    float m_defaultFov = 0.0f;
    vantor::core::vector3df m_aimPoint;
    THitRecord m_pick;
    int32_t m_aimRect[4] = {};
    int32_t m_crosshairX = 0;
    int32_t m_crosshairY = 0;
    vantor::video::SColor m_crosshairColor{255, 255, 255, 255};
    bool m_driver = false;
    bool m_gunner = false;
    float m_autoSteer = 0.0f;
    float m_throttle = 0.0f;
    float m_steering = 0.0f;
    float m_brake = 0.0f;
    // The pedals' drive and reverse-brake accumulators.
    float m_pedalDrive = 0.0f;
    float m_pedalReverseBrake = 0.0f;
    bool m_accelerateHeld = false;
    bool m_brakeHeld = false;
    bool m_exitRequested = false;
    // The handler's yaw and pitch angles (unused: the camera keeps its own).
    float m_handlerYaw = 0.0f;
    float m_handlerPitch = 0.0f;
};

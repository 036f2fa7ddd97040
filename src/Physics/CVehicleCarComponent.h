#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CVehicleCarDriver.h"
#include "Physics/CVehicleCarParts.h"
#include "Physics/CVehicleCarWheels.h"
#include "Physics/CVehicleComponent.h"
#include "Physics/VehicleNetState.h"
#include "Physics/VehicleSeatPoses.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CComponentVehicleCar;
class CGameObject;
class CVehicleChassis;
class CWayPointObject;
class GroundNavigationComponent;
class CPlayerJeepComponent;
class CVehicleCarEngineSound;
namespace lumet {
class CEmitterInstance;
}
class CWeaponComponent;
class CZone;

// The behaviour of component type id 150: a jeep-type car. It seats a driver and a gunner, carries a gun, and
// either drives on its own (stop, follow an object, follow a path or waypoints) or, with the player's jeep
// behaviour as its occupant, asks that behaviour every frame for the chase camera and the drive input.
// Characters and objects it names are kept by handle: they may go back to their pools while it runs.
class CVehicleCarComponent : public CVehicleComponent {
public:
    static constexpr int kAttachedObjectCount = 3;
    static constexpr int32_t kTypeId = COMPONENT_VEHICLE_CAR;
    // The component type of a path object's path.
    static constexpr int32_t kPathComponentTypeId = 21;
    // Sub-states the navigation component's stop message changes.
    static constexpr int32_t kAttackPicking = 11;
    static constexpr int32_t kAttackDriving = 13;
    static constexpr int32_t kPathDriving = 1;
    static constexpr int32_t kPathStopping = 3;
    // The follow distance when a script gives none.
    static constexpr float kDefaultPathDistance = 10.0f;

    // The car's driving values, which the player's drive input and chase camera read; the car's data sets all
    // but the camera's pitch range. Speeds in km/h, the steering limit in radians, the camera pitch in degrees;
    // rates per ms. The turret's yaw bounds are the tuned values (PARAM_YAW_LIMITS_ON and after).
    struct SDriveValues {
        float topSpeed = 100.0f;
        float steeringLimit = 0.6f;
        float steeringScale = 1.0f;
        float maxDrive = 1.0f;
        float maxBrake = 1.0f;
        float dragFactor = 0.0f;
        float accelerationRate = 0.001f;
        float brakeRate = 0.001f;
        float minCameraPitch = -30.0f;
        float maxCameraPitch = 60.0f;
    };
    // Below this speed (km/h) a released throttle does not brake.
    static constexpr float kCoastSpeedKmH = 5.0f;
    // A stop holds the driving AI off for this long.
    static constexpr int32_t kStopCountdownMs = 3000;
    // The gun platform turns toward its aim by this share a frame.
    static constexpr float kPlatformFollow = 0.33f;
    // The gun platform's pitch limit around the chassis' horizontal (20 degrees).
    static constexpr float kPlatformPitchLimit = 0.34906584f;
    // The bytes a saved car adds after the base's record with an empty path and no seat models or gun.
    static constexpr int32_t kSavedCarBytes = 3 * 4 + 4 + 4 + 4 * 4 + 3;

    // The driving AI's path, saved with the car: points, their segment lengths, and the indices of the point
    // driven to, the one before it, the one after it, and the first whose segment length is not measured yet.
    struct SDrivePath {
        std::vector<vantor::core::vector3df> points;
        std::vector<float> segmentLengths;
        std::array<int32_t, 4> indices{};
    };

    explicit CVehicleCarComponent(CGameObject* owner);
    ~CVehicleCarComponent() override;

    // Takes the driving values from the car's data and builds the vehicle: its chassis (with a physics world and
    // wheel nodes), the wheels' bodies, and the gun and seat models from their templates. Keeps the start pose.
    void Init() override;
    // Back to the start pose: state 0, inputs cleared, the chassis at rest there, the loose wheels out of the world.
    void OnNodesChanged() override;
    // Both seats empty, first gear.
    void Reset() override;
    // A zone change takes the wheels along; the owner's death takes the loose wheels out of the world.
    void OnMessage(int message, void* parameter) override;
    void MovePartsToZone(CZone* zone) override;
    // The base's record, then the driving path, the waypoints and where the seat models and the gun stand. A record
    // cut short is refused with a log line and leaves the car as it was.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;
    // The steering at the start of the frame, from which this frame's steering may move by the rate.
    void PreUpdate() override { m_frameStartSteering = m_steering; }
    // The chassis places the car; with an occupant, the chase camera and then the drive input; then the driving
    // state and the controls; then the tuned values.
    void Update(int elapsedMs) override;
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // Entering the world shows the vehicle's parts, leaving it hides them.
    void OnAddedToWorld() override { ShowParts(); }
    void OnRemovedFromWorld() override { HideParts(); }
    void OnDestroyed() override;
    // The owner died: the death row, state 10 (the state machine lets the wheels go), the targetable bodies out of
    // the world, and outside a session other vehicles pass through the wreck.
    void Wreck();
    // The gun object shows with the vehicle; the gunner model only while a gunner sits. Hiding hides both.
    virtual void ShowParts();
    virtual void HideParts();
    // The pose becomes the start pose; the car goes back to it (at rest, inputs cleared) in the start zone, in the
    // world. The data's place effect starts; with a hidden time the car and its gun stay hidden that long.
    void PlaceAt(const vantor::core::vector3df& position, const vantor::core::quaternion& rotation) override;
    // Stops and holds: no engine force, the data's brake force, the driving AI held off for a while.
    virtual void Stop();
    int32_t GetAiCountdownMs() const { return m_aiCountdownMs; }
    int32_t GetHiddenMs() const { return m_hiddenMs; }
    int32_t GetGear() const { return m_gear; }
    // Refused when built (its model or data lack what the vehicle needs): it stays a static object.
    bool IsUnsupported() const { return m_unsupported; }
    int32_t GetTypeId() const override { return COMPONENT_VEHICLE_CAR; }

    // Nothing when the character already drives. While the local player's seat changes, a car with an
    // actors-collision capsule switches its capsule off and its chassis into the player's group (0x4000, the old
    // pair kept) for a driver, the driver's capsule off too, and back when the driver leaves. The driver model is
    // active exactly while the seat is taken, with the driver's health, team and enemy mask; empty, it takes the
    // car's team and mask back.
    void SetDriver(CGameObject* driver);
    // The same for the gunner's seat and model, without the collision; a new gunner starts the idle pose.
    void SetGunner(CGameObject* gunner);
    // The objects that travel with the car between zones, kept by handle; null once one went.
    CGameObject* GetAttachedObject(int index) const { return m_attached[index].Get(); }
    void SetAttachedObject(int index, const CGameObject* object);

    // The player's jeep behaviour that drives this car, found through its owner; null when none.
    CPlayerJeepComponent* GetOccupant() const;
    void SetOccupant(CPlayerJeepComponent* occupant);

    // The gun on the car: the weapon behaviour of the gun object, null when the car has none.
    CWeaponComponent* GetGun() const;
    void SetGunObject(CGameObject* gun);
    CGameObject* GetGunObject() const { return m_gun.Get(); }
    // The models that sit in the seats (their rotations place the gunner's camera).
    CGameObject* GetGunnerModel() const { return m_gunnerModel.Get(); }
    void SetGunnerModel(CGameObject* model);
    CGameObject* GetDriverModel() const { return m_driverModel.Get(); }
    void SetDriverModel(CGameObject* model);
    // The gunner model's attack and idle rows on its action layer, while it is active.
    void PlayGunnerAttack();
    void PlayGunnerIdle();
    bool IsGunnerAttacking() const { return m_gunnerAttacking; }
    const SVehicleSeatRows& GetSeatRows() const { return m_seatRows; }
    // The driver model's turn row follows the steering (frozen at the point the steering's share of full lock
    // gives); the gunner model sits at the gunner's seat and the driver model at the driver's.
    void UpdateSeatModels();
    // The gunner model's posture follows the gun's pitch.
    void UpdateGunnerPitch();

    const vantor::Ptr<vantor::scene::ISceneNode>& GetSteeringWheelNode() const { return m_steeringWheel; }
    void SetSteeringWheelNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_steeringWheel = node; }

    SDriveValues& GetDriveValues() { return m_drive; }
    const SDriveValues& GetDriveValues() const { return m_drive; }
    // The current speed in km/h (negative when reversing) and the steering value the car applies.
    float GetSpeedKmH() const { return m_speedKmH; }
    void SetSpeedKmH(float speed) { m_speedKmH = speed; }
    // The heading (degrees about the z axis) of the car object.
    float GetHeading() const;

    // Each wheel object follows its wheel: its ray on the chassis, its loose body once wrecked, or, driven by a
    // peer, its position with a rolled and steered rotation.
    void UpdateWheels(float seconds);
    // The wheels, then (unless wrecked) each suspension arm turned toward its wheel, then the gun platform turned
    // toward the aim point within its pitch band.
    void UpdateSuspensionAndGun(float seconds);
    const CVehicleCarWheels& GetWheels() const { return m_wheels; }
    const CVehicleCarParts& GetParts() const { return m_parts; }
    const vantor::core::quaternion& GetPlatformRotation() const { return m_platformRotation; }
    SDrivePath& GetDrivePath() { return m_drivePath; }

    // The point the gun aims at: the player's aim while the player is in the car, else 100 ahead of the car.
    void UpdateAimPoint();
    // The gun pivot's position becomes the gun's; the gun's angles turn toward the aim point within its band
    // around the chassis' horizontal; the gun object (when the car has one) takes both.
    void AimGunMount();
    const vantor::core::vector3df& GetAimPoint() const { return m_aimPoint; }
    void SetAimPoint(const vantor::core::vector3df& point) { m_aimPoint = point; }
    const vantor::core::vector3df& GetGunAngles() const { return m_gunAngles; }
    const vantor::core::vector3df& GetGunPosition() const { return m_gunPosition; }

    // The engine force and brake the wheels get, within the data's maximum force.
    void SetEngineForce(float force) override;
    void SetBrake(float brake) override;

    // Follows the target at the distance (state 3).
    void FollowObject(CGameObject* target, float distance);
    // Follows the target along the path object's path (state 4); nothing when the object has no path. The
    // unused value is passed along by scripts and kept for nothing.
    void FollowObjectOnPath(CGameObject* target, CGameObject* pathObject, float unused, float distance);
    // Drives along the waypoints from the one given (state 6), slowing within the distance (10 when 0 or less).
    // On a multiplayer client the host drives: only state 11 is taken.
    void MoveOnPath(int32_t waypointId, bool haveWaypoint, float distance);

    // The driver's commands. Attack: the target at the distance (metres), state 3; 1. Follow a path: the path
    // object's path (type 21) toward the target, state 4; 0 without a path. Waypoints: the chain from the
    // waypoint (state 6), arriving within the radius (10 when 0 or less); state 11 on a multiplayer client.
    int AttackTarget(CGameObject* target, const float* distance);
    int FollowPath(CGameObject* target, CGameObject* pathObject, const float* distance);
    void FollowWaypoints(CWayPointObject* waypoint, float arrivalRadius);
    void ResetToIdle() { SetState(STATE_IDLE, 0); }
    // A new driving path from the owner (or from the path's next point) to the goal over the zone's navigation
    // mesh; false while the re-plan countdown runs, unless forced.
    bool PlanPathTo(const vantor::core::vector3df& goal, const CGameObject* goalObject, bool force);
    // A point at the distance from the target point, reachable by the car, on the side the side flag gives.
    void PickPointNearTarget(const vantor::core::vector3df& target, float distance, CZone*& zone,
                             vantor::core::vector3df& point);
    // Steers along the driving path while a sub-state drives it; runs the re-plan countdown and stuck checks.
    void SteerAlongPath(int elapsedMs);
    // The engine sound (made in Init) and its update each frame: the sound mode from the game's state and the
    // seats, the simulated engine speed, the player's gravel and skid sounds.
    void CreateEngineSound();
    void UpdateEngineSound(int elapsedMs);
    const CVehicleCarEngineSound* GetEngineSound() const { return m_engineSound.get(); }
    int32_t GetSoundMode() const { return m_soundMode; }
    bool IsGravelPlaying() const { return m_gravelEmitter != -1; }

    // One dust emitter under each of the first four wheels' effect nodes (made in Init); each frame they emit
    // while their wheel touches the ground, and the wheel effects follow the frame's effect bits.
    void CreateWheelEmitters();
    // Which wheels touched the ground in the last physics step (refreshing the wheels' transforms forgets it).
    void NoteWheelContacts();
    void UpdateWheelEmitters(int elapsedMs);
    void DetectSkid();
    void UpdateWheelEffects();
    lumet::CEmitterInstance* GetWheelEmitter(int wheel) const {
        return m_wheelEmitters.at(static_cast<size_t>(wheel)).get();
    }
    uint32_t GetEffectBits() const { return m_effectBits; }

    // The session's vehicle messages (CVehicleCarComponentNetwork.cpp).
    bool WriteStateMessage(const GameMpManager& session, CDataStream& out) const override;
    bool WriteRecordedStateMessage(const GameMpManager& session, CDataStream& out) const override;
    bool ReadStateMessage(GameMpManager& session, int32_t time, CDataStream& in) override;
    bool WriteFullStateMessage(const GameMpManager& session, CDataStream& out) const override;
    bool ReadFullStateMessage(GameMpManager& session, CDataStream& in) override;
    bool WriteGunMessage(const GameMpManager& session, CDataStream& out) const override;
    bool WriteGunMessageFromModel(const GameMpManager& session, CDataStream& out) const override;
    bool ReadGunMessage(GameMpManager& session, int32_t time, CDataStream& in) override;
    const SVehicleNetState& GetNetState() const { return m_net; }
    // The team in the low 7 bits of the team byte (the high bit kept) and every other team an enemy, for the car
    // and its seat models.
    void SetTeam(int32_t team);
    // Back to the start pose.
    void ReturnToStart() { PlaceAt(m_startPosition, m_startRotation); }
    void ResetToSpawn() override { ReturnToStart(); }
    // The data's session value.
    int32_t GetRespawnDelay() const override { return GetNetworkInt(); }
    void SetVehicleTeam(int32_t team) override { SetTeam(team); }
    // The data's session value, which the host keeps per vehicle while its parts are hidden; 0 without data.
    int32_t GetNetworkInt() const;
    // Shown from another device's messages: the owner at the history's position for the shown time, turned
    // toward the received rotation, the chassis with it, the steering and the gun as received.
    void PlaceFromNetwork(int elapsedMs);

    const SVehicleCarDriver& GetDrivingAI() const { return m_ai; }
    SVehicleCarDriver& GetDrivingAI() { return m_ai; }

    CGameObject* GetFollowTarget() const { return m_followTarget.Get(); }
    CGameObject* GetPathObject() const { return m_pathObject.Get(); }
    float GetFollowDistance() const { return m_followDistance; }
    float GetPathDistanceSq() const { return m_pathDistanceSq; }
    int32_t GetFirstWaypointId() const { return m_firstWaypointId; }
    int32_t GetCurrentWaypointId() const { return m_currentWaypointId; }

private:
    const CComponentVehicleCar* GetCarData() const;
    void ApplyCarData(const CComponentVehicleCar& data);
    void BuildChassis(const CComponentVehicleCar& data);
    // The gun and the two seat models from the data's templates, made once and owned here.
    void BuildSeatModels(const CComponentVehicleCar& data);
    void TurnSuspensionArms();
    void AimPlatform();
    // Counts down the hidden time PlaceAt gave; at its end the car and its gun show again.
    void CountDownHidden(int elapsedMs);
    // The seat models and the gun at the owner's zone, their nodes refreshed.
    void PlaceSeatModels();
    // Builds the chassis once (with the data and the model) and puts it into the physics world.
    void EnterWorld();
    // The frame's local driving: the state machine, then the steering along the path.
    void RunDriver(int elapsedMs);
    // State 7: the player's inputs.
    void DriveForPlayer();
    void Hold(float brake);
    // State 0: parked with three times the brake; tells a session when the chassis rests.
    void HoldIdle();
    // The states of the driver, one function each.
    void DriveChase(int elapsedMs);
    void DriveAttack(int elapsedMs);
    void DriveOnPathObject(int elapsedMs);
    void DriveRoam(int elapsedMs);
    void DriveWaypoints();
    void DriveUnstuckTurning(int elapsedMs);
    void DriveUnstuckReversing(int elapsedMs);
    void DrivePursuit(int elapsedMs);
    // State 10: the wreck's release once, then waiting for the corpse row.
    void DriveWreck();
    // The wreck's release: the gun's fire modes, the wheels let go, the raycast vehicle out, the gun hidden.
    void ReleaseWreck();
    // Outside a session the wreck deals 1000 points to the seat models (made vulnerable) and the seated crew.
    void DamageCrew();
    // The navigation component's path gives the direction; simple rule, or with the distance rule the engine
    // pushes harder while the target is far and the wheels straight.
    void DriveByNavigation(int elapsedMs, bool distanceRule);
    // Counts slow or pinned frames; past three the car gets itself unstuck.
    void DetectStuck(int elapsedMs);
    // True lengths for up to four more segments of the path.
    void MeasureSegments();
    // The current point of the path is reached (or the next one): the indices move on.
    void AdvanceAlongPath();
    // Steering toward the angle by the data's smoothing, within the maximum.
    void SteerToward(float angle);
    GroundNavigationComponent* GetNavigation() const;
    CWayPointObject* FindWaypoint(const WaypointHandle& handle, int32_t id) const;
    // State 6 from the waypoint (its handle may be none: it is then found by id when driven).
    void StartWaypoints(int32_t id, const WaypointHandle& handle, bool haveWaypoint, float arrivalRadius);
    void UpdateDrivingSounds();
    void StopDrivingSounds();
    // The navigation component's agent stopped: a new approach, a stop, or a new pursuit.
    void OnNavigationStopped();
    // The requested forces and steering, limited, onto the wheels.
    void ApplyControls(int elapsedMs);
    // The car object takes the chassis' pose and velocity.
    void FollowChassis();
    // Another peer's player drives, or the host drives a client's copy.
    bool IsDrivenRemotely() const;
    // This device's player sits at the gun.
    bool IsGunMannedHere() const;
    // Outside a session every seat change; in one, those of the local player.
    bool IsLocalSeatChange(const CGameObject* character, const CGameObject* current) const;
    // The seat model shows the character (active, placed at the car, its health, team and enemy mask) or, for
    // none, goes inactive with the car's team and mask.
    void SeatModel(CGameObject* model, const CGameObject* character) const;

    ObjectHandle m_occupant;
    ObjectHandle m_gun;
    ObjectHandle m_gunnerModel;
    ObjectHandle m_driverModel;
    ObjectHandle m_followTarget;
    ObjectHandle m_pathObject;
    ObjectHandle m_attached[kAttachedObjectCount] = {};
    vantor::Ptr<vantor::scene::ISceneNode> m_steeringWheel;
    CVehicleCarParts m_parts;
    vantor::core::vector3df m_aimPoint;
    vantor::core::vector3df m_gunAngles;
    vantor::core::vector3df m_gunPosition;
    SDriveValues m_drive;
    float m_speedKmH = 0.0f;
    float m_followDistance = 0.0f;
    float m_pathDistanceSq = 0.0f;
    int32_t m_firstWaypointId = -1;
    int32_t m_currentWaypointId = -1;
    int32_t m_nextWaypointId = -1;
    SDrivePath m_drivePath;
    CVehicleCarWheels m_wheels;
    SVehicleSeatRows m_seatRows;
    // The gun and the seat models made from the data's templates.
    std::unique_ptr<CGameObject> m_ownedGun;
    std::unique_ptr<CGameObject> m_ownedGunnerModel;
    std::unique_ptr<CGameObject> m_ownedDriverModel;
    vantor::core::quaternion m_platformRotation;
    vantor::core::vector3df m_startPosition;
    vantor::core::quaternion m_startRotation;
    CZone* m_startZone = nullptr;
    SVehicleCarDriver m_ai;
    SVehicleNetState m_net;
    std::unique_ptr<CVehicleCarEngineSound> m_engineSound;
    int32_t m_soundMode = 0;
    int32_t m_gravelSoundId = -1;
    int64_t m_gravelEmitter = -1;
    int32_t m_skidSoundId = -1;
    int64_t m_skidEmitter = -1;
    std::array<vantor::Ptr<lumet::CEmitterInstance>, 4> m_wheelEmitters;
    // The dust waits this long after each return to the start pose (ms).
    int32_t m_dustStartMs = 0;
    // Bit i: dust at wheel i; bit i + 4: skid at wheel i. Cleared at the start of every update.
    uint32_t m_effectBits = 0;
    std::array<bool, 4> m_wheelOnGround{};
    bool m_effectsMissingLogged = false;
    int32_t m_aiCountdownMs = 0;
    int32_t m_hiddenMs = 0;
    int32_t m_gear = 1;
    bool m_gunnerAttacking = false;
    // Refused when built: its model or data lack what the vehicle needs.
    bool m_unsupported = false;
};

#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentPlayerBikeComponent.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"
#include "Physics/CPlayerBikeEngine.h"
#include "Physics/CPlayerBikeMover.h"
#include "Player/CPlayerControlHandler.h"
#include "Sound/SMotionSoundCommand.h"
#include "Sound/SMotionSoundDesc.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <memory>

class CGameCamera;
class CMotionSoundLayers;
class CWayPointObject;
class PlayerBaseComponent;
class PlayerComponent;

// Component type id 46: the local player riding the hover-bike of the levels built for it (levels whose
// properties carry the bike flag; elsewhere it stays off and makes nothing). Switched on in the walking
// player's place, it moves the player object along the ground with the walking player's collision mover
// (steering, speed, flight, crashes into walls, the tilt to the ground), shows the bike model with its cockpit,
// hands the game camera to the camera inside the model, fires the twin guns from alternating muzzles, follows
// an optional road of waypoints, runs scripted moves along a curve and drives the engine sound. Game thread
// only.
class CPlayerBikeComponent : public IComponent, public CPlayerControlHandler {
public:
    static constexpr int32_t kTypeId = 46;
    static constexpr int32_t kPlayerComponentTypeId = 42;
    // The object templates of the bike model, its centre dial, glass and holograms, and the bullets.
    static constexpr int32_t kModelTemplate = 16;
    static constexpr int32_t kDialTemplate = 17;
    static constexpr int32_t kGlassTemplate = 18;
    static constexpr int32_t kHologramsTemplate = 19;
    static constexpr int32_t kBulletTemplate = 26;
    static constexpr float kSteerLimit = 0.6f;
    // A shot without a target flies this far along the facing.
    static constexpr float kShotReach = 10000.0f;
    // The four looping motion layers of the engine.
    static constexpr std::array<const char*, 4> kMotionLayerFiles = {"sfx_motion_layer_1.wav", "sfx_motion_layer_2.wav",
                                                                     "sfx_motion_layer_3.wav", "sfx_chopper.wav"};

    enum EState : int32_t { STATE_RIDING = 0, STATE_SCRIPTED_MOVE = 1 };

    explicit CPlayerBikeComponent(CGameObject* owner);
    ~CPlayerBikeComponent() override;

    // Reads a record of the bike's own (or keeps the template's), then makes the bike model, its dial, glass
    // and holograms and registers the bullets' pool; nothing outside a bike level.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    // The sound ids and the maximum speed of the record; the model's nodes found again.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    // The owner's health hits (11, 13, 14) go on to the walking player.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // Big-endian: position, rotation, throttle speed, velocity, forward, road waypoint id, airborne and the
    // handling values; nothing outside bike levels, whose saves stay as they were.
    void SaveState(CDataStream& stream) override;
    // A record cut short is refused (logged) and the bike keeps its state; nothing outside bike levels.
    void LoadState(CDataStream& stream) override;
    // Only a change in a bike level runs: the camera, the controls, the interface and the engine sound are
    // handed over to the bike and back.
    void SetEnabled(bool enabled) override;

    // Takes the handling of a configuration record.
    void SetConfig(const CComponentPlayerBikeConfig& config);
    // Rides along a cubic curve to the point, arriving along the direction, playing the clip once.
    void MoveTo(const vantor::core::vector3df& point, const vantor::core::vector3df& direction, const char* clip);
    // Follows the road from the waypoint; null, or a waypoint without a next one, clears the road.
    void SetRoad(const CWayPointObject* start);
    // The level's camera, given when the level makes the player (kept by handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;
    // Tests give the ride a mover of their own.
    void SetMover(std::unique_ptr<IPlayerBikeMover> mover) { m_mover = std::move(mover); }

    // --- The ride ---------------------------------------------------------------------------------------------

    // The deltas by which one frame of the ride advances the bike model's turn clip and the centre dial.
    struct SRideDeltas {
        int32_t turnClip = 0;
        int32_t dial = 0;
    };
    // One frame of riding.
    SRideDeltas UpdateRide(int elapsedMs);

    // --- The engine sound -------------------------------------------------------------------------------------

    void CreateEngineSound();
    void StartEngineSound();
    void StopEngineSound();
    void UpdateEngine(float speed, int elapsedMs);
    void UpdateEngineSound();

    // --- Read by the level and by tests ---------------------------------------------------------------------

    bool IsBikeLevel() const;
    const CComponentPlayerBikeComponent& GetSettings() const { return m_settings; }
    int32_t GetState() const { return m_state; }
    float GetSteer() const { return m_steer; }
    float GetSpeed() const { return m_speed; }
    float GetAverageSpeed() const { return m_averageSpeed; }
    float GetVerticalAverage() const { return m_verticalAverage; }
    float GetMaxSpeed() const { return m_maxSpeed; }
    float GetThrottleSpeed() const { return m_throttleSpeed; }
    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    const vantor::core::vector3df& GetForward() const { return m_forward; }
    const vantor::core::vector3df& GetRoadDirection() const { return m_roadDirection; }
    const vantor::core::vector3df& GetSpringOffset() const { return m_springOffset; }
    const vantor::core::vector3df& GetSpringVelocity() const { return m_springVelocity; }
    const vantor::core::quaternion& GetTilt() const { return m_tiltCurrent; }
    bool IsAirborne() const { return m_airborne; }
    bool IsSpinning() const { return m_spinning; }
    // The road's next waypoint; null without a road (or once its zone is gone).
    CWayPointObject* GetRoadWaypoint() const { return m_roadWaypoint.Get(); }
    const CPlayerBikeEngine& GetEngine() const { return m_engine; }
    CPlayerBikeEngine& GetEngine() { return m_engine; }
    const SMotionSoundCommand& GetSoundCommand() const { return m_soundCommand; }
    const CMotionSoundLayers* GetEngineLayers() const { return m_engineLayers.get(); }
    int32_t GetSoundMode() const { return m_soundMode; }
    const std::array<int64_t, 4>& GetMotionEmitters() const { return m_motionEmitters; }
    float GetCurveStep() const { return m_curveStep; }
    float GetCurveParameter() const { return m_curveT; }
    const vantor::core::vector3df& GetCurvePoint() const { return m_curvePoint; }
    const vantor::core::vector3df& GetCurveEnd() const { return m_curveEnd; }
    const vantor::core::vector3df& GetCurveEndTangent() const { return m_curveEndTangent; }
    const vantor::core::vector3df& GetAimPoint() const { return m_aimPoint; }
    const vantor::core::vector3df& GetShotStart() const { return m_shotStart; }
    CGameObject* GetShotTarget() const { return m_shotTarget.Get(); }
    bool IsLeftMuzzleNext() const { return m_leftMuzzleNext; }
    void SetLeftMuzzleNext(bool left) { m_leftMuzzleNext = left; }
    CGameObject* GetModel() const { return m_model.get(); }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetCameraNode() const { return m_cameraNode; }

    // The aim of a shot from the muzzle: without a picked object along the facing to kShotReach; with one at the
    // picked point, unless the level ray from the muzzle met something nearer (the target stands behind level
    // geometry). True when the picked object is taken.
    static bool ChooseAim(const vantor::core::vector3df& muzzle, const vantor::core::vector3df& facing, bool picked,
                          const vantor::core::vector3df& pickedPoint, bool blocked,
                          const vantor::core::vector3df& blockPoint, vantor::core::vector3df& aim);

private:
    PlayerComponent* Walker() const;
    void ReadSettings();
    void CreateModel();
    void FindModelNodes();
    void ReleaseModel();
    void OnEnable();
    void OnDisable();
    // Turns the forward direction about the world z axis by the angle in radians.
    void TurnForward(float radians);
    void UpdateScriptedMove(int elapsedMs);
    void UpdateCockpit(int elapsedMs, const SRideDeltas& deltas);
    void AdvanceRoad();
    // The road from waypoint W: its next waypoint, the direction towards it and the passing plane.
    bool TakeRoad(const CWayPointObject* from);
    // The ride's steps.
    void StepSteer(int elapsedMs, float target);
    int32_t StepTurnClip(int elapsedMs);
    void StepSpeed(int elapsedMs, float target);
    void StepAirborne(int elapsedMs);
    int32_t StepDial();
    void StepMove(int elapsedMs);
    void StepHistories();
    void StepSpring(int elapsedMs);
    void StepCameraNode();
    // The turn the road allows this frame, in radians about the world z axis (0 when it allows none).
    float StepRoadTurn(int elapsedMs, float target);
    void StepTilt(int elapsedMs);
    void StepOrientation();
    void Crash(const vantor::core::vector3df& away, float impact);
    void CopyPlacementToModel();
    void Fire();
    void PickTarget(const vantor::core::vector3df& muzzle);
    // Reads the nine engine layers into the description's two sets.
    static void LoadEngineLayers(SMotionSoundDesc& desc);

    // The handling, sounds and pools in use: a copy of the record, which configuration objects change.
    CComponentPlayerBikeComponent m_settings;
    bool m_hasSettings = false;
    std::unique_ptr<IPlayerBikeMover> m_mover;
    PlayerBaseComponent* m_base = nullptr;
    ObjectHandle m_camera;
    float m_handlerYaw = 0.0f;
    float m_handlerPitch = 0.0f;

    // The model and its cockpit (made once; a library without the model's template leaves them null).
    bool m_modelCreated = false;
    std::unique_ptr<CGameObject> m_model;
    std::unique_ptr<CGameObject> m_dial;
    std::unique_ptr<CGameObject> m_glass;
    std::unique_ptr<CGameObject> m_holograms;
    vantor::Ptr<vantor::scene::ISceneNode> m_bikeNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_cameraNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_bikeCamera;
    vantor::Ptr<vantor::scene::ISceneNode> m_savedCameraTarget;
    vantor::Ptr<vantor::scene::ISceneNode> m_leftMuzzle;
    vantor::Ptr<vantor::scene::ISceneNode> m_rightMuzzle;
    vantor::core::vector3df m_cameraNodeStart;
    int32_t m_turnClipLength = 0;
    float m_turnClipPosition = 0.0f;
    int32_t m_dialLastTime = 0;
    int32_t m_dialPosition = 0;
    int32_t m_state = STATE_RIDING;

    // The ride.
    float m_speedSum = 0.0f;
    std::array<float, 30> m_speedHistory{};
    size_t m_speedIndex = 0;
    float m_averageSpeed = 0.0f;
    float m_verticalAverage = 0.0f;
    std::array<float, 5> m_verticalHistory{};
    size_t m_verticalIndex = 0;
    vantor::core::vector3df m_springOffset;
    vantor::core::vector3df m_springVelocity;
    float m_maxSpeed = 0.0f;
    float m_throttleSpeed = 0.0f;
    vantor::core::vector3df m_forward{0.0f, 1.0f, 0.0f};
    vantor::core::vector3df m_velocity;
    // The frame's speed: the velocity's length, less in hard turns, towards the throttle speed on the ground.
    float m_speed = 0.0f;
    vantor::core::vector3df m_groundNormal{0.0f, 0.0f, 1.0f};
    bool m_airborne = false;
    bool m_spinning = false;
    float m_steer = 0.0f;
    // Set: the spin turns clockwise seen from above.
    bool m_spinClockwise = false;
    int32_t m_tiltRemaining = 0;
    int32_t m_tiltTotal = 0;
    vantor::core::quaternion m_tiltTarget;
    vantor::core::quaternion m_tiltStart;
    vantor::core::quaternion m_tiltCurrent;
    vantor::core::vector3df m_keptNormal{0.0f, 0.0f, 1.0f};

    // The guns.
    bool m_leftMuzzleNext = true;
    vantor::core::vector3df m_aimPoint;
    vantor::core::vector3df m_shotStart;
    ObjectHandle m_shotTarget;

    // The road: the next waypoint, the plane whose crossing passes it and the road's direction.
    WaypointHandle m_roadWaypoint;
    vantor::core::vector3df m_roadPlaneNormal;
    float m_roadPlaneDistance = 0.0f;
    vantor::core::vector3df m_roadDirection{0.0f, 1.0f, 0.0f};

    // The scripted move along a cubic Hermite curve.
    vantor::core::vector3df m_curveStart;
    vantor::core::vector3df m_curveStartTangent;
    vantor::core::vector3df m_curveEnd;
    vantor::core::vector3df m_curveEndTangent;
    float m_curveT = 0.0f;
    float m_curveStep = 0.0f;
    vantor::core::vector3df m_curvePoint;

    // The sounds: crash and fire, the layered engine and its four motion layers.
    std::array<int32_t, 2> m_soundIds{-1, -1};
    std::unique_ptr<CMotionSoundLayers> m_engineLayers;
    SMotionSoundCommand m_soundCommand;
    int32_t m_soundMode = SMotionSoundCommand::kStop;
    CPlayerBikeEngine m_engine;
    std::array<int32_t, 4> m_motionSoundIds{-1, -1, -1, -1};
    std::array<int64_t, 4> m_motionEmitters{};
};

// The behaviour of component type id 48: an object that carries bike settings for "SwitchToPlayerBike".
class CPlayerBikeConfigComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 48;

    explicit CPlayerBikeConfigComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // The settings record; null without one.
    const CComponentPlayerBikeConfig* GetConfig() const {
        return ComponentDataCast<CComponentPlayerBikeConfig>(m_data);
    }
};

#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentCarAI_Config.h"
#include "Physics/CCarAIPath.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>

class CCarPhysicsComponent;
class CComponentCarAI;
struct SScriptCommand;

// The behaviour of component type id 95: an enemy car that drives itself on its car physics (type 94). It laps a
// chain of level waypoints, slows before sharp turns, steers for a point a little past its next waypoint and works
// the pedals; without a path it chases the player through its ground navigation. An armed car carries a gun and
// a gunner taken from their pools and drives for team 2. Scripts set its speed cap, pedal factors and stop flag
// ("SetCarSpeed", "SetCarAcceleration", "SetCarBrakeSpeed", "StopCar") and re-route it ("SetPath").
class CCarAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 95;
    static constexpr int32_t kLastPointEvent = 53;
    static constexpr int32_t kCrewTeam = 2;
    static constexpr int32_t kChaseIntervalMs = 5000;
    // The steering moves towards its target by a degree per frame.
    static constexpr float kSteeringStep = 0.0174533f;
    static constexpr float kThrottlePerMs = 0.15f;
    static constexpr float kThrottleReleasePerMs = 0.3f;
    static constexpr float kBrakePerMs = 0.45f;
    static constexpr const char* kUseGunCommand = "use_machinegun_from_car";
    static constexpr int kGunDestroyedMessage = 29;

    enum EState : int32_t { STATE_WAITING = 0, STATE_DRIVING = 1 };

    explicit CCarAIComponent(CGameObject* owner);
    ~CCarAIComponent() override;

    // Reading its own record gives the gun's and the gunner's pools a user each.
    void CreateData(CDataStream* stream) override;
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    // Shows body and wheels, sides with team 2 when armed, builds the path and makes the car aware of the player.
    void Init() override;
    // Builds the path from the first waypoint and waits again.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    // The crew of an armed car comes aboard; the destroyed node is hidden.
    void OnSceneNodeLoaded() override;
    // The crew goes back to its pools.
    void OnSceneNodeUnloaded() override;
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    // Script values: the speed cap (km/h, -1: none), the pedal factors and the first stop flag.
    float GetCruiseSpeed() const { return m_maxSpeed; }
    void SetCruiseSpeed(float speed) { m_maxSpeed = speed; }
    float GetAcceleration() const { return m_throttleFactor; }
    void SetAcceleration(float value) { m_throttleFactor = value; }
    float GetBraking() const { return m_brakeFactor; }
    void SetBraking(float value) { m_brakeFactor = value; }
    bool IsStopped() const { return m_stoppedByEvent; }
    void SetStop(bool stop) { m_stoppedByEvent = stop; }
    bool IsStoppedByNavigation() const { return m_stoppedByNavigation; }

    // The configured first waypoint of the car's path (-1: none). A spawn point that puts the player on the car's
    // gun sets it, then resets and initialises the car, which builds the path from it.
    void SetStartWaypoint(int32_t waypointId);
    int32_t GetStartWaypoint() const { return m_config != nullptr ? m_config->startWaypointId : -1; }
    // The waypoint the path was built from (-1 while it has none).
    int32_t GetPathWaypoint() const { return m_firstWaypoint; }
    // The node of the car's scene node named by the data's mount-node name, which carries the gun; null
    // without data, a scene node or such a node.
    vantor::Ptr<vantor::scene::ISceneNode> FindMountNode() const;
    // Rebuilds the path from the waypoint; an unknown id keeps the points and forgets the first waypoint.
    void BuildPath(int32_t waypointId);
    // Heads for the point in the zone through the ground navigation (a navigation mesh) or straight.
    void ChasePoint(const vantor::core::vector3df& point, CZone* zone);

    int32_t GetState() const { return m_state; }
    const CCarAIPath& GetPath() const { return m_path; }
    CCarAIPath& GetPath() { return m_path; }
    float GetSteering() const { return m_steering; }
    CGameObject* GetGun() const { return m_gun.Get(); }
    CGameObject* GetGunner() const { return m_gunner.Get(); }
    const CComponentCarAI_Config* GetConfig() const { return m_config.get(); }

private:
    const CComponentCarAI* CarData() const;
    CCarPhysicsComponent* Car() const;
    bool IsArmed() const;
    bool HasFirstWaypoint() const { return m_firstWaypoint >= 0; }
    void StopAll();
    void ChasePlayer();
    void StartDriving();
    void Drive(int elapsedMs);
    void OnScriptCommand(const SScriptCommand& command);
    void OnDestroyed();
    void SetShown(bool shown);
    void ReturnCrew();

    std::unique_ptr<CComponentCarAI_Config> m_config;
    ObjectHandle m_gun;
    ObjectHandle m_gunner;
    vantor::Ptr<vantor::scene::ISceneNode> m_destroyedNode;
    CCarAIPath m_path;
    int32_t m_firstWaypoint = -1;
    int32_t m_state = STATE_WAITING;
    bool m_stoppedByEvent = false;
    bool m_stoppedByNavigation = false;
    bool m_listensToHealth = false;
    int32_t m_chaseTimer = kChaseIntervalMs;
    float m_steering = 0.0f;
    float m_steeringTarget = 0.0f;
    float m_maxSpeed = -1.0f;
    float m_throttleFactor = 1.0f;
    float m_brakeFactor = 1.0f;
};

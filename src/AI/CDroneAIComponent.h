#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CComponentDroneAI;
class CHealthComponent;
class WayPtNavigationComponent;
struct SScriptCommand;

// The behaviour of component type id 62: a small flying drone. A level script launches it on a spawn flight
// ("fly_spawn": straight to a waypoint at a given speed); after that it patrols the chain of navigation points
// of its waypoint navigation, restarting it whenever it stops. On the script's order to give up it leaves its
// route and wanders: it drifts in random directions drawn from the shared generator, is pushed off walls it is
// about to hit and keeps within a band of height above the ground. Its health's death ends its flight for
// good. While its scene node is loaded and it lives it counts among the AI director's active enemies.
//
// Z is up; times are milliseconds.
class CDroneAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 62;
    static constexpr int32_t kStatePatrol = 0;
    static constexpr int32_t kStateWander = 3;
    static constexpr int32_t kStateSpawnFlight = 4;
    static constexpr int32_t kStateDead = 5;
    // Heard from the waypoint navigation: it stopped.
    static constexpr int kMessageNavigationStopped = 5;
    // A stopped navigation leaves the wander timer at this.
    static constexpr int32_t kWanderTimerAfterStop = 10000;
    // The probes' rays: every collision bit but 3, 8 and 15.
    static constexpr uint16_t kProbeGroup = 1;
    static constexpr uint16_t kProbeMask = 0x7EF7;

    // Listens to its owner's messages from the start.
    explicit CDroneAIComponent(CGameObject* owner);
    // Leaves the owner's messages, its health's deaths and its navigation's stops.
    ~CDroneAIComponent() override;

    // Own data or the template's; the pool of the data's template gains a user.
    void CreateData(CDataStream* stream) override;
    // Binds the health (as its death listener) and the waypoint navigation (its speed the patrol speed, the
    // drone its listener); without either the drone stays inert, which is said once.
    void Init() override;
    // The height band from the data.
    void OnNodesChanged() override;
    // Patrol, no wander time left, health and navigation unbound until the next Init.
    void Reset() override;
    void Update(int elapsedMs) override;
    // 5 the navigation stopped, 14 death, 18 a script command, 24 and 25 the scene node loaded and unloaded.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Leaves the route and wanders; a dead drone stays dead.
    void GiveUp();

    // The wander displacement over the time: a new random direction at wander speed once the direction's time
    // is up.
    vantor::core::vector3df GetWanderStep(int elapsedMs);
    // The push off an obstacle ahead of the point, along the last displacement since the previous probe; zero
    // when nothing is hit or the drone has not moved.
    vantor::core::vector3df GetObstaclePush(const vantor::core::vector3df& point, int elapsedMs);
    // The vertical correction that brings the point's height above the ground into the band (at once below the
    // minimum clearance); zero without ground under it.
    vantor::core::vector3df GetHeightCorrection(const vantor::core::vector3df& point, int elapsedMs) const;

    int32_t GetState() const { return m_state; }
    bool IsInert() const { return m_health == nullptr || m_waypointNav == nullptr; }
    float GetMinHeight() const { return m_minHeight; }
    float GetMaxHeight() const { return m_maxHeight; }
    const vantor::core::vector3df& GetLastProbe() const { return m_lastProbe; }
    int32_t GetWanderTimer() const { return m_wanderTimer; }
    const vantor::core::vector3df& GetWanderVelocity() const { return m_wanderVelocity; }
    const vantor::core::vector3df& GetSpawnDirection() const { return m_spawnDirection; }
    int32_t GetSpawnSpeed() const { return m_spawnSpeed; }
    int32_t GetSpawnDistance() const { return m_spawnDistance; }
    float GetSpawnTravelled() const { return m_spawnTravelled; }

private:
    const CComponentDroneAI* DroneData() const;
    void OnScriptCommand(const SScriptCommand& command);
    // "fly_spawn" (waypoint id, speed in units a second).
    void StartSpawnFlight(const SScriptCommand& command);
    void UpdateSpawnFlight(int elapsedMs);
    void UpdateWander(int elapsedMs);
    void UpdatePatrol();

    float m_minHeight = 0.0f;
    float m_maxHeight = 0.0f;
    int32_t m_state = kStatePatrol;
    CHealthComponent* m_health = nullptr;
    WayPtNavigationComponent* m_waypointNav = nullptr;
    vantor::core::vector3df m_lastProbe;
    int32_t m_wanderTimer = 0;
    vantor::core::vector3df m_wanderVelocity;
    vantor::core::vector3df m_spawnDirection;
    // Units a second, and the flight's length in whole units.
    int32_t m_spawnSpeed = 0;
    int32_t m_spawnDistance = 0;
    // Counted in fractions of a unit, so that a flight of less than a unit a frame still ends.
    float m_spawnTravelled = 0.0f;
    bool m_inertReported = false;
    bool m_noPatrolReported = false;
};

#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CComponentElevatorAI;
class CStatesSetComponent;
class CWayPointObject;

// The behaviour of component type id 24: a lift platform riding in a straight line between two
// waypoints at a constant speed. The states of the object's state set frame every ride ("Closing" before
// it, "Opening" after it); the local player starts a ride by standing in the platform's box, scripts call
// the platform to either end ("MoveToStart", "MoveToEnd") and lock or unlock it. Each step of a ride is
// reported with EvDynamicObjectMoved.
class CElevatorAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 24;
    // The box reaches this far above the platform's model, so a player standing on it is inside.
    static constexpr float kBoxHeadroom = 200.0f;

    // Listens to its object's messages and to the end of its state set's states; finds its state rows.
    explicit CElevatorAIComponent(CGameObject* owner);
    ~CElevatorAIComponent() override;

    void Init() override;
    // Finds the waypoints again and heads for the farther one.
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    // 17: a state ended (a "Closing" starts the ride); 18: "MoveToStart" and "MoveToEnd".
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnSceneNodeLoaded() override;
    // The destination waypoint's id.
    void SaveState(CDataStream& stream) override;
    void LoadState(CDataStream& stream) override;

    // "Lock" at once while idle, else once the current ride has ended.
    void Lock();
    void Unlock();

    bool IsMoving() const { return m_moving != 0; }
    bool IsLockPending() const { return m_lockPending; }
    const CWayPointObject* GetDestination() const { return m_destination; }
    const vantor::core::aabbox3df& GetBox() const { return m_box; }

private:
    const CComponentElevatorAI* GetElevatorData() const;
    CStatesSetComponent* GetStates() const;
    void SetState(int32_t row) const;
    int32_t GetCurrentState() const;
    void RefreshBox();
    bool IsPlayerInside() const;
    bool DoesPlayerTouchBox() const;
    // A leg from the owner's position to the destination (speed and direction as they are).
    void StartLeg();
    // Sets out for a waypoint: speed from the data, direction from the other end towards it.
    void SetOutFor(CWayPointObject* destination);
    void MoveStep(int elapsedMs);

    vantor::core::aabbox3df m_box = vantor::core::aabbox3df::empty();
    bool m_lockPending = false;
    CWayPointObject* m_start = nullptr;
    CWayPointObject* m_end = nullptr;
    CWayPointObject* m_destination = nullptr;
    int32_t m_idle = -1;
    int32_t m_closing = -1;
    int32_t m_inUse = -1;
    int32_t m_called = -1;
    int32_t m_opening = -1;
    int32_t m_destEnd = -1;
    int32_t m_lock = -1;
    int32_t m_moving = 0;
    vantor::core::vector3df m_startPosition;
    vantor::core::vector3df m_target;
    float m_distance = 0.0f;
    vantor::core::vector3df m_direction;
    float m_travelled = 0.0f;
    float m_lastStep = 0.0f;
    float m_speed = 0.0f;
};

#pragma once

#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

class CZone;

// The behaviour of component type id 27: how an AI flies. It keeps the velocity of its owner's movement
// (world units per second), whether it is following a planned path, where it faces, and the components
// told when it stops. Path planning through a zone's navigation space is not built yet: the planning and
// space queries are virtual, refuse by default, and tests give a fake navigation.
class AirNavigationComponent : public IComponent {
public:
    // Sent to the listeners when the agent stops moving.
    static constexpr int kMessageStopped = 5;

    explicit AirNavigationComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_AIR_NAVIGATION; }

    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }
    const vantor::core::vector3df& GetLastVelocity() const { return m_lastVelocity; }

    // --- Moving ---------------------------------------------------------------------------------------

    void AddListener(IComponent* component) { m_listeners.Add(component); }
    void RemoveListener(IComponent* component) { m_listeners.Remove(component); }
    bool IsMoving() const { return m_moving; }
    // The agent follows its planned path.
    virtual void StartMoving() { m_moving = true; }
    // When moving: stops, keeps the velocity as the last one, zeroes it and tells the listeners (message 5).
    virtual void StopMoving();
    // Plans a path through the navigation space to the point; true when accepted.
    virtual bool MoveTo(const vantor::core::vector3df& /*point*/, CZone* /*zone*/) { return false; }
    // The same from the current destination (or the agent's position when there is none).
    virtual bool MoveToFrom(const vantor::core::vector3df& /*point*/, CZone* /*zone*/, bool /*keep*/) { return false; }
    // The space lets the agent fly straight from `from` to `to`; and the straight path along it.
    virtual bool TraceStraight(const vantor::core::vector3df& /*from*/, const vantor::core::vector3df& /*to*/) {
        return false;
    }
    virtual void MoveStraight(const vantor::core::vector3df& /*from*/, const vantor::core::vector3df& /*to*/) {}
    virtual void ClearPath() {}
    // The current path point goes back to the previous one (the leg is flown again from there).
    virtual void RewindPathPoint() {}
    // The end of the planned path; false when there is none.
    virtual bool GetDestination(vantor::core::vector3df& /*out*/) const { return false; }
    // Set once the planned path has been followed to its end.
    bool HasArrived() const { return m_arrived; }
    void SetArrived(bool arrived) { m_arrived = arrived; }

    // --- Speed ----------------------------------------------------------------------------------------

    // The speed value the actor's orders write every step.
    float GetCurrentSpeed() const { return m_currentSpeed; }
    void SetCurrentSpeed(float speed) { m_currentSpeed = speed; }
    // The speed setting, and back to the data's default.
    virtual void SetSpeed(float speed) { m_speedSetting = speed; }
    virtual void RestoreSpeed() { m_speedSetting = 0.0f; }
    float GetSpeedSetting() const { return m_speedSetting; }

    // --- Facing ---------------------------------------------------------------------------------------

    // Turns the agent towards the point.
    virtual void FacePoint(const vantor::core::vector3df& point, bool /*immediate*/) {
        m_facePoint = point;
        m_facingPoint = true;
    }
    bool IsFacingPoint() const { return m_facingPoint; }
    // Faces along the direction.
    void SetFaceDirection(const vantor::core::vector3df& direction) {
        m_faceDirection = direction;
        m_facingDirection = true;
    }
    bool IsFacingDirection() const { return m_facingDirection; }
    const vantor::core::vector3df& GetFaceDirection() const { return m_faceDirection; }
    const vantor::core::vector3df& GetFacePoint() const { return m_facePoint; }
    // The two flags that make the agent face where it travels.
    void SetFaceTravelDirection(bool on) {
        m_faceTravel = on;
        m_faceTravelVertical = on;
    }
    bool IsFacingTravelDirection() const { return m_faceTravel && m_faceTravelVertical; }
    // Takes the owner's Euler rotation as the navigation's own.
    virtual void SyncRotation();
    const vantor::core::vector3df& GetStoredRotation() const { return m_rotation; }

    // --- The navigation space ---------------------------------------------------------------------------

    // Clamps the point into the free space of the zone's navigation space; without one, copies it and
    // answers false.
    virtual bool ProjectOnNavSpace(const vantor::core::vector3df& point, vantor::core::vector3df& out) const {
        out = point;
        return false;
    }
    // The point lies in the free space of the navigation space (false without one).
    virtual bool IsInNavSpace(const vantor::core::vector3df& /*point*/) const { return false; }

private:
    vantor::core::vector3df m_velocity;
    vantor::core::vector3df m_lastVelocity;
    bool m_moving = false;
    bool m_arrived = false;
    float m_currentSpeed = 0.0f;
    float m_speedSetting = 0.0f;
    vantor::core::vector3df m_faceDirection;
    bool m_facingDirection = false;
    vantor::core::vector3df m_facePoint;
    bool m_facingPoint = false;
    bool m_faceTravel = true;
    bool m_faceTravelVertical = true;
    vantor::core::vector3df m_rotation;
    CListenerSet m_listeners;
};

#pragma once

#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

// The behaviour of component type id 95: a car that drives on its own. So far it keeps the driving values
// scripts set (the cruising speed, the acceleration, the braking value and whether it is told to stop), the
// waypoint its path starts at, and finds the node that carries its mounted gun.
class CCarAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 95;

    explicit CCarAIComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    float GetCruiseSpeed() const { return m_cruiseSpeed; }
    void SetCruiseSpeed(float speed) { m_cruiseSpeed = speed; }
    float GetAcceleration() const { return m_acceleration; }
    void SetAcceleration(float value) { m_acceleration = value; }
    float GetBraking() const { return m_braking; }
    void SetBraking(float value) { m_braking = value; }
    bool IsStopped() const { return m_stop; }
    void SetStop(bool stop) { m_stop = stop; }

    // The first waypoint of the car's path (-1: none). A spawn point that puts the player on the car's gun
    // sets it before the car is reset.
    void SetStartWaypoint(int32_t waypointId) { m_startWaypointId = waypointId; }
    int32_t GetStartWaypoint() const { return m_startWaypointId; }
    // The node of the car's scene node named by the data's mount-node name, which carries the gun; null
    // without data, a scene node or such a node.
    vantor::Ptr<vantor::scene::ISceneNode> FindMountNode() const;

private:
    float m_cruiseSpeed = 0.0f;
    float m_acceleration = 0.0f;
    float m_braking = 0.0f;
    bool m_stop = false;
    int32_t m_startWaypointId = -1;
};

#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include <cstdint>

class CComponentGrenadeData;
class CWayPointObject;

// The behaviour of component type id 122: a level object that names a waypoint and two values for the use
// of grenades. It resolves the waypoint when the object's nodes are set up; the values are for the AI.
class CGrenadeDataComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 122;

    explicit CGrenadeDataComponent(CGameObject* owner) : IComponent(owner) {}

    // Runs the waypoint look-up.
    void Init() override { OnNodesChanged(); }
    // The waypoint of the data's id, none when no waypoint has it.
    void OnNodesChanged() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    const CComponentGrenadeData* GetGrenadeData() const;
    // Null when none was found or it has gone.
    CWayPointObject* GetWaypoint() const { return m_waypoint.Get(); }

private:
    WaypointHandle m_waypoint;
};

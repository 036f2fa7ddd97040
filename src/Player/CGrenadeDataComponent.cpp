/*
 * Resolves the waypoint id in the component's data to a handle through the level's zone manager.
 * The old handle is cleared first, so missing data, no level or an unknown id leaves the component
 * without a waypoint.
 */
#include "Player/CGrenadeDataComponent.h"

#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentGrenadeData.h"

const CComponentGrenadeData* CGrenadeDataComponent::GetGrenadeData() const {
    return ComponentDataCast<CComponentGrenadeData>(m_data);
}

void CGrenadeDataComponent::OnNodesChanged() {
    m_waypoint = WaypointHandle();
    const CComponentGrenadeData* data = GetGrenadeData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr) {
        return;
    }
    if (const CWayPointObject* waypoint = level->GetZoneManager()->FindWaypoint(data->waypointId)) {
        m_waypoint = waypoint->GetHandle();
    }
}

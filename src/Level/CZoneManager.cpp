#include "Level/CZoneManager.h"

#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Objects/CGameObject.h"

CZoneManager::CZoneManager() = default;

CZoneManager::~CZoneManager() = default;

CZonePortal* CZoneManager::AddPortal(std::unique_ptr<CZonePortal> portal) {
    m_portals.push_back(std::move(portal));
    return m_portals.back().get();
}

CZone* CZoneManager::FindZone(int32_t id) const {
    for (CZone* zone : m_zones) {
        if (zone->GetId() == id) {
            return zone;
        }
    }
    return nullptr;
}

CWayPointObject* CZoneManager::FindWaypoint(int32_t id) const {
    for (const CZone* zone : m_zones) {
        if (CWayPointObject* waypoint = zone->FindWaypoint(id)) {
            return waypoint;
        }
    }
    for (CWayPointObject* waypoint : m_outsideWaypoints) {
        if (waypoint->GetId() == id) {
            return waypoint;
        }
    }
    return nullptr;
}

CGameObject* CZoneManager::FindObject(int32_t id) const {
    for (const CZone* zone : m_zones) {
        if (CGameObject* object = zone->FindObject(id)) {
            return object;
        }
    }
    for (CGameObject* object : m_outsideObjects) {
        if (object->GetId() == id) {
            return object;
        }
    }
    return nullptr;
}

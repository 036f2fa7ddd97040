#include "Level/CZoneManager.h"

#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Objects/CGameObject.h"
#include "Player/CGameCamera.h"

#include <algorithm>

CZoneManager::CZoneManager() = default;

CZoneManager::~CZoneManager() = default;

CZonePortal* CZoneManager::AddPortal(std::unique_ptr<CZonePortal> portal) {
    m_portals.push_back(std::move(portal));
    return m_portals.back().get();
}

void CZoneManager::PreUpdate(int elapsedMs) {
    for (CZone* zone : m_zones) {
        zone->PreUpdate(elapsedMs);
    }
    for (CGameObject* object : m_outsideObjects) {
        object->PreUpdate();
    }
    if (const CLevel* level = GetLevel(); level != nullptr && level->GetPlayer() != nullptr) {
        level->GetPlayer()->PreUpdate();
    }
}

void CZoneManager::Update(int elapsedMs) {
    constexpr int32_t kPlayerPass = 4;
    for (const int32_t pass : {1, 2, 4, 8}) {
        for (CZone* zone : m_zones) {
            zone->Update(elapsedMs, pass);
        }
        if (pass != kPlayerPass) {
            continue;
        }
        if (const CLevel* level = GetLevel()) {
            if (CGameObject* player = level->GetPlayer()) {
                player->Update(elapsedMs);
            }
            if (CGameCamera* camera = level->GetCamera()) {
                camera->Update(elapsedMs);
            }
        }
    }
    for (CGameObject* object : m_outsideObjects) {
        object->Update(elapsedMs);
    }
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

void CZoneManager::RemoveZone(const CZone* zone) {
    m_zones.erase(std::remove(m_zones.begin(), m_zones.end(), zone), m_zones.end());
    if (m_currentZone == zone) {
        m_currentZone = nullptr;
    }
}

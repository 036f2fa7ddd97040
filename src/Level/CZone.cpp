#include "Level/CZone.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZonePortal.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CGameObject.h"

#include <algorithm>
#include <limits>

CZone::~CZone() {
    // A zone that goes before its level leaves the level's list: the level's teardown walks its zones.
    if (CLevel* level = GetLevel()) {
        level->GetZoneManager()->RemoveZone(this);
    }
    if (m_sceneNode) {
        m_sceneNode->remove();
    }
}

void CZone::ApplyPendingObjects() {
    m_objects.reserve(m_objects.size() + m_pendingAdditions.size());
    for (CGameObject* object : m_pendingAdditions) {
        const auto removal = std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), object);
        if (removal != m_pendingRemovals.end()) {
            m_pendingRemovals.erase(removal);
            continue;
        }
        m_objects.push_back(object);
    }
    m_pendingAdditions.clear();
    for (CGameObject* object : m_pendingRemovals) {
        const auto it = std::find(m_objects.begin(), m_objects.end(), object);
        if (it != m_objects.end()) {
            m_objects.erase(it);
        }
    }
    m_pendingRemovals.clear();
}

void CZone::UnlistObjects() {
    // Departures already took their objects elsewhere: only the listed ones and the arrivals name the zone.
    for (const std::vector<CGameObject*>* list : {&m_objects, &m_pendingAdditions}) {
        for (CGameObject* object : *list) {
            if (object->GetZone() == this || object->GetHomeZone() == this) {
                object->ForgetZones();
            }
        }
    }
    m_objects.clear();
    m_pendingAdditions.clear();
    m_pendingRemovals.clear();
    m_lights.clear();
    m_coverPoints.clear();
}

void CZone::PreUpdate(int /*elapsedMs*/) {
    ApplyPendingObjects();
    if (m_activeCount > 0) {
        if (!m_loaded) {
            for (CGameObject* object : m_objects) {
                object->SendMessage(CGameObject::MSG_LOAD_SCENE_NODE, nullptr);
            }
            m_loaded = true;
        }
        EventManager::Update();
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            (*it)->PreUpdate();
        }
    } else if (m_loaded) {
        for (CGameObject* object : m_objects) {
            object->SendMessage(CGameObject::MSG_UNLOAD_SCENE_NODE, nullptr);
        }
        m_loaded = false;
    }
}

void CZone::Update(int elapsedMs, int32_t passMask) {
    if (m_activeCount <= 0) {
        return;
    }
    // By index: an object leaving the zone only queues its departure, but a component may still add one.
    for (size_t i = m_objects.size(); i-- > 0;) {
        if (i < m_objects.size() && m_objects[i]->GetUpdatePass() == passMask) {
            m_objects[i]->Update(elapsedMs);
        }
    }
}

void CZone::AddCoverPoints(const std::vector<std::unique_ptr<CCoverPoint>>& points) {
    for (const std::unique_ptr<CCoverPoint>& point : points) {
        // A second Init of the object snaps its points again but lists each once.
        const bool listed = std::any_of(m_coverPoints.begin(), m_coverPoints.end(),
                                        [&point](const SCoverEntry& entry) { return entry.point == point.get(); });
        if (point->Snap(m_navMesh) && !listed) {
            m_coverPoints.push_back({point.get(), std::numeric_limits<float>::max()});
        }
    }
}

void CZone::AddLight(CGameObject* light) {
    if (std::find(m_lights.begin(), m_lights.end(), light) == m_lights.end()) {
        m_lights.push_back(light);
    }
}

CGameObject* CZone::FindNearestLight(const CGameObject& object) const {
    CGameObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (CGameObject* light : m_lights) {
        if (!light->IsActive()) {
            continue;
        }
        const float distance = light->GetPosition().getDistanceFromSQ(object.GetPosition());
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = light;
            nearestDistance = distance;
        }
    }
    return nearest;
}

CWayPointObject* CZone::FindWaypoint(int32_t id) const {
    for (CWayPointObject* waypoint : m_waypoints) {
        if (waypoint->GetId() == id) {
            return waypoint;
        }
    }
    return nullptr;
}

CGameObject* CZone::FindObject(int32_t id) const {
    for (CGameObject* object : m_objects) {
        if (object->GetId() == id) {
            return object;
        }
    }
    return nullptr;
}

CZone* CZone::FindZoneThroughPortal(const vantor::core::vector3df& previous,
                                    const vantor::core::vector3df& current) const {
    for (const CZonePortal* portal : m_portals) {
        if (portal->IsCrossedBy(previous, current)) {
            return portal->GetOtherZone(this);
        }
    }
    return nullptr;
}

void CZone::OnReceiverAdded(int32_t eventId, bool isFirst) {
    GlobalEventManager* global = GlobalEventManager::Get();
    if (isFirst && global != nullptr) {
        global->AddReceiver(eventId, this);
    }
}

void CZone::OnReceiverRemoved(int32_t eventId, bool isLast) {
    GlobalEventManager* global = GlobalEventManager::Get();
    if (isLast && global != nullptr) {
        global->RemoveReceiver(eventId, this);
    }
}

void CZone::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (m_activeCount > 0 && event != nullptr) {
        SendEvent(*event);
    }
}

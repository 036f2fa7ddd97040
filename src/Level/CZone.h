#pragma once

#include "Events/EventManager.h"
#include "Events/IEventRecv.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCoverPoint;
class CGameObject;
class CNavMesh;
class CWayPointObject;
class CZonePortal;

// One area of a level, joined to others by portals. A zone whose active count is above 0 runs its
// objects and receives game events; an inactive zone sleeps. It is an event manager below
// GlobalEventManager for the ids its objects want. So far it holds what game objects use of it: its
// id, active count, scene node, object list, portals and event hooks.
class CZone : public EventManager, public IEventRecv {
public:
    CZone() = default;
    ~CZone() override;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }

    // The zone's index in the level's collision-zone set; negative: none.
    int32_t GetCollisionZoneIndex() const { return m_collisionZoneIndex; }
    void SetCollisionZoneIndex(int32_t index) { m_collisionZoneIndex = index; }

    const vantor::Ptr<vantor::scene::ISceneNode>& GetSceneNode() const { return m_sceneNode; }
    void SetSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_sceneNode = node; }

    // Active count: the number of reasons for the zone to run.
    void AddActiveRef() { ++m_activeCount; }
    void ReleaseActiveRef() { --m_activeCount; }
    int32_t GetActiveCount() const { return m_activeCount; }

    // Record an arrival or a departure; ApplyPendingObjects applies them.
    void AddObject(CGameObject* object) { m_pendingAdditions.push_back(object); }
    void RemoveObject(CGameObject* object) { m_pendingRemovals.push_back(object); }
    // An arrival and a departure of the same object cancel; the order of the others is kept.
    void ApplyPendingObjects();
    const std::vector<CGameObject*>& GetObjects() const { return m_objects; }
    // The level's teardown: the zone lists no object any more (nor their lights and cover points), and
    // the objects it listed or was about to list name no zone.
    void UnlistObjects();

    // The zone's pre-update pass: applies the arrivals and departures; an active zone loads its objects'
    // scene nodes once (message 24), runs its own event update and the objects' PreUpdate, last to first;
    // a zone that went inactive unloads them once (message 25).
    void PreUpdate(int elapsedMs);
    // One update pass of an active zone: CGameObject::Update of every object of that update pass, last to
    // first, so that an object may leave the zone during its own update.
    void Update(int elapsedMs, int32_t passMask);
    // The zone's own event update (queued receiver changes, then posted events).
    using EventManager::Update;
    bool IsLoaded() const { return m_loaded; }

    // Snaps every cover point onto the zone's navigation mesh and lists those that stay valid, each once (not
    // owned).
    void AddCoverPoints(const std::vector<std::unique_ptr<CCoverPoint>>& points);
    struct SCoverEntry {
        CCoverPoint* point;
        float distance;
    };
    const std::vector<SCoverEntry>& GetCoverPoints() const { return m_coverPoints; }

    // Light objects of the zone (not owned), added by their light behaviour, each once.
    void AddLight(CGameObject* light);
    const std::vector<CGameObject*>& GetLights() const { return m_lights; }
    // The active light object nearest to the object's position (squared distance; the first of equally near
    // ones), or null.
    CGameObject* FindNearestLight(const CGameObject& object) const;

    // The navigation mesh of the zone's area (not owned), or null.
    const CNavMesh* GetNavMesh() const { return m_navMesh; }
    void SetNavMesh(const CNavMesh* mesh) { m_navMesh = mesh; }

    // The zone's waypoints (not owned).
    void AddWaypoint(CWayPointObject* waypoint) { m_waypoints.push_back(waypoint); }
    CWayPointObject* FindWaypoint(int32_t id) const;
    // Power-ups that killed objects dropped into the zone: a drop raises the count, a pickup with an icon
    // lowers it (never below 0); a zone that holds six gets no more drops.
    int32_t GetDroppedPowerUps() const { return m_droppedPowerUps; }
    void AddDroppedPowerUp() { ++m_droppedPowerUps; }
    void RemoveDroppedPowerUp() {
        if (m_droppedPowerUps > 0) {
            --m_droppedPowerUps;
        }
    }

    // The first of the zone's objects with that id, or null.
    CGameObject* FindObject(int32_t id) const;

    void AddPortal(CZonePortal* portal) { m_portals.push_back(portal); }
    // The zone behind the first portal, in list order, that the segment crosses; null when none.
    CZone* FindZoneThroughPortal(const vantor::core::vector3df& previous, const vantor::core::vector3df& current) const;

    // The zone subscribes itself with GlobalEventManager for the ids its objects want.
    void OnReceiverAdded(int32_t eventId, bool isFirst) override;
    void OnReceiverRemoved(int32_t eventId, bool isLast) override;
    // Passes global events on to the zone's receivers while the zone is active.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

private:
    int32_t m_id = -1;
    int32_t m_collisionZoneIndex = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_sceneNode;
    std::vector<CGameObject*> m_objects;
    std::vector<CGameObject*> m_pendingAdditions;
    std::vector<CGameObject*> m_pendingRemovals;
    int32_t m_activeCount = 0;
    bool m_loaded = false;
    std::vector<CGameObject*> m_lights;
    std::vector<SCoverEntry> m_coverPoints;
    std::vector<CZonePortal*> m_portals;
    std::vector<CWayPointObject*> m_waypoints;
    const CNavMesh* m_navMesh = nullptr;
    int32_t m_droppedPowerUps = 0;
};

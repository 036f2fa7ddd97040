#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CGameObject;
class CWayPointObject;
class CZone;
class CZonePortal;

// The zones of a level, the objects and waypoints that live outside every zone, and the portals. So far
// it finds zones, objects and waypoints by id, knows the current zone (the player's) and owns the
// portals; the zones, objects and waypoints stay their creator's.
class CZoneManager {
public:
    CZoneManager();
    CZoneManager(const CZoneManager&) = delete;
    CZoneManager& operator=(const CZoneManager&) = delete;
    ~CZoneManager();

    void AddZone(CZone* zone) { m_zones.push_back(zone); }
    // Forgets a zone that is going away (it stops being the current zone too).
    void RemoveZone(const CZone* zone);
    // The zone with that id, or null.
    CZone* FindZone(int32_t id) const;
    const std::vector<CZone*>& GetZones() const { return m_zones; }

    CZone* GetCurrentZone() const { return m_currentZone; }
    // Makes the zone current and clears the word that goes with it.
    void SetCurrentZone(CZone* zone) {
        m_currentZone = zone;
        m_currentZoneWord = 0;
    }
    int32_t GetCurrentZoneWord() const { return m_currentZoneWord; }

    // Waypoints outside every zone (not owned).
    void AddOutsideWaypoint(CWayPointObject* waypoint) { m_outsideWaypoints.push_back(waypoint); }
    // The waypoint with that id, searched in every zone, then outside zones; null when none.
    CWayPointObject* FindWaypoint(int32_t id) const;
    // The first object with that id among the zones' objects, then the objects outside zones.
    CGameObject* FindObject(int32_t id) const;

    // The level's portals; the manager owns them.
    CZonePortal* AddPortal(std::unique_ptr<CZonePortal> portal);
    const std::vector<std::unique_ptr<CZonePortal>>& GetPortals() const { return m_portals; }

    // Objects outside zones (lens flares, doors with a portal) take part in the pre-update and post passes.
    void AddOutsideObject(CGameObject* object) { m_outsideObjects.push_back(object); }
    const std::vector<CGameObject*>& GetOutsideObjects() const { return m_outsideObjects; }

    // The level's per-frame passes, PreUpdate first. PreUpdate: every zone's pre-update, then PreUpdate of
    // the objects outside zones and of the running level's player object.
    void PreUpdate(int elapsedMs);
    // The update passes 1, 2, 4 and 8 over every zone; pass 4 then updates the running level's player
    // object and its camera object. Last the objects outside zones are updated.
    void Update(int elapsedMs);

private:
    std::vector<CZone*> m_zones;
    std::vector<CGameObject*> m_outsideObjects;
    std::vector<CWayPointObject*> m_outsideWaypoints;
    std::vector<std::unique_ptr<CZonePortal>> m_portals;
    CZone* m_currentZone = nullptr;
    int32_t m_currentZoneWord = 0;
};

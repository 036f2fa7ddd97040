#pragma once

#include "Level/CZone.h"
#include "Level/ObjectIdLookup.h"
#include "Level/TWayPoint.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CAiRegionObject;
class CDataStream;
class CGameObject;
class CSpawnPointObject;
class CWayPointObject;
class CZone;
class CZonePortal;

namespace vantor::scene {
struct SViewFrustum;
}

// The level's registry of zones and portals and of the things that belong to no zone. It finds zones,
// portals, objects and waypoints by id for the whole game, drives the zones' per-frame passes in their fixed
// order, follows the camera from zone to zone and starts each frame's visibility in the camera's zone, links
// the level's data after loading, and writes and reads the zones' part of the level checkpoint.
//
// There is one at a time, reached from everywhere through Get: the running level holds it and empties it in
// its teardown. It owns its zones, portals, waypoints and the objects outside zones (those that came from no
// pool and are no player). Lookups answer the first match in list order: objects by id through the handle
// table's index, the rest by linear scans of small lists. Game thread only.
class CZoneManager {
public:
    // The zone manager of the running level (the one made last, while it exists); null without one.
    static CZoneManager* Get();

    // Empty; becomes the program-wide zone manager.
    CZoneManager();
    CZoneManager(const CZoneManager&) = delete;
    CZoneManager& operator=(const CZoneManager&) = delete;
    // Clear, and the program-wide pointer no longer names it.
    ~CZoneManager();
    // Applies every zone's pending objects, then deletes every zone (with what it owns), every portal, every
    // waypoint and every object outside zones that came from no pool and is no player. Players and pooled
    // objects forget their zones. The manager is empty afterwards and can be filled again.
    void Clear();

    // --- Registration (while the level loads) ----------------------------------------------------------

    // The manager takes the zone; its scene node joins the scene manager's root.
    void AddZone(CZone* zone);
    // The manager takes the portal.
    CZonePortal* AddPortal(std::unique_ptr<CZonePortal> portal);
    // The manager takes a waypoint read outside every zone.
    void AddWaypoint(CWayPointObject* waypoint);
    // Two portals that must not be looked through one from the other; resolved by OnLevelLoaded.
    void AddPortalExclusion(int32_t portalA, int32_t portalB) { m_portalExclusions.emplace_back(portalA, portalB); }
    // The manager takes an object that belongs to no zone (doors between zones, lens flares, objects of
    // records read outside zones).
    void AddGlobalObject(CGameObject* object);

    // The level's set-up once it has loaded (and again after a restart in place): the portals link their
    // zones, exclusion pairs are resolved, every zone binds its data, then every zone initialises its
    // objects, then every zone applies its pending objects; last the objects outside zones are initialised.
    void OnLevelLoaded();
    // Forgets a zone that goes on its own (it stops being the current zone too).
    void ForgetZone(const CZone* zone);
    // A destroyed object leaves every zone's lists and the objects outside zones at once.
    void ForgetObject(const CGameObject* object);

    // --- Lookups ---------------------------------------------------------------------------------------

    CZone* FindZone(int32_t id) const;
    CZonePortal* FindPortal(int32_t id) const;
    // Objects outside zones only.
    CGameObject* FindGlobalObject(int32_t id) const;
    // The objects of every zone, zone by zone: the first zone whose list holds an object of the id answers
    // with its first such object. Found through the handle table's index of objects by id; the lists are
    // walked only when more than one object of the id is listed.
    CGameObject* FindObject(int32_t id) const {
        const SObjectIdLookup found =
            LookUpObjectById(id, [this](const CZone& zone) { return zone.GetZoneManager() == this; });
        return found.ambiguous ? WalkZonesForObject(id, false) : found.object;
    }
    // The same over the zones whose active count is above 0.
    CGameObject* FindObjectInActiveZones(int32_t id) const {
        const SObjectIdLookup found = LookUpObjectById(
            id, [this](const CZone& zone) { return zone.GetZoneManager() == this && zone.GetActiveCount() > 0; });
        return found.ambiguous ? WalkZonesForObject(id, true) : found.object;
    }
    // Every zone's waypoints, zone by zone, then the waypoints outside zones.
    CWayPointObject* FindWaypoint(int32_t id) const;
    // The preferred zone's regions first (when one is given), then every other zone's in order.
    CAiRegionObject* FindAiRegion(int32_t id, const CZone* preferredZone) const;
    // Every zone's spawn points, zone by zone.
    CSpawnPointObject* FindSpawnPoint(int32_t id) const;
    // Empties out, then appends every object of every zone, zone by zone, whose template id matches.
    void CollectObjectsOfTemplate(int32_t templateId, std::vector<CGameObject*>& out) const;

    const std::vector<CZone*>& GetZones() const { return m_zones; }
    const std::vector<std::unique_ptr<CZonePortal>>& GetPortals() const { return m_portals; }
    const std::vector<TWayPoint>& GetWaypoints() const { return m_waypoints; }
    const std::vector<CGameObject*>& GetGlobalObjects() const { return m_globalObjects; }
    const std::vector<std::pair<int32_t, int32_t>>& GetPortalExclusions() const { return m_portalExclusions; }

    // --- Per frame -------------------------------------------------------------------------------------

    // Every zone's pre-update in order, then PreUpdate of the objects outside zones and of the running level's
    // player object.
    void PreUpdate(int elapsedMs);
    // The update passes 1, 2, 4 and 8 over every zone in order. After the zones of pass 4 the player side
    // runs: the player object, the level camera object, the player behaviour's late step (while the behaviour
    // is enabled and its jetpack off, or while the player's mounted gun is enabled) and its camera's follow
    // steps (unless the player drives an enabled jeep, or an enabled cinematic behaviour holds the camera).
    // Last every object outside zones: a door between zones runs while either of its zones is visible (active,
    // in a multiplayer session) and is switched off while neither is; then it updates.
    void Update(int elapsedMs);

    // --- The camera's zone -----------------------------------------------------------------------------

    // Once per rendered frame with the camera's frustum: the current zone's visibility is reset; the camera
    // passes into the zone behind a portal its movement crosses (not while the zone-test delay lasts); without
    // a current zone the first zone whose box holds the camera becomes current. The current zone then starts
    // the frame's visibility; with none, no zone is seen. True in a multiplayer session.
    bool UpdateVisibility(const vantor::scene::SViewFrustum& frustum);
    // Makes the zone current at once and seen: every zone's visibility is reset, and the portal test waits for
    // two visibility updates. Nothing for the current zone. Answers the zone.
    CZone* SetCurrentZone(CZone* zone);
    // The game's frame puts the player's zone in place directly (current zone, reset value 0), without the
    // visibility steps of SetCurrentZone.
    void AssignCurrentZone(CZone* zone) {
        m_currentZone = zone;
        m_resetValue = 0;
    }
    // A restart in place: no current zone, reset value 0, zone-test delay -1.
    void ResetCurrentZone();
    CZone* GetCurrentZone() const { return m_currentZone; }
    int32_t GetResetValue() const { return m_resetValue; }
    int32_t GetZoneTestDelay() const { return m_zoneTestDelay; }
    const vantor::core::vector3df& GetLastCameraPosition() const { return m_lastCameraPosition; }

    // --- Checkpoint ------------------------------------------------------------------------------------

    // Writes the zone count, then per zone its id and a block of its record; the portal count, then per
    // portal its id and a block of its open flag; the count of objects outside zones, then per object its id
    // and a block of its state. Counts are unsigned 16-bit: a section of 65,536 entries or more, a zone record
    // that fails or a block too long for its length field fails the save (logged), with the stream unfit.
    bool SaveState(CDataStream& stream) const;
    // Reads the three sections back; each entry's id is looked for in the manager's own list (at the entry's
    // own index first, as a record written from the same list has it), and an entry whose id names nothing
    // here is skipped block by block. Objects outside zones stay outside, whatever zone their records name.
    // False when the record does not fit the stream or a block is malformed (what was read before stays
    // applied).
    bool LoadState(CDataStream& stream);

private:
    // The first object of the id in the zones' lists, zone by zone (only zones whose active count is above 0
    // with activeOnly).
    CGameObject* WalkZonesForObject(int32_t id, bool activeOnly) const;

    // The running level's player side of update pass 4.
    void UpdatePlayerSide(int elapsedMs);
    void UpdateGlobalObjects(int elapsedMs);

    CZone* m_currentZone = nullptr;
    int32_t m_resetValue = 0;
    vantor::core::vector3df m_lastCameraPosition;
    int32_t m_zoneTestDelay = 0;
    std::vector<CZone*> m_zones;
    std::vector<std::unique_ptr<CZonePortal>> m_portals;
    std::vector<TWayPoint> m_waypoints;
    std::vector<CGameObject*> m_globalObjects;
    std::vector<std::pair<int32_t, int32_t>> m_portalExclusions;
    // Set while Clear deletes: the deleted things' own unlisting is not needed then.
    bool m_clearing = false;
};

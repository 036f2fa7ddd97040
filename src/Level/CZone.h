#pragma once

#include "Events/EventManager.h"
#include "Events/IEventRecv.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CTemplateZone.h"
#include "Level/TWayPoint.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SViewFrustum.h"
#include "vantor/video/SColor.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAiRegionObject;
class CCoverPoint;
class CDataStream;
class CGameObject;
class CNavMesh;
class CNavPoints;
class CNavSpace;
class CSpawnPointObject;
struct CTemplateMetaZone;
class CWayPointObject;
class CZoneManager;
class CZonePortal;
class CZoneSceneNode;
class IComponent;

// One area of a level, joined to others by portals. A zone owns the level things placed in it (its game
// objects, spawn points, waypoints, AI regions, navigation data) and decides each frame whether they run: a
// zone whose active count is above 0 updates its objects, passes game events on to them and keeps their scene
// nodes loaded; an inactive zone sleeps and costs only its pending-list check. It becomes active when it is
// seen or when something holds an active reference on it. A meta zone is a zone made from a meta-zone
// record: it lists member zones and is seen together with any of them.
//
// Objects enter and leave the object list only through the pending lists, applied at the start of the
// pre-update pass, so that no object changing zones during an update disturbs a walk of the list. The zone
// owns the objects it lists that came from no pool and are no player; a destroyed object leaves its lists at
// once. It is an event manager below GlobalEventManager for the ids its objects want. Game thread only.
class CZone : public EventManager, public IEventRecv {
public:
    // The pool template of the objects a checkpoint recreates (CGameObject::kRuntimeCreatedObjectId).
    static constexpr int32_t kRecreatedObjectTemplate = 2013;
    // The health behaviour's limit of the zone's counter.
    static constexpr int32_t kCounterLimit = 5;

    struct SCoverEntry {
        CCoverPoint* point;
        float distance;
    };
    struct SMachineGun {
        CGameObject* object;
        IComponent* gun;
        float distance;
    };

    // Whether a zone (or the zone manager) deletes the object it lists: one that came from no pool and that
    // neither the level nor its session keeps (players, the camera object, participants).
    static bool OwnsObject(const CGameObject& object);

    // Empty lists, fog disabled, collision zone -1, an empty box; makes its scene node (id -1), which sees
    // through the zone's view frusta.
    CZone();
    CZone(const CZone&) = delete;
    CZone& operator=(const CZone&) = delete;
    // Deletes what the zone owns (its objects that came from no pool and are no player, spawn points, AI
    // regions, waypoints, navigation data); the others forget the zone. Takes its scene node out of the scene
    // and unsubscribes from the global event ids it listened to.
    ~CZone() override;

    // --- Construction and loading ----------------------------------------------------------------------

    // A zone record: the id, the scene node's transform and id, and a copy of the template.
    void InitFromTemplate(const CTemplateZone& zoneTemplate);
    // A meta-zone record: the id, the scene node, and the member zone ids.
    void InitFromMetaZoneTemplate(const CTemplateMetaZone& metaZoneTemplate);
    const CTemplateZone& GetTemplate() const { return m_template; }
    bool IsMetaZone() const { return m_isMetaZone; }
    // The first pass after loading (every zone's before any second pass): counter 0, the fog of the device,
    // the arrivals, the waypoints', AI regions', navigation points' and patrol points' set-up.
    void BindLoadedData();
    // The second pass: navigation links, the meta zones that contain this zone, the spawn points' set-up,
    // every object's Init in this zone, the bounding box and the scene node's set-up.
    void InitObjects();
    // Back to the loaded state for a level restart; the zone manager sets the portals up again.
    void Reset();

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    // The zone's index in the level's collision-zone set; negative: none.
    int32_t GetCollisionZoneIndex() const { return m_collisionZoneIndex; }
    void SetCollisionZoneIndex(int32_t index) { m_collisionZoneIndex = index; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetSceneNode() const { return m_sceneNode; }
    CZoneSceneNode* GetZoneSceneNode() const;
    // Adds a node as a child of the zone's scene node.
    void AddChildNode(const vantor::Ptr<vantor::scene::ISceneNode>& node);
    // The box of its objects' scene nodes (empty until InitObjects computes it).
    const vantor::core::aabbox3df& GetBoundingBox() const { return m_boundingBox; }
    void SetBoundingBox(const vantor::core::aabbox3df& box) { m_boundingBox = box; }
    // Counted up by the health behaviour (which tests it against kCounterLimit); saved with the zone.
    int32_t GetCounter() const { return m_counter; }
    void SetCounter(int32_t counter) { m_counter = counter; }

    // --- Activity and visibility -----------------------------------------------------------------------

    // Active count: the number of reasons for the zone to run.
    void AddActiveRef() { ++m_activeCount; }
    void ReleaseActiveRef() { --m_activeCount; }
    int32_t GetActiveCount() const { return m_activeCount; }
    bool IsActive() const { return m_activeCount > 0; }
    bool IsVisible() const { return m_visible; }
    // Marks the zone seen at once (one active reference) unless it is already.
    void ForceVisible();
    // The start of a frame's visibility: a visible zone becomes unseen (its reference and frusta go), and so
    // do the zones behind its portals and its meta zones, as far as they were seen.
    void ResetVisibility();
    // The camera's zone is seen through the camera's frustum: a new walk stamp, then AddVisibleFrustum.
    void BeginVisibility(const vantor::scene::SViewFrustum& frustum);
    // Records the frustum through which the zone is seen, narrowed to the portal it came by (with none, its
    // meta zones see it too), marks the zone seen and walks on through every open portal that frustum sees,
    // but not back through the portal it came by, one already on the path or one excluded from it. A zone
    // collects one frustum per path. The walk is cut at kMaxFrustumsPerZone frustums in a zone and at
    // kMaxPortalDepth portals deep (settable), each cut logged once per level.
    void AddVisibleFrustum(const vantor::scene::SViewFrustum& frustum, CZonePortal* portal);
    const std::vector<vantor::scene::SViewFrustum>& GetViewFrustums() const { return m_viewFrustums; }
    // The zone behind the first portal, in list order, that the segment crosses; null when none.
    CZone* FindZoneThroughPortal(const vantor::core::vector3df& previous, const vantor::core::vector3df& current) const;
    // The program-wide stamp of the current walk; advanced by BeginVisibility, never to 0.
    static int32_t GetTraversalStamp() { return s_traversalStamp; }
    static void ResetTraversalStamp(int32_t stamp = 0) { s_traversalStamp = stamp; }
    // Limits of the walk: frustums a zone collects and portals passed on one path (at least 1 each).
    static constexpr int kMaxFrustumsPerZone = 16;
    static constexpr int kMaxPortalDepth = 12;
    static void SetVisibilityLimits(int maxFrustumsPerZone, int maxPortalDepth);
    static int GetMaxFrustumsPerZone() { return s_maxFrustumsPerZone; }
    static int GetMaxPortalDepth() { return s_maxPortalDepth; }
    // Whether the walk was cut since the last reset; the zone manager resets it when a level has loaded.
    static bool WasVisibilityCut() { return s_visibilityCutLogged; }
    static void ResetVisibilityCut() { s_visibilityCutLogged = false; }

    // Whether actors may perceive from inside the zone: always.
    bool AllowsPerception() const { return true; }

    // --- Per-frame passes ------------------------------------------------------------------------------

    // Applies the arrivals and departures; an active zone loads its objects' scene nodes once (message 24),
    // runs its own event update and the objects' PreUpdate, last to first; a zone that went inactive unloads
    // them once (message 25). A sleeping zone with nothing pending returns at once (inline: it costs no call).
    void PreUpdate(int elapsedMs) {
        if (!m_pendingAdditions.empty() || !m_pendingRemovals.empty() || m_activeCount > 0 || m_loaded) {
            RunPreUpdate(elapsedMs);
        }
    }
    // Shows or hides the scene node when the visibility changed; an active zone runs CGameObject::Update of
    // every object of that update pass, last to first, so an object may leave the zone during its own update.
    // A pass none of its objects has is not walked.
    void Update(int elapsedMs, int32_t passMask) {
        if (m_visible != m_nodeVisible) {
            ShowSceneNode(m_visible);
        }
        if (m_activeCount > 0 && (m_updatePasses & static_cast<uint32_t>(passMask)) != 0) {
            UpdateObjects(elapsedMs, passMask);
        }
    }
    // An object of the zone (or arriving) runs in this update pass from now on.
    void NoteUpdatePass(int32_t pass) { m_updatePasses |= static_cast<uint32_t>(pass); }
    // The zone's own event update (queued receiver changes, then posted events).
    using EventManager::Update;
    bool IsLoaded() const { return m_loaded; }

    // --- Objects ---------------------------------------------------------------------------------------

    // Record an arrival or a departure; ApplyPendingObjects applies them.
    void AddObject(CGameObject* object) { m_pendingAdditions.push_back(object); }
    void RemoveObject(CGameObject* object) { m_pendingRemovals.push_back(object); }
    // An arrival and a departure of the same object cancel; the order of the others is kept. Collision
    // behaviours follow their objects into and out of the zone's collision zone.
    void ApplyPendingObjects();
    const std::vector<CGameObject*>& GetObjects() const { return m_objects; }
    const std::vector<CGameObject*>& GetPendingAdditions() const { return m_pendingAdditions; }
    const std::vector<CGameObject*>& GetPendingRemovals() const { return m_pendingRemovals; }
    // The first of the zone's objects with that id, or null.
    CGameObject* FindObject(int32_t id) const;
    // The zone manager whose list holds the zone (set and cleared by the manager), or null.
    CZoneManager* GetZoneManager() const { return m_zoneManager; }
    void SetZoneManager(CZoneManager* manager) { m_zoneManager = manager; }
    // The nearest other active, living object of the template (squared distance; ties keep the earlier
    // one); with needsFreePosition only one whose position the AI controller reports free. Null when none.
    CGameObject* FindNearestObjectOfTemplate(const CGameObject& object, int32_t templateId,
                                             bool needsFreePosition) const;
    // A destroyed object leaves every list at once: objects, pending arrivals and departures, lights,
    // mounted guns and the cover points it owned.
    void ForgetObject(const CGameObject* object);

    // Light objects of the zone (not owned), added by their light behaviour, each once.
    void AddLight(CGameObject* light);
    const std::vector<CGameObject*>& GetLights() const { return m_lights; }
    // The active light object nearest to the object's position (squared distance; the first of equally near
    // ones), or null.
    CGameObject* FindNearestLight(const CGameObject& object) const;
    // Appends the object with its mounted-gun behaviour (type 67).
    void AddMachineGun(CGameObject* object);
    const std::vector<SMachineGun>& GetMachineGuns() const { return m_machineGuns; }

    // Snaps every cover point onto the zone's navigation mesh and lists those that stay valid, each once (not
    // owned).
    void AddCoverPoints(const std::vector<std::unique_ptr<CCoverPoint>>& points);
    const std::vector<SCoverEntry>& GetCoverPoints() const { return m_coverPoints; }
    // The listed cover point of that owner and index, or null.
    CCoverPoint* FindCoverPoint(int32_t id, const CGameObject* owner) const;

    // --- Level things ----------------------------------------------------------------------------------

    // The zone takes the spawn point (unless it is in this zone already).
    void AddSpawnPoint(CSpawnPointObject* spawnPoint);
    CSpawnPointObject* FindSpawnPoint(int32_t id) const;
    // The first enabled spawn point, in list order, that is not the player start; null when none.
    CSpawnPointObject* FindFirstSpawnPoint() const;
    const std::vector<CSpawnPointObject*>& GetSpawnPoints() const { return m_spawnPoints; }

    // A copy of the patrol point joins the set, which BindLoadedData sorts by id.
    void AddPatrolPoint(const CPatrolPointObject& patrolPoint) { m_patrolPoints.push_back(patrolPoint); }
    // Binary search of the sorted set; null when the id is absent or the set is empty.
    CPatrolPointObject* FindPatrolPoint(int32_t id);
    const std::vector<CPatrolPointObject>& GetPatrolPoints() const { return m_patrolPoints; }

    // The zone takes the waypoint: it joins the waypoint list, and the first extra list (kind flag 1), the
    // path-point list (a path point) and the second extra list (kind flag 3) as its flags say.
    void AddWaypoint(CWayPointObject* waypoint);
    CWayPointObject* FindWaypoint(int32_t id) const;
    // The enabled waypoint nearest to the point (squared distance; ties keep list order) other than the
    // excluded one; with a hook name it must also have the script function "Obj<id>_<hook>". Null when
    // none qualifies. The zone's lists keep their order.
    CWayPointObject* FindNearestWaypoint(const vantor::core::vector3df& point, const CWayPointObject* excluded,
                                         const char* hookName) const;
    // Appends to out, nearest first (squared distance in x and y), the path-point entries whose waypoints are
    // enabled, not the excluded one and not taken, and lie closer than the squared limit, until out holds
    // maxCount entries. The zone's lists keep their order.
    void FindFreeWaypoints(const vantor::core::vector3df& point, std::vector<TWayPoint*>& out,
                           const CWayPointObject* excluded, float squaredLimit, size_t maxCount);
    // Clears the taken flag of the waypoint's entries (waypoint and path-point lists).
    void ReleaseWaypoint(const CWayPointObject* waypoint);
    const std::vector<TWayPoint>& GetWaypoints() const { return m_waypoints; }
    // The waypoint list's entries, whose taken flags reserve jump routes.
    std::vector<TWayPoint>& GetWaypointEntries() { return m_waypoints; }
    const std::vector<TWayPoint>& GetFirstExtraList() const { return m_firstExtraList; }
    const std::vector<TWayPoint>& GetSecondExtraList() const { return m_secondExtraList; }
    std::vector<TWayPoint>& GetPathPoints() { return m_pathPoints; }
    // The waypoint behind a navigation link of the zone, found by the link's data bytes (kLinkDataSize of
    // them; the first four hold the path point the link starts at). Null for null data, a link the zone did
    // not add from a path point, or a waypoint that is gone.
    CWayPointObject* FindLinkWaypoint(const uint8_t* linkData) const;
    const std::vector<TLinkWaypoint>& GetLinkWaypoints() const { return m_linkWaypoints; }

    // Power-ups that killed objects dropped into the zone: a drop raises the count, a pickup with an icon
    // lowers it (never below 0); a zone that holds six gets no more drops.
    int32_t GetDroppedPowerUps() const { return m_droppedPowerUps; }
    void AddDroppedPowerUp() { ++m_droppedPowerUps; }
    void RemoveDroppedPowerUp() {
        if (m_droppedPowerUps > 0) {
            --m_droppedPowerUps;
        }
    }

    // The zone takes the AI region.
    void AddAiRegion(CAiRegionObject* region);
    CAiRegionObject* FindAiRegion(int32_t id) const;

    // Portals that touch the zone (not owned), added by their set-up.
    void AddPortal(CZonePortal* portal) { m_portals.push_back(portal); }
    const std::vector<CZonePortal*>& GetPortals() const { return m_portals; }

    // The zone takes its navigation data; each knows the zone.
    void SetNavMesh(std::unique_ptr<CNavMesh> mesh);
    CNavMesh* GetNavMesh() const { return m_navMesh.get(); }
    void SetNavSpace(std::unique_ptr<CNavSpace> space);
    CNavSpace* GetNavSpace() const { return m_navSpace.get(); }
    // The zone's navigation points, made on first need.
    CNavPoints& GetOrCreateNavPoints();
    CNavPoints* GetNavPoints() const { return m_navPoints.get(); }

    // Meta zones: the member zone ids, and (for every zone) the meta zones that list it.
    const std::vector<int32_t>& GetMemberZoneIds() const { return m_memberZoneIds; }
    const std::vector<CZone*>& GetContainingMetaZones() const { return m_containingMetaZones; }

    // --- Fog -------------------------------------------------------------------------------------------

    // Each enables the zone's own fog; a negative far distance is ignored.
    void SetFogColor(vantor::video::SColor color);
    void SetFogNear(float distance);
    void SetFogFar(float distance);
    bool IsFogEnabled() const { return m_fogEnabled; }
    // The zone's own fog while enabled; else the level's fog of the device and the level properties'
    // density; else (no level properties) the outputs stay as they are.
    void GetFog(vantor::video::SColor& color, float& fogNear, float& fogFar, float& density) const;

    // --- Events and state ------------------------------------------------------------------------------

    // The zone subscribes itself with GlobalEventManager for the ids its objects want.
    void OnReceiverAdded(int32_t eventId, bool isFirst) override;
    void OnReceiverRemoved(int32_t eventId, bool isLast) override;
    // An active zone delivers the event at once to its receivers; an inactive one drops it.
    void OnEvent(const EventRecord* event, EventManager* sender) override;
    virtual void SendEvent(const EventRecord* event);
    using EventManager::SendEvent;

    // The zone's checkpoint record: the counter, the saved objects' records (each its id and a block of its
    // state; objects that are not saved, and pooled ones other than the recreated id, are left out), then
    // every spawn point's state. False (logged) when more than 65,535 objects would be saved.
    virtual bool SaveState(CDataStream& stream) const;
    // Reads the record back, finding each object in this zone, else in every zone (and moving it here), else
    // recreating the recreated id from its pool; a record of no object is skipped. An object whose saved zone
    // id names no zone stays in this zone. False when the record does not fit the stream or a block is
    // malformed; what was read before stays applied.
    virtual bool LoadState(CDataStream& stream);

private:
    void RunPreUpdate(int elapsedMs);
    void UpdateObjects(int elapsedMs, int32_t passMask);
    void ShowSceneNode(bool visible);
    void InitSceneNode();
    void AddVisibleFrustumAt(const vantor::scene::SViewFrustum& frustum, CZonePortal* portal, int depth);
    static void LogVisibilityCut(const char* reason);
    // Deletes what the zone owns and makes the rest forget it.
    void ReleaseContents();
    // Links of the navigation mesh from chains of navigation points and from path points.
    void AddNavigationLinks();

    bool m_fogEnabled = false;
    vantor::video::SColor m_fogColor;
    float m_fogNear = 0.0f;
    float m_fogFar = 0.0f;
    float m_fogDensity = 0.0f;
    CTemplateZone m_template;
    int32_t m_id = -1;
    CZoneManager* m_zoneManager = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> m_sceneNode;
    std::vector<CGameObject*> m_objects;
    std::vector<CGameObject*> m_lights;
    std::vector<CGameObject*> m_pendingAdditions;
    std::vector<CGameObject*> m_pendingRemovals;
    std::vector<SCoverEntry> m_coverPoints;
    std::vector<CSpawnPointObject*> m_spawnPoints;
    std::vector<CPatrolPointObject> m_patrolPoints;
    int32_t m_activeCount = 0;
    bool m_loaded = false;
    bool m_visible = false;
    bool m_nodeVisible = true;
    std::vector<CZonePortal*> m_portals;
    std::vector<vantor::scene::SViewFrustum> m_viewFrustums;
    vantor::core::aabbox3df m_boundingBox = vantor::core::aabbox3df::empty();
    int32_t m_collisionZoneIndex = -1;
    std::unique_ptr<CNavMesh> m_navMesh;
    std::unique_ptr<CNavSpace> m_navSpace;
    std::unique_ptr<CNavPoints> m_navPoints;
    std::vector<TWayPoint> m_firstExtraList;
    std::vector<TWayPoint> m_secondExtraList;
    std::vector<TWayPoint> m_pathPoints;
    std::vector<TWayPoint> m_waypoints;
    std::vector<TLinkWaypoint> m_linkWaypoints;
    std::vector<CAiRegionObject*> m_aiRegions;
    std::vector<int32_t> m_memberZoneIds;
    std::vector<CZone*> m_containingMetaZones;
    std::vector<SMachineGun> m_machineGuns;
    int32_t m_counter = 0;
    bool m_isMetaZone = false;
    // The update passes of the listed objects, or more (a pass that was given up stays until the next
    // pre-update of the active zone rebuilds the set).
    uint32_t m_updatePasses = 0;
    int32_t m_droppedPowerUps = 0;

    static inline int32_t s_traversalStamp = 0;
    static inline int s_maxFrustumsPerZone = kMaxFrustumsPerZone;
    static inline int s_maxPortalDepth = kMaxPortalDepth;
    static inline bool s_visibilityCutLogged = false;
};

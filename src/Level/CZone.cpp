/*
 * Holds the contents of one zone and carries them from loading through the frame passes to
 * checkpoints. Objects normally join and leave the list through two queues that
 * ApplyPendingObjects empties at chosen points, so walks over the list are not disturbed.
 * BindLoadedData must have run for the zones before InitObjects runs for any of them: it resolves
 * the waypoints that the navigation links use and clears the meta zone lists that InitObjects
 * fills in other zones. Visibility spreads from zone to zone through portals and raises the active
 * count, which decides whether objects are pre-updated and events delivered.
 */
#include "Level/CZone.h"
#include "Level/ObjectIdLookup.h"

#include "AI/CAIController.h"
#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Events/GlobalEventManager.h"
#include "Level/CAiRegionObject.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CTemplateMetaZone.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Level/CZonePortal.h"
#include "Level/CheckpointBlocks.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavPoints.h"
#include "Navigation/CNavSpace.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Render/CZoneSceneNode.h"
#include "Script/CScriptManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

using vantor::core::vector3df;

namespace {

// Projections onto the navigation mesh farther than this (squared) from their points make no link.
constexpr float kNavLinkReachSquared = 2.25f;
// A chain of navigation points becomes a link from this many points on.
constexpr size_t kNavChainMinPoints = 4;
// The most object records one zone record holds (their count is 16 bits).
constexpr size_t kMaxSavedObjects = 0xFFFF;

// Removes every occurrence and keeps the order of the rest; a value that is not in the list
// changes nothing.
template <class T> void EraseValue(std::vector<T>& list, const T& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// The indices of the entries, nearest first by the given distances (stable: equally near ones keep list
// order). The searches sort this, never the zone's shared lists.
std::vector<size_t> ZoneNearestFirst(const std::vector<float>& distances) {
    // Distances 9, 1, 4, 1 give the order 1, 3, 2, 0: the two equal entries stay in list order.
    std::vector<size_t> order(distances.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&distances](size_t a, size_t b) { return distances[a] < distances[b]; });
    return order;
}

// The object's point on the navigation mesh when the mesh lies within reach of it.
bool ZoneProjectOnMesh(const CNavMesh& mesh, const vector3df& point, vector3df& projected) {
    // FindNearestCell demands this output, but only its cell index and the distance decide here.
    // The limit of 2.25 is a distance of 1.5, and a point exactly that far away is already out of
    // reach.
    uint8_t inside = 0;
    return mesh.FindNearestCell(point, projected, inside) >= 0 &&
           projected.getDistanceFromSQ(point) < kNavLinkReachSquared;
}

} // namespace

bool CZone::OwnsObject(const CGameObject& object) {
    // Decides which objects ReleaseContents deletes and which ones LoadState must not leave
    // without a zone. Without a level only the pool and player tests count.
    const CLevel* level = GetLevel();
    return object.GetOwningPool() == nullptr && !object.IsPlayer() &&
           (level == nullptr || !level->KeepsObject(&object));
}

CZone::CZone() {
    // The node starts with the id -1 until InitSceneNode gives it the zone's, and it receives the
    // address of the frustum list, not a copy, so it sees what the visibility walk adds.
    m_sceneNode = vantor::Ptr<vantor::scene::ISceneNode>(new CZoneSceneNode(-1, &m_viewFrustums));
}

CZone::~CZone() {
    ReleaseContents();
    // A zone that goes before its zone manager leaves the manager's lists.
    if (CZoneManager* zones = CZoneManager::Get()) {
        zones->ForgetZone(this);
    }
    if (m_sceneNode) {
        m_sceneNode->remove();
        m_sceneNode = nullptr;
    }
    // Undoes the subscriptions made in OnReceiverAdded; otherwise the global manager would keep a
    // pointer to a destroyed zone.
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        ForEachEventId([this, global](int32_t eventId) { global->RemoveReceiver(eventId, this); });
    }
}

void CZone::ReleaseContents() {
    // Objects that are still only queued join the list first, so that they are released with the
    // others.
    ApplyPendingObjects();
    // The lists are emptied first, so that the objects' destructors find nothing of theirs here.
    std::vector<CGameObject*> objects;
    objects.swap(m_objects);
    for (CGameObject* object : objects) {
        object->NoteUnlistedFrom(this);
    }
    m_pendingAdditions.clear();
    m_pendingRemovals.clear();
    m_lights.clear();
    m_machineGuns.clear();
    m_coverPoints.clear();
    // Owned objects are collected here and deleted in a later loop, after every listed object and
    // the players have dropped this zone. No object is therefore deleted while this walk still
    // reads the list.
    std::vector<CGameObject*> owned;
    for (CGameObject* object : objects) {
        if (object->GetZone() == this || object->GetHomeZone() == this) {
            object->ForgetZones();
        }
        // Pooled objects go with their pools, players and the camera with the level or the session.
        if (OwnsObject(*object)) {
            owned.push_back(object);
        }
    }
    // Player objects are in no list but name their zone.
    if (CLevel* level = GetLevel()) {
        level->ForgetZoneInPlayers(this);
    }
    for (CGameObject* object : owned) {
        delete object;
    }
    std::vector<CSpawnPointObject*> spawnPoints;
    // Swapped out before the deletions, like the objects, so that a spawn point's destructor finds
    // the zone's list already empty.
    spawnPoints.swap(m_spawnPoints);
    for (CSpawnPointObject* spawnPoint : spawnPoints) {
        delete spawnPoint;
    }
    for (CAiRegionObject* region : m_aiRegions) {
        delete region;
    }
    m_aiRegions.clear();
    // These lists hold copies of entries whose waypoints belong to m_waypoints. They are only
    // cleared; the deletion happens once, through the main list below.
    m_firstExtraList.clear();
    m_secondExtraList.clear();
    m_pathPoints.clear();
    m_linkWaypoints.clear();
    for (const TWayPoint& entry : m_waypoints) {
        delete entry.waypoint;
    }
    m_waypoints.clear();
    m_patrolPoints.clear();
    m_navMesh.reset();
    m_navSpace.reset();
    m_navPoints.reset();
    m_portals.clear();
    m_containingMetaZones.clear();
}

// --- Construction and loading --------------------------------------------------------------------------

void CZone::InitSceneNode() {
    m_sceneNode->updateAbsolutePosition();
    m_sceneNode->setID(m_id);
}

void CZone::InitFromTemplate(const CTemplateZone& zoneTemplate) {
    // The id must be set before InitSceneNode, which copies it to the scene node.
    m_id = zoneTemplate.base.id;
    InitSceneNode();
    m_template = zoneTemplate;
}

void CZone::InitFromMetaZoneTemplate(const CTemplateMetaZone& metaZoneTemplate) {
    m_id = metaZoneTemplate.base.id;
    InitSceneNode();
    m_isMetaZone = true;
    // Cleared so that a second call does not list members twice. Only ids are kept here, because
    // the member zones are looked up later, in InitObjects.
    m_memberZoneIds.clear();
    for (const CContainerZone& member : metaZoneTemplate.metaZone.zones) {
        m_memberZoneIds.push_back(member.zoneId);
    }
}

CZoneSceneNode* CZone::GetZoneSceneNode() const {
    // The cast holds because the constructor creates the node as a CZoneSceneNode.
    return static_cast<CZoneSceneNode*>(m_sceneNode.get());
}

void CZone::AddChildNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (node) {
        m_sceneNode->addChild(node);
    }
}

void CZone::BindLoadedData() {
    m_counter = 0;
    // The template can hold different fog for different view distances; the device's level picks
    // the setting, and its values are copied so that the fog setters can change them without
    // touching the template.
    const CComponentZoneFog::SSetting fog = m_template.fog.ForViewDistanceLevel(GetDeviceViewDistanceLevel());
    m_fogEnabled = fog.enabled;
    m_fogColor = vantor::video::SColor(fog.color[0], fog.color[1], fog.color[2], fog.color[3]);
    m_fogNear = fog.fogNear;
    m_fogFar = fog.fogFar;
    m_fogDensity = fog.fogDensity;
    // Brings the queued objects into the list before the rest of the zone is bound.
    ApplyPendingObjects();
    // Init finds next waypoints by id, so the waypoints of the zones they lead to must have been
    // added by now. The taken mark is cleared in the main list only; the entries of the other
    // lists are separate copies.
    for (TWayPoint& entry : m_waypoints) {
        entry.waypoint->Init(this);
        entry.taken = 0;
    }
    for (CAiRegionObject* region : m_aiRegions) {
        region->SetZone(this);
    }
    if (m_navPoints != nullptr) {
        m_navPoints->Finalize();
    }
    // FindPatrolPoint searches by halving and needs ascending ids. Sorting also moves the
    // elements, so it has to come before anyone keeps a pointer to one of them, as Init might
    // through that search.
    std::sort(m_patrolPoints.begin(), m_patrolPoints.end(),
              [](const CPatrolPointObject& a, const CPatrolPointObject& b) { return a.GetId() < b.GetId(); });
    for (auto it = m_patrolPoints.rbegin(); it != m_patrolPoints.rend(); ++it) {
        it->Init(this);
    }
    // The second pass rebuilds it.
    m_containingMetaZones.clear();
}

// Adds shortcuts to the mesh from two sources: chains of navigation points and pairs of
// consecutive path points. The mesh must exist, which InitObjects checks, and the waypoints must
// already know their next ones.
void CZone::AddNavigationLinks() {
    CNavMesh& mesh = *m_navMesh;
    m_linkWaypoints.clear();
    if (m_navPoints != nullptr) {
        const std::vector<CNavPoints::SNavPoint>& points = m_navPoints->GetPoints();
        // Every point is tried as a start, not just the head of a chain. In the chain 1-2-3-4-5
        // point 1 reaches five points and point 2 reaches four, so both make links to 5, while
        // point 3 reaches only three and makes none.
        for (auto start = points.rbegin(); start != points.rend(); ++start) {
            // Follow the chain; a chain that comes back on itself stops after as many steps as there are points.
            CNavPoints::SNavPoint current = *start;
            CNavPoints::SNavPoint next;
            size_t count = 1;
            float length = 0.0f;
            while (count <= points.size() && current.nextId >= 0 && m_navPoints->FindPoint(current.nextId, next)) {
                length += current.position.getDistanceFrom(next.position);
                current = next;
                ++count;
            }
            vector3df first;
            vector3df last;
            // Only the two ends must lie near the mesh; the points between them may be far from it
            // and count only towards the length. The cheap count test comes first and spares short
            // chains the projections.
            if (count >= kNavChainMinPoints && ZoneProjectOnMesh(mesh, start->position, first) &&
                ZoneProjectOnMesh(mesh, current.position, last)) {
                mesh.AddCellLink(first, last, length, 0, &start->id, sizeof start->id);
            }
        }
    }
    for (const TWayPoint& entry : m_pathPoints) {
        const CWayPointObject* next = entry.waypoint->GetNextWaypoint();
        vector3df from;
        vector3df to;
        // The next waypoint may be missing, or may belong to another zone and lie too far from
        // this mesh; neither case makes a link.
        if (next != nullptr && ZoneProjectOnMesh(mesh, entry.waypoint->GetPosition(), from) &&
            ZoneProjectOnMesh(mesh, next->GetPosition(), to)) {
            const int32_t id = entry.waypoint->GetId();
            const int32_t link = mesh.AddCellLink(
                from, to, entry.waypoint->GetPosition().getDistanceFrom(next->GetPosition()), 1, &id, sizeof id);
            // A negative result means that no link was added. Otherwise the pair of ids is
            // remembered, so that FindLinkWaypoint can get from the id in the link's data to the
            // waypoint at its far end.
            if (link >= 0) {
                m_linkWaypoints.push_back({link, id, next->GetId()});
            }
        }
    }
    mesh.ResolvePortalLinks();
}

void CZone::InitObjects() {
    // Zones without a mesh have nothing to attach links to, and AddNavigationLinks dereferences
    // the mesh unchecked.
    if (m_navMesh != nullptr) {
        AddNavigationLinks();
    }
    m_machineGuns.clear();
    if (CZoneManager* zones = CZoneManager::Get()) {
        // A meta zone enters itself in each member here, and the loop is empty for a zone without
        // member ids. A member that ran BindLoadedData after this point would lose the entry
        // again.
        for (const int32_t memberId : m_memberZoneIds) {
            if (CZone* member = zones->FindZone(memberId)) {
                member->m_containingMetaZones.push_back(this);
            }
        }
    }
    m_coverPoints.clear();
    for (size_t i = 0; i < m_spawnPoints.size(); ++i) {
        m_spawnPoints[i]->InitInZone(this);
    }
    // The objects register their lights, guns and cover points again. Init may move an object elsewhere,
    // which only queues its departure: the list stays as it is while it is walked.
    m_boundingBox = vantor::core::aabbox3df::empty();
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CGameObject* object = m_objects[i];
        object->Init(this);
        // The transforms are brought up to date before the box is read, since the box is in
        // transformed coordinates. Its two extreme corners are enough to enclose all of an
        // axis-aligned box. Objects without a scene node do not widen the zone's box.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = object->GetSceneNode()) {
            node->updateAbsolutePositionTree(true);
            const vantor::core::aabbox3df& box = node->getTransformedBoundingBox();
            m_boundingBox.addInternalPoint(box.MinEdge);
            m_boundingBox.addInternalPoint(box.MaxEdge);
        }
    }
    // The objects' lightmaps drawn through the zone's batches are bound again with the batches.
    GetZoneSceneNode()->BuildBatches();
    // Arrivals and departures that the Init calls queued take effect now that the walk is over.
    ApplyPendingObjects();
}

void CZone::Reset() {
    // Zeroed outright instead of counted down, so every reason for the zone to be active is
    // dropped, not just its visibility.
    m_activeCount = 0;
    m_loaded = false;
    m_visible = false;
    m_sceneNode->setVisible(false);
    m_nodeVisible = false;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        m_objects[i]->Reset();
    }
    // The main waypoint list is not among these; BindLoadedData clears its marks.
    for (std::vector<TWayPoint>* list : {&m_firstExtraList, &m_pathPoints, &m_secondExtraList}) {
        for (TWayPoint& entry : *list) {
            entry.taken = 0;
        }
    }
    ApplyPendingObjects();
    // The zone holds plain pointers and does not delete the portals, so they must be registered
    // again before visibility can spread from here.
    m_portals.clear();
}

// --- Activity and visibility -----------------------------------------------------------------------------

void CZone::ForceVisible() {
    // While m_visible is set it stands for exactly one unit of the active count. The test keeps
    // repeated calls from adding more, and ResetVisibility gives that unit back.
    if (!m_visible) {
        ++m_activeCount;
        m_sceneNode->setVisible(true);
        m_nodeVisible = true;
        m_visible = true;
    }
}

// Walks back over the portals and meta zones that visibility may have spread through.
void CZone::ResetVisibility() {
    if (!m_visible) {
        return;
    }
    // Cleared before the recursion, because this is what ends it: when two zones share a portal,
    // the second calls back into the first, finds it no longer visible and returns.
    m_visible = false;
    --m_activeCount;
    m_viewFrustums.clear();
    for (const CZonePortal* portal : m_portals) {
        if (CZone* other = portal->GetOtherZone(this)) {
            other->ResetVisibility();
        }
    }
    for (CZone* metaZone : m_containingMetaZones) {
        metaZone->ResetVisibility();
    }
}

// Starts a visibility walk in the zone that the view begins in. The fresh stamp keeps marks of
// earlier walks from being taken for portals on the current path.
void CZone::BeginVisibility(const vantor::scene::SViewFrustum& frustum) {
    // Unsigned so that the stamp wraps instead of overflowing; 0 means "on no path".
    s_traversalStamp = static_cast<int32_t>(static_cast<uint32_t>(s_traversalStamp) + 1u);
    if (s_traversalStamp == 0) {
        s_traversalStamp = 1;
    }
    AddVisibleFrustumAt(frustum, nullptr, 0);
}

void CZone::AddVisibleFrustum(const vantor::scene::SViewFrustum& frustum, CZonePortal* portal) {
    // Stamp 0 marks portals on no path, so a walk started here without BeginVisibility still needs its own.
    if (s_traversalStamp == 0) {
        s_traversalStamp = 1;
    }
    // Arriving through a portal already counts as one level of depth; a start without a portal is
    // level 0.
    AddVisibleFrustumAt(frustum, portal, portal != nullptr ? 1 : 0);
}

void CZone::SetVisibilityLimits(int maxFrustumsPerZone, int maxPortalDepth) {
    // Both limits are raised to at least 1. With a depth of 1 the starting zone, at depth 0, still
    // opens its portals, and the zones behind them, at depth 1, open no more.
    s_maxFrustumsPerZone = std::max(1, maxFrustumsPerZone);
    s_maxPortalDepth = std::max(1, maxPortalDepth);
}

void CZone::LogVisibilityCut(const char* reason) {
    // Only the first cut is reported, since the same cut could recur on every frame. Once the flag
    // is set, a cut for the other reason stays silent too.
    if (!s_visibilityCutLogged) {
        s_visibilityCutLogged = true;
        bkf::Printf("[level] portal visibility cut: %s", reason);
    }
}

void CZone::AddVisibleFrustumAt(const vantor::scene::SViewFrustum& frustum, CZonePortal* portal, int depth) {
    // Paths through a web of portals multiply; past the limit a zone already seen gets no further frustum.
    if (portal != nullptr && m_viewFrustums.size() >= static_cast<size_t>(s_maxFrustumsPerZone)) {
        LogVisibilityCut("too many frustums in one zone");
        return;
    }
    // A copy, because ClipFrustum narrows it to the portal while the caller goes on using its own
    // frustum for its remaining portals.
    vantor::scene::SViewFrustum local = frustum;
    if (portal != nullptr) {
        portal->ClipFrustum(local);
    } else {
        // Only a start without a portal reaches the meta zones around this zone. They get the
        // unclipped frustum, and since they too are entered without a portal, they pass it on to
        // any meta zones that contain them.
        for (CZone* metaZone : m_containingMetaZones) {
            metaZone->AddVisibleFrustumAt(frustum, nullptr, depth);
        }
    }
    // One entry is added for each path that reaches the zone, so a zone seen through two doors
    // holds two frustums.
    m_viewFrustums.push_back(local);
    const int32_t stamp = s_traversalStamp;
    for (CZonePortal* next : m_portals) {
        // Skips the portal just come through, those already on the current path, those that cannot
        // be entered from the arrival portal, and those outside the narrowed frustum. The entry
        // rule does not apply in the starting zone, where there is no arrival portal.
        if (next == portal || next->GetStamp() == stamp || (portal != nullptr && !next->AllowsEntryFrom(portal)) ||
            !next->IsVisibleInFrustum(local)) {
            continue;
        }
        CZone* other = next->GetOtherZone(this);
        if (other == nullptr) {
            continue;
        }
        // Tested after the visibility checks, so a cut is logged only when a portal in view is
        // really given up.
        if (depth >= s_maxPortalDepth) {
            LogVisibilityCut("portals too deep");
            continue;
        }
        // The stamp marks the portal only while the walk is beyond it. In a ring of three zones
        // the path therefore ends when it returns to its first portal, and the reset to 0 lets a
        // path going the other way round use the same portal.
        next->SetStamp(stamp);
        other->AddVisibleFrustumAt(local, next, depth + 1);
        next->SetStamp(0);
    }
    // However many frustums reach the zone, its active count rises once until ResetVisibility.
    if (!m_visible) {
        ++m_activeCount;
        m_visible = true;
    }
}

// The first portal in list order that the movement crosses decides. Null means that none was
// crossed, or that the crossed one has no zone on its other side.
CZone* CZone::FindZoneThroughPortal(const vector3df& previous, const vector3df& current) const {
    for (const CZonePortal* portal : m_portals) {
        if (portal->IsCrossedBy(previous, current)) {
            return portal->GetOtherZone(this);
        }
    }
    return nullptr;
}

// --- Per-frame passes ------------------------------------------------------------------------------------

void CZone::RunPreUpdate(int /*elapsedMs*/) {
    // Objects queued since the last pass are listed or dropped before anything is sent to the
    // list, whether the zone is active or not.
    ApplyPendingObjects();
    if (m_activeCount > 0) {
        // The scene node messages go out only on a change: once when the zone becomes active and
        // once, in the branch below, on the first pass after it stops being active. m_loaded
        // remembers which was sent last.
        if (!m_loaded) {
            for (size_t i = 0; i < m_objects.size(); ++i) {
                m_objects[i]->SendMessage(CGameObject::MSG_LOAD_SCENE_NODE, nullptr);
            }
            m_loaded = true;
        }
        EventManager::Update();
        // The set of passes is rebuilt on the way: an object that changes a pass meanwhile adds its own.
        m_updatePasses = 0;
        for (size_t i = m_objects.size(); i-- > 0;) {
            if (i < m_objects.size()) {
                m_objects[i]->PreUpdate();
                NoteUpdatePass(m_objects[i]->GetUpdatePass());
            }
        }
    } else if (m_loaded) {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            m_objects[i]->SendMessage(CGameObject::MSG_UNLOAD_SCENE_NODE, nullptr);
        }
        m_loaded = false;
    }
}

// Changes the drawing only. Neither m_visible nor the active count moves, so a hidden zone can go
// on running its objects.
void CZone::ShowSceneNode(bool visible) {
    m_sceneNode->setVisible(visible);
    m_nodeVisible = visible;
}

void CZone::UpdateObjects(int elapsedMs, int32_t passMask) {
    // By index: an object leaving the zone only queues its departure, and a destroyed one leaves the list at
    // once.
    for (size_t i = m_objects.size(); i-- > 0;) {
        // The size is tested again because an Update may destroy objects. If two of five vanish
        // during index 4, index 3 is past the end and is skipped, and the walk goes on at 2. The
        // pass must equal the mask; sharing a bit is not enough.
        if (i < m_objects.size() && m_objects[i]->GetUpdatePass() == passMask) {
            m_objects[i]->Update(elapsedMs);
        }
    }
}

// --- Objects ---------------------------------------------------------------------------------------------

void CZone::ApplyPendingObjects() {
    // Called from many places, so the usual case of two empty queues returns at once.
    if (m_pendingAdditions.empty() && m_pendingRemovals.empty()) {
        return;
    }
    CLevel* level = GetLevel();
    m_objects.reserve(m_objects.size() + m_pendingAdditions.size());
    for (CGameObject* object : m_pendingAdditions) {
        // An object queued both to join and to leave cancels out, whichever came first. It is
        // neither listed nor added to the collision zone, and its removal entry is used up so that
        // the loop below does not see it.
        const auto removal = std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), object);
        if (removal != m_pendingRemovals.end()) {
            m_pendingRemovals.erase(removal);
            continue;
        }
        m_objects.push_back(object);
        object->NoteListedIn(this);
        NoteUpdatePass(object->GetUpdatePass());
        // Collision follows the object list: what is added here is taken out again in the removal
        // loop. A negative index means that the zone has no place in the level's collision set,
        // and both steps are left out.
        if (CCollisionComponent* collision = object->GetCollisionComponent();
            collision != nullptr && m_collisionZoneIndex >= 0 && level != nullptr) {
            level->GetCollisionZoneSet().AddComponent(m_collisionZoneIndex, collision);
        }
    }
    m_pendingAdditions.clear();
    for (CGameObject* object : m_pendingRemovals) {
        const auto it = std::find(m_objects.begin(), m_objects.end(), object);
        // A removal of an object that is not listed is ignored, so asking twice does no harm.
        if (it == m_objects.end()) {
            continue;
        }
        if (CCollisionComponent* collision = object->GetCollisionComponent();
            collision != nullptr && m_collisionZoneIndex >= 0 && level != nullptr) {
            level->GetCollisionZoneSet().RemoveComponent(m_collisionZoneIndex, collision);
        }
        m_objects.erase(it);
        object->NoteUnlistedFrom(this);
    }
    m_pendingRemovals.clear();
}

// The shared id lookup answers first, restricted to this zone, and its answer stands even when it
// is null. Only when it reports an ambiguous id is the list walked, and then the first match in
// list order wins.
CGameObject* CZone::FindObject(int32_t id) const {
    const SObjectIdLookup found = LookUpObjectById(id, [this](const CZone& zone) { return &zone == this; });
    if (!found.ambiguous) {
        return found.object;
    }
    for (CGameObject* object : m_objects) {
        if (object->GetId() == id) {
            return object;
        }
    }
    return nullptr;
}

// Compares squared distances and keeps the earlier object on a tie. The object itself, inactive
// ones and dead ones do not count.
CGameObject* CZone::FindNearestObjectOfTemplate(const CGameObject& object, int32_t templateId,
                                                bool needsFreePosition) const {
    const CAIController* ai = needsFreePosition ? GetAIController() : nullptr;
    CGameObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (CGameObject* candidate : m_objects) {
        if (candidate == &object || candidate->GetTemplateId() != templateId || !candidate->IsActive() ||
            candidate->IsDead()) {
            continue;
        }
        const float distance = candidate->GetPosition().getDistanceFromSQ(object.GetPosition());
        // Rejects farther candidates before the position test, so the AI controller is asked only
        // about one that would become the new nearest.
        if (nearest != nullptr && distance >= nearestDistance) {
            continue;
        }
        // If a free position is required and there is no AI controller, no candidate passes and
        // the result is null.
        if (needsFreePosition && (ai == nullptr || !ai->IsPositionFree(&object, candidate->GetPosition()))) {
            continue;
        }
        nearest = candidate;
        nearestDistance = distance;
    }
    return nearest;
}

// Takes the object out at once instead of queueing it, which is why the update walks test their
// index again. The collision set is not touched here, unlike in ApplyPendingObjects.
void CZone::ForgetObject(const CGameObject* object) {
    auto* key = const_cast<CGameObject*>(object);
    // The object is told once for each time it is listed, which keeps its own record of listings
    // in step with the erasure that follows.
    for (auto listed = std::count(m_objects.begin(), m_objects.end(), key); listed > 0; --listed) {
        key->NoteUnlistedFrom(this);
    }
    EraseValue(m_objects, key);
    EraseValue(m_pendingAdditions, key);
    EraseValue(m_pendingRemovals, key);
    EraseValue(m_lights, key);
    m_machineGuns.erase(std::remove_if(m_machineGuns.begin(), m_machineGuns.end(),
                                       [object](const SMachineGun& gun) { return gun.object == object; }),
                        m_machineGuns.end());
    // The entries point to cover points held by their owner, so they must go together with it.
    m_coverPoints.erase(
        std::remove_if(m_coverPoints.begin(), m_coverPoints.end(),
                       [object](const SCoverEntry& entry) { return entry.point->GetOwner() == object; }),
        m_coverPoints.end());
}

void CZone::AddLight(CGameObject* light) {
    if (std::find(m_lights.begin(), m_lights.end(), light) == m_lights.end()) {
        m_lights.push_back(light);
    }
}

// Inactive lights are passed over, and the earlier light wins a tie. The object is not excluded,
// so an active light in the list finds itself at distance 0.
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

// Adds without looking for an existing entry; InitObjects empties the list before the objects
// register again. The component is looked up once and kept in the entry.
void CZone::AddMachineGun(CGameObject* object) {
    m_machineGuns.push_back(
        {object, object->GetComponent(COMPONENT_MACHINE_GUN_AI), std::numeric_limits<float>::max()});
}

void CZone::AddCoverPoints(const std::vector<std::unique_ptr<CCoverPoint>>& points) {
    for (const std::unique_ptr<CCoverPoint>& point : points) {
        // A second Init of the object snaps its points again but lists each once.
        const bool listed = std::any_of(m_coverPoints.begin(), m_coverPoints.end(),
                                        [&point](const SCoverEntry& entry) { return entry.point == point.get(); });
        // Snap stands first so that it runs for listed points as well. A new point that does not
        // snap is left out, while one already listed stays even if it fails this time.
        if (point->Snap(m_navMesh.get()) && !listed) {
            m_coverPoints.push_back({point.get(), std::numeric_limits<float>::max()});
        }
    }
}

// The id is the point's index within its owner, so different objects may use the same one and the
// owner has to match too.
CCoverPoint* CZone::FindCoverPoint(int32_t id, const CGameObject* owner) const {
    for (const SCoverEntry& entry : m_coverPoints) {
        if (entry.point->GetOwner() == owner && entry.point->GetIndex() == id) {
            return entry.point;
        }
    }
    return nullptr;
}

// --- Level things ----------------------------------------------------------------------------------------

void CZone::AddSpawnPoint(CSpawnPointObject* spawnPoint) {
    // The spawn point's own zone serves as the duplicate test. One that already names this zone is
    // taken to be listed, so its zone must not be set to this one beforehand.
    if (spawnPoint->GetZone() != this) {
        m_spawnPoints.push_back(spawnPoint);
    }
}

CSpawnPointObject* CZone::FindSpawnPoint(int32_t id) const {
    for (CSpawnPointObject* spawnPoint : m_spawnPoints) {
        if (spawnPoint->GetId() == id) {
            return spawnPoint;
        }
    }
    return nullptr;
}

CSpawnPointObject* CZone::FindFirstSpawnPoint() const {
    for (CSpawnPointObject* spawnPoint : m_spawnPoints) {
        if (spawnPoint->IsActive() && !spawnPoint->IsPlayerStart()) {
            return spawnPoint;
        }
    }
    return nullptr;
}

// Relies on the order that BindLoadedData establishes; before that an existing id may be missed.
// The returned pointer refers to an element of the vector and goes stale when the list is sorted,
// grown or cleared.
CPatrolPointObject* CZone::FindPatrolPoint(int32_t id) {
    size_t low = 0;
    size_t high = m_patrolPoints.size();
    while (low < high) {
        // With the ids 3, 7 and 9, a search for 9 looks at index 1, finds 7, moves low to 2 and
        // finds 9 there.
        const size_t middle = (low + high) / 2;
        const int32_t middleId = m_patrolPoints[middle].GetId();
        if (id < middleId) {
            high = middle;
        } else if (middleId == id) {
            return &m_patrolPoints[middle];
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}

// The zone takes ownership. A waypoint may be added only once, because ReleaseContents deletes one
// per entry of the main list. The kind flags are read now; changing them later does not move the
// waypoint between lists.
void CZone::AddWaypoint(CWayPointObject* waypoint) {
    const TWayPoint entry{waypoint, 0, std::numeric_limits<float>::max()};
    m_waypoints.push_back(entry);
    if (waypoint->HasKindFlag(CWayPointObject::kFirstExtraListKind)) {
        m_firstExtraList.push_back(entry);
    }
    if (waypoint->IsPathPoint()) {
        m_pathPoints.push_back(entry);
    }
    if (waypoint->HasKindFlag(CWayPointObject::kSecondExtraListKind)) {
        m_secondExtraList.push_back(entry);
    }
}

CWayPointObject* CZone::FindWaypoint(int32_t id) const {
    for (const TWayPoint& entry : m_waypoints) {
        if (entry.waypoint->GetId() == id) {
            return entry.waypoint;
        }
    }
    return nullptr;
}

CWayPointObject* CZone::FindLinkWaypoint(const uint8_t* linkData) const {
    if (linkData == nullptr) {
        return nullptr;
    }
    // The link's data holds the path point's id in its first bytes (the rest of its 20 bytes are zero).
    int32_t fromId = 0;
    // Copied byte by byte because the link's data has no guaranteed alignment for an integer.
    // Links made from navigation point chains keep a point's id in the same place, so the answer
    // has meaning only for links made from path points.
    std::memcpy(&fromId, linkData, sizeof fromId);
    for (const TLinkWaypoint& entry : m_linkWaypoints) {
        if (entry.fromWaypointId == fromId) {
            // The far end is looked up in this zone only.
            return FindWaypoint(entry.toWaypointId);
        }
    }
    return nullptr;
}

// Sorts all waypoints by distance and takes the first one that qualifies, so the script lookups
// start with the nearest and stop at the first hit.
CWayPointObject* CZone::FindNearestWaypoint(const vector3df& point, const CWayPointObject* excluded,
                                            const char* hookName) const {
    std::vector<float> distances(m_waypoints.size());
    for (size_t i = 0; i < m_waypoints.size(); ++i) {
        distances[i] = m_waypoints[i].waypoint->GetPosition().getDistanceFromSQ(point);
    }
    CScriptManager* scripts = hookName != nullptr ? CScriptManager::GetInstance() : nullptr;
    for (const size_t index : ZoneNearestFirst(distances)) {
        CWayPointObject* waypoint = m_waypoints[index].waypoint;
        if (!waypoint->IsEnabled() || waypoint == excluded) {
            continue;
        }
        if (hookName != nullptr) {
            // A waypoint qualifies only if its script has the named function: id 12 with the hook
            // "OnUse" asks for "Obj12_OnUse". When a hook is asked for and there is no script
            // host, nothing qualifies and the result is null.
            const std::string name = "Obj" + std::to_string(waypoint->GetId()) + "_" + hookName;
            if (scripts == nullptr || !scripts->GetFunctionRef(name.c_str()).IsFunction()) {
                continue;
            }
        }
        return waypoint;
    }
    return nullptr;
}

// Appends the untaken path points to the list, nearest first. The pointers lead to the zone's own
// entries, so a caller can mark one as taken, and they go stale once m_pathPoints changes.
void CZone::FindFreeWaypoints(const vector3df& point, std::vector<TWayPoint*>& out, const CWayPointObject* excluded,
                              float squaredLimit, size_t maxCount) {
    std::vector<float> distances(m_pathPoints.size());
    for (size_t i = 0; i < m_pathPoints.size(); ++i) {
        const vector3df& position = m_pathPoints[i].waypoint->GetPosition();
        const float dx = position.X - point.X;
        const float dy = position.Y - point.Y;
        // Height is left out: from the origin a waypoint at (3, 4, 50) has the squared distance
        // 25. The limit is compared in the same squared measure and is exclusive, so 25 does not
        // pass a limit of 25.
        distances[i] = dx * dx + dy * dy;
    }
    for (const size_t index : ZoneNearestFirst(distances)) {
        // Counts what the caller's list held beforehand too, so maxCount bounds its total size and
        // not the number added.
        if (out.size() >= maxCount) {
            return;
        }
        TWayPoint& entry = m_pathPoints[index];
        if (entry.waypoint->IsEnabled() && entry.waypoint != excluded && entry.taken == 0 &&
            distances[index] < squaredLimit) {
            out.push_back(&entry);
        }
    }
}

void CZone::ReleaseWaypoint(const CWayPointObject* waypoint) {
    // The two lists hold separate copies of the entry, so the mark has to be cleared in both.
    for (std::vector<TWayPoint>* list : {&m_waypoints, &m_pathPoints}) {
        for (TWayPoint& entry : *list) {
            if (entry.waypoint == waypoint) {
                entry.taken = 0;
            }
        }
    }
}

void CZone::AddAiRegion(CAiRegionObject* region) {
    m_aiRegions.push_back(region);
}

CAiRegionObject* CZone::FindAiRegion(int32_t id) const {
    for (CAiRegionObject* region : m_aiRegions) {
        if (region->GetId() == id) {
            return region;
        }
    }
    return nullptr;
}

// Replaces and frees any earlier mesh; null just removes it. The mesh is told its zone here, and
// its links come later, in InitObjects.
void CZone::SetNavMesh(std::unique_ptr<CNavMesh> mesh) {
    m_navMesh = std::move(mesh);
    if (m_navMesh != nullptr) {
        m_navMesh->SetZone(this);
    }
}

void CZone::SetNavSpace(std::unique_ptr<CNavSpace> space) {
    m_navSpace = std::move(space);
    if (m_navSpace != nullptr) {
        m_navSpace->SetZone(this);
    }
}

CNavPoints& CZone::GetOrCreateNavPoints() {
    // Created on first use, so a null m_navPoints means that the zone has no navigation points,
    // which is what the loading passes test for.
    if (m_navPoints == nullptr) {
        m_navPoints = std::make_unique<CNavPoints>();
    }
    return *m_navPoints;
}

// --- Fog -------------------------------------------------------------------------------------------------

void CZone::SetFogColor(vantor::video::SColor color) {
    // Setting one fog value switches on the zone's own fog as a whole. GetFog then also returns
    // the zone's near, far and density values in place of the level's, even if they were never set
    // by a script.
    m_fogEnabled = true;
    m_fogColor = color;
}

void CZone::SetFogNear(float distance) {
    m_fogEnabled = true;
    m_fogNear = distance;
}

void CZone::SetFogFar(float distance) {
    // A negative distance is ignored completely and does not switch the zone's fog on either.
    if (distance < 0.0f) {
        return;
    }
    m_fogEnabled = true;
    m_fogFar = distance;
}

void CZone::GetFog(vantor::video::SColor& color, float& fogNear, float& fogFar, float& density) const {
    if (m_fogEnabled) {
        color = m_fogColor;
        fogNear = m_fogNear;
        fogFar = m_fogFar;
        density = m_fogDensity;
        return;
    }
    const CLevel* level = GetLevel();
    const CComponentLevelProperties* properties = level != nullptr ? level->GetLevelProperties() : nullptr;
    // With neither its own fog nor level properties the outputs are left as they were, so the
    // caller must fill them beforehand.
    if (properties == nullptr) {
        return;
    }
    color = level->GetDefaultFogColor();
    fogNear = level->GetDefaultFogNear();
    fogFar = level->GetDefaultFogFar();
    density = properties->fogDensity;
}

// --- Events ----------------------------------------------------------------------------------------------

void CZone::OnReceiverAdded(int32_t eventId, bool isFirst) {
    GlobalEventManager* global = GlobalEventManager::Get();
    // The zone subscribes to the global manager once per event, for its first local receiver, and
    // OnReceiverRemoved ends that with the last one. Global events then arrive in OnEvent, which
    // hands them to the local receivers.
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
    SendEvent(event);
}

void CZone::SendEvent(const EventRecord* event) {
    // An inactive zone drops the event; it is not kept for later.
    if (m_activeCount > 0 && event != nullptr) {
        EventManager::SendEvent(*event);
    }
}

// --- Checkpoint record -----------------------------------------------------------------------------------

bool CZone::SaveState(CDataStream& stream) const {
    stream.WriteInt(m_counter);
    const int countPosition = stream.GetPosition();
    // Holds the place of the object count, which is known only after the loop has filtered the
    // list. It is filled in afterwards by moving the stream back and then returning it to the end.
    stream.WriteUShort(0);
    size_t count = 0;
    for (const CGameObject* object : m_objects) {
        const bool notSaved = (object->GetPlacementFlags() & CGameObject::kNotSavedPlacementFlag) != 0;
        // Pooled objects are left out unless they carry the id of runtime-created ones, which
        // LoadState can make again from the level.
        const bool pooled =
            object->GetOwningPool() != nullptr && object->GetId() != CGameObject::kRuntimeCreatedObjectId;
        if (notSaved || pooled) {
            continue;
        }
        // 65535 objects still fit the 16-bit count and the next one fails. The stream then already
        // holds records while its count is still 0, so the caller must discard it.
        if (++count > kMaxSavedObjects) {
            vantor::os::Printer::logf(vantor::ELL_ERROR,
                                      "CZone::SaveState: zone %d has more than %zu objects to save\n", m_id,
                                      kMaxSavedObjects);
            return false;
        }
        stream.WriteInt(object->GetId());
        stream.BeginBlock();
        object->SaveState(stream);
        stream.EndBlock();
    }
    const int end = stream.GetPosition();
    stream.SetPosition(countPosition);
    stream.WriteUShort(static_cast<unsigned short>(count));
    stream.SetPosition(end);
    // Spawn points are written without ids or a count, so LoadState depends on the same ones
    // standing in the same order.
    for (const CSpawnPointObject* spawnPoint : m_spawnPoints) {
        spawnPoint->SaveState(stream);
    }
    return true;
}

bool CZone::LoadState(CDataStream& stream) {
    // Room for the counter and the 16-bit count. Any false return from here on leaves the objects
    // loaded so far changed; nothing is rolled back.
    if (!HasCheckpointBytes(stream, 4 + 2)) {
        return false;
    }
    m_counter = stream.ReadInt();
    const unsigned count = stream.ReadUShort();
    size_t position = 0;
    CZoneManager* zones = CZoneManager::Get();
    for (unsigned record = 0; record < count; ++record) {
        if (!HasCheckpointBytes(stream, 4)) {
            return false;
        }
        const int32_t id = stream.ReadInt();
        if (position >= m_objects.size()) {
            position = 0;
        }
        CGameObject* object = nullptr;
        // Records follow the order of the list, so the next object usually matches straight away.
        // With objects 5, 8, 9 and records 5, 9, the first matches at index 0, the second misses 8
        // at index 1 and is found by the search at index 2.
        if (position < m_objects.size() && m_objects[position]->GetId() == id) {
            object = m_objects[position++];
        } else {
            for (size_t i = m_objects.size(); i-- > 0;) {
                if (m_objects[i]->GetId() == id) {
                    object = m_objects[i];
                    // The next record is looked for after it.
                    position = i + 1;
                    break;
                }
            }
        }
        // An object that has moved to another zone since loading is brought back to the zone whose
        // record holds it.
        if (object == nullptr && zones != nullptr && (object = zones->FindObject(id)) != nullptr) {
            object->SetZone(this);
        }
        // Runtime-created objects may no longer exist, so a replacement is taken from the level
        // and given the shared id. Its state then comes from the block, like that of the others.
        if (object == nullptr && id == CGameObject::kRuntimeCreatedObjectId) {
            CLevel* level = GetLevel();
            if (level != nullptr && (object = level->AcquireObject(kRecreatedObjectTemplate)) != nullptr) {
                object->SetZone(this);
                object->SetId(id);
            }
        }
        // The block is entered and left even when no object was found, so that a record without a
        // taker is passed over and the next one is read from its proper place.
        const int blockEnd = EnterCheckpointBlock(stream);
        if (blockEnd < 0) {
            return false;
        }
        if (object != nullptr) {
            object->LoadState(stream);
            // A saved zone id that names no zone would leave the object in no zone, owned by nobody: it
            // stays in the zone whose record holds it.
            if (object->GetZone() == nullptr && OwnsObject(*object)) {
                object->SetZone(this);
            }
        }
        if (!LeaveCheckpointBlock(stream, blockEnd)) {
            return false;
        }
    }
    // Reads one state per spawn point in list order, the counterpart of the uncounted loop in
    // SaveState.
    for (CSpawnPointObject* spawnPoint : m_spawnPoints) {
        if (!spawnPoint->LoadState(stream)) {
            return false;
        }
    }
    return true;
}

/*
 * Holds a level's zones, portals, level-wide waypoints and objects outside zones, and carries them
 * through loading, each frame, checkpoints and teardown. Things are registered first;
 * OnLevelLoaded then links them in stages, portals before zones and each zone pass over the whole
 * list before the next. Per frame, UpdateVisibility follows the camera from zone to zone and
 * starts the portal walk there, PreUpdate applies zone changes, and Update runs the object passes
 * with the player and camera between them. The current zone, last camera position and portal-test
 * delay carry over between frames. SaveState and LoadState share one layout: zones, portals,
 * objects outside zones.
 */
#include "Level/CZoneManager.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CAiRegionObject.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Level/CheckpointBlocks.h"
#include "Level/OccluderList.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/CNavSpaceQuery.h"
#include "Objects/CDoorAIComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CGameCamera.h"
#include "Player/PlayerComponent.h"

#include "vantor/os/Printer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/SViewFrustum.h"

#include <algorithm>
#include <limits>

namespace {

// Names the manager constructed last, and goes back to null when that one is destroyed.
CZoneManager* s_zoneManager = nullptr;

// The most entries one checkpoint section holds (its count is 16 bits).
constexpr size_t kMaxSectionEntries = 0xFFFF;

// Writes a section's count; false (logged) when the section has more entries than the count can hold.
bool WriteZoneSectionCount(CDataStream& stream, size_t count, const char* section) {
    // 65,535 entries still fit. One more would wrap to a count of 0 in the cast below, and a
    // reader would then take the first entry for the next section.
    if (count > kMaxSectionEntries) {
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "CZoneManager::SaveState: %zu %s, more than a checkpoint section holds\n", count,
                                  section);
        return false;
    }
    stream.WriteUShort(static_cast<unsigned short>(count));
    return true;
}

// The thing of that id in the list: the one at the entry's own index when it has the id (a record written
// from the same list), else the first in list order; null when none has it.
template <class Thing> Thing* FindZoneSectionThing(const std::vector<Thing*>& list, size_t entry, int32_t id) {
    // Besides saving the search, the index keeps things that share an id apart: while the list is
    // unchanged, each gets its own record back, where the search alone would give both records to
    // the first.
    if (entry < list.size() && list[entry]->GetId() == id) {
        return list[entry];
    }
    for (Thing* thing : list) {
        if (thing->GetId() == id) {
            return thing;
        }
    }
    return nullptr;
}

// Reads a section of {id, block} entries over the list: each found thing reads its block; an entry of an
// unknown id is skipped whole. False when the section does not fit the stream or a block does not end in
// its end byte.
template <class Thing, class Load>
bool ReadZoneSection(CDataStream& stream, const std::vector<Thing*>& list, Load load) {
    if (!HasCheckpointBytes(stream, 2)) {
        return false;
    }
    const unsigned count = stream.ReadUShort();
    for (unsigned entry = 0; entry < count; ++entry) {
        if (!HasCheckpointBytes(stream, 4)) {
            return false;
        }
        Thing* thing = FindZoneSectionThing(list, entry, stream.ReadInt());
        const int blockEnd = EnterCheckpointBlock(stream);
        if (blockEnd < 0) {
            return false;
        }
        // An unknown id still has its block entered and left, which puts the stream at the next
        // entry.
        if (thing != nullptr) {
            load(*thing);
        }
        if (!LeaveCheckpointBlock(stream, blockEnd)) {
            return false;
        }
    }
    return true;
}

// A zone counts for a door outside zones while it is seen, or (in a multiplayer session) while it runs.
bool IsDoorZoneOn(const CZone* zone, bool multiplayer) {
    // A zone with an active count of 1 that the local camera does not see is on in multiplayer and
    // off in single player. A null zone is off in both.
    return zone != nullptr && (multiplayer ? zone->GetActiveCount() > 0 : zone->IsVisible());
}

} // namespace

CZoneManager* CZoneManager::Get() {
    return s_zoneManager;
}

CZoneManager::CZoneManager() {
    s_zoneManager = this;
}

CZoneManager::~CZoneManager() {
    // Runs while Get still returns this manager, so whatever is destroyed on the way can still
    // reach it.
    Clear();
    if (s_zoneManager == this) {
        s_zoneManager = nullptr;
    }
}

void CZoneManager::Clear() {
    // While this is set, ForgetZone and ForgetObject return at once, so a call to them during the
    // teardown cannot change a list that is being walked here.
    m_clearing = true;
    // Occluders name their zones.
    occ::OccluderList::Get().Clear();
    // The walk below covers only the applied objects; one still waiting to arrive would be missed
    // and keep pointing at a zone about to go.
    for (CZone* zone : m_zones) {
        zone->ApplyPendingObjects();
    }
    // Every object forgets its zones before any zone goes: an object of one zone may name another as home.
    CLevel* level = GetLevel();
    for (CZone* zone : m_zones) {
        for (CGameObject* object : zone->GetObjects()) {
            object->ForgetZones();
        }
        // Zones do not delete players, so a player outlives the zone and has to drop it here.
        if (level != nullptr) {
            level->ForgetZoneInPlayers(zone);
        }
    }
    // The list is emptied before the first delete, so a lookup made from a destructor finds no
    // zone instead of a half-destroyed one.
    std::vector<CZone*> zones;
    zones.swap(m_zones);
    m_currentZone = nullptr;
    for (CZone* zone : zones) {
        zone->SetZoneManager(nullptr);
        delete zone;
    }
    // Portals go after the zones, because zones list them by plain pointer and those pointers stay
    // valid through the zones' destructors.
    std::vector<std::unique_ptr<CZonePortal>> portals;
    portals.swap(m_portals);
    portals.clear();
    std::vector<TWayPoint> waypoints;
    waypoints.swap(m_waypoints);
    // These are the level-wide waypoints only; a zone deletes its own.
    for (const TWayPoint& entry : waypoints) {
        delete entry.waypoint;
    }
    std::vector<CGameObject*> objects;
    objects.swap(m_globalObjects);
    for (CGameObject* object : objects) {
        // Pooled objects and players survive this loop, so every object forgets its zones, whether
        // or not it is deleted next.
        object->ForgetZones();
        if (CZone::OwnsObject(*object)) {
            delete object;
        }
    }
    m_portalExclusions.clear();
    m_clearing = false;
}

void CZoneManager::ResetCurrentZone() {
    // Without a current zone the next UpdateVisibility searches the bounding boxes. The negative
    // delay lets the portal test run from the call after that.
    m_currentZone = nullptr;
    m_resetValue = 0;
    m_zoneTestDelay = -1;
}

// --- Registration ------------------------------------------------------------------------------------------

void CZoneManager::AddZone(CZone* zone) {
    // The manager owns the zone from here on. Clear deletes every entry, so a zone may be added
    // only once; ForgetZone takes it out again.
    m_zones.push_back(zone);
    zone->SetZoneManager(this);
    if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
        scene->getRootSceneNode()->addChild(zone->GetSceneNode());
    }
}

CZonePortal* CZoneManager::AddPortal(std::unique_ptr<CZonePortal> portal) {
    // The returned pointer stays good as the list grows, since growing moves the owning pointers
    // and not the portals.
    m_portals.push_back(std::move(portal));
    return m_portals.back().get();
}

void CZoneManager::AddWaypoint(CWayPointObject* waypoint) {
    // Clear deletes the waypoint, so it must not be one that a zone has taken too.
    m_waypoints.push_back({waypoint, 0, std::numeric_limits<float>::max()});
}

void CZoneManager::AddGlobalObject(CGameObject* object) {
    m_globalObjects.push_back(object);
}

void CZoneManager::OnLevelLoaded() {
    // A cut of the portal walk, and a path search that gives up, are logged once per level.
    CZone::ResetVisibilityCut();
    CNavMeshQuery::ResetExpansionLog();
    CNavSpaceQuery::ResetExpansionLog();
    // A portal's set-up adds it to the zones it touches, so the zone passes below find their
    // portal lists filled.
    for (const std::unique_ptr<CZonePortal>& portal : m_portals) {
        portal->Init();
    }
    // Exclusion works both ways: the pair 3 and 7 bars portal 7 after 3 and portal 3 after 7. A
    // pair with an unknown id is skipped.
    for (const auto& [idA, idB] : m_portalExclusions) {
        CZonePortal* portalA = FindPortal(idA);
        CZonePortal* portalB = FindPortal(idB);
        if (portalA != nullptr && portalB != nullptr) {
            portalA->AddExclusion(portalB);
            portalB->AddExclusion(portalA);
        }
    }
    for (CZone* zone : m_zones) {
        zone->BindLoadedData();
    }
    for (CZone* zone : m_zones) {
        zone->InitObjects();
    }
    // Zone changes queued while objects were being initialised may concern any zone, so they are
    // applied once all zones are through.
    for (CZone* zone : m_zones) {
        zone->ApplyPendingObjects();
    }
    // Walked by index with the size read anew, so an object that an Init adds to the list is
    // initialised as well. The null zone marks them as outside zones.
    for (size_t i = 0; i < m_globalObjects.size(); ++i) {
        m_globalObjects[i]->Init(nullptr);
    }
}

void CZoneManager::ForgetZone(const CZone* zone) {
    if (m_clearing) {
        return;
    }
    if (zone != nullptr && zone->GetZoneManager() == this) {
        const_cast<CZone*>(zone)->SetZoneManager(nullptr);
    }
    // The zone is only taken out, not deleted. If it was the current one, the next
    // UpdateVisibility looks for another by bounding box.
    m_zones.erase(std::remove(m_zones.begin(), m_zones.end(), zone), m_zones.end());
    if (m_currentZone == zone) {
        m_currentZone = nullptr;
    }
}

void CZoneManager::ForgetObject(const CGameObject* object) {
    if (m_clearing) {
        return;
    }
    // Every zone is asked, because an object may be listed in one zone and pending in another.
    for (CZone* zone : m_zones) {
        zone->ForgetObject(object);
    }
    m_globalObjects.erase(std::remove(m_globalObjects.begin(), m_globalObjects.end(), object), m_globalObjects.end());
}

// --- Lookups -----------------------------------------------------------------------------------------------

CZone* CZoneManager::FindZone(int32_t id) const {
    for (CZone* zone : m_zones) {
        if (zone->GetId() == id) {
            return zone;
        }
    }
    return nullptr;
}

CZonePortal* CZoneManager::FindPortal(int32_t id) const {
    for (const std::unique_ptr<CZonePortal>& portal : m_portals) {
        if (portal->GetId() == id) {
            return portal.get();
        }
    }
    return nullptr;
}

CGameObject* CZoneManager::FindGlobalObject(int32_t id) const {
    for (CGameObject* object : m_globalObjects) {
        if (object->GetId() == id) {
            return object;
        }
    }
    return nullptr;
}

CGameObject* CZoneManager::WalkZonesForObject(int32_t id, bool activeOnly) const {
    // Only applied objects are seen: one waiting to arrive is not found, one waiting to leave
    // still is.
    for (const CZone* zone : m_zones) {
        if (activeOnly && zone->GetActiveCount() <= 0) {
            continue;
        }
        for (CGameObject* object : zone->GetObjects()) {
            if (object->GetId() == id) {
                return object;
            }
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
    // A zone's waypoint wins over a level-wide one with the same id.
    for (const TWayPoint& entry : m_waypoints) {
        if (entry.waypoint->GetId() == id) {
            return entry.waypoint;
        }
    }
    return nullptr;
}

CAiRegionObject* CZoneManager::FindAiRegion(int32_t id, const CZone* preferredZone) const {
    // If several zones have a region of this id, the preferred zone's is the one returned; the
    // loop below then need not search that zone again.
    if (preferredZone != nullptr) {
        if (CAiRegionObject* region = preferredZone->FindAiRegion(id)) {
            return region;
        }
    }
    for (const CZone* zone : m_zones) {
        if (zone == preferredZone) {
            continue;
        }
        if (CAiRegionObject* region = zone->FindAiRegion(id)) {
            return region;
        }
    }
    return nullptr;
}

CSpawnPointObject* CZoneManager::FindSpawnPoint(int32_t id) const {
    for (const CZone* zone : m_zones) {
        if (CSpawnPointObject* spawnPoint = zone->FindSpawnPoint(id)) {
            return spawnPoint;
        }
    }
    return nullptr;
}

void CZoneManager::CollectObjectsOfTemplate(int32_t templateId, std::vector<CGameObject*>& out) const {
    // Earlier contents of the list are dropped. Objects of sleeping zones are included, those
    // outside zones are not.
    out.clear();
    for (const CZone* zone : m_zones) {
        for (CGameObject* object : zone->GetObjects()) {
            if (object->GetTemplateId() == templateId) {
                out.push_back(object);
            }
        }
    }
}

// --- Per frame ---------------------------------------------------------------------------------------------

void CZoneManager::PreUpdate(int elapsedMs) {
    // The index loops tolerate a list that changes during a call, but a removal shifts the rest:
    // if entry 3 goes during its own turn, the former entry 4 waits until the next frame.
    for (size_t i = 0; i < m_zones.size(); ++i) {
        m_zones[i]->PreUpdate(elapsedMs);
    }
    for (size_t i = 0; i < m_globalObjects.size(); ++i) {
        m_globalObjects[i]->PreUpdate();
    }
    if (const CLevel* level = GetLevel(); level != nullptr && level->GetPlayer() != nullptr) {
        level->GetPlayer()->PreUpdate();
    }
}

void CZoneManager::Update(int elapsedMs) {
    constexpr int32_t kPlayerPass = 4;
    // All zones finish one pass before any starts the next, so a later pass sees the earlier one's
    // results level-wide.
    for (const int32_t pass : {1, 2, 4, 8}) {
        for (size_t i = 0; i < m_zones.size(); ++i) {
            m_zones[i]->Update(elapsedMs, pass);
        }
        // The player and camera run after every zone's pass 4 and before pass 8, whose objects
        // therefore see this frame's player and camera.
        if (pass == kPlayerPass) {
            UpdatePlayerSide(elapsedMs);
        }
    }
    // Objects outside zones are updated once per frame, not once per pass, and after all zones.
    UpdateGlobalObjects(elapsedMs);
}

void CZoneManager::UpdatePlayerSide(int elapsedMs) {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    CGameObject* player = level->GetPlayer();
    // The player moves before the camera, so the camera works from this frame's player.
    if (player != nullptr) {
        player->Update(elapsedMs);
    }
    if (CGameCamera* camera = level->GetCamera()) {
        camera->Update(elapsedMs);
        camera->UpdateShake(elapsedMs);
        camera->UpdateWobble(elapsedMs);
    }
    PlayerComponent* behaviour = level->GetPlayerComponent();
    if (behaviour == nullptr) {
        return;
    }
    const auto isEnabled = [player](int32_t typeId) {
        const IComponent* component = player->GetComponent(typeId);
        return component != nullptr && component->IsEnabled();
    };
    // An enabled machine gun is enough by itself, even with the jetpack active or the player
    // behaviour disabled. Without it, the behaviour must be enabled and the jetpack off.
    if ((behaviour->IsEnabled() && !behaviour->IsJetpackActive()) || isEnabled(COMPONENT_PLAYER_MACHINE_GUN)) {
        behaviour->LateUpdate(elapsedMs, 1);
    }
    // An enabled cinematic behaviour holds the camera unless it drives the level camera itself; that flag
    // comes with the cinematic behaviour, so for now it always holds it.
    if (!isEnabled(COMPONENT_PLAYER_JEEP) && !isEnabled(COMPONENT_PLAYER_CINEMATIC)) {
        behaviour->UpdateCameraFollow(elapsedMs);
    }
}

void CZoneManager::UpdateGlobalObjects(int elapsedMs) {
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    for (size_t i = 0; i < m_globalObjects.size(); ++i) {
        CGameObject* object = m_globalObjects[i];
        const auto* door = static_cast<const CDoorAIComponent*>(object->GetComponent(COMPONENT_DOOR_AI));
        // A door between two zones runs while either side is on, so it also works when approached
        // from the far side. With a zone missing, its active state is left alone.
        if (door != nullptr && door->GetZoneA() != nullptr && door->GetZoneB() != nullptr) {
            object->SetActive(IsDoorZoneOn(door->GetZoneA(), multiplayer) ||
                              IsDoorZoneOn(door->GetZoneB(), multiplayer));
        }
        object->Update(elapsedMs);
    }
}

// --- The camera's zone -------------------------------------------------------------------------------------

bool CZoneManager::UpdateVisibility(const vantor::scene::SViewFrustum& frustum) {
    // Occluders first: they are chosen among the zones active since the last frame.
    occ::OccluderList::Get().Update(frustum);
    const vantor::core::vector3df& camera = frustum.cameraPosition;
    if (m_currentZone != nullptr) {
        // Unseeing spreads out from the zone where the last walk began, so it has to happen before
        // the current zone changes.
        m_currentZone->ResetVisibility();
        if (m_zoneTestDelay < 0) {
            // Null means no portal was crossed, and the current zone stays, even if the camera is
            // outside its box. At most one portal is passed per call.
            if (CZone* next = m_currentZone->FindZoneThroughPortal(m_lastCameraPosition, camera)) {
                m_currentZone = next;
            }
        } else {
            --m_zoneTestDelay;
        }
    }
    if (m_currentZone == nullptr) {
        // Where boxes overlap, the first zone in list order wins. If no box holds the camera, no
        // walk starts and the search is repeated on the next call.
        for (CZone* zone : m_zones) {
            if (zone->GetBoundingBox().isPointInside(camera)) {
                m_currentZone = zone;
                break;
            }
        }
    }
    // Stored even without a current zone, so the next portal test covers only the movement since
    // this call.
    m_lastCameraPosition = camera;
    if (m_currentZone != nullptr) {
        m_currentZone->BeginVisibility(frustum);
    }
    // The result tells only the session kind, not whether a zone was found.
    return GameMpManager::IsMultiplayerGame();
}

CZone* CZoneManager::SetCurrentZone(CZone* zone) {
    // Setting the same zone again leaves its visibility and the portal-test delay untouched.
    if (zone == m_currentZone) {
        return zone;
    }
    // Every zone is reset, not just the old one's surroundings, since a jump may lead to a zone no
    // portal path connects.
    for (CZone* each : m_zones) {
        each->ResetVisibility();
    }
    m_currentZone = zone;
    // The next two UpdateVisibility calls skip the portal test (1 goes to 0, then 0 to -1) and the
    // third makes it. Otherwise the segment from the camera's old position could cross a portal
    // and leave the zone just set.
    m_zoneTestDelay = 1;
    // The zone gets its active reference now rather than at the next walk. With null, all zones
    // stay unseen.
    if (zone != nullptr) {
        zone->ForceVisible();
    }
    return zone;
}

// --- Checkpoint --------------------------------------------------------------------------------------------

bool CZoneManager::SaveState(CDataStream& stream) const {
    if (!WriteZoneSectionCount(stream, m_zones.size(), "zones")) {
        return false;
    }
    for (const CZone* zone : m_zones) {
        stream.WriteInt(zone->GetId());
        stream.BeginBlock();
        // A failure returns with the block still open, so the stream is unusable as a checkpoint
        // after false.
        if (!zone->SaveState(stream)) {
            return false;
        }
        stream.EndBlock();
    }
    if (!WriteZoneSectionCount(stream, m_portals.size(), "portals")) {
        return false;
    }
    for (const std::unique_ptr<CZonePortal>& portal : m_portals) {
        stream.WriteInt(portal->GetId());
        stream.BeginBlock();
        portal->SaveState(stream);
        stream.EndBlock();
    }
    if (!WriteZoneSectionCount(stream, m_globalObjects.size(), "objects outside zones")) {
        return false;
    }
    for (const CGameObject* object : m_globalObjects) {
        stream.WriteInt(object->GetId());
        stream.BeginBlock();
        object->SaveState(stream);
        stream.EndBlock();
    }
    // The stream remembers write errors, so one test here covers all three sections.
    if (stream.HasWriteError()) {
        vantor::os::Printer::log("CZoneManager::SaveState: a record did not fit its block\n", vantor::ELL_ERROR);
        return false;
    }
    return true;
}

bool CZoneManager::LoadState(CDataStream& stream) {
    // The section reader takes plain pointers. Keeping the list order lets each record find its
    // portal by index.
    std::vector<CZonePortal*> portals;
    portals.reserve(m_portals.size());
    for (const std::unique_ptr<CZonePortal>& portal : m_portals) {
        portals.push_back(portal.get());
    }
    // A thing's own reader may stop early on a malformed record; its block's end keeps the stream in step.
    return ReadZoneSection(stream, m_zones, [&stream](CZone& zone) { zone.LoadState(stream); }) &&
           ReadZoneSection(stream, portals, [&stream](CZonePortal& portal) { portal.LoadState(stream); }) &&
           ReadZoneSection(stream, m_globalObjects, [&stream](CGameObject& object) {
               object.LoadState(stream);
               // An object outside zones stays outside whatever zone its record names: a zone would own it
               // too.
               object.SetZone(nullptr);
           });
}

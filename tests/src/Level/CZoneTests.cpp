// What a zone keeps and finds: its fog, patrol points, waypoints, spawn points, AI regions and objects, the
// navigation links of its loading passes, its meta zones, and its checkpoint record.
#include "AI/CAIController.h"
#include "AI/CActorsCollisionComponent.h"
#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Events/GlobalEventManager.h"
#include "Level/CAiRegionObject.h"
#include "Level/CLevel.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CTemplateMetaZone.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/CZonePortal.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavPoints.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Player/CHealthComponent.h"
#include "Script/CScriptManager.h"

#include "tools/navigation/NavMeshBuilder.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Each test gets its own level. Zones, waypoints and objects are made with plain new and handed
// over, so the helpers return references that a test may use but doesn't free; a test deletes a
// zone itself only to drop it before the level goes.
class CZoneTest : public ::testing::Test {
protected:
    // A zone of the level, with that id.
    CZone& AddZone(int32_t id) {
        auto* zone = new CZone;
        zone->SetId(id);
        level.GetZoneManager()->AddZone(zone);
        return *zone;
    }
    // An object owned by the zone, active, at the position.
    CGameObject& AddObject(CZone& zone, int32_t id, int32_t templateId = 1, const vector3df& position = {}) {
        auto* object = new CGameObject(templateId);
        object->SetId(id);
        // The position is set before the object has a zone, so it arrives in the zone already
        // standing where the test wants it.
        object->SetPositionKeepZone(position);
        object->SetActive(true);
        // SetZone only queues the arrival. Applying the queue right away makes the object a member
        // before the helper returns, so the zone's searches and its object list see it in the very
        // next line of a test.
        object->SetZone(&zone);
        zone.ApplyPendingObjects();
        return *object;
    }
    // A waypoint of the zone (the zone owns it), with the kind flags given.
    CWayPointObject& AddWaypoint(CZone& zone, int32_t id, const vector3df& position,
                                 std::initializer_list<int> kinds = {}) {
        auto* waypoint = new CWayPointObject(id, position);
        // The flags have to be in place before AddWaypoint: the zone files the waypoint into its
        // extra lists and path points by them, and the tests read those lists with no further pass
        // in between.
        for (const int kind : kinds) {
            waypoint->SetKindFlag(kind, true);
        }
        zone.AddWaypoint(waypoint);
        return *waypoint;
    }
    // Ids are returned in list order, so a comparison checks the order of the entries as well as
    // which ones are there.
    static std::vector<int32_t> WaypointIds(const std::vector<TWayPoint>& list) {
        std::vector<int32_t> ids;
        for (const TWayPoint& entry : list) {
            ids.push_back(entry.waypoint->GetId());
        }
        return ids;
    }

    // Declared before the level, so it is constructed first and still exists while the level is
    // destroyed.
    GlobalEventManager global;
    CLevel level;
};

TEST_F(CZoneTest, OwnFogOverridesTheLevelsAndANegativeFarDistanceIsIgnored) {
    CZone& zone = AddZone(1);
    vantor::video::SColor color(9, 9, 9, 9);
    // Values that no fog in this test uses, so an untouched output can be told from a written one.
    float fogNear = -5;
    float fogFar = -5;
    float density = -5;
    zone.GetFog(color, fogNear, fogFar, density); // no own fog and no level properties: untouched
    EXPECT_EQ(color, vantor::video::SColor(9, 9, 9, 9));
    EXPECT_EQ(fogFar, -5);

    auto properties = std::make_unique<CComponentLevelProperties>();
    properties->fogColor = {1, 2, 3, 4};
    properties->fogNear = 10;
    properties->fogFar = 100;
    properties->fogDensity = 0.25f;
    level.SetLevelProperties(std::move(properties));
    // The zone still has no fog of its own here, so the values come through from the level's
    // properties.
    zone.GetFog(color, fogNear, fogFar, density);
    EXPECT_EQ(color, vantor::video::SColor(1, 2, 3, 4));
    EXPECT_EQ(fogNear, 10);
    EXPECT_EQ(fogFar, 100);
    EXPECT_EQ(density, 0.25f);

    // A negative far distance on a zone without fog must not switch the zone's own fog on either.
    zone.SetFogFar(-1);
    EXPECT_FALSE(zone.IsFogEnabled());
    zone.SetFogFar(80);
    zone.SetFogNear(8);
    zone.SetFogColor(vantor::video::SColor(5, 6, 7, 8));
    // The second rejected value arrives when own fog exists: far stays 80, and the zone's near and
    // colour still win over the level's 10 and (1, 2, 3, 4).
    zone.SetFogFar(-1);
    zone.GetFog(color, fogNear, fogFar, density);
    EXPECT_EQ(color, vantor::video::SColor(5, 6, 7, 8));
    EXPECT_EQ(fogNear, 8);
    EXPECT_EQ(fogFar, 80);
}

TEST_F(CZoneTest, TheFirstLoadingPassTakesTheZoneFogOfTheDevice) {
    DeviceOptions options;
    CTemplateZone record;
    record.base.id = 3;
    record.fog.fogNear = 10;
    record.fog.fogDensity = 0.5f;
    // Near distances 10, 20 and 30 all differ, so the value read back tells which source was
    // taken: the record's base fog, the first setting or the second.
    record.fog.qualitySettings = {{false, {1, 1, 1, 1}, 20, 200}, {true, {2, 2, 2, 2}, 30, 300}};
    struct Case {
        float viewDistanceLevel;
        bool enabled;
        float fogNear;
    };
    // Level 2 expects fog on and near 30, the second setting's value. Level 3 expects fog off and
    // near 10, which is the record's base value and not the 20 of the first setting.
    for (const Case& c : {Case{2, true, 30}, Case{3, false, 10}}) {
        SCOPED_TRACE(c.viewDistanceLevel);
        // The options object isn't passed to the zone. The level is written before
        // InitFromTemplate and BindLoadedData run, since the zone picks its fog during those
        // steps.
        options.cameraFar = c.viewDistanceLevel;
        CZone& zone = AddZone(3);
        zone.InitFromTemplate(record);
        zone.BindLoadedData();
        EXPECT_EQ(zone.GetId(), 3);
        EXPECT_EQ(zone.IsFogEnabled(), c.enabled);
        zone.SetFogColor(vantor::video::SColor(0, 0, 0, 0)); // reads the zone's own fields from here on
        vantor::video::SColor color;
        float fogNear = 0;
        float fogFar = 0;
        float density = 0;
        zone.GetFog(color, fogNear, fogFar, density);
        EXPECT_EQ(fogNear, c.fogNear);
        EXPECT_EQ(density, 0.5f) << "the density is the zone fog's own";
    }
}

TEST_F(CZoneTest, PatrolPointsAreFoundByIdOnceSorted) {
    CZone& zone = AddZone(1);
    EXPECT_EQ(zone.FindPatrolPoint(5), nullptr) << "an empty set";
    // Added out of order on purpose. The lookups by id are made only after BindLoadedData, which
    // is when the set counts as sorted.
    for (const int32_t id : {30, 10, 20}) {
        CPatrolPointObject point;
        point.SetId(id);
        // Point 10 leads to 20, which exists; 30 and 20 lead to 99, an id this zone doesn't have.
        point.SetLinks({{id == 10 ? 20 : 99}});
        zone.AddPatrolPoint(point);
    }
    // This point gets no links at all, the other way to have no next point besides a link to a
    // missing id.
    CPatrolPointObject lonely;
    lonely.SetId(40);
    zone.AddPatrolPoint(lonely);
    zone.BindLoadedData();
    for (const int32_t id : {10, 20, 30, 40}) {
        ASSERT_NE(zone.FindPatrolPoint(id), nullptr) << id;
        EXPECT_EQ(zone.FindPatrolPoint(id)->GetId(), id);
    }
    // 25 falls between two ids that exist, so the search has to end inside the sorted range and
    // still report a miss.
    EXPECT_EQ(zone.FindPatrolPoint(25), nullptr);
    // A single link always leads to its point; a link to an id the zone lacks, or no link, to none.
    EXPECT_EQ(zone.FindPatrolPoint(10)->GetNext(), zone.FindPatrolPoint(20));
    // Asked a second time on purpose: with one link there is nothing to choose from, so repeated
    // calls must agree.
    EXPECT_EQ(zone.FindPatrolPoint(10)->GetNext(), zone.FindPatrolPoint(20));
    EXPECT_EQ(zone.FindPatrolPoint(30)->GetNext(), nullptr);
    EXPECT_EQ(zone.FindPatrolPoint(40)->GetNext(), nullptr);
}

TEST_F(CZoneTest, WaypointsAreFiledByTheirKindFlagsAndFindTheirNextInOtherZones) {
    CZone& zone = AddZone(1);
    CZone& other = AddZone(2);
    // Three flags put this one waypoint into three more lists besides the general one; waypoint 2
    // has no flag and shows up in the general list alone.
    CWayPointObject& all = AddWaypoint(zone, 1, {}, {1, 3, 4});
    AddWaypoint(zone, 2, {});
    CWayPointObject& elsewhere = AddWaypoint(other, 3, {});
    // Only an id is stored at this point. Waypoint 3 lives in the other zone, so it can be
    // resolved only when the whole level is there.
    all.SetNextId(3);
    all.SetInitiallyEnabled(false);
    EXPECT_EQ(WaypointIds(zone.GetWaypoints()), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(WaypointIds(zone.GetFirstExtraList()), std::vector<int32_t>{1});
    EXPECT_EQ(WaypointIds(zone.GetSecondExtraList()), std::vector<int32_t>{1});
    EXPECT_EQ(WaypointIds(zone.GetPathPoints()), std::vector<int32_t>{1});

    // Runs after both zones and their waypoints are in place, because the next id is looked up
    // across the level.
    level.GetZoneManager()->OnLevelLoaded();
    EXPECT_EQ(all.GetNextWaypoint(), &elsewhere);
    EXPECT_FALSE(all.IsEnabled());
    EXPECT_EQ(all.GetFlags(), CWayPointObject::SET_UP);
    // FindWaypoint stays within its own zone, unlike the resolved next link, which crosses into
    // the other.
    EXPECT_EQ(zone.FindWaypoint(3), nullptr);
    EXPECT_EQ(other.FindWaypoint(3), &elsewhere);
}

TEST_F(CZoneTest, TheNearestWaypointIsEnabledNotExcludedAndHasTheHookAsked) {
    CZone& zone = AddZone(1);
    // Distances from the origin are 9, 1, 2 and 2. The last two lie on opposite sides, so only
    // their place in the list separates them.
    CWayPointObject& far = AddWaypoint(zone, 71, {9, 0, 0});
    CWayPointObject& nearest = AddWaypoint(zone, 72, {1, 0, 0});
    CWayPointObject& second = AddWaypoint(zone, 73, {2, 0, 0});
    CWayPointObject& tied = AddWaypoint(zone, 74, {-2, 0, 0});
    // A hook is found by a function name built from the waypoint's id and the hook asked for: id
    // 71 and "OnArrive" give Obj71_OnArrive. No other waypoint here has one.
    const std::string script = "function Obj71_OnArrive() end";
    ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.data(), script.size(), "level", true), 0);

    EXPECT_EQ(zone.FindNearestWaypoint({}, nullptr, nullptr), &nearest);
    EXPECT_EQ(zone.FindNearestWaypoint({}, &nearest, nullptr), &second) << "ties keep list order";
    second.SetEnabled(false);
    // With 72 excluded and 73 disabled, the tie is gone and 74 is the closest one left.
    EXPECT_EQ(zone.FindNearestWaypoint({}, &nearest, nullptr), &tied);
    // The hook is a filter and not a preference: three waypoints are closer, but 71 at distance 9
    // is the only one whose script function exists.
    EXPECT_EQ(zone.FindNearestWaypoint({}, nullptr, "OnArrive"), &far);
    EXPECT_EQ(zone.FindNearestWaypoint({}, nullptr, "OnLeave"), nullptr);
    EXPECT_EQ(WaypointIds(zone.GetWaypoints()), (std::vector<int32_t>{71, 72, 73, 74})) << "the list keeps its order";
}

TEST_F(CZoneTest, FreePathPointsComeNearestFirstWithinTheLimitAndUntaken) {
    CZone& zone = AddZone(1);
    AddWaypoint(zone, 1, {5, 0, 0}, {4});
    AddWaypoint(zone, 2, {1, 0, 50}, {4}); // near in x and y, whatever its height
    CWayPointObject& excluded = AddWaypoint(zone, 3, {2, 0, 0}, {4});
    AddWaypoint(zone, 4, {3, 0, 0}, {4});
    AddWaypoint(zone, 5, {30, 0, 0}, {4}); // beyond the limit
    AddWaypoint(zone, 6, {0, 0, 0});       // no path point
    // The taken mark sits on the entry of the path-point list, not on the waypoint. Index 3 is the
    // fourth waypoint added with flag 4; waypoint 6 has no entry in this list.
    zone.GetPathPoints()[3].taken = 1;     // waypoint 4

    std::vector<TWayPoint*> found;
    // The limit is compared with squared distances, so 100 means 10 units. Waypoint 1 at 5 units
    // gives 25 and passes; waypoint 5 at 30 units gives 900 and drops out, though 30 itself is
    // less than 100. The last argument is the largest number of results.
    zone.FindFreeWaypoints({}, found, &excluded, 100.0f, 10);
    std::vector<int32_t> ids;
    for (const TWayPoint* entry : found) {
        ids.push_back(entry->waypoint->GetId());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 1}));
    found.clear();
    // Releasing goes through the waypoint and clears the mark on its path-point entry, which makes
    // waypoint 4 available again.
    zone.ReleaseWaypoint(zone.FindWaypoint(4));
    // Three waypoints now qualify, with squared distances 1, 9 and 25. The maximum of 2 has to cut
    // after sorting: it keeps 2 and 4 and drops 1, although 1 comes first in the list.
    zone.FindFreeWaypoints({}, found, &excluded, 100.0f, 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->waypoint->GetId(), 4);
    EXPECT_EQ(WaypointIds(zone.GetPathPoints()), (std::vector<int32_t>{1, 2, 3, 4, 5})) << "the list keeps its order";
}

TEST_F(CZoneTest, ChainsOfFourNavigationPointsWithinReachOfTheMeshBecomeLinks) {
    struct Case {
        const char* name;
        int pointCount;
        float lastHeight; // above the mesh at height 0
        // The next id of the last point: -1 ends the chain, another id loops it back
        int32_t lastNext;
        size_t links;
    };
    // The second and third rows differ only in the last point's height, which puts the reach above
    // the mesh somewhere from 1 up to less than 2 units. The first row is the third without its
    // fourth point.
    const Case cases[] = {
        {"three points", 3, 0.0f, -1, 0},
        {"four points, the last 2 units off the mesh", 4, 2.0f, -1, 0},
        {"four points on the mesh", 4, 1.0f, -1, 1},
        // 100 -> 101 -> 100 -> ...: followed for as many steps as the zone has points, then given up.
        {"two points that lead to each other", 2, 0.0f, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZone& zone = AddZone(1);
        NavMeshBuilder mesh;
        // A flat square of 100 by 100 units at height 0; the points, from x 0 to 9, lie well
        // inside it.
        mesh.AddPolygon({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}});
        zone.SetNavMesh(mesh.BuildMesh());
        CNavPoints& points = zone.GetOrCreateNavPoints();
        // Ids run from 100 and each point names the next id, 3 units further along x. Only the
        // last point takes its height and its next id from the case.
        for (int i = 0; i < c.pointCount; ++i) {
            const bool last = i == c.pointCount - 1;
            points.AddPoint(
                {100 + i, {static_cast<float>(3 * i), 0, last ? c.lastHeight : 0}, false, last ? c.lastNext : 101 + i});
        }
        // The links are built from points and mesh together, so both are in place before these two
        // loading steps run, and the links are read only after both.
        zone.BindLoadedData();
        zone.InitObjects();
        // Every point starts a chain: only the whole chain from the first point is four long.
        const std::vector<CNavMesh::CellLink>& links = zone.GetNavMesh()->GetCellLinks();
        ASSERT_EQ(links.size(), c.links);
        if (c.links != 0) {
            EXPECT_EQ(links[0].link.type, 0);
            // Points at x 0, 3, 6 and 9, the last one 1 unit higher: two legs of 3, then one of
            // sqrt(9 + 1), about 9.162 in all.
            EXPECT_NEAR(links[0].link.cost, 6.0f + std::sqrt(10.0f), 1e-4f); // the legs' lengths summed
            int32_t firstId = 0;
            // The link's data is a plain byte array that begins with the id of the chain's first
            // point. It is copied out, which needs no alignment.
            std::memcpy(&firstId, links[0].link.data, sizeof firstId);
            EXPECT_EQ(firstId, 100);
            // The last point is at (9, 0, 1), but the link ends on the mesh below it, at height 0.
            EXPECT_EQ(links[0].link.toPoint, vector3df(9, 0, 0));
            // The links are resolved: the tables list the link from its cell.
            EXPECT_EQ(zone.GetNavMesh()->FindLastCellLink(links[0].fromCell), links[0].link.id);
        }
        // Deleting the zone takes it out of the level, so the next round can add a new zone with
        // the same id 1 and nothing left over.
        delete &zone;
    }
}

TEST_F(CZoneTest, APathPointWithANextWaypointLinksTheMeshToIt) {
    CZone& zone = AddZone(1);
    NavMeshBuilder mesh;
    // A triangle covering the side where y is less than x. Both waypoints, (0, -10) and (10, -10),
    // are on it.
    mesh.AddPolygon({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}});
    zone.SetNavMesh(mesh.BuildMesh());
    // Only waypoint 8 has the path-point flag and a next id. Waypoint 9 has neither, so exactly
    // one link is expected and none leads back.
    CWayPointObject& from = AddWaypoint(zone, 8, {0, -10, 0}, {4});
    AddWaypoint(zone, 9, {10, -10, 0});
    from.SetNextId(9);
    // The next id must be resolved before a link can be made from it, so the full loading pass of
    // the level runs here and not just the zone's own steps.
    level.GetZoneManager()->OnLevelLoaded();
    const std::vector<CNavMesh::CellLink>& links = zone.GetNavMesh()->GetCellLinks();
    ASSERT_EQ(links.size(), 1u);
    // Type 1 marks a link made from a waypoint; the chains of navigation points in the test before
    // get type 0.
    EXPECT_EQ(links[0].link.type, 1);
    EXPECT_FLOAT_EQ(links[0].link.cost, 10.0f);
    int32_t id = 0;
    std::memcpy(&id, links[0].link.data, sizeof id);
    // The data names the waypoint where the link starts, not its target; the target is found by
    // following that waypoint's next.
    EXPECT_EQ(id, 8);

    // The link's data leads back to the waypoint behind it; data of no such link leads nowhere.
    EXPECT_EQ(zone.FindLinkWaypoint(links[0].link.data), zone.FindWaypoint(9));
    // Full size, so a reader of the whole data stays in bounds. On a little-endian machine it
    // begins with id 9, a waypoint that exists but has no link starting from it.
    const uint8_t other[CNavMesh::kLinkDataSize] = {9};
    EXPECT_EQ(zone.FindLinkWaypoint(other), nullptr);
    EXPECT_EQ(zone.FindLinkWaypoint(nullptr), nullptr);
}

TEST_F(CZoneTest, SpawnPointsAreFoundAndAPlayerStartOrElseTheFirstSetUpIsTheStart) {
    struct Case {
        const char* name;
        bool withPlayerStart;
        int32_t start;
    };
    for (const Case& c : {Case{"a player-start record", true, 12}, Case{"none: the first set up", false, 11}}) {
        SCOPED_TRACE(c.name);
        // The flag is static and outlives a level, so a start chosen in an earlier round or test
        // would otherwise still count as chosen.
        CLevel::SetStartSpawnChosen(false);
        CZone& zone = AddZone(1);
        const struct {
            int32_t id;
            bool playerStart;
            bool enabled;
        } points[] = {{11, false, false}, {12, c.withPlayerStart, true}, {13, false, true}};
        // 11 is added first and is disabled, so it can win only by the rule of the first set up;
        // 12 is the player start in one case and an ordinary point in the other.
        for (const auto& p : points) {
            CTemplateSpawnpoint record;
            record.base.id = p.id;
            record.playerStart = p.playerStart;
            record.initiallyEnabled = p.enabled;
            record.nextSpawnPointId = 13;
            CDataStream stream(128);
            // The record is written and read back, so the point is filled by its own Load and not
            // by setters.
            record.Write(stream);
            // Writing leaves the position behind the record; Load has to begin at its first byte.
            stream.SetPosition(0);
            auto* point = new CSpawnPointObject;
            point->Load(stream);
            zone.AddSpawnPoint(point);
        }
        level.GetZoneManager()->OnLevelLoaded();
        // With no player start, 11 wins although it is disabled: being set up first is what
        // counts, not being active.
        EXPECT_EQ(level.GetLevelStartSpawnPoint(), c.start);
        EXPECT_EQ(level.GetRespawnSpawnPoint(), c.start);
        ASSERT_NE(zone.FindSpawnPoint(11), nullptr);
        EXPECT_FALSE(zone.FindSpawnPoint(11)->IsActive()) << "a disabled spawn point is still found";
        EXPECT_EQ(zone.FindSpawnPoint(11)->IsDefaultStart(), !c.withPlayerStart);
        EXPECT_FALSE(zone.FindSpawnPoint(13)->IsDefaultStart());
        // This search skips the disabled 11 in both cases, and 12 as well when it is the player
        // start. That leaves 13 in the first case and 12 in the second.
        EXPECT_EQ(zone.FindFirstSpawnPoint(), zone.FindSpawnPoint(c.withPlayerStart ? 13 : 12));
        EXPECT_EQ(zone.FindSpawnPoint(11)->GetNextSpawnPoint(), zone.FindSpawnPoint(13));
        EXPECT_EQ(zone.FindSpawnPoint(11)->GetZone(), &zone);
        EXPECT_TRUE(zone.GetObjects().empty()) << "spawn points are kept apart from the objects";
        delete &zone;
    }
}

TEST_F(CZoneTest, TheNearestObjectOfATemplateIsAnotherActiveLivingOneAtAFreePosition) {
    CZone& zone = AddZone(1);
    // The searching object has the template searched for and lies at distance 0, so it would win
    // each search if it weren't left out.
    CGameObject& self = AddObject(zone, 1, 5, {0, 0, 0});
    CGameObject& nearest = AddObject(zone, 2, 5, {1, 0, 0});
    CGameObject& tied = AddObject(zone, 3, 5, {-1, 0, 0});
    CGameObject& far = AddObject(zone, 4, 5, {6, 0, 0});
    AddObject(zone, 5, 6, {0.5f, 0, 0}); // another template
    EXPECT_EQ(zone.FindNearestObjectOfTemplate(self, 5, false), &nearest) << "ties keep the earlier";
    nearest.SetActive(false);
    EXPECT_EQ(zone.FindNearestObjectOfTemplate(self, 5, false), &tied);
    auto* health = new CHealthComponent(&tied);
    tied.AddComponent(health);
    // The object is still active but dead, which must rule it out by itself; the search moves on
    // to the one at distance 6.
    health->SetHealth(0);
    EXPECT_EQ(zone.FindNearestObjectOfTemplate(self, 5, false), &far);

    // An enemy with a capsule of radius 1 stands on the far one.
    CGameObject& enemy = AddObject(zone, 9, 7, {6, 0.5f, 0});
    CComponentActorsCollision capsule;
    capsule.radiusScale = 1.0f;
    auto* collision = new CActorsCollisionComponent(&enemy);
    collision->SetData(&capsule);
    enemy.AddComponent(collision);
    collision->CreateData(nullptr);
    collision->Init();
    // The capsule blocks a position only while its owner is registered as an active enemy, so the
    // component is set up completely before this call.
    GetAIController()->AddActiveEnemy(&enemy);
    // The enemy stands 0.5 units from the last candidate, inside its radius of 1. The others are
    // inactive or dead, so nothing is left.
    EXPECT_EQ(zone.FindNearestObjectOfTemplate(self, 5, true), nullptr);
    // The enemy still stands there, but once unregistered it no longer blocks the position.
    GetAIController()->RemoveActiveEnemy(&enemy);
    EXPECT_EQ(zone.FindNearestObjectOfTemplate(self, 5, true), &far);
}

TEST_F(CZoneTest, MetaZonesAreSeenWithTheirMembers) {
    CZone& member = AddZone(1);
    CZone& metaZone = AddZone(50);
    CTemplateMetaZone record;
    record.base.id = 50;
    // Zone 1 exists and 77 doesn't; a member id without a zone is passed over and the rest still
    // take effect.
    record.metaZone.zones = {{1}, {77}};
    metaZone.InitFromMetaZoneTemplate(record);
    // The record holds ids only. They are turned into zones once the level has all of them.
    level.GetZoneManager()->OnLevelLoaded();
    EXPECT_EQ(member.GetContainingMetaZones(), std::vector<CZone*>{&metaZone});

    vantor::scene::SViewFrustum frustum;
    frustum.cameraPosition = {1, 2, 3};
    // Visibility is begun on the member alone; the meta zone becomes visible and active through
    // it.
    member.BeginVisibility(frustum);
    EXPECT_TRUE(member.IsVisible());
    EXPECT_TRUE(metaZone.IsVisible());
    EXPECT_EQ(metaZone.GetActiveCount(), 1);
    ASSERT_EQ(member.GetViewFrustums().size(), 1u);
    EXPECT_EQ(member.GetViewFrustums()[0].cameraPosition, vector3df(1, 2, 3));
    // The reset has to undo both sides, or the meta zone would keep a count that no visible member
    // stands for.
    member.ResetVisibility();
    EXPECT_FALSE(metaZone.IsVisible());
    EXPECT_EQ(metaZone.GetActiveCount(), 0);
    EXPECT_TRUE(member.GetViewFrustums().empty());
}

TEST_F(CZoneTest, ARestartPutsTheZoneBackAsLoaded) {
    CZone& zone = AddZone(1);
    // The test owns the portal and the zone merely lists its pointer. The reset empties that list
    // before the portal goes at the end of the test.
    auto portal = std::make_unique<CZonePortal>();
    zone.AddPortal(portal.get());
    CGameObject& object = AddObject(zone, 5);
    object.Init(&zone);
    AddWaypoint(zone, 6, {}, {1, 3, 4});
    zone.GetPathPoints()[0].taken = 1;
    zone.ForceVisible();
    // The pre-update is what loads the forced-visible zone. The check after it makes sure that the
    // reset has something to undo.
    zone.PreUpdate(0);
    ASSERT_TRUE(zone.IsLoaded());
    auto* arriving = new CGameObject(1);
    arriving->SetZone(&zone); // an arrival still queued

    // Covers state of several kinds at once: visibility counts, the loaded flag, portals, taken
    // marks and a queued arrival. Objects that were in the zone stay in it.
    zone.Reset();
    EXPECT_EQ(zone.GetActiveCount(), 0);
    EXPECT_FALSE(zone.IsVisible());
    EXPECT_FALSE(zone.IsLoaded());
    EXPECT_FALSE(zone.GetSceneNode()->isVisible());
    EXPECT_TRUE(zone.GetPortals().empty()) << "the zone manager sets the portals up again";
    EXPECT_EQ(zone.GetPathPoints()[0].taken, 0);
    EXPECT_EQ(zone.GetObjects(), (std::vector<CGameObject*>{&object, arriving})) << "pending objects are applied";
    EXPECT_EQ(object.GetZone(), &zone);
}

TEST_F(CZoneTest, AiRegionsAreFoundById) {
    CZone& zone = AddZone(1);
    auto* region = new CAiRegionObject(&zone);
    // The id is kept in the region's placement data and is set before the region is added.
    region->GetPlacement().id = 31;
    zone.AddAiRegion(region);
    EXPECT_EQ(zone.FindAiRegion(31), region);
    EXPECT_EQ(zone.FindAiRegion(32), nullptr);
}

// --- Checkpoint record -------------------------------------------------------------------------------

// A library whose template 2013 builds the objects a checkpoint recreates.
class CZoneCheckpointTest : public CZoneTest {
protected:
    // Component registrations are shared by the whole program, so leftovers of other tests are
    // cleared before the records are registered. The library is built after that and handed to the
    // level as a bare pointer, which leaves the fixture as its owner.
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        CObjectLibraryWriter writer;
        writer.AddTemplate(CZone::kRecreatedObjectTemplate).Add(CComponentBase{}, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        // Members of this class are destroyed before those of its base, so the library would go
        // before the level. The pools made from its templates are therefore taken down here, while
        // it still exists.
        level.DestroyPools();
        ClearComponentRegistrations();
    }

    std::unique_ptr<CGameObjectManager> library;
};

TEST_F(CZoneCheckpointTest, TheRecordHoldsTheCounterTheSavedObjectsAndTheSpawnPoints) {
    CZone& zone = AddZone(1);
    zone.SetCounter(3);
    AddObject(zone, 21);
    AddObject(zone, 22).SetPlacementFlags(CGameObject::kNotSavedPlacementFlag);
    // The level needs a pool for the template before an object can be acquired from it.
    level.AddObjectPoolRef(CZone::kRecreatedObjectTemplate);
    CGameObject* pooled = level.AcquireObject(CZone::kRecreatedObjectTemplate);
    // This object comes from a pool and doesn't have the runtime-created id, so the record skips
    // it. The next test gives such an object that id, and then it is saved.
    pooled->SetZone(&zone);
    zone.ApplyPendingObjects();
    auto* spawnPoint = new CSpawnPointObject;
    zone.AddSpawnPoint(spawnPoint);

    CDataStream stream(64);
    ASSERT_TRUE(zone.SaveState(stream));
    // Counter 3; one object record (id 21: active, no components, in a block); the spawn point's state
    // (inactive, no components) without id or block. The object that is not saved and the pooled one are
    // left out.
    const std::vector<uint8_t> expected = {0, 0, 0, 3, 0, 1, 0, 0, 0, 21, 0, 3, 1, 0, 0, 0x55, 0, 0, 0};
    // Numbers are stored high byte first: 4 bytes of counter, 2 of count, 4 of id, 2 of block
    // length, 3 of state, the end byte 0x55 and 3 for the spawn point make 19. A shorter stream
    // stops the test here, before the next line reads that many bytes.
    ASSERT_EQ(stream.GetPosition(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + expected.size()), expected);
}

TEST_F(CZoneCheckpointTest, LoadingFindsObjectsMovesThemBackAndRecreatesTheRuntimeOnes) {
    CZone& zone = AddZone(1);
    CZone& other = AddZone(2);
    AddObject(zone, 21);
    CGameObject& moved = AddObject(zone, 22);
    level.AddObjectPoolRef(CZone::kRecreatedObjectTemplate);
    CGameObject* runtime = level.AcquireObject(CZone::kRecreatedObjectTemplate);
    // The id marks the object as one made at run time, which a load has to build anew if it isn't
    // there.
    runtime->SetId(CGameObject::kRuntimeCreatedObjectId);
    runtime->SetPositionKeepZone({4, 5, 6});
    runtime->SetZone(&zone);
    zone.ApplyPendingObjects();
    CDataStream stream(256);
    ASSERT_TRUE(zone.SaveState(stream));
    // An unknown id between the records is skipped block by block.
    CDataStream record(256);
    // The first 6 bytes are the counter (4) and the object count (2); the unknown record goes in
    // right behind them.
    record.WriteBytes(stream.GetData(), 6);
    record.WriteInt(999);
    record.BeginBlock();
    record.WriteInt(0x12345678);
    record.EndBlock();
    record.WriteBytes(stream.GetData() + 6, stream.GetPosition() - 6);
    // The count sits at offset 4. It was 3, for objects 21, 22 and the runtime one, and becomes 4
    // with the record put in; otherwise the last record would be left unread.
    record.SetPosition(4);
    record.WriteUShort(4);

    // Undoes what the record describes: 22 now belongs to the other zone, so the load must look
    // for it beyond the recorded zone.
    moved.SetZone(&other);
    other.ApplyPendingObjects();
    zone.ApplyPendingObjects();
    // Leaves no runtime object to be found by its id, so the load has to take one from the pool
    // again.
    runtime->ReturnToPool();
    // Object 21 is switched off here, so it can be active after the load only because the record
    // says so.
    for (CGameObject* object : zone.GetObjects()) {
        object->SetActive(false);
    }
    record.SetPosition(0);
    ASSERT_TRUE(zone.LoadState(record));
    EXPECT_EQ(record.GetPosition(), record.GetSize());
    // Changes of zone made by the load are queued like others. The arrival is applied in one zone
    // and the departure in the other before anything is checked.
    zone.ApplyPendingObjects();
    other.ApplyPendingObjects();
    EXPECT_EQ(moved.GetZone(), &zone) << "moved back into the recorded zone";
    EXPECT_TRUE(moved.IsActive());
    EXPECT_TRUE(zone.FindObject(21)->IsActive());
    CGameObject* recreated = zone.FindObject(CGameObject::kRuntimeCreatedObjectId);
    ASSERT_NE(recreated, nullptr) << "taken from the pool of template 2013";
    EXPECT_EQ(recreated->GetOwningPool(), level.FindObjectPool(CZone::kRecreatedObjectTemplate));
    EXPECT_EQ(recreated->GetPosition(), vector3df(4, 5, 6));
}

TEST_F(CZoneCheckpointTest, AnObjectWhoseSavedZoneIsGoneStaysInTheZoneOfItsRecord) {
    CZone& zone = AddZone(1);
    CGameObject& object = AddObject(zone, 21);
    auto* placement = new CComponentBase;
    placement->id = 21;
    placement->savesTransform = true; // its record names its zone
    object.ApplyBaseRecord(placement, true);
    CDataStream stream(64);
    ASSERT_TRUE(zone.SaveState(stream));
    // The saved state names zone 1. With the only zone renumbered, that id matches none, and the
    // object has to fall back to the zone whose record is being read.
    zone.SetId(5); // zone 1 is no more
    stream.SetPosition(0);
    ASSERT_TRUE(zone.LoadState(stream));
    zone.ApplyPendingObjects();
    EXPECT_EQ(object.GetZone(), &zone);
    EXPECT_EQ(zone.GetObjects(), std::vector<CGameObject*>{&object});
}

TEST_F(CZoneCheckpointTest, TheObjectCountIsReadUnsignedAndABrokenRecordStopsTheLoad) {
    CZone& zone = AddZone(1);
    auto* spawnPoint = new CSpawnPointObject;
    zone.AddSpawnPoint(spawnPoint);
    // 40,000 records of no object (a signed count would read none), then the spawn point's state.
    CDataStream record(300000);
    record.WriteInt(7);
    // 40,000 is above 32,767, the largest signed 16-bit value; read as signed it would be -25,536.
    record.WriteUShort(40000);
    // An empty record takes 7 bytes: the id, a 2-byte length and the end byte. All of them come to
    // 280,000 bytes, which fits the stream with the 9 bytes around them.
    for (int i = 0; i < 40000; ++i) {
        record.WriteInt(5000 + i);
        record.BeginBlock();
        record.EndBlock();
    }
    // The spawn point's state, active and with no components, comes last. It is read correctly
    // only if each of the unknown records before it was skipped by its exact length.
    record.WriteByte(1);
    record.WriteUShort(0);
    record.SetPosition(0);
    ASSERT_TRUE(zone.LoadState(record));
    EXPECT_EQ(zone.GetCounter(), 7);
    EXPECT_TRUE(spawnPoint->IsActive());
    EXPECT_EQ(record.GetPosition(), record.GetSize());

    // A block cut short, and a block without its end byte.
    const std::vector<std::vector<uint8_t>> broken = {
        {0, 0, 0, 1, 0, 1, 0, 0, 0, 9, 0, 40, 1},
        {0, 0, 0, 1, 0, 1, 0, 0, 0, 9, 0, 1, 1, 0x54},
    };
    // The first claims a block of 40 bytes where 1 is left; the second has the right length but
    // ends in 0x54 and not 0x55.
    for (const std::vector<uint8_t>& bytes : broken) {
        std::vector<char> copy(bytes.begin(), bytes.end());
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        EXPECT_FALSE(zone.LoadState(stream));
        // A refused block must not move the position past the data: 40 bytes added after offset 12
        // would give 52 in a stream of 13.
        EXPECT_LE(stream.GetPosition(), stream.GetSize());
    }
}

} // namespace

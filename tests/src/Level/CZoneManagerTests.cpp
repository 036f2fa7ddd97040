// The zone manager: its lookups across zones, the camera's zone from frame to frame, doors between zones,
// the set-up after loading and the zones' part of the checkpoint.
#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Level/CAiRegionObject.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/CZonePortal.h"
#include "Objects/CDoorAIComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Render/ISceneFrameHost.h"

#include "vantor/scene/SViewFrustum.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

class CZoneManagerTest : public ::testing::Test {
protected:
    CZone& AddZone(int32_t id, const vantor::core::aabbox3df& box = vantor::core::aabbox3df::empty()) {
        auto* zone = new CZone;
        zone->SetId(id);
        zone->SetBoundingBox(box); // what InitObjects would find around the objects' nodes
        zones.AddZone(zone);
        return *zone;
    }
    // A portal of the manager between the zones: a 2 x 2 opening in the plane y = 0 around (x, 0, 0).
    CZonePortal& AddPortal(int32_t id, CZone& a, CZone& b, float x = 0.0f) {
        auto portal = std::make_unique<CZonePortal>();
        auto record = std::make_unique<CTemplatePortal>();
        record->id = id;
        record->position = {x, 0, 0};
        record->rotation = {90, 0, 0};
        record->openAtStart = true;
        record->zoneAId = a.GetId();
        record->zoneBId = b.GetId();
        record->width = 2;
        record->height = 2;
        portal->SetTemplate(std::move(record));
        return *zones.AddPortal(std::move(portal));
    }
    CGameObject& AddObject(CZone& zone, int32_t id, int32_t templateId = 1) {
        auto* object = new CGameObject(templateId);
        object->SetId(id);
        object->SetZone(&zone);
        zone.ApplyPendingObjects();
        return *object;
    }
    // A camera looking straight up (+y) with a 90-degree view, 100 deep.
    static vantor::scene::SViewFrustum CameraAt(const vector3df& position) {
        using vantor::scene::SViewFrustum;
        const float a = 1.0f / std::sqrt(2.0f);
        const vector3df normals[SViewFrustum::VF_PLANE_COUNT] = {{0, 1, 0},  {0, -1, 0},  {-a, -a, 0},
                                                                 {a, -a, 0}, {0, -a, -a}, {0, -a, a}};
        const float offsets[SViewFrustum::VF_PLANE_COUNT] = {-100.0f, 0.1f, 0, 0, 0, 0};
        SViewFrustum frustum;
        frustum.cameraPosition = position;
        for (int k = 0; k < SViewFrustum::VF_PLANE_COUNT; ++k) {
            frustum.planes[k] = {normals[k], offsets[k] - normals[k].dotProduct(position)};
        }
        frustum.recalculateBoundingBox();
        return frustum;
    }

    GlobalEventManager global;
    CLevel level;
    CZoneManager& zones = *level.GetZoneManager();
};

TEST_F(CZoneManagerTest, LookupsSearchTheZonesInOrderAndThenWhatLiesOutsideThem) {
    EXPECT_EQ(CZoneManager::Get(), &zones);
    CZone& first = AddZone(1);
    CZone& second = AddZone(2);
    EXPECT_EQ(zones.FindZone(2), &second);
    EXPECT_EQ(zones.FindZone(3), nullptr);

    auto* inZone = new CWayPointObject(10, {});
    second.AddWaypoint(inZone);
    auto* sameIdOutside = new CWayPointObject(10, {});
    auto* outside = new CWayPointObject(11, {});
    zones.AddWaypoint(sameIdOutside);
    zones.AddWaypoint(outside);
    EXPECT_EQ(zones.FindWaypoint(10), inZone);
    EXPECT_EQ(zones.FindWaypoint(11), outside) << "found after every zone";
    EXPECT_EQ(zones.FindWaypoint(12), nullptr);

    auto* regionOfFirst = new CAiRegionObject(&first);
    regionOfFirst->GetPlacement().id = 5;
    first.AddAiRegion(regionOfFirst);
    auto* regionOfSecond = new CAiRegionObject(&second);
    regionOfSecond->GetPlacement().id = 5;
    second.AddAiRegion(regionOfSecond);
    EXPECT_EQ(zones.FindAiRegion(5, nullptr), regionOfFirst);
    EXPECT_EQ(zones.FindAiRegion(5, &second), regionOfSecond) << "the preferred zone first";
    EXPECT_EQ(zones.FindAiRegion(6, &second), nullptr);

    CGameObject& crate = AddObject(first, 20, 7);
    CGameObject& barrel = AddObject(second, 21, 8);
    CGameObject& otherCrate = AddObject(second, 22, 7);
    auto* door = new CGameObject(9);
    door->SetId(23);
    zones.AddGlobalObject(door);
    EXPECT_EQ(zones.FindObject(21), &barrel);
    EXPECT_EQ(zones.FindObject(23), nullptr) << "objects of the zones only";
    EXPECT_EQ(zones.FindGlobalObject(23), door);
    EXPECT_EQ(zones.FindGlobalObject(21), nullptr);
    std::vector<CGameObject*> crates = {door};
    zones.CollectObjectsOfTemplate(7, crates);
    EXPECT_EQ(crates, (std::vector<CGameObject*>{&crate, &otherCrate}));

    delete &barrel; // a destroyed object is found no more
    EXPECT_EQ(zones.FindObject(21), nullptr);
    delete door;
    EXPECT_TRUE(zones.GetGlobalObjects().empty());
}

// The first object of the id in the lists, zone by zone, as the lookups are defined.
CGameObject* WalkZonesForObject(const std::vector<CZone*>& zones, int32_t id, bool activeOnly) {
    const auto hasId = [id](const CGameObject* object) { return object->GetId() == id; };
    for (const CZone* zone : zones) {
        const std::vector<CGameObject*>& objects = zone->GetObjects();
        const auto found = std::find_if(objects.begin(), objects.end(), hasId);
        if ((!activeOnly || zone->GetActiveCount() > 0) && found != objects.end()) {
            return *found;
        }
    }
    return nullptr;
}

// Objects found by id through the index kept with the handle table answer as the walk over the zones' lists
// would, whatever happened before: ids changed, objects moved between zones (arrivals and departures still
// pending included), ids shared by several objects, zones outside the manager, objects destroyed.
TEST_F(CZoneManagerTest, FindingAnObjectByIdAnswersAsTheWalkOverTheZonesDoes) {
    AddZone(1).AddActiveRef();
    AddZone(2);
    AddZone(3).AddActiveRef();
    CZone loose; // in no manager
    std::vector<CZone*> places = zones.GetZones();
    places.push_back(&loose);
    std::vector<CGameObject*> objects;
    std::mt19937 random(139);
    const auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
    for (int step = 0; step < 3000; ++step) {
        switch (objects.empty() ? 0 : pick(10)) {
        case 0:
            objects.push_back(new CGameObject(1));
            objects.back()->SetId(static_cast<int32_t>(pick(8)) - 1);
            break;
        case 1:
        case 2:
            objects[pick(objects.size())]->SetId(static_cast<int32_t>(pick(8)) - 1);
            break;
        case 3:
        case 4:
        case 5:
            objects[pick(objects.size())]->SetZone(pick(6) == 0 ? nullptr : places[pick(places.size())]);
            break;
        case 6:
        case 7:
        case 8:
            places[pick(places.size())]->ApplyPendingObjects();
            break;
        default: {
            // A destroyed object leaves the manager's zones by itself; a zone outside the manager is told by
            // its departure.
            const size_t doomed = pick(objects.size());
            objects[doomed]->SetZone(nullptr);
            loose.ApplyPendingObjects();
            delete objects[doomed];
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(doomed));
            break;
        }
        }
        for (int32_t id = -1; id <= 7; ++id) {
            ASSERT_EQ(zones.FindObject(id), WalkZonesForObject(zones.GetZones(), id, false)) << step << " " << id;
            ASSERT_EQ(level.FindObjectInActiveZones(id), WalkZonesForObject(zones.GetZones(), id, true))
                << step << " " << id;
            for (CZone* zone : places) {
                ASSERT_EQ(zone->FindObject(id), WalkZonesForObject({zone}, id, false)) << step << " " << id;
            }
        }
    }
    for (CGameObject* object : objects) {
        object->SetZone(nullptr);
    }
    for (CZone* zone : places) {
        zone->ApplyPendingObjects();
    }
    for (CGameObject* object : objects) {
        delete object;
    }
}

// Many ids drawn from a wide range share the index's home entries, so lookups go past their home entry, and
// the index grows while objects come and is emptied entry by entry while they go (the later entries of a run
// moving back into the freed ones): every lookup still answers as the walk does, a freed id included.
TEST_F(CZoneManagerTest, IdsSharingHomeEntriesAreFoundAsTheWalkFindsThem) {
    AddZone(1).AddActiveRef();
    AddZone(2);
    std::mt19937 random(521);
    std::vector<CGameObject*> objects;
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i) {
        auto* object = new CGameObject(1);
        // Every tenth id is taken twice: two objects of one id answer through the walk.
        const int32_t id = i % 10 == 9 ? ids[static_cast<size_t>(i - 1)] : static_cast<int32_t>(random() % 1000000);
        object->SetId(id);
        object->SetZone(zones.GetZones()[static_cast<size_t>(i % 2)]);
        objects.push_back(object);
        ids.push_back(id);
    }
    for (CZone* zone : zones.GetZones()) {
        zone->ApplyPendingObjects();
    }
    const auto expectLikeTheWalk = [&](const char* when) {
        for (const int32_t id : ids) {
            ASSERT_EQ(zones.FindObject(id), WalkZonesForObject(zones.GetZones(), id, false)) << when << " " << id;
            ASSERT_EQ(level.FindObjectInActiveZones(id), WalkZonesForObject(zones.GetZones(), id, true))
                << when << " " << id;
        }
    };
    expectLikeTheWalk("listed");
    std::shuffle(objects.begin(), objects.end(), random);
    while (!objects.empty()) {
        const size_t half = objects.size() / 2;
        for (size_t i = half; i < objects.size(); ++i) {
            objects[i]->SetZone(nullptr);
        }
        for (CZone* zone : zones.GetZones()) {
            zone->ApplyPendingObjects();
        }
        for (size_t i = half; i < objects.size(); ++i) {
            delete objects[i];
        }
        objects.resize(half);
        expectLikeTheWalk("after removals");
    }
}

TEST_F(CZoneManagerTest, TheCameraFindsItsZoneByBoxesThenFollowsItThroughPortals) {
    CZone& west = AddZone(1);
    CZone& east = AddZone(2);
    AddPortal(7, west, east);
    zones.OnLevelLoaded();
    // Boxes that objects' nodes would give.
    west.SetBoundingBox({{-10, -10, -10}, {10, 0, 10}});
    east.SetBoundingBox({{-10, 0, -10}, {10, 10, 10}});

    EXPECT_FALSE(zones.UpdateVisibility(CameraAt({50, 50, 50})));
    EXPECT_EQ(zones.GetCurrentZone(), nullptr) << "outside every box: no zone is seen";
    EXPECT_FALSE(west.IsVisible());

    zones.UpdateVisibility(CameraAt({0, 0, 0}));
    EXPECT_EQ(zones.GetCurrentZone(), &west) << "the first box that holds the camera, bounds included";
    EXPECT_TRUE(west.IsVisible());
    EXPECT_EQ(west.GetActiveCount(), 1);
    zones.UpdateVisibility(CameraAt({0, -1, 0})); // a new manager tests its zone from the second update on
    zones.UpdateVisibility(CameraAt({0, 1, 0}));  // through the opening
    EXPECT_EQ(zones.GetCurrentZone(), &east);
    EXPECT_TRUE(east.IsVisible());
    EXPECT_FALSE(west.IsVisible());
    EXPECT_EQ(west.GetActiveCount(), 0);

    // Made current at once: crossings are ignored for two visibility updates and honoured on the third.
    EXPECT_EQ(zones.SetCurrentZone(&west), &west);
    EXPECT_TRUE(west.IsVisible());
    EXPECT_FALSE(east.IsVisible());
    const vector3df across[] = {{0, -1, 0}, {0, 1, 0}, {0, -1, 0}};
    CZone* expected[] = {&west, &west, &east};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        zones.UpdateVisibility(CameraAt(across[i]));
        EXPECT_EQ(zones.GetCurrentZone(), expected[i]);
    }

    // A restart in place looks for the camera's box again.
    zones.ResetCurrentZone();
    EXPECT_EQ(zones.GetZoneTestDelay(), -1);
    zones.UpdateVisibility(CameraAt({0, -5, 0}));
    EXPECT_EQ(zones.GetCurrentZone(), &west);
}

TEST_F(CZoneManagerTest, TheRunningLevelHandsTheFramesCameraToTheZones) {
    CZone& room = AddZone(1, {{-10, -10, -10}, {10, 10, 10}});
    ASSERT_NE(GetSceneFrameHost(), nullptr);
    GetSceneFrameHost()->UpdateCameraZone(CameraAt({1, 1, 1}));
    EXPECT_EQ(zones.GetCurrentZone(), &room);
    EXPECT_TRUE(room.IsVisible());
}

TEST_F(CZoneManagerTest, ADoorBetweenZonesRunsOnlyWhileOneOfItsZonesIsSeen) {
    CZone& hall = AddZone(1);
    AddZone(2);
    CZone& yard = AddZone(3);
    auto* door = new CGameObject(97);
    auto* component = new CDoorAIComponent(door);
    door->AddComponent(component);
    auto link = std::make_unique<CComponentZonesLink>();
    link->firstZoneId = 1;
    link->secondZoneId = 2;
    component->LoadZonesLink(std::move(link));
    zones.AddGlobalObject(door);
    zones.OnLevelLoaded();
    hall.SetBoundingBox({{-10, -10, -10}, {10, 10, 10}});
    yard.SetBoundingBox({{100, -10, -10}, {120, 10, 10}});
    ASSERT_EQ(component->GetZoneA(), &hall);

    struct Step {
        vector3df camera;
        bool active;
    };
    for (const Step& step : {Step{{1, 1, 1}, true}, Step{{110, 0, 0}, false}, Step{{1, 1, 1}, true}}) {
        zones.ResetCurrentZone();
        hall.ResetVisibility();
        yard.ResetVisibility();
        zones.UpdateVisibility(CameraAt(step.camera));
        zones.Update(16);
        EXPECT_EQ(door->IsActive(), step.active) << step.camera.X;
    }
}

TEST_F(CZoneManagerTest, AfterLoadingPortalsJoinTheirZonesAndExclusionPairsAreResolved) {
    CZone& a = AddZone(1);
    CZone& b = AddZone(2);
    CZone& c = AddZone(3);
    CZonePortal& ab = AddPortal(10, a, b);
    CZonePortal& bc = AddPortal(11, b, c, 5);
    zones.AddPortalExclusion(10, 11);
    zones.AddPortalExclusion(10, 99); // names a portal that does not exist
    auto* outside = new CGameObject(1);
    zones.AddGlobalObject(outside);
    zones.OnLevelLoaded();
    EXPECT_EQ(a.GetPortals(), std::vector<CZonePortal*>{&ab});
    EXPECT_EQ(b.GetPortals(), (std::vector<CZonePortal*>{&ab, &bc}));
    EXPECT_EQ(ab.GetExclusions(), std::vector<CZonePortal*>{&bc});
    EXPECT_EQ(bc.GetExclusions(), std::vector<CZonePortal*>{&ab});
    EXPECT_EQ(zones.FindPortal(11), &bc);
    EXPECT_EQ(outside->GetZone(), nullptr);
}

// --- Checkpoint ------------------------------------------------------------------------------------

TEST_F(CZoneManagerTest, TheRecordIsZonesPortalsAndObjectsOutsideZonesEachWithItsCount) {
    CZone& zone = AddZone(3);
    CZone& other = AddZone(4);
    AddPortal(5, zone, other);
    auto* outside = new CGameObject(1);
    outside->SetId(6);
    zones.AddGlobalObject(outside);
    zones.OnLevelLoaded();
    CDataStream stream(128);
    ASSERT_TRUE(zones.SaveState(stream));
    const std::vector<uint8_t> expected = {
        0, 2,                                           // zones
        0, 0, 0, 3, 0, 6, 0, 0, 0, 0,    0, 0,    0x55, // zone 3: counter 0, no objects
        0, 0, 0, 4, 0, 6, 0, 0, 0, 0,    0, 0,    0x55, // zone 4
        0, 1, 0, 0, 0, 5, 0, 1, 1, 0x55,                // one portal, open
        0, 1, 0, 0, 0, 6, 0, 3, 0, 0,    0, 0x55,       // one object outside zones, inactive
    };
    ASSERT_EQ(stream.GetPosition(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + expected.size()), expected);

    // Read back into a level whose portal closed and whose object became active.
    zones.FindPortal(5)->SetOpen(false);
    outside->SetActive(true);
    zone.SetCounter(9);
    stream.SetPosition(0);
    ASSERT_TRUE(zones.LoadState(stream));
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    EXPECT_TRUE(zones.FindPortal(5)->IsOpen());
    EXPECT_FALSE(outside->IsActive());
    EXPECT_EQ(zone.GetCounter(), 0);
}

TEST_F(CZoneManagerTest, AnObjectOutsideZonesStaysOutsideWhateverZoneItsRecordNames) {
    CZone& zone = AddZone(3);
    auto* door = new CGameObject(1);
    auto* placement = new CComponentBase;
    placement->id = 6;
    placement->savesTransform = true;
    door->ApplyBaseRecord(placement, true);
    zones.AddGlobalObject(door);
    door->SetZone(&zone); // its record names zone 3
    CDataStream stream(128);
    ASSERT_TRUE(zones.SaveState(stream));
    door->SetZone(nullptr);
    stream.SetPosition(0);
    ASSERT_TRUE(zones.LoadState(stream));
    zone.ApplyPendingObjects();
    EXPECT_EQ(door->GetZone(), nullptr);
    EXPECT_TRUE(zone.GetObjects().empty()) << "the zone would own it too";
    EXPECT_EQ(zones.GetGlobalObjects(), std::vector<CGameObject*>{door});
}

TEST_F(CZoneManagerTest, EntriesOfUnknownIdsAreSkippedBlockByBlock) {
    CZone& zone = AddZone(3);
    CZone& other = AddZone(4);
    AddPortal(5, zone, other);
    zones.OnLevelLoaded();
    zones.FindPortal(5)->SetOpen(false);
    CDataStream stream(128);
    stream.WriteUShort(1);
    stream.WriteInt(77); // a zone that no longer exists
    stream.BeginBlock();
    stream.WriteInt(1);
    stream.EndBlock();
    stream.WriteUShort(2);
    stream.WriteInt(66); // a portal that no longer exists, then one that does
    stream.BeginBlock();
    stream.WriteBytes("\1\1\1", 3);
    stream.EndBlock();
    stream.WriteInt(5);
    stream.BeginBlock();
    stream.WriteByte(1);
    stream.EndBlock();
    stream.WriteUShort(0);
    stream.SetPosition(0);
    ASSERT_TRUE(zones.LoadState(stream));
    EXPECT_TRUE(zones.FindPortal(5)->IsOpen());
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());

    // Cut anywhere, the record stops the load without reading outside the data.
    const int size = stream.GetSize();
    for (int cut = 0; cut < size; ++cut) {
        std::vector<char> bytes(stream.GetData(), stream.GetData() + cut);
        CDataStream shorter(bytes.data(), cut, false);
        EXPECT_FALSE(zones.LoadState(shorter)) << cut;
        EXPECT_LE(shorter.GetPosition(), cut);
    }
}

TEST_F(CZoneManagerTest, CountsAreUnsignedAndASectionOfMoreThan65535EntriesFailsTheSave) {
    CZone& zone = AddZone(1);
    CZone& other = AddZone(2);
    for (int32_t id = 0; id < 40000; ++id) {
        AddPortal(id, zone, other);
    }
    zones.OnLevelLoaded();
    for (const std::unique_ptr<CZonePortal>& portal : zones.GetPortals()) {
        portal->SetOpen(portal->GetId() % 3 == 0);
    }
    CDataStream stream(400000);
    ASSERT_TRUE(zones.SaveState(stream));
    for (const std::unique_ptr<CZonePortal>& portal : zones.GetPortals()) {
        portal->SetOpen(false);
    }
    stream.SetPosition(0);
    ASSERT_TRUE(zones.LoadState(stream));
    EXPECT_TRUE(zones.FindPortal(39999)->IsOpen());
    EXPECT_FALSE(zones.FindPortal(39998)->IsOpen());

    for (int32_t id = 40000; id < 65536; ++id) {
        AddPortal(id, zone, other);
    }
    vantor::testing::ScopedCapturingLogSink log;
    CDataStream tooMany(64);
    EXPECT_FALSE(zones.SaveState(tooMany));
    EXPECT_TRUE(log->contains("CZoneManager::SaveState: 65536 portals, more than a checkpoint section holds\n"));
}

} // namespace

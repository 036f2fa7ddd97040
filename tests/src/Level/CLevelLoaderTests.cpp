// The level container and its loader: fixed header bytes, the record switch, level splits, the level music,
// spawn points, and damaged files that fail with a log line instead of reading out of bounds (the suite runs
// under AddressSanitizer in CI).
#include "Level/CLevel.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CTemplateOccluder.h"
#include "Level/CTemplateSkyBox.h"
#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Level/CTriggerComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/OccluderList.h"
#include "Math/GameRandom.h"
#include "Objects/CCinematicComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Render/CVeskSceneManager.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "TestFrustum.h"
#include "WallSceneFile.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"
#include "tools/level/SampleSoldier.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kObjectTemplate = 5000;
constexpr int32_t kProperties = 58;
constexpr int32_t kSkyBox = 61;
constexpr int32_t kZone = 62;
constexpr int32_t kSpawnPoint = 108;
constexpr int32_t kWaypoint = 109;

// Notes the music streams the loader starts.
class StreamRecorder : public CSoundManager {
public:
    int32_t PlayStream(const std::string& fileName) override {
        streams.push_back(fileName);
        return 0;
    }
    std::vector<std::string> streams;
};

CTemplateZone Zone(int32_t id, int32_t splitMask) {
    CTemplateZone zone;
    zone.base.id = id;
    zone.levelSplit.splitMask = splitMask;
    return zone;
}

CTemplateSpawnpoint SpawnPoint(int32_t id, bool playerStart, bool enabled = true) {
    CTemplateSpawnpoint point;
    point.base.id = id;
    point.playerStart = playerStart;
    point.initiallyEnabled = enabled;
    return point;
}

CComponentWaypoint Waypoint(int32_t id) {
    CComponentWaypoint waypoint;
    waypoint.objectId = id;
    return waypoint;
}

CObjectLibraryWriter::STemplate ObjectTemplate() {
    CObjectLibraryWriter::STemplate object;
    object.id = kObjectTemplate;
    object.Add(CComponentBase{}, false);
    return object;
}

CComponentBase Placement(int32_t id) {
    CComponentBase base;
    base.id = id;
    return base;
}

CComponentLevelProperties Properties(const char* music) {
    CComponentLevelProperties properties;
    properties.id = 1;
    properties.musicStream = music;
    return properties;
}

class CLevelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineDevice(device);
        ClearComponentRegistrations();
        RegisterComponentRecords();
        CObjectLibraryWriter library;
        library.AddTemplate(kObjectTemplate) = ObjectTemplate();
        device->files->files["gol.bin"] = library.Build();
    }
    void TearDown() override {
        delete GetLevel();
        SetEngineDevice(nullptr);
        ClearComponentRegistrations();
    }

    // A fresh level that reads the bytes as "maps/test.lvc" to the end; the result of BeginLoad.
    int32_t Load(const std::string& bytes, uint32_t splitMask = 1, bool reload = false) {
        device->files->files["maps/test.lvc"] = bytes;
        level = new CLevel;
        level->SetLevelSplitMask(splitMask);
        const int32_t total = level->BeginLoad("maps/test.lvc");
        for (int step = 0; step < 100000 && level->LoadStep(reload); ++step) {
        }
        return total;
    }

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    CLevel* level = nullptr;
};

TEST_F(CLevelLoaderTest, FixedHeaderBytesLoadAnEmptyLevelOrAreRefused) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t total;
        bool refused;
    } cases[] = {
        {"plain, only the end record",
         {0x56, 0x51, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
         0,
         false},
        {"a narrow dictionary stream",
         {'D',  'I',  'C',  'T',  0x00, 0x00, 0x00, 0x15, 0x00, 0x56, 0x51, 0x00, 0x03,
          0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
         7,
         false},
        // The total only scales the loading bar: -1 and other negative totals are good headers.
        {"a progress total of -1", {0x56, 0x51, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1, false},
        {"version 4", {0x56, 0x51, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, -1, true},
        {"another magic", {0x56, 0x52, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, -1, true},
        {"cut in the header", {0x56, 0x51, 0x00}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device->files->files["maps/test.lvc"] = std::string(c.bytes.begin(), c.bytes.end());
        level = new CLevel;
        EXPECT_EQ(level->BeginLoad("maps/test.lvc"), c.total);
        EXPECT_EQ(level->HasLoadFailed(), c.refused);
        // The name is the file's stem, whatever the header holds.
        EXPECT_EQ(level->GetLevelName(), "test");
        EXPECT_FALSE(level->LoadStep(false));
        EXPECT_EQ(level->HasLoadFailed(), c.refused);
        EXPECT_FALSE(level->IsLoading());
        EXPECT_TRUE(level->GetZoneManager()->GetZones().empty());
        delete level;
    }
    level = new CLevel;
    EXPECT_EQ(level->BeginLoad("maps/missing.lvc"), -1);
    EXPECT_TRUE(level->HasLoadFailed());
    EXPECT_EQ(level->GetLevelName(), "missing");
    EXPECT_FALSE(level->LoadStep(false));
}

TEST_F(CLevelLoaderTest, ANegativeProgressTotalLoadsEveryZone) {
    CLevelContainerWriter writer;
    const CObjectLibraryWriter::STemplate object = ObjectTemplate();
    const CComponentBase placed = Placement(302);
    writer.SetProgressTotal(-40);
    writer.BeginZone(kZone, Zone(12, 1)).AddObject(object, {&placed}).EndZone();
    writer.BeginZone(kZone, Zone(13, 1)).EndZone();
    EXPECT_EQ(Load(writer.Build()), -40);
    EXPECT_FALSE(level->HasLoadFailed());
    EXPECT_EQ(level->GetZoneManager()->GetZones().size(), 2u);
}

TEST_F(CLevelLoaderTest, ZonesOutsideTheSplitAreSkippedByTheirLengthAndLeaveNoTrace) {
    CLevelContainerWriter writer;
    const CObjectLibraryWriter::STemplate object = ObjectTemplate();
    const CComponentBase skipped = Placement(300);
    const CComponentBase kept = Placement(301);
    writer.BeginZone(kZone, Zone(10, 2))
        .AddObject(object, {&skipped})
        .Add(kWaypoint, Waypoint(40))
        .Add(kSpawnPoint, SpawnPoint(50, true))
        .EndZone();
    // After the skipped content no zone is current: the waypoint joins the manager's own list.
    writer.Add(kWaypoint, Waypoint(41));
    writer.BeginZone(kZone, Zone(11, 3)).AddObject(object, {&kept}).EndZone();
    const std::string bytes = writer.Build();
    EXPECT_EQ(Load(bytes, 1), writer.GetRecordCount());
    EXPECT_FALSE(level->HasLoadFailed());

    CZoneManager& zones = *level->GetZoneManager();
    ASSERT_EQ(zones.GetZones().size(), 1u);
    CZone* zone = zones.GetZones().front();
    EXPECT_EQ(zone->GetId(), 11);
    EXPECT_EQ(zone->GetCollisionZoneIndex(), 1);
    ASSERT_EQ(zones.GetWaypoints().size(), 1u);
    EXPECT_NE(zones.FindWaypoint(41), nullptr);
    EXPECT_EQ(zones.FindWaypoint(40), nullptr);
    EXPECT_EQ(zones.FindSpawnPoint(50), nullptr);
    EXPECT_EQ(level->GetRespawnSpawnPoint(), -1);
    zone->ApplyPendingObjects();
    // A type the loader does not know itself is a template of the object library.
    ASSERT_EQ(zone->GetObjects().size(), 1u);
    EXPECT_EQ(zone->GetObjects().front()->GetId(), 301);
    EXPECT_EQ(zone->GetObjects().front()->GetTemplateId(), kObjectTemplate);
}

// An occluder record builds an occluder of the zone being loaded from its scene file, placed by its record
// (scaled, turned, moved), and adds it to the level's list; one read outside any zone is never used.
TEST_F(CLevelLoaderTest, OccluderRecordsJoinTheListWithTheirZone) {
    device->files->files["wall.bdae"] = WriteWallSceneFile();
    CTemplateOccluder occluder;
    occluder.base.id = 70;
    occluder.base.position = {1, 0, 10};
    // Half a turn about y keeps the square in its plane but makes it face +z; the scale stretches x.
    occluder.base.rotation = {0, 180, 0};
    occluder.base.scale = {3, 1, 1};
    occluder.mesh.fileName = "wall.bdae";
    CLevelContainerWriter writer;
    writer.Add(CTemplateOccluder::kRecordType, occluder);
    writer.BeginZone(kZone, Zone(10, 1)).Add(CTemplateOccluder::kRecordType, occluder).EndZone();
    Load(writer.Build());
    EXPECT_FALSE(level->HasLoadFailed());
    occ::OccluderList& list = occ::OccluderList::Get();
    ASSERT_EQ(list.GetOccluders().size(), 2u);
    const vantor::core::aabbox3df& box = list.GetOccluders()[1]->GetBoundingBox();
    EXPECT_NEAR(box.MinEdge.X, -2.0f, 1e-4f);
    EXPECT_NEAR(box.MaxEdge.X, 4.0f, 1e-4f);
    EXPECT_NEAR(box.MaxEdge.Y, 1.0f, 1e-4f);
    EXPECT_NEAR(box.MinEdge.Z, 10.0f, 1e-4f);
    level->GetZoneManager()->GetZones().front()->AddActiveRef();
    // Facing away from the camera at the origin, the turned square hides nothing.
    list.Update(MakeTestFrustum());
    EXPECT_EQ(list.GetActiveCount(), 0);
    // Seen from behind it, the one of the zone hides what lies beyond it; the one without a zone stays unused.
    vantor::scene::SViewFrustum behind = MakeTestFrustum();
    behind.cameraPosition = {1, 0, 30};
    list.Update(behind);
    EXPECT_EQ(list.GetActiveCount(), 1);
    list.Clear();
}

TEST_F(CLevelLoaderTest, TheLevelMusicIsStreamedWithWavAppendedUnlessItHasIt) {
    EXPECT_EQ(CLevel::LevelMusicFileName("a"), "a.wav");
    EXPECT_EQ(CLevel::LevelMusicFileName("a.wav"), "a.wav");
    EXPECT_EQ(CLevel::LevelMusicFileName("a.wav.x"), "a.wav.x");
    EXPECT_EQ(CLevel::LevelMusicFileName("a.WAV"), "a.WAV.wav");
    EXPECT_EQ(CLevel::LevelMusicFileName(""), ".wav");
    EXPECT_EQ(CLevel::LevelMusicFileName("m_title.sqn"), "m_title.sqn");

    StreamRecorder sound;
    Load(CLevelContainerWriter().Add(kProperties, Properties("a")).Build());
    ASSERT_NE(level->GetLevelProperties(), nullptr);
    EXPECT_EQ(sound.streams, std::vector<std::string>{"a.wav"});
    // Reading the level again for another split applies the properties but leaves the music playing.
    delete level;
    Load(CLevelContainerWriter().Add(kProperties, Properties("b")).Build(), 1, true);
    ASSERT_NE(level->GetLevelProperties(), nullptr);
    EXPECT_EQ(sound.streams, std::vector<std::string>{"a.wav"});
}

TEST_F(CLevelLoaderTest, SpawnPointsChooseTheLevelStart) {
    // Two player starts: the one read last wins.
    Load(CLevelContainerWriter()
             .BeginZone(kZone, Zone(10, 1))
             .Add(kSpawnPoint, SpawnPoint(50, true))
             .Add(kSpawnPoint, SpawnPoint(51, true))
             .Add(kSpawnPoint, SpawnPoint(52, false, false))
             .EndZone()
             .Build());
    EXPECT_EQ(level->GetRespawnSpawnPoint(), 51);
    EXPECT_EQ(level->GetLevelStartSpawnPoint(), 51);
    // A disabled spawn point stays in its zone and is found by id.
    const CSpawnPointObject* disabled = level->FindSpawnPoint(52);
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->IsActive());
    delete level;

    // None: the first spawn point of the first zone set up becomes the start, flagged as the default.
    Load(CLevelContainerWriter()
             .BeginZone(kZone, Zone(10, 1))
             .Add(kSpawnPoint, SpawnPoint(60, false))
             .Add(kSpawnPoint, SpawnPoint(61, false))
             .EndZone()
             .BeginZone(kZone, Zone(11, 1))
             .Add(kSpawnPoint, SpawnPoint(62, false))
             .EndZone()
             .Build());
    EXPECT_EQ(level->GetRespawnSpawnPoint(), -1);
    for (int step = 0; !level->PostLoad(step); ++step) {
    }
    EXPECT_EQ(level->GetRespawnSpawnPoint(), 60);
    EXPECT_EQ(level->GetLevelStartSpawnPoint(), 60);
    EXPECT_TRUE(level->FindSpawnPoint(60)->IsDefaultStart());
    EXPECT_FALSE(level->FindSpawnPoint(61)->IsDefaultStart());
    EXPECT_FALSE(level->FindSpawnPoint(62)->IsDefaultStart());
}

TEST_F(CLevelLoaderTest, TheFirstDefaultSkyBoxIsTheDefault) {
    CTemplateSkyBox plain;
    plain.skyBox.fileName = "sky_a.bdae";
    CTemplateSkyBox preferred = plain;
    preferred.skyBox.fileName = "sky_b.bdae";
    preferred.defaultSkyBox = true;
    CTemplateSkyBox later = preferred;
    later.skyBox.fileName = "sky_c.bdae";
    Load(CLevelContainerWriter().Add(kSkyBox, plain).Add(kSkyBox, preferred).Add(kSkyBox, later).Build());
    ASSERT_EQ(level->GetSkyBoxes().size(), 3u);
    EXPECT_EQ(level->GetSkyBoxes()[1].fileName, "sky_b.bdae");
    EXPECT_EQ(level->GetDefaultSkyBox(), 1);
}

// While a level runs its camera looks and what the scene showed before it (the front end's scene with its lights) is
// hidden; once the level is gone that scene shows again through its camera. What was hidden already stays so.
TEST_F(CLevelLoaderTest, TheSceneShownBeforeALevelIsHiddenWhileItRuns) {
    CVeskSceneManager scene(nullptr, nullptr, nullptr);
    SetSceneManager(&scene);
    const vantor::Ptr<vantor::scene::ISceneNode> frontEnd(new vantor::scene::CEmptySceneNode(1));
    const vantor::Ptr<vantor::scene::ISceneNode> hiddenAlready(new vantor::scene::CEmptySceneNode(2));
    const vantor::Ptr<vantor::scene::CCameraSceneNode> frontCamera(
        new vantor::scene::CCameraSceneNode(3, {0, 0, 0}, {0, 0, 1}));
    hiddenAlready->setVisible(false);
    for (const auto& node : {frontEnd, hiddenAlready, vantor::Ptr<vantor::scene::ISceneNode>(frontCamera)}) {
        scene.getRootSceneNode()->addChild(node);
    }
    scene.setActiveCamera(frontCamera);

    Load(CLevelContainerWriter().Add(kProperties, Properties("a")).Build());
    EXPECT_FALSE(frontEnd->isVisible());
    EXPECT_FALSE(frontCamera->isVisible());
    ASSERT_NE(GetGlobalRootNode(), nullptr);
    EXPECT_TRUE(GetGlobalRootNode()->isVisible()) << "the level's own scene hangs there";
    EXPECT_EQ(scene.getActiveCamera().get(), level->GetLevelCamera().get());

    delete level;
    level = nullptr;
    EXPECT_TRUE(frontEnd->isVisible());
    EXPECT_TRUE(frontCamera->isVisible());
    EXPECT_FALSE(hiddenAlready->isVisible());
    EXPECT_EQ(scene.getActiveCamera().get(), frontCamera.get());
    SetSceneManager(nullptr);
}

// Damaged files fail the load (a log line, no crash); records that only lack their zone are dropped and the
// rest of the file loads.
TEST_F(CLevelLoaderTest, DamagedFilesFailTheLoadAndStrayRecordsAreDropped) {
    const CObjectLibraryWriter::STemplate object = ObjectTemplate();
    const CComponentBase placement = Placement(300);
    const auto zoneWith = [&](int32_t adjustment, std::optional<int32_t> replacement) {
        CLevelContainerWriter writer;
        writer.BeginZone(kZone, Zone(10, 1)).AddObject(object, {&placement}).EndZone(adjustment, replacement);
        writer.BeginZone(kZone, Zone(11, 1)).EndZone();
        return writer.Build();
    };
    const struct {
        const char* what;
        std::string bytes;
        bool fails;
        size_t zones;
    } cases[] = {
        {"a zone length too long", zoneWith(4, std::nullopt), true, 1},
        {"a zone length too short", zoneWith(-4, std::nullopt), true, 1},
        {"a negative zone length", zoneWith(0, -8), true, 0},
        {"a zone length past the end", zoneWith(0, 0x7FFFFFF0), true, 0},
        {"no end record", CLevelContainerWriter().BeginZone(kZone, Zone(10, 1)).EndZone().Build(false), true, 1},
        {"two properties records",
         CLevelContainerWriter()
             .Add(kProperties, Properties("a"))
             .Add(kProperties, Properties("b"))
             .BeginZone(kZone, Zone(10, 1))
             .EndZone()
             .Build(),
         false, 1},
        {"a spawn point before any zone",
         CLevelContainerWriter().Add(kSpawnPoint, SpawnPoint(50, true)).BeginZone(kZone, Zone(10, 1)).EndZone().Build(),
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.bytes);
        EXPECT_EQ(level->HasLoadFailed(), c.fails);
        EXPECT_FALSE(level->IsLoading());
        EXPECT_EQ(level->GetZoneManager()->GetZones().size(), c.zones);
        delete level;
        level = nullptr;
    }
    // The second properties record is read and dropped: the first one stays.
    Load(cases[5].bytes);
    ASSERT_NE(level->GetLevelProperties(), nullptr);
    EXPECT_EQ(std::string(level->GetLevelProperties()->musicStream.c_str()), "a");
    delete level;
    // The stray spawn point neither joins a zone nor claims the level's start.
    Load(cases[6].bytes);
    EXPECT_EQ(level->FindSpawnPoint(50), nullptr);
    EXPECT_EQ(level->GetRespawnSpawnPoint(), -1);
    EXPECT_FALSE(CLevel::IsStartSpawnChosen());
}

TEST_F(CLevelLoaderTest, AFileCutAtAnyByteFailsWithoutReadingPastIt) {
    CComponentLevelProperties properties = Properties("music");
    properties.levelScript = "x = 1";
    const CObjectLibraryWriter::STemplate object = ObjectTemplate();
    const CComponentBase placement = Placement(300);
    for (const bool dictionary : {false, true}) {
        const std::string whole = CLevelContainerWriter(dictionary)
                                      .Add(kProperties, properties)
                                      .BeginZone(kZone, Zone(10, 1))
                                      .AddObject(object, {&placement})
                                      .Add(kSpawnPoint, SpawnPoint(50, true))
                                      .Add(kWaypoint, Waypoint(40))
                                      .EndZone()
                                      .Build();
        Load(whole);
        ASSERT_FALSE(level->HasLoadFailed());
        delete level;
        // A plain file cut anywhere lacks (part of) its end record; a dictionary file its table.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            Load(whole.substr(0, cut));
            EXPECT_TRUE(level->HasLoadFailed());
            delete level;
        }
        level = nullptr;
    }
}

} // namespace

// --- Waypoints and patrol points --------------------------------------------------------------------

namespace {

constexpr int32_t kWaypointAlt = 2025;
constexpr int32_t kPatrolPoint = 2597;

CComponentWaypoint PathWaypoint(int32_t id, float x, int32_t next) {
    CComponentWaypoint waypoint = Waypoint(id);
    waypoint.flag1 = true;
    waypoint.x = x;
    waypoint.value1 = next;
    return waypoint;
}

CComponentPatrolPoint Patrol(int32_t id, std::vector<int32_t> links) {
    CComponentPatrolPoint point;
    point.id = id;
    point.x = static_cast<float>(id);
    for (const int32_t link : links) {
        point.links.push_back(CContainerLink{link});
    }
    return point;
}

TEST_F(CLevelLoaderTest, WaypointsAreFiledPerZoneAndFollowTheirNextAcrossZones) {
    CComponentWaypoint first = PathWaypoint(1, 0.0f, 2);
    first.flag2 = true; // kind 1
    first.flag4 = true; // kind 3
    first.flag5 = true; // kind 4: a path point
    first.script = "function Obj1_OnSpawnStart(id) spawned = id end";
    CComponentWaypoint same = PathWaypoint(3, 7.0f, -1);
    same.value2 = 2.5f;
    same.flag7 = true;
    CComponentWaypoint sameAlt = same;
    sameAlt.objectId = 4;
    CLevelContainerWriter writer;
    writer.BeginZone(kZone, Zone(10, 1))
        .Add(kWaypoint, first)
        .Add(kWaypoint, same)
        .Add(kWaypointAlt, sameAlt)
        .Add(kWaypoint, PathWaypoint(5, 20.0f, 5))  // names itself: a loop
        .Add(kWaypoint, PathWaypoint(6, 30.0f, 99)) // names nothing
        .EndZone();
    writer.BeginZone(kZone, Zone(11, 1)).Add(kWaypointAlt, PathWaypoint(2, 10.0f, -1)).EndZone();
    Load(writer.Build());
    ASSERT_FALSE(level->HasLoadFailed());
    CZoneManager& zones = *level->GetZoneManager();
    zones.OnLevelLoaded();
    CZone& zone = *zones.GetZones()[0];

    CWayPointObject* one = zones.FindWaypoint(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetNext(), zones.FindWaypoint(2));
    EXPECT_EQ(one->GetNextPoint(), zones.FindWaypoint(2));
    EXPECT_EQ(zones.FindWaypoint(2)->GetNext(), nullptr);
    EXPECT_EQ(zones.FindWaypoint(5)->GetNext(), zones.FindWaypoint(5));
    EXPECT_EQ(zones.FindWaypoint(6)->GetNext(), nullptr);
    EXPECT_EQ(one->GetFlags(), CWayPointObject::ENABLED | CWayPointObject::SET_UP);
    EXPECT_TRUE(one->IsPathPoint());
    // Kind flags 1, 3 and 4: the waypoint list and three more.
    EXPECT_EQ(zone.GetWaypoints().size(), 5u);
    ASSERT_EQ(zone.GetFirstExtraList().size(), 1u);
    EXPECT_EQ(zone.GetFirstExtraList()[0].waypoint, one);
    ASSERT_EQ(zone.GetSecondExtraList().size(), 1u);
    ASSERT_EQ(zone.GetPathPoints().size(), 1u);
    EXPECT_EQ(zone.GetPathPoints()[0].waypoint, one);

    // Records 109 and 2025 of the same bytes give equal waypoints.
    const CWayPointObject* a = zones.FindWaypoint(3);
    const CWayPointObject* b = zones.FindWaypoint(4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetPosition(), b->GetPosition());
    EXPECT_EQ(a->GetFlags(), b->GetFlags());
    EXPECT_EQ(a->GetNextId(), b->GetNextId());
    EXPECT_FALSE(b->IsPathPoint());

    // The scripts switch a waypoint off and on again; the nearest search follows.
    EXPECT_EQ(zone.FindNearestWaypoint({0.5f, 0, 0}, nullptr, nullptr), one);
    const std::string off = "DisableWaypoint(1) DisableWaypoint(77)";
    CScriptManager* scripts = CScriptManager::GetInstance();
    ASSERT_EQ(scripts->LoadChunk(off.data(), off.size(), "test", true), 0);
    EXPECT_FALSE(one->IsEnabled());
    EXPECT_EQ(zone.FindNearestWaypoint({0.5f, 0, 0}, nullptr, nullptr), a);
    const std::string on = "EnableWaypoint(1)";
    ASSERT_EQ(scripts->LoadChunk(on.data(), on.size(), "test", true), 0);
    EXPECT_EQ(zone.FindNearestWaypoint({0.5f, 0, 0}, nullptr, nullptr), one);

    // The spawn hook runs with the spawned object's id; a waypoint without one runs nothing.
    StartWaypointScript(*one, 1234);
    StartWaypointScript(*zones.FindWaypoint(2), 99);
    lua_State* state = scripts->GetState();
    lua_getglobal(state, "spawned");
    EXPECT_EQ(lua_tonumber(state, -1), 1234);
    lua_pop(state, 1);
}

TEST_F(CLevelLoaderTest, PatrolPointsLinkToTheirZonesPointsAtRandom) {
    CLevelContainerWriter writer;
    writer.BeginZone(kZone, Zone(10, 1))
        .Add(kPatrolPoint, Patrol(3, {1, 2, 9}))
        .Add(kPatrolPoint, Patrol(1, {}))
        .Add(kPatrolPoint, Patrol(2, {1}))
        .Add(kPatrolPoint, Patrol(4, {20}))
        .EndZone();
    writer.BeginZone(kZone, Zone(11, 1)).Add(kPatrolPoint, Patrol(20, {})).EndZone();
    Load(writer.Build());
    ASSERT_FALSE(level->HasLoadFailed());
    level->GetZoneManager()->OnLevelLoaded();
    CZone& zone = *level->GetZoneManager()->GetZones()[0];
    // Sorted by id once the zone has loaded.
    ASSERT_EQ(zone.GetPatrolPoints().size(), 4u);
    EXPECT_EQ(zone.GetPatrolPoints()[0].GetId(), 1);
    CPatrolPointObject* one = zone.FindPatrolPoint(1);
    CPatrolPointObject* two = zone.FindPatrolPoint(2);
    CPatrolPointObject* three = zone.FindPatrolPoint(3);
    EXPECT_EQ(one->GetNextPoint(), nullptr);                     // no links
    EXPECT_EQ(zone.FindPatrolPoint(4)->GetNextPoint(), nullptr); // its link lives in another zone
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(two->GetNextPoint(), one); // one link: always it
    }
    // Three links drawn from the shared generator: the seeded draws decide, a missing id gives null.
    EXPECT_EQ(three->GetLink(2), nullptr);
    SetRandomSeed(1234);
    std::vector<const IWayPointObject*> draws;
    for (int i = 0; i < 12; ++i) {
        draws.push_back(three->GetNextPoint());
    }
    SetRandomSeed(1234);
    for (int i = 0; i < 12; ++i) {
        const int index = RandomInt(3);
        const IWayPointObject* link = index == 0 ? one : index == 1 ? two : nullptr;
        EXPECT_EQ(draws[static_cast<size_t>(i)], link) << i;
    }
}

// The sample map: two mode-0 spawn points (team 0, enabled) across the courtyard, facing each other, and none of
// the sample level's characters.
TEST_F(CLevelLoaderTest, TheSampleMapHoldsTwoFacingSpawnPointsForEveryoneAndNoCharacters) {
    RegisterObjectComponents();
    CObjectLibraryWriter library;
    tools::AddSampleLevelTemplates(library);
    device->files->files["gol.bin"] = library.Build();
    Load(tools::WriteSampleMap());
    ASSERT_FALSE(level->HasLoadFailed());
    const CSpawnPointObject* first = level->FindSpawnPoint(tools::kSampleMapFirstSpawnId);
    const CSpawnPointObject* second = level->FindSpawnPoint(tools::kSampleMapFirstSpawnId + 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (const CSpawnPointObject* point : {first, second}) {
        EXPECT_EQ(point->GetTeam(), 0);
        EXPECT_TRUE(point->IsActive());
        EXPECT_FLOAT_EQ(point->GetPosition().Z, tools::kSampleFloorZ);
    }
    EXPECT_FLOAT_EQ(first->GetPosition().getDistanceFrom(second->GetPosition()), tools::kSampleMapSpawnSpacing);
    EXPECT_FLOAT_EQ(first->GetPosition().X, second->GetPosition().X) << "one line along the view";
    EXPECT_LT(first->GetPosition().Y, second->GetPosition().Y);
    EXPECT_FLOAT_EQ(first->GetRotation().Z, 0.0f) << "the first looks along +y at the second";
    EXPECT_FLOAT_EQ(second->GetRotation().Z, 180.0f);
    EXPECT_EQ(level->FindObject(tools::kSampleDummyId), nullptr);
    EXPECT_EQ(level->FindObject(tools::kSampleSoldierId), nullptr);
    EXPECT_EQ(level->FindObject(tools::kSampleTriggerId), nullptr);
    EXPECT_EQ(level->GetZoneManager()->GetPortals().size(), 1u) << "the hall's doorway";
}

TEST_F(CLevelLoaderTest, TheSampleLevelsTriggersAheadOfAndBehindThePlayerStartRunTheirOnEnter) {
    RegisterObjectComponents();
    CObjectLibraryWriter library;
    tools::AddSampleLevelTemplates(library);
    device->files->files["gol.bin"] = library.Build();
    Load(tools::WriteSampleLevel());
    ASSERT_FALSE(level->HasLoadFailed());
    level->GetZoneManager()->OnLevelLoaded();
    CGameObject* object = level->FindObject(tools::kSampleTriggerId);
    ASSERT_NE(object, nullptr);
    auto* trigger = static_cast<CTriggerComponent*>(object->GetComponent(CTriggerComponent::kTypeId));
    ASSERT_NE(trigger, nullptr);
    object->Init(object->GetZone());
    ASSERT_NE(trigger->GetVolume(), nullptr);
    EXPECT_GE(trigger->GetHookKey(CTriggerComponent::HOOK_ON_ENTER), 0);
    // The player's walk from the start toward the dummy enters the trigger; standing at the start is outside it.
    CGameObject walker(15);
    walker.SetPosition({tools::kSampleStartX, 0.0f, tools::kSampleFloorZ});
    walker.PreUpdate();
    EXPECT_EQ(trigger->Classify(&walker), -1);
    walker.SetPosition({tools::kSampleStartX, tools::kSampleTriggerAhead, tools::kSampleFloorZ});
    EXPECT_EQ(trigger->Classify(&walker), CTriggerComponent::HOOK_ON_ENTER);
    EXPECT_TRUE(trigger->CheckObject(&walker));

    // The hazard stands as far behind the start: the start is outside it, a step back inside.
    CGameObject* hazardObject = level->FindObject(tools::kSampleHazardId);
    ASSERT_NE(hazardObject, nullptr);
    auto* hazard = static_cast<CTriggerComponent*>(hazardObject->GetComponent(CTriggerComponent::kTypeId));
    ASSERT_NE(hazard, nullptr);
    hazardObject->Init(hazardObject->GetZone());
    EXPECT_GE(hazard->GetHookKey(CTriggerComponent::HOOK_ON_ENTER), 0);
    CGameObject stepper(15);
    stepper.SetPosition({tools::kSampleStartX, 0.0f, tools::kSampleFloorZ});
    stepper.PreUpdate();
    EXPECT_EQ(hazard->Classify(&stepper), -1);
    stepper.SetPosition({tools::kSampleStartX, -tools::kSampleTriggerAhead, tools::kSampleFloorZ});
    EXPECT_EQ(hazard->Classify(&stepper), CTriggerComponent::HOOK_ON_ENTER);
}

// A cinematic placed in a level with its own track record moves another object of the level and ends.
TEST_F(CLevelLoaderTest, ACinematicOfTheLevelPlaysItsOwnTracksOnItsObjects) {
    RegisterObjectComponents();
    constexpr int32_t kCinematicTemplate = 5001;
    CObjectLibraryWriter library;
    library.AddTemplate(kObjectTemplate) = ObjectTemplate();
    CObjectLibraryWriter::STemplate& cinematicTemplate = library.AddTemplate(kCinematicTemplate);
    cinematicTemplate.Add(CComponentBase{}, false).Add(CComponentCinematic{}, false);
    device->files->files["gol.bin"] = library.Build();

    CComponentCinematic tracks;
    tracks.duration = 1000;
    tracks.speed = 1.0f;
    tracks.noCutscene = true;
    tracks.objects.resize(1);
    tracks.objects[0].objectId = 301;
    tracks.objects[0].positionTracks.resize(1);
    CContainerTrackPosEvent key;
    key.x = 8.0f;
    key.time = 1000;
    tracks.objects[0].positionTracks[0].events.push_back(key);
    const CComponentBase cinematicPlacement = Placement(300);
    const CComponentBase actorPlacement = Placement(301);
    CLevelContainerWriter writer;
    writer.BeginZone(kZone, Zone(11, 1))
        .AddObject(ObjectTemplate(), {&actorPlacement})
        .AddObject(cinematicTemplate, {&cinematicPlacement, &tracks})
        .EndZone();
    Load(writer.Build());
    ASSERT_FALSE(level->HasLoadFailed());
    CZone* zone = level->GetZoneManager()->GetZones().front();
    zone->ApplyPendingObjects();
    CGameObject* owner = level->FindObject(300);
    CGameObject* actor = level->FindObject(301);
    ASSERT_TRUE(owner != nullptr && actor != nullptr);
    auto* cinematic = static_cast<CCinematicComponent*>(owner->GetComponent(CCinematicComponent::kTypeId));
    ASSERT_NE(cinematic, nullptr);
    ASSERT_NE(cinematic->GetCinematicData(), nullptr);
    EXPECT_TRUE(cinematic->OwnsData()) << "the level's record, not the template's";
    cinematic->Init();
    ASSERT_EQ(cinematic->GetObjects().size(), 1u);
    const float startX = actor->GetPosition().X;
    cinematic->SetPlaying(true, true);
    cinematic->Update(500);
    EXPECT_FLOAT_EQ(actor->GetPosition().X, startX + 4.0f);
    cinematic->Update(500);
    EXPECT_EQ(cinematic->GetTime(), -1);
    EXPECT_FALSE(cinematic->IsPlaying());
}

} // namespace

#pragma once

// A small level for crawling and flying agents, written as level files are and loaded as the game loads one: the
// hall (zone 10) and, beyond a doorway in the plane x = 20 (y 0 to 10), the side room (zone 11), each with the
// navigation points a test gives; and one static world object whose collision mesh holds
//   - the floor, z = 0 (x and y from -60 to 60);
//   - a wall, y = 8, facing -y (x 0 to 20, z 0 to 6), and a ceiling, z = 6, facing down (x 0 to 20, y 0 to 8):
//     the hall's corner for crawling from the floor up the wall onto the ceiling;
//   - a comb of steps one unit high and one wide, every two units from x = -60 to -22, to fly over.
// The agents are objects of templates the test adds to the object library; the hall may hold waypoints.
#include "AI/RegisterAIComponents.h"
#include "Anim/RegisterAnimationComponents.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CTemplateZone.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinPlane.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/RegisterPlayerComponents.h"

#include "bkf/DebugOutput.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tests {

class CrawlLevelTest : public ::testing::Test {
protected:
    static constexpr int32_t kHallZone = 10;
    static constexpr int32_t kSideZone = 11;
    static constexpr int32_t kDoorway = 7;
    static constexpr int32_t kWorldTemplate = 900;
    static constexpr int32_t kWorldId = 1;
    static constexpr float kWallY = 8.0f;
    static constexpr float kCeilingZ = 6.0f;
    static constexpr int32_t kWaypointRecord = 109;

    // An object of a library template (added before Load) placed in the hall.
    struct SPlacement {
        int32_t templateId;
        int32_t id;
        vantor::core::vector3df position;
        // Records of the template's types that replace its own for this object.
        std::vector<const IComponentData*> overrides;
    };

    void SetUp() override {
        SetEngineDevice(device);
        physics.CreateWorld();
        physics.SetGravity({0.0f, 0.0f, -9.8f});
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterObjectComponents();
        RegisterAnimationComponents();
        RegisterAIComponents();
        RegisterPlayerComponents();
        CComponentCollision collision;
        collision.isStatic = true;
        collision.modelFile = "props/crawl.bdae";
        library.AddTemplate(kWorldTemplate).Add(CComponentBase{}, false).Add(collision, true);
        device->files->files["props/crawl.col"] = WriteCollisionMesh(Geometry());
    }
    void TearDown() override {
        delete GetLevel();
        level = nullptr;
        physics.DestroyWorld();
        ClearComponentRegistrations();
        SetEngineDevice(nullptr);
        ResetGameThreadState();
    }

    // Writes the level with the points and the objects placed in the hall, loads it, makes both zones run and
    // runs one frame of no time, in which the zones load their objects' scene nodes (so the world's collision
    // mesh is in the physics world). The load's log.
    std::string Load(const std::vector<CNavPoints::SNavPoint>& hallPoints,
                     const std::vector<CNavPoints::SNavPoint>& sidePoints = {},
                     const std::vector<SPlacement>& placements = {}) {
        device->files->files["gol.bin"] = library.Build();
        device->files->files["maps/crawl.lvc"] = LevelFile(hallPoints, sidePoints, placements);
        level = new CLevel;
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        level->BeginLoad("maps/crawl.lvc");
        while (level->LoadStep(false)) {
        }
        if (!level->HasLoadFailed()) {
            for (int step = 0; !level->PostLoad(step); ++step) {
            }
        }
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        EXPECT_FALSE(level->HasLoadFailed()) << log;
        for (const int32_t id : {kHallZone, kSideZone}) {
            if (CZone* zone = Zone(id)) {
                zone->AddActiveRef();
            }
        }
        level->Update(0);
        return log;
    }
    CZone* Zone(int32_t id) const { return level->GetZoneManager()->FindZone(id); }
    CGameObject* Object(int32_t id) const { return level->FindObject(id); }
    // Frames of the level of that length.
    void Frames(int count, int elapsedMs) {
        for (int i = 0; i < count; ++i) {
            level->Update(elapsedMs);
        }
    }

    // The two triangles of a quad, in both windings so that rays from either side meet it.
    static void AddQuad(SColTriGroup& group, const vantor::core::vector3df& a, const vantor::core::vector3df& b,
                        const vantor::core::vector3df& c, const vantor::core::vector3df& d) {
        group.triangles.insert(group.triangles.end(), {{a, b, c}, {a, c, d}, {c, b, a}, {d, c, a}});
    }
    static std::vector<SColTriGroup> Geometry() {
        using vantor::core::vector3df;
        SColTriGroup group;
        group.name = "world";
        AddQuad(group, {-60, -60, 0}, {60, -60, 0}, {60, 60, 0}, {-60, 60, 0});
        AddQuad(group, {0, kWallY, 0}, {20, kWallY, 0}, {20, kWallY, kCeilingZ}, {0, kWallY, kCeilingZ});
        AddQuad(group, {0, 0, kCeilingZ}, {20, 0, kCeilingZ}, {20, kWallY, kCeilingZ}, {0, kWallY, kCeilingZ});
        for (float x = -60.0f; x < -20.0f; x += 2.0f) {
            AddQuad(group, {x, -60, 1}, {x + 1, -60, 1}, {x + 1, 60, 1}, {x, 60, 1});
            AddQuad(group, {x, -60, 0}, {x, 60, 0}, {x, 60, 1}, {x, -60, 1});
            AddQuad(group, {x + 1, -60, 0}, {x + 1, 60, 0}, {x + 1, 60, 1}, {x + 1, -60, 1});
        }
        group.surfaceTypes.assign(group.triangles.size(), 3);
        return {group};
    }

    std::string LevelFile(const std::vector<CNavPoints::SNavPoint>& hallPoints,
                          const std::vector<CNavPoints::SNavPoint>& sidePoints,
                          const std::vector<SPlacement>& placements) const {
        CLevelContainerWriter writer;
        writer.AddBody(60, [](CDataStream& stream) {
            CComponentBase base;
            base.id = kDoorway;
            base.position = {20, 5, 1};
            // Upright in the plane x = 20: y from 0 to 10, z from -1 to 3.
            base.rotation = {0, 90, 0};
            base.Write(stream);
            CComponentZonesLink zones;
            zones.firstZoneId = kHallZone;
            zones.secondZoneId = kSideZone;
            zones.flag = true;
            zones.Write(stream);
            CComponentBuiltinPlane plane;
            plane.sizeX = 4;
            plane.sizeY = 10;
            plane.Write(stream);
        });
        CTemplateZone hall;
        hall.base.id = kHallZone;
        hall.levelSplit.splitMask = 1;
        CTemplateZone side = hall;
        side.base.id = kSideZone;
        writer.BeginZone(CTemplateZone::kRecordType, hall);
        for (const CNavPoints::SNavPoint& point : hallPoints) {
            writer.AddNavPoint(point);
        }
        for (const CComponentWaypoint& waypoint : hallWaypoints) {
            writer.Add(kWaypointRecord, waypoint);
        }
        CComponentBase world;
        world.id = kWorldId;
        writer.AddObject(*library.FindTemplate(kWorldTemplate), {&world});
        std::vector<CComponentBase> bases(placements.size());
        for (size_t i = 0; i < placements.size(); ++i) {
            bases[i].id = placements[i].id;
            bases[i].position = placements[i].position;
            std::vector<const IComponentData*> overrides = placements[i].overrides;
            overrides.push_back(&bases[i]);
            writer.AddObject(*library.FindTemplate(placements[i].templateId), overrides);
        }
        writer.EndZone();
        writer.BeginZone(CTemplateZone::kRecordType, side);
        for (const CNavPoints::SNavPoint& point : sidePoints) {
            writer.AddNavPoint(point);
        }
        writer.EndZone();
        return writer.Build();
    }

    // Waypoints of the hall, written before its objects.
    std::vector<CComponentWaypoint> hallWaypoints;

    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    CPhysicsWorld physics;
    CObjectLibraryWriter library;
    CLevel* level = nullptr;
};

} // namespace tests

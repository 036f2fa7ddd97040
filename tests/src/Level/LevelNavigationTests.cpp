// Navigation data in level files: mesh records (59 and 1001) and navigation points (2595) load into their
// zones, a damaged mesh or space record fails the load with its reason, and once the level has set up, paths are planned, followed and walked across the zones' meshes through passable
// portals.
#include "Level/CLevel.h"

#include "GameThread/GameThreadState.h"
#include "Level/CTemplateZone.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/CZonePortal.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/CNavPoints.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include "bkf/DebugOutput.h"
#include "tests/src/Level/LevelFileFixture.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

constexpr int32_t kNavZoneRecord = 62;
constexpr int32_t kNavSpaceRecord = 113;
constexpr int32_t kWestZone = 10;
constexpr int32_t kEastZone = 11;
constexpr int32_t kDoorway = 7;

CTemplateZone NavZone(int32_t id) {
    CTemplateZone zone;
    zone.base.id = id;
    zone.levelSplit.splitMask = 1;
    return zone;
}

std::vector<vector3df> NavSquare(float x, float y) {
    return {{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}};
}

// Two rows of squares, west (x 0 to 20) and east (x 20 to 40), the doorway on their shared side between y 0 and
// 10; each zone's mesh has the doorway's edge as a portal link.
SNavMeshRecord NavZoneMesh(int32_t id, float x) {
    NavMeshBuilder builder;
    builder.SetId(id);
    builder.AddPolygon(NavSquare(x, 0));
    builder.AddPolygon(NavSquare(x + 10, 0));
    builder.AddPolygon(NavSquare(x, 10));
    builder.AddPolygon(NavSquare(x + 10, 10));
    builder.AddPortalEdge({20, 0, 0}, {20, 10, 0}, kDoorway);
    return builder.Build().record;
}

// The doorway between the zones: open or closed at start, with or without the navigation flag.
void AddDoorway(CLevelContainerWriter& writer, bool open, bool forNavigation) {
    tests::AddTestPortal(writer, {kDoorway, {20, 5, 2}, {0, 0, 90}, 10, 4, kWestZone, kEastZone, open, forNavigation});
}

// The two zones, their meshes (one of each record type) and the doorway; the west zone has a chain of four
// navigation points.
std::string TwoZoneLevel(bool open = true, bool forNavigation = true) {
    CLevelContainerWriter writer;
    AddDoorway(writer, open, forNavigation);
    writer.BeginZone(kNavZoneRecord, NavZone(kWestZone)).AddNavMesh(NavZoneMesh(100, 0));
    for (int32_t i = 0; i < 4; ++i) {
        writer.AddNavPoint({200 + i, {2.0f + 4.0f * static_cast<float>(i), 15, 0}, i == 0, i < 3 ? 201 + i : -1});
    }
    writer.EndZone();
    writer.BeginZone(kNavZoneRecord, NavZone(kEastZone))
        .AddNavMesh(NavZoneMesh(101, 20), CLevelContainerWriter::kNavMeshRecordAlt)
        .EndZone();
    return writer.Build();
}

class LevelNavigationTest : public tests::LevelFileTest {
protected:
    CNavMesh* MeshOf(int32_t zoneId) const {
        CZone* zone = level->GetZoneManager()->FindZone(zoneId);
        return zone != nullptr ? zone->GetNavMesh() : nullptr;
    }
};

TEST_F(LevelNavigationTest, MeshesAndPointsLoadIntoTheirZonesAndJoinAtTheDoorway) {
    const std::string log = Load(TwoZoneLevel());
    ASSERT_FALSE(level->HasLoadFailed()) << log;
    CNavMesh* west = MeshOf(kWestZone);
    CNavMesh* east = MeshOf(kEastZone);
    ASSERT_NE(west, nullptr);
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(west->GetId(), 100);
    EXPECT_EQ(east->GetId(), 101);
    EXPECT_EQ(west->GetZone(), level->GetZoneManager()->FindZone(kWestZone));
    EXPECT_EQ(west->GetCellCount(), 8);
    // The points were finalised and their chain of four became a link of the west mesh.
    const CNavPoints* points = level->GetZoneManager()->FindZone(kWestZone)->GetNavPoints();
    ASSERT_NE(points, nullptr);
    CNavPoints::SNavPoint point;
    ASSERT_TRUE(points->FindPoint(202, point));
    EXPECT_EQ(point.position, vector3df(10, 15, 0));
    EXPECT_EQ(level->GetZoneManager()->FindZone(kEastZone)->GetNavPoints(), nullptr);
    ASSERT_EQ(west->GetCellLinks().size(), 1u);
    EXPECT_EQ(west->GetCellLinks()[0].link.toPoint, vector3df(14, 15, 0));
    // Each doorway link names the other's.
    ASSERT_EQ(west->GetPortalLinkCount(), 1);
    ASSERT_EQ(east->GetPortalLinkCount(), 1);
    EXPECT_EQ(west->GetPortalLink(0).portal, level->GetZoneManager()->FindPortal(kDoorway));
    EXPECT_EQ(west->GetPortalLink(0).otherMesh, east);
    EXPECT_EQ(west->GetPortalLink(0).otherIndex, 0);
    EXPECT_EQ(east->GetPortalLink(0).otherMesh, west);
}

TEST_F(LevelNavigationTest, APathCrossesIntoTheNextZoneAtThePortalEdge) {
    Load(TwoZoneLevel());
    ASSERT_FALSE(level->HasLoadFailed());
    CNavMesh* west = MeshOf(kWestZone);
    CNavMesh* east = MeshOf(kEastZone);
    ASSERT_NE(west, nullptr);
    CNavMeshQuery query;
    const vector3df goal(36, 3, 0);
    ASSERT_TRUE(query.PlanPath(west, {1, 8, 0}, east, goal, false));
    std::vector<CNavMeshQuery::SPathStep> steps;
    for (int32_t at = query.GetPath().GetHead(); at >= 0; at = query.GetPath().GetNext(at)) {
        steps.push_back(query.GetPath().Get(at));
    }
    ASSERT_GE(steps.size(), 3u);
    // West steps lead to the cell with the doorway's edge, east steps start in the cell behind it.
    size_t firstEast = 0;
    while (firstEast < steps.size() && steps[firstEast].mesh == west) {
        ++firstEast;
    }
    ASSERT_GT(firstEast, 0u);
    ASSERT_LT(firstEast, steps.size() - 1);
    const CNavMeshQuery::SPathStep& lastWest = steps[firstEast - 1];
    const CNavMesh::PortalLink& exit = west->GetPortalLink(0);
    EXPECT_EQ(west->GetNeighbour(lastWest.cell, lastWest.edge), exit.cell);
    EXPECT_EQ(steps[firstEast].cell, east->GetPortalLink(0).cell);
    for (size_t i = firstEast; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].mesh, east);
    }
    EXPECT_EQ(steps.back().kind, CNavMeshQuery::kStepEnd);
    EXPECT_EQ(steps.back().point, goal);
    // The zone search went through the doorway: the east node came in by the west mesh's link.
    const int32_t goalNode = query.SearchPortals(west, steps.front().cell, {1, 8, 0}, east, steps.back().cell, goal);
    ASSERT_GE(goalNode, 0);
    const CNavMeshQuery::PortalPathSrchNode& node = query.GetPortalNodes().GetValue(static_cast<uint32_t>(goalNode));
    EXPECT_EQ(node.mesh, east);
    EXPECT_EQ(node.exitLink, 0);
    EXPECT_EQ(node.entryLink, 0);
    EXPECT_EQ(node.point, east->GetPortalLink(0).point);
}

// The doorway fills the lower half of the zones' shared side: from the upper west row to the upper east row the
// line turns at the doorway's top, and straight walks and slides pass through it into the east mesh.
TEST_F(LevelNavigationTest, CornersAndWalksCrossIntoTheNextZoneThroughTheDoorway) {
    Load(TwoZoneLevel());
    ASSERT_FALSE(level->HasLoadFailed());
    CNavMesh* west = MeshOf(kWestZone);
    CNavMesh* east = MeshOf(kEastZone);
    ASSERT_NE(west, nullptr);
    ASSERT_NE(east, nullptr);
    const vector3df start(5, 18, 0);
    const vector3df goal(35, 18, 0);
    CNavMeshQuery query;
    ASSERT_TRUE(query.PlanPath(west, start, east, goal, false));
    std::vector<vector3df> corners;
    const float length = query.GetPathLength(start, &corners);
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_NEAR(corners[1].X, 20.0f, 1e-3f);
    EXPECT_NEAR(corners[1].Y, 10.0f, 1e-3f);
    EXPECT_NEAR(corners[2].getDistanceFrom(goal), 0.0f, 1e-3f);
    EXPECT_NEAR(length, start.getDistanceFrom(corners[1]) + corners[1].getDistanceFrom(goal), 1e-3f);
    int32_t step = query.GetCurrentStep();
    vector3df corner;
    CNavMesh* cornerMesh = nullptr;
    ASSERT_TRUE(query.GetNextCorner(start, step, corner, cornerMesh));
    EXPECT_NEAR(corner.getDistanceFrom({20, 10, 0}), 0.0f, 1e-3f);
    EXPECT_EQ(cornerMesh, west);

    // A straight walk goes on over the east mesh, in the cell behind the doorway; a wall beside it stops one.
    CNavMesh* mesh = west;
    vector3df position(15, 5, 0);
    EXPECT_TRUE(CNavMeshQuery::MoveAlongMesh(mesh, position, {23, 6, 0}));
    EXPECT_EQ(mesh, east);
    EXPECT_NEAR(position.getDistanceFrom({23, 6, 0}), 0.0f, 1e-3f);
    vector3df under;
    EXPECT_EQ(east->FindCellUnder(position, under), east->GetPortalLink(0).cell);
    mesh = west;
    position = vector3df(15, 15, 0);
    EXPECT_FALSE(CNavMeshQuery::MoveAlongMesh(mesh, position, {25, 15, 0}));
    EXPECT_EQ(mesh, west);
    EXPECT_NEAR(position.X, 20.0f, 1e-3f);
    EXPECT_TRUE(CNavMeshQuery::IsStraightWalkable(west, {15, 5, 0}, {35, 8, 0}));
    EXPECT_FALSE(CNavMeshQuery::IsStraightWalkable(west, {15, 15, 0}, {35, 15, 0}));
    // A slide into the doorway is let through to its target.
    bool firstMove = false;
    position = vector3df(15, 5, 0);
    query.SlideAlongMesh(west, position, {23, 6, 0}, firstMove);
    EXPECT_EQ(position, vector3df(23, 6, 0));
}

TEST_F(LevelNavigationTest, OnlyAPassablePortalIsCrossed) {
    const vector3df start(1, 8, 0);
    const vector3df goal(36, 3, 0);
    struct Case {
        const char* what;
        bool open;
        bool forNavigation;
        // Whether a door holds its doorway unlocked (the portal's second flag)
        bool unlocked;
        bool crossed;
    };
    const Case cases[] = {
        {"open, for navigation", true, true, false, true},
        {"closed", false, true, false, false},
        {"closed but unlocked", false, true, true, true},
        {"open, not for navigation", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(TwoZoneLevel(c.open, c.forNavigation));
        ASSERT_FALSE(level->HasLoadFailed());
        level->GetZoneManager()->FindPortal(kDoorway)->SetSecondFlag(c.unlocked);
        CNavMeshQuery query;
        EXPECT_EQ(query.IsPathPossible(MeshOf(kWestZone), start, MeshOf(kEastZone), goal), c.crossed);
        EXPECT_EQ(query.PlanPath(MeshOf(kWestZone), start, MeshOf(kEastZone), goal, false), c.crossed);
        EXPECT_EQ(query.GetPath().IsEmpty(), !c.crossed);
        delete level;
        level = nullptr;
    }
}

TEST_F(LevelNavigationTest, DamagedOrUnreadableNavigationRecordsFailTheLoadAndStrayOnesAreDropped) {
    SNavMeshRecord damaged = NavZoneMesh(100, 0);
    damaged.cells[2].neighbour[0] = 99;
    const struct {
        const char* what;
        std::string bytes;
        bool fails;
        const char* line;
    } cases[] = {
        {"a mesh record that does not hold together",
         CLevelContainerWriter().BeginZone(kNavZoneRecord, NavZone(kWestZone)).AddNavMesh(damaged).EndZone().Build(),
         true, "[navigation] mesh 100 refused: a cell's neighbour is past the cells"},
        {"a space record cut short",
         CLevelContainerWriter()
             .BeginZone(kNavZoneRecord, NavZone(kWestZone))
             .AddBody(kNavSpaceRecord, [](CDataStream& stream) { stream.WriteInt(0); })
             .EndZone()
             .Build(),
         true, "[navigation] space 0 refused: the record is cut short"},
        {"a mesh and a point before any zone",
         CLevelContainerWriter()
             .AddNavMesh(NavZoneMesh(100, 0))
             .AddNavPoint({1, {0, 0, 0}, false, -1})
             .BeginZone(kNavZoneRecord, NavZone(kWestZone))
             .EndZone()
             .Build(),
         false, "[level] test.lvc: a navigation mesh record outside any zone was dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Load(c.bytes);
        EXPECT_EQ(level->HasLoadFailed(), c.fails);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        if (c.fails) {
            EXPECT_NE(log.find("[level] test.lvc is damaged: "), std::string::npos) << log;
        } else {
            EXPECT_EQ(MeshOf(kWestZone), nullptr);
            EXPECT_NE(log.find("a navigation point record outside any zone was dropped"), std::string::npos);
        }
        delete level;
        level = nullptr;
    }
}

} // namespace

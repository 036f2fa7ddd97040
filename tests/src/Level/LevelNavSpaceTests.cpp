// Voxel navigation spaces in level files: record 113 loads into the zone it is written in, each space naming
// its zone; a record that does not hold together fails the load with the space's reason, and one outside a
// zone is dropped. In the loaded level a flyer plans from the west zone into the east one through their
// passage, crosses the doorway into the east zone and stops at its goal; at the level's teardown its query
// is back in the pool.
#include "Level/CLevel.h"

#include "AI/RegisterAIComponents.h"
#include "Level/CTemplateZone.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CNavSpace.h"
#include "Navigation/CNavSpaceQuery.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentAirNavigation.h"

#include "tests/src/Level/LevelFileFixture.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/navigation/NavSpaceBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

constexpr int32_t kSpaceZoneRecord = 62;
constexpr int32_t kWestSpaceZone = 21;
constexpr int32_t kEastSpaceZone = 22;
constexpr int32_t kSpaceDoorway = 9;

CTemplateZone SpaceZone(int32_t id) {
    CTemplateZone zone;
    zone.base.id = id;
    zone.levelSplit.splitMask = 1;
    return zone;
}

// West (x 0 to 11) and east (x 10 to 20), 5 × 3 unit cells across, walled at x 10 to 11 but for the passage
// y 1 to 3, where each has link cells into the other.
SNavSpaceRecord WestSpace() {
    NavSpaceBuilder builder({0, 0, 0}, 11, 5, 3, 1.0f);
    builder.SetId(31).Fill(aabbox3df({10, 0, 0}, {11, 5, 3}), CNavSpace::kSolid);
    builder.AddLink(aabbox3df({10, 1, 0}, {11, 3, 3}), kEastSpaceZone);
    return builder.Build();
}
SNavSpaceRecord EastSpace() {
    NavSpaceBuilder builder({10, 0, 0}, 10, 5, 3, 1.0f);
    builder.SetId(32).Fill(aabbox3df({10, 0, 0}, {11, 5, 3}), CNavSpace::kSolid);
    builder.AddLink(aabbox3df({10, 1, 0}, {11, 3, 3}), kWestSpaceZone);
    return builder.Build();
}

// The doorway in the middle of the passage, open: a square upright across x (turned a quarter about y).
void AddSpaceDoorway(CLevelContainerWriter& writer) {
    tests::AddTestPortal(writer, {kSpaceDoorway, {10.5f, 2, 1.5f}, {0, 90, 0}, 5, 5, kWestSpaceZone, kEastSpaceZone});
}

std::string TwoSpaceLevel(const SNavSpaceRecord& west = WestSpace()) {
    CLevelContainerWriter writer;
    AddSpaceDoorway(writer);
    writer.BeginZone(kSpaceZoneRecord, SpaceZone(kWestSpaceZone)).AddNavSpace(west).EndZone();
    writer.BeginZone(kSpaceZoneRecord, SpaceZone(kEastSpaceZone)).AddNavSpace(EastSpace()).EndZone();
    return writer.Build();
}

class LevelNavSpaceTest : public tests::LevelFileTest {
protected:
    CZone* ZoneOf(int32_t id) const { return level->GetZoneManager()->FindZone(id); }
    CNavSpace* SpaceOf(int32_t id) const {
        CZone* zone = ZoneOf(id);
        return zone != nullptr ? zone->GetNavSpace() : nullptr;
    }
};

TEST_F(LevelNavSpaceTest, SpacesLoadIntoTheirZonesAndAPathCrossesThePassage) {
    const std::string log = Load(TwoSpaceLevel());
    ASSERT_FALSE(level->HasLoadFailed()) << log;
    CNavSpace* west = SpaceOf(kWestSpaceZone);
    CNavSpace* east = SpaceOf(kEastSpaceZone);
    ASSERT_NE(west, nullptr);
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(west->GetId(), 31);
    EXPECT_EQ(east->GetId(), 32);
    EXPECT_EQ(west->GetZone(), ZoneOf(kWestSpaceZone));
    EXPECT_EQ(east->GetZone(), ZoneOf(kEastSpaceZone));
    EXPECT_EQ(east->GetOrigin(), vector3df(10, 0, 0));
    EXPECT_EQ(west->GetLinkCount(), 6);
    CNavSpaceQuery query;
    ASSERT_TRUE(query.FindPath(west, {2, 2, 1.5f}, nullptr, {18, 2, 1.5f}, false));
    CNavSpace* lastSpace = nullptr;
    vector3df last;
    ASSERT_TRUE(query.GetLastStep(last, lastSpace));
    EXPECT_EQ(lastSpace, east);
}

TEST_F(LevelNavSpaceTest, DamagedSpaceRecordsFailTheLoadWithTheirReasonAndStrayOnesAreDropped) {
    const auto damaged = [](const std::function<void(SNavSpaceRecord&)>& damage) {
        SNavSpaceRecord west = WestSpace();
        damage(west);
        return TwoSpaceLevel(west);
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"X × Y × Z past the bytes left", damaged([](SNavSpaceRecord& r) { r.dimZ = 3000; }),
         "[navigation] space 31 refused: the cells run past the record"},
        {"a cell size of 0", damaged([](SNavSpaceRecord& r) { r.cellSize = 0.0f; }),
         "[navigation] space 31 refused: the cell size is not a number above 0"},
        {"a cell size that is no number", damaged([](SNavSpaceRecord& r) { r.cellSize = std::nanf(""); }),
         "[navigation] space 31 refused: the cell size is not a number above 0"},
        {"links out of order", damaged([](SNavSpaceRecord& r) { std::swap(r.links[0], r.links[5]); }),
         "[navigation] space 31 refused: the links are not in ascending cell order"},
        {"a link outside the grid", damaged([](SNavSpaceRecord& r) { r.links[5].cell.y = 5; }),
         "[navigation] space 31 refused: a link's cell is outside the grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Load(c.bytes);
        EXPECT_TRUE(level->HasLoadFailed());
        EXPECT_NE(log.find(std::string(c.line) + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find("[level] test.lvc is damaged: a navigation space record that does not hold together"),
                  std::string::npos)
            << log;
    }
    // Cut at every byte of the west space's body: the last zone ends, and the file with it, where the cut is.
    const std::string body = CNavSpaceWriter::WriteBody(WestSpace());
    for (size_t kept = 0; kept < body.size(); ++kept) {
        SCOPED_TRACE(kept);
        const auto missing = static_cast<int32_t>(body.size() - kept);
        CLevelContainerWriter writer(false);
        AddSpaceDoorway(writer);
        writer.BeginZone(kSpaceZoneRecord, SpaceZone(kEastSpaceZone)).AddNavSpace(EastSpace()).EndZone();
        writer.BeginZone(kSpaceZoneRecord, SpaceZone(kWestSpaceZone)).AddNavSpace(WestSpace()).EndZone(-missing);
        const std::string whole = writer.Build(false);
        const std::string log = Load(whole.substr(0, whole.size() - static_cast<size_t>(missing)));
        EXPECT_TRUE(level->HasLoadFailed());
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
        EXPECT_EQ(log.rfind("[navigation] space ", 0), 0u) << log;
        EXPECT_NE(log.find(" refused: "), std::string::npos) << log;
        EXPECT_EQ(SpaceOf(kWestSpaceZone), nullptr);
    }

    // Before any zone the record is dropped, and the level loads.
    CLevelContainerWriter stray;
    stray.AddNavSpace(WestSpace()).BeginZone(kSpaceZoneRecord, SpaceZone(kWestSpaceZone)).EndZone();
    const std::string log = Load(stray.Build());
    EXPECT_FALSE(level->HasLoadFailed()) << log;
    EXPECT_NE(log.find("[level] test.lvc: a navigation space record outside any zone was dropped"),
              std::string::npos)
        << log;
    EXPECT_EQ(SpaceOf(kWestSpaceZone), nullptr);
}

TEST_F(LevelNavSpaceTest, AFlyerCrossesIntoTheNextZoneStopsAtItsGoalAndItsQueryGoesBackAtTeardown) {
    RegisterAIComponents();
    CPool<CNavSpaceQuery>& pool = GetNavSpaceQueryPool();
    const size_t free = pool.GetFreeCount();
    Load(TwoSpaceLevel());
    ASSERT_FALSE(level->HasLoadFailed());
    CZone* west = ZoneOf(kWestSpaceZone);
    CZone* east = ZoneOf(kEastSpaceZone);
    CComponentAirNavigation data;
    data.turnRate = 180.0f;
    data.curveFactor = 0.1f;
    data.steeringAcceleration = 10.0f;
    // Listed in the west zone, the flyer belongs to the level from here on.
    auto* flyer = new CGameObject(7);
    flyer->SetZone(west);
    west->ApplyPendingObjects();
    flyer->SetPosition({2, 2, 1.5f});
    IComponent* component = CreateComponent(COMPONENT_AIR_NAVIGATION, flyer, &data);
    ASSERT_NE(component, nullptr);
    component->CreateData(nullptr);
    flyer->AddComponent(component);
    flyer->Init(west);
    flyer->SetActive(true);
    auto& navigation = *static_cast<AirNavigationComponent*>(component);
    navigation.OnSceneNodeLoaded();
    EXPECT_EQ(pool.GetFreeCount(), free - 1);
    navigation.SetSpeed(3.0f);

    const vector3df goal(17.5f, 3.5f, 1.5f);
    ASSERT_TRUE(navigation.MoveTo(goal, nullptr));
    CZone* endZone = nullptr;
    vector3df end;
    ASSERT_TRUE(navigation.GetPathEndZone(end, endZone));
    EXPECT_EQ(endZone, east);
    navigation.StartMotion();
    bool crossed = false;
    for (int frame = 0; frame < 400 && navigation.IsMoving(); ++frame) {
        flyer->Update(33);
        crossed = crossed || flyer->GetZone() == east;
    }
    EXPECT_FALSE(navigation.IsMoving());
    EXPECT_TRUE(crossed);
    EXPECT_EQ(flyer->GetZone(), east);
    EXPECT_LT(flyer->GetPosition().getDistanceFrom(goal), 0.3f);

    delete level;
    level = nullptr;
    EXPECT_EQ(pool.GetFreeCount(), free);
}

} // namespace

// The door and elevator commands of level scripts: holds and locks of one door or of every door of the
// level, and elevator locks.
#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/CDoorAIComponent.h"
#include "Objects/CElevatorAIComponent.h"
#include "Objects/Records/CComponentDoorAI.h"
#include "Objects/Records/CComponentElevatorAI.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Places doors in an active zone, in a sleeping zone or outside zones, runs script text at once as
// a chunk, and reads the flags that the commands leave on the door components.
class DoorCommandTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        level.GetZoneManager()->AddZone(&activeZone);
        level.GetZoneManager()->AddZone(&sleepingZone);
        // Only this zone gets an active reference. The other is known to the level but not active,
        // as the commands for all doors need to be tested there too.
        activeZone.AddActiveRef();
    }
    void TearDown() override {
        // Objects from MakeObject are in the fixture's own list and leave their zones before the
        // base teardown. Doors outside zones are not in that list, as the zone manager owns them.
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        ComponentWorldTest::TearDown();
    }
    void Run(const std::string& text) {
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    // A door of that id in the zone, or outside zones for none.
    CDoorAIComponent& Door(int32_t id, CZone* zone) {
        // The zone manager owns an object outside zones.
        CGameObject& object = zone != nullptr ? MakeObject(97) : *new CGameObject(97);
        object.SetId(id);
        // The component is on the object before the object joins a zone or the global list, so the
        // level never meets a door without it.
        auto* door = AddComponent<CDoorAIComponent>(object, COMPONENT_DOOR_AI, &Keep(CComponentDoorAI{}));
        if (zone != nullptr) {
            object.SetZone(zone);
        } else {
            level.GetZoneManager()->AddGlobalObject(&object);
        }
        level.PreUpdate();
        return *door;
    }

    CScriptManager* scripts = nullptr;
    CZone& activeZone = *new CZone;
    CZone& sleepingZone = *new CZone;
};

TEST_F(DoorCommandTest, OneDoorsHoldsLocksAndKeepUnlocked) {
    CDoorAIComponent& door = Door(12, &activeZone);
    CDoorAIComponent& global = Door(13, nullptr);
    // True sets a hold and false lets go of that one hold only. The close set by the first command
    // therefore outlasts the second, which lets go of an open hold that was not there.
    Run("CloseDoor(12, true) OpenDoor(12, false)");
    EXPECT_TRUE(door.IsHeldClosed()) << "letting go of the open hold keeps a pending close";
    EXPECT_FALSE(door.IsHeldOpen());
    Run("OpenDoor(12, true)");
    EXPECT_TRUE(door.IsHeldOpen());
    EXPECT_FALSE(door.IsHeldClosed()) << "holding open drops the close";
    // Letting go of the close hold, already dropped by the open one, must not touch the open hold.
    Run("CloseDoor(12, false)");
    EXPECT_TRUE(door.IsHeldOpen());
    // No door has the id 77. Both commands for it must pass without a script error, as Run would
    // otherwise report one.
    Run("LockDoor(13) KeepDoorUnlocked(12, true) LockDoor(77) OpenDoor(77, true)");
    EXPECT_TRUE(global.IsLockRequested()) << "doors outside zones are found first";
    EXPECT_FALSE(door.IsLockRequested());
    EXPECT_TRUE(door.IsKeptUnlocked());
    Run("UnlockDoor(13) KeepDoorUnlocked(12, false)");
    EXPECT_FALSE(global.IsLockRequested());
    EXPECT_FALSE(door.IsKeptUnlocked());
}

TEST_F(DoorCommandTest, AllDoorsIncludeThoseOfSleepingZonesAndOutsideZones) {
    CDoorAIComponent* doors[] = {&Door(12, &activeZone), &Door(13, &sleepingZone), &Door(14, nullptr)};
    // An object without a door component stands in the same zone, so the commands for all doors
    // also have to pass over objects that are no doors.
    CGameObject& plain = MakeObject();
    plain.SetZone(&activeZone);
    // The close command comes after the open one and drops its hold on each door, so only the
    // close holds remain to be checked.
    Run("OpenAllDoors(true) CloseAllDoors(true) LockAllDoors()");
    for (const CDoorAIComponent* door : doors) {
        EXPECT_FALSE(door->IsHeldOpen());
        EXPECT_TRUE(door->IsHeldClosed());
        EXPECT_TRUE(door->IsLockRequested());
    }
    Run("CloseAllDoors(false) UnlockAllDoors()");
    for (const CDoorAIComponent* door : doors) {
        EXPECT_FALSE(door->IsHeldClosed());
        EXPECT_FALSE(door->IsLockRequested());
    }
}

TEST_F(DoorCommandTest, AMovingElevatorOnlyTakesAPendingLock) {
    CWayPointObject& start = *new CWayPointObject{501, {0.0f, 0.0f, 0.0f}};
    CWayPointObject& end = *new CWayPointObject{502, {0.0f, 0.0f, 10.0f}};
    level.GetZoneManager()->AddWaypoint(&start);
    level.GetZoneManager()->AddWaypoint(&end);
    CGameObject& platform = MakeObject(24);
    platform.SetId(40);
    // States are numbered by their place in this list: Idle is 0, InUse is 2 and Lock is 6, the
    // numbers used in the checks below.
    auto* states = AddComponent<CStatesSetComponent>(
        platform, COMPONENT_STATE_SET, &Keep(States({"Idle", "Closing", "InUse", "Called", "Opening", "DestEnd", "Lock"})));
    CComponentElevatorAI& record = Keep(CComponentElevatorAI{});
    // The record is filled in before Init, and its two ids match the waypoints already handed to
    // the zone manager.
    record.startWaypointId = 501;
    record.endWaypointId = 502;
    record.speed = 5.0f;
    auto* elevator = AddComponent<CElevatorAIComponent>(platform, CElevatorAIComponent::kTypeId, &record);
    platform.Init(&activeZone);
    platform.SetZone(&activeZone);
    platform.SetActive(true);
    platform.LoadSceneNode();
    level.PreUpdate();
    Run("LockElevator(40)");
    EXPECT_EQ(states->GetCurrentState(0), 6) << "an idle elevator locks at once";
    Run("UnlockElevator(40)");
    EXPECT_EQ(states->GetCurrentState(0), 0);
    // The state is set by hand, so the test needs no real ride to have an elevator that is not
    // idle.
    states->SetState(0, 2, 0, -1); // riding
    Run("LockElevator(40) LockElevator(77)");
    // The lock does not change the state of an elevator in use, it is only remembered. The unknown
    // id 77 in the same chunk is passed over.
    EXPECT_EQ(states->GetCurrentState(0), 2);
    EXPECT_TRUE(elevator->IsLockPending());
    // Unlocking drops the remembered lock and also puts the state back to 0, the same end as for
    // an elevator that was really locked.
    Run("UnlockElevator(40)");
    EXPECT_FALSE(elevator->IsLockPending());
    EXPECT_EQ(states->GetCurrentState(0), 0);
}

} // namespace

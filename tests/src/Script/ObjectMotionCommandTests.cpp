// The commands that move objects along paths and let them ride on others, run by a level's script host.
#include "Anim/CStatesSetComponent.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CLinkObjectComponent.h"
#include "Objects/CMotionOnPathComponent.h"
#include "Objects/CPathComponent.h"
#include "Objects/Records/CComponentMotionOnPath.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentStateSet.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <vector>

namespace scripttest {
namespace {

class ObjectMotionCommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        level = new CLevel;
        level->GetZoneManager()->AddZone(&activeZone);
        level->GetZoneManager()->AddZone(&sleepingZone);
        // Only this zone gets an active reference. The other one stays asleep, which is what the
        // link test needs to show that its objects are passed over.
        activeZone.AddActiveRef();
        // Waypoints 10 -> 11 -> 12 and the path object 900 over them.
        for (int32_t i = 0; i < 3; ++i) {
            auto* waypoint = new CWayPointObject(10 + i, {10.0f * static_cast<float>(i), 0.0f, 0.0f});
            // Waypoint 10 gets 11 as its next, 11 gets 12, and the last gets -1, which ends the
            // chain.
            waypoint->SetNextId(i < 2 ? 11 + i : -1);
            activeZone.AddWaypoint(waypoint);
        }
        // A separate pass, so that each waypoint is initialised with all three already in the zone
        // and its next id can be resolved.
        for (const TWayPoint& entry : activeZone.GetWaypoints()) {
            entry.waypoint->Init(&activeZone);
        }
        pathRecord.objectId = 900;
        pathRecord.firstWaypointId = 10;
        pathRecord.lastWaypointId = 12;
        // This object's own id is 0. The 900 stands in the path's record, and the motion record
        // names the same number, which is how the mover's path is chosen.
        CGameObject& pathObject = Place(0, activeZone);
        auto* path = new CPathComponent(&pathObject);
        path->SetData(&pathRecord);
        path->CreateData(nullptr);
        pathObject.AddComponent(path);
        path->Init();

        for (const char* name : {"Idle", "MoveStart", "Move", "MoveStop", "MoveStopAt", "MoveStopEnd"}) {
            CContainerState state;
            state.name = name;
            // The size before the push, so each state's index equals its position in the record: 0
            // for "Idle" up to 5 for "MoveStopEnd".
            state.index = static_cast<int32_t>(stateRecord.states.size());
            state.nextState = -1;
            state.repeatMin = 1;
            state.animations.resize(1);
            state.animations[0].clip = name;
            stateRecord.states.push_back(state);
        }
        motionRecord.pathObjectId = 900;
        mover = &Place(5, activeZone);
        states = new CStatesSetComponent(mover);
        states->SetData(&stateRecord);
        states->CreateData(nullptr);
        mover->AddComponent(states);
        motion = new CMotionOnPathComponent(mover);
        motion->SetData(&motionRecord);
        motion->CreateData(nullptr);
        mover->AddComponent(motion);
        // Comes last: the path is initialised and both of the mover's components are attached by
        // now, so the motion can find its path and its states.
        mover->Init(&activeZone);
    }
    void TearDown() override {
        delete GetLevel();
        ScriptHostTest::TearDown();
    }
    // An object with that id in the zone; the zone owns it.
    CGameObject& Place(int32_t id, CZone& zone) {
        CGameObject& object = *new CGameObject(1);
        object.SetId(id);
        object.SetZone(&zone);
        level->PreUpdate();
        return object;
    }
    CLinkObjectComponent& AddLink(CGameObject& object) {
        auto* link = new CLinkObjectComponent(&object);
        object.AddComponent(link);
        return *link;
    }
    // Lua turns nil into false here, so a global that was never set reads like a false one. Where
    // the difference matters the test also checks the type.
    bool Flag(const char* name) const {
        lua_State* state = host->GetState();
        lua_getglobal(state, name);
        const bool value = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
        return value;
    }

    GlobalEventManager global;
    // The components are given the addresses of these records. As members they outlive the level,
    // which TearDown deletes before the fixture's members are destroyed.
    CComponentPath pathRecord;
    CComponentStateSet stateRecord;
    CComponentMotionOnPath motionRecord;
    CZone& activeZone = *new CZone;
    CZone& sleepingZone = *new CZone;
    CLevel* level = nullptr;
    CGameObject* mover = nullptr;
    CStatesSetComponent* states = nullptr;
    CMotionOnPathComponent* motion = nullptr;
};

// The second start returns false because the object is already under way, and an unknown id
// returns false as well. The speed of 0 is ignored, so the limit stays at the 9 set before it.
TEST_F(ObjectMotionCommandTest, TheMotionCommandsReachTheObjectsBehaviour) {
    CGameObject& leader = Place(6, activeZone);
    ASSERT_EQ(Run("started = GameObject_MotionOnPathStart(5)\n"
                  "again = GameObject_MotionOnPathStart(5)\n"
                  "missing = GameObject_MotionOnPathStart(77)\n"
                  "GameObject_MotionOnPathChangeLinearVelocityMax(5, 9)\n"
                  "GameObject_MotionOnPathChangeLinearVelocityMax(5, 0)\n"
                  "GameObject_MotionOnPathSetFollowTarget(5, 6, 2)\n"
                  "GameObject_MotionOnPathStopAtWaypoint(77, 11)\n"),
              0)
        << Log();
    EXPECT_TRUE(Flag("started"));
    EXPECT_FALSE(Flag("again"));
    EXPECT_FALSE(Flag("missing"));
    EXPECT_EQ(Type("missing"), LUA_TBOOLEAN);
    EXPECT_EQ(motion->GetMaxSpeed(), 9.0f);
    EXPECT_EQ(motion->GetFollowTarget(), &leader);
    ASSERT_EQ(Run("GameObject_MotionOnPathStop(5)"), 0);
    // Without a waypoint the stop enters "MoveStop", not "MoveStopAt", and does so at once: no
    // update runs in between.
    EXPECT_EQ(states->GetCurrentState(0), states->FindState("MoveStop"));
}

TEST_F(ObjectMotionCommandTest, NpcLinkRidesOnObjectsOfTheActiveZonesOnly) {
    CGameObject& rider = Place(7, activeZone);
    CLinkObjectComponent& link = AddLink(rider);
    CGameObject& platform = Place(8, activeZone);
    CGameObject& asleep = Place(9, sleepingZone);
    CLinkObjectComponent& sleeper = AddLink(asleep);
    // Only the first call links. Object 9 sleeps, so it gets no target although 8 is active; the
    // unknown target 99 leaves rider 7 on its platform; and 42 is no object at all.
    ASSERT_EQ(Run("Npc_Link(7, 8) Npc_Link(9, 8) Npc_Link(7, 99) Npc_Link(42, 8)"), 0) << Log();
    EXPECT_EQ(link.GetTarget(), &platform);
    EXPECT_EQ(sleeper.GetTarget(), nullptr);
    ASSERT_EQ(Run("Npc_UnLink(7) Npc_UnLink(42)"), 0);
    EXPECT_EQ(link.GetTarget(), nullptr);
}

} // namespace
} // namespace scripttest

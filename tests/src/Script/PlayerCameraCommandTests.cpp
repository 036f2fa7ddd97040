// The commands that place and turn the player, drive the camera and start cinematic objects, run by a level's
// script host: which of them make the calling thread wait, and what they change.
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/CCinematicComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Player/CGameCamera.h"
#include "Player/PlayerComponent.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace scripttest {
namespace {

using vantor::core::vector3df;

// Runs the player, camera and cinematic commands in script threads against a level built by hand,
// and tells a waiting command from a finished one by a Lua global that the thread sets last. The
// tests start from a level with one zone, a bare player object, a camera and waypoint 30 at (0,
// 10, 0). Time moves only when a test calls an update itself, so a wait can be checked to its last
// unit. The effects are read back from the level, the player, the camera and the components.
class PlayerCameraCommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        level = new CLevel;
        level->GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        auto owned = std::make_unique<CGameObject>(1);
        player = owned.get();
        // The level takes over the player here, which is why the raw pointer is fetched before the
        // move.
        level->SetPlayer(std::move(owned));
        level->SetCamera(std::make_unique<CGameCamera>());
        auto* waypoint = new CWayPointObject(30, vector3df(0.0f, 10.0f, 0.0f));
        zone.AddWaypoint(waypoint);
        waypoint->Init(&zone);
    }
    void TearDown() override {
        // The level goes while the script host and the event manager still exist; the base class
        // resets the host afterwards.
        delete GetLevel();
        ScriptHostTest::TearDown();
    }
    // An object of the zone with the id.
    CGameObject& AddObject(int32_t id, const vector3df& position) {
        // Id, position and zone are set before PreUpdate, so the level sees a complete object and
        // a script can name the id once this returns.
        auto* object = new CGameObject(1);
        object->SetId(id);
        object->SetPosition(position);
        object->SetZone(&zone);
        level->PreUpdate();
        return *object;
    }
    // Runs the body in a script thread; true when it ran to its end without waiting.
    bool RunsThrough(const std::string& body) {
        // Clears the flag in the same chunk that redefines F. All threads share this one flag, so
        // a waiting thread has to end before the next call, or its late "done = true" would be
        // taken for the new thread's. The body cannot end in a return, because a statement follows
        // it.
        Run("done = false\nfunction F() " + body + " done = true end");
        Start("F");
        global.Update();
        return Flag("done");
    }
    // Follows Lua's idea of truth: nil and false give false, so a global that was never set reads
    // as false, while the number 0 would read as true.
    bool Flag(const char* name) const {
        lua_State* state = host->GetState();
        lua_getglobal(state, name);
        const bool value = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
        return value;
    }

    GlobalEventManager global;
    CZone& zone = *new CZone;
    CLevel* level = nullptr;
    CGameObject* player = nullptr;
};

TEST_F(PlayerCameraCommandTest, WaitingCommandsWaitOnlyForWhatTheyStarted) {
    EXPECT_TRUE(RunsThrough("PlayerLookTo(99, 1000)")) << "an unknown waypoint: no turn, no wait";
    EXPECT_TRUE(RunsThrough("PlayerLookTo(30, 1000)")) << "no player component: no wait";
    EXPECT_TRUE(RunsThrough("CameraLookToWaypoint(30, 500, true)")) << Log();
    // Without the third argument the same command waits: after 499 of the 500 one unit is left,
    // and the update by 1 ends it.
    EXPECT_FALSE(RunsThrough("CameraLookToWaypoint(30, 500)"));
    host->Update(499);
    EXPECT_FALSE(Flag("done"));
    host->Update(1);
    EXPECT_TRUE(Flag("done"));
}

TEST_F(PlayerCameraCommandTest, PlayerTurnsWaitForTheirTime) {
    // The player made in SetUp has no such component, and without one PlayerLookTo does not wait,
    // as the test above shows.
    auto* component = new PlayerComponent(player);
    player->AddComponent(component);
    EXPECT_FALSE(RunsThrough("PlayerLookToDirection(0, 1, 0, 250)"));
    EXPECT_TRUE(component->IsTurning());
    host->Update(249);
    EXPECT_FALSE(Flag("done"));
    host->Update(1);
    EXPECT_TRUE(Flag("done"));
    EXPECT_FALSE(RunsThrough("PlayerLookTo(30, 100)"));
    host->Update(100);
    EXPECT_TRUE(Flag("done"));
}

TEST_F(PlayerCameraCommandTest, IsPlayerLookingAtComparesTheAngleToTheObject) {
    // The player looks along +y (the default forward axis).
    AddObject(40, player->GetPosition());
    // The offset (1, 10, 0) is atan(1/10), about 5.7 degrees, off the y axis: inside the limit of
    // 10 and outside that of 5.
    AddObject(41, player->GetPosition() + vector3df(1.0f, 10.0f, 0.0f));
    // Object 40 stands on the player's own spot, so there is no direction to it; counted as 90
    // degrees it fails the limit 0 and passes 91 and 181. Id 77 fails even 181, a limit wider than
    // the angle between two vectors can be.
    Run("same0 = IsPlayerLookingAt(40, 0) same181 = IsPlayerLookingAt(40, 181) same91 = IsPlayerLookingAt(40, 91)"
        " near = IsPlayerLookingAt(41, 10) narrow = IsPlayerLookingAt(41, 5) missing = IsPlayerLookingAt(77, 181)");
    EXPECT_FALSE(Flag("same0"));
    EXPECT_TRUE(Flag("same181"));
    EXPECT_TRUE(Flag("same91")) << "a zero vector counts as 90 degrees away";
    EXPECT_TRUE(Flag("near")) << "about 5.7 degrees off";
    EXPECT_FALSE(Flag("narrow"));
    EXPECT_FALSE(Flag("missing"));
}

TEST_F(PlayerCameraCommandTest, PlayerSetDirectionTakesItsSideVectorFromTheYAxisAlongX) {
    // The side vector goes to the object as its second axis; the up axis it ends with tells which world axis
    // the side vector came from (the other one would turn it over).
    struct Case {
        const char* call;
        vector3df up;
    };
    // (1, 0.05, 0) crossed with the y axis gives (0, 0, 1), the up axis expected; crossed with the
    // x axis it gives (0, 0, -0.05), which points the other way. The small y part keeps that
    // second product from being zero. For (0, 0, 1) the product with the x axis is (0, 1, 0).
    for (const Case& c : {Case{"PlayerSetDirection(1, 0.05, 0)", {0.0f, 0.0f, 1.0f}},
                          Case{"PlayerSetDirection(0, 0, 1)", {0.0f, 1.0f, 0.0f}}}) {
        Run(c.call);
        EXPECT_NEAR(player->GetUpAxis().X, c.up.X, 1e-3f) << c.call;
        EXPECT_NEAR(player->GetUpAxis().Y, c.up.Y, 1e-3f) << c.call;
        EXPECT_NEAR(player->GetUpAxis().Z, c.up.Z, 1e-3f) << c.call;
    }
}

TEST_F(PlayerCameraCommandTest, FieldOfViewAndSensitivityCommands) {
    Run("SetFOV(40, 0) SetSensitivity(2.5) SetMoveSensitivity(0.5)");
    EXPECT_FLOAT_EQ(level->GetZoomTargetFov(), 40.0f);
    EXPECT_FLOAT_EQ(level->GetLookSensitivity(), 2.5f);
    EXPECT_FLOAT_EQ(level->GetMoveSensitivity(), 0.5f);
    Run("ResetFOV(300) ResetSensitivity()");
    EXPECT_FLOAT_EQ(level->GetZoomTargetFov(), 70.0f);
    EXPECT_EQ(level->GetZoomTimeLeft(), 300);
    EXPECT_FLOAT_EQ(level->GetLookSensitivity(), 1.0f);
    Run("SetZFar(800)");
    EXPECT_FLOAT_EQ(CGameCamera::GetFarValue(), 800.0f);
    // The far value is static and outlives the level, so it is put back for the tests that run
    // later in the same process.
    CGameCamera::SetFarValue(CGameCamera::kDefaultFarValue);
}

TEST_F(PlayerCameraCommandTest, StartCinematicObjectWaitsForTheEndUnlessASkipIsPending) {
    CComponentCinematic record;
    record.duration = 1000;
    record.speed = 1.0f;
    record.skippable = true;
    record.noCutscene = true;
    CGameObject& object = AddObject(50, {});
    auto* cinematic = new CCinematicComponent(&object);
    cinematic->SetData(&record);
    object.AddComponent(cinematic);
    cinematic->Init();

    // With a skip request pending the command neither starts the cinematic nor waits.
    level->SetSkipRequest(1);
    EXPECT_TRUE(RunsThrough("StartCinematicObject(50, false)"));
    EXPECT_FALSE(cinematic->IsPlaying());

    level->SetSkipRequest(0);
    EXPECT_FALSE(RunsThrough("StartCinematicObject(50, true)"));
    EXPECT_TRUE(cinematic->IsPlaying());
    EXPECT_TRUE(cinematic->GetKeepCutscene());
    // The component is updated directly, not through the host: at speed 1, 600 + 400 reaches the
    // duration of 1000, and only then does the thread go on.
    cinematic->Update(600);
    EXPECT_FALSE(Flag("done"));
    cinematic->Update(400);
    EXPECT_TRUE(Flag("done")) << "EvCinematicEnd of object 50 woke the thread";

    EXPECT_FALSE(RunsThrough("StartCinematicObject(50, false)"));
    // Ending the object from another chunk also wakes the waiting thread, before Run returns and
    // with no update in between.
    Run("EndCinematicObject(50)");
    EXPECT_TRUE(Flag("done"));
    EXPECT_FALSE(cinematic->IsPlaying());
}

} // namespace
} // namespace scripttest

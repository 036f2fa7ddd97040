// The commands that spawn, place and query level objects, switch states, sky boxes and sections, run by
// the script host of a running level.
#include "Anim/CStatesSetComponent.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CTriggerComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// The application's side of a section load: what reaches it, in order.
class SectionHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return true; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return true; }
    // Saves and loads are written to the same list, so a test can see that the save came first.
    void SaveProfileValue(int32_t value) override { calls.push_back("save " + std::to_string(value)); }
    void LoadLevelSection(const SSectionLoad& load) override {
        calls.push_back("load " + load.levelFile + " " + std::to_string(load.sectionMask));
        loads.push_back(load);
    }
    void SelectTextTable(int index) override { table = index; }
    int32_t GetTextIdByKey(const char* key) const override {
        // The id tells which table was current at the lookup: 40 for table 0, 41 for table 1.
        // GetText knows only 40, so a text is found only when its key was read in table 0.
        return std::string(key) == "STR_GOAL" ? 40 + table : -1;
    }
    std::string GetText(int32_t textId) const override { return textId == 40 ? "Reach the gate" : ""; }

    std::vector<std::string> calls;
    std::vector<SSectionLoad> loads;
    int table = 0;
};

class SessionOf : public GameMpManager {
public:
    // The transport carries the role, so this is enough to let a script ask whether it runs on the
    // server.
    explicit SessionOf(bool server) { m_transport = std::make_unique<Comms>(server); }
};

class ObjectStateCommandTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        SetLevelHost(&levelHost);
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        activeZone.SetId(3);
        sleepingZone.SetId(4);
        level.GetZoneManager()->AddZone(&activeZone);
        level.GetZoneManager()->AddZone(&sleepingZone);
        activeZone.AddActiveRef();
    }
    void TearDown() override {
        // The player and the zones let go of the objects while the host is still set, and before
        // the base fixture takes its world down. Entries of the list can be null, hence the check.
        level.SetPlayer(nullptr);
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        SetLevelHost(nullptr);
        ComponentWorldTest::TearDown();
    }
    void Run(const std::string& text) {
        // A fatal assertion leaves only this helper, not the test that called it. After a chunk
        // that fails to run, the test goes on with the globals as they are.
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    int Type(const char* name) const {
        lua_State* state = scripts->GetState();
        lua_getglobal(state, name);
        const int type = lua_type(state, -1);
        lua_pop(state, 1);
        return type;
    }
    // A nil global reads as 0 here, so results that may be nil are checked with Type instead.
    double Number(const char* name) const {
        lua_State* state = scripts->GetState();
        lua_getglobal(state, name);
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
    bool Flag(const char* name) const {
        lua_State* state = scripts->GetState();
        lua_getglobal(state, name);
        const bool value = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
        return value;
    }
    std::string Text(const char* name) const {
        lua_State* state = scripts->GetState();
        lua_getglobal(state, name);
        const char* text = lua_tostring(state, -1);
        // The text is copied before the pop, because Lua guarantees the pointer only while the
        // value is on the stack. "(none)" keeps a nil apart from an empty string.
        std::string value = text != nullptr ? text : "(none)";
        lua_pop(state, 1);
        return value;
    }
    CGameObject& Place(int32_t id, CZone* zone, const vector3df& position = {}) {
        CGameObject& object = MakeObject();
        object.SetId(id);
        object.SetPosition(position);
        object.SetZone(zone);
        level.PreUpdate();
        return object;
    }
    CTriggerComponent& Trigger(int32_t id, int32_t targetId) {
        CGameObject& object = Place(id, &activeZone);
        CComponentTrigger record;
        record.id = id;
        record.targetId = targetId;
        record.initiallyActive = true;
        // The record is local to this method, so the component gets the address of the one Keep
        // returns. Init follows because it looks up the target, with -1 meaning the player.
        auto* trigger = AddComponent<CTriggerComponent>(object, CTriggerComponent::kTypeId, &Keep(record));
        trigger->Init();
        return *trigger;
    }

    SectionHost levelHost;
    CScriptManager* scripts = nullptr;
    CZone& activeZone = *new CZone;
    CZone& sleepingZone = *new CZone;
};

TEST_F(ObjectStateCommandTest, ANewSectionIsSavedBeforeItsLoadStartsAndKnownOrInvalidOnesDoNothing) {
    level.SetLevelName("data/level3");
    // Section n is bit n - 1, so 0b101 means that sections 1 and 3 are loaded.
    level.SetLevelSplitMask(0b101);
    CGameObject& player = MakeObject(42);
    player.SetPosition({4.0f, 5.0f, 6.0f});
    MakePlayer(player);
    Run("LoadLevelSections(1, false) LoadLevelSections(3, true) LoadLevelSections(0, true)"
        "LoadLevelSections(33, true) LoadLevelSections(-31, true)");
    EXPECT_TRUE(levelHost.calls.empty()) << "loaded sections and numbers outside 1 to 32 load nothing";
    Run("LoadLevelSections(2, false)");
    // Section 2 is bit 1, the value 2. Saved and loaded is the new section's bit alone, not the
    // combined mask 7, and the level name gets its ".lvc" ending on the way.
    EXPECT_EQ(levelHost.calls, (std::vector<std::string>{"save 2", "load data/level3.lvc 2"}));
    ASSERT_EQ(levelHost.loads.size(), 1u);
    EXPECT_EQ(levelHost.loads[0].position, vector3df(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(CLevel::GetPostEffectParameter(), 0.0f);
    levelHost.calls.clear();
    Run("LoadLevelSections(4, true)");
    EXPECT_EQ(CLevel::GetPostEffectParameter(), 1.0f) << "the flag reaches the loading's post effect";
    levelHost.calls.clear();
    Run("LoadLevelSections(32, false)");
    // Section 32 is the top bit: the saved value is a signed 32-bit number and shows it as
    // -2147483648, while the load's mask is printed unsigned.
    EXPECT_EQ(levelHost.calls, (std::vector<std::string>{"save -2147483648", "load data/level3.lvc 2147483648"}));
}

TEST_F(ObjectStateCommandTest, SetSkyboxSwitchesToAKnownIdOnly) {
    level.AddSkyBox({"sky_a.bdae", 70, nullptr}, false);
    level.AddSkyBox({"sky_b.bdae", 71, nullptr}, true);
    Run("SetSkybox(71)");
    // The command takes the sky box's id, but the level reports its index in the order of adding:
    // 71 is the second one, so 1.
    EXPECT_EQ(level.GetCurrentSkyBox(), 1);
    Run("SetSkybox(99)");
    EXPECT_EQ(level.GetCurrentSkyBox(), 1) << "an unknown id keeps the sky box";
    Run("SetSkybox(70)");
    EXPECT_EQ(level.GetCurrentSkyBox(), 0);
}

TEST_F(ObjectStateCommandTest, IsTriggerTargetTellsNoTargetThePlayerAndObjectsApart) {
    CGameObject& watched = Place(7, &activeZone);
    Place(8, &activeZone);
    Trigger(20, -1); // the player, once there is one
    Trigger(21, 7);
    // In the second argument -1 asks for "no target", 0 for the player and other numbers for an
    // object. Trigger 20 wants the player, who does not exist yet, so it has no target; trigger 21
    // has object 7.
    Run("none = IsTriggerTarget(20, -1) player = IsTriggerTarget(20, 0)"
        "seven = IsTriggerTarget(21, 7) eight = IsTriggerTarget(21, 8) empty = IsTriggerTarget(21, -1)"
        "missing = IsTriggerTarget(21, 99) plain = IsTriggerTarget(7, -1)");
    EXPECT_TRUE(Flag("none"));
    EXPECT_FALSE(Flag("player"));
    EXPECT_TRUE(Flag("seven"));
    EXPECT_FALSE(Flag("eight"));
    EXPECT_FALSE(Flag("empty"));
    EXPECT_FALSE(Flag("missing"));
    EXPECT_EQ(Type("plain"), LUA_TBOOLEAN) << "an object without a trigger answers false";
    EXPECT_FALSE(Flag("plain"));
    (void)watched;
    CGameObject& player = MakeObject(42);
    MakePlayer(player);
    // The trigger looked for its target when it was set up, before there was a player. It has to
    // be initialised again to pick the player up.
    static_cast<CTriggerComponent*>(level.FindObject(20)->GetComponent(CTriggerComponent::kTypeId))->Init();
    Run("none = IsTriggerTarget(20, -1) player = IsTriggerTarget(20, 0)");
    EXPECT_FALSE(Flag("none")) << "-1 is true only while the trigger has no target";
    EXPECT_TRUE(Flag("player"));
}

TEST_F(ObjectStateCommandTest, PositionsZonesAndTypesOfObjectsAndSpawnPoints) {
    CGameObject& object = Place(5, &activeZone, {1.0f, 2.0f, 3.0f});
    Place(6, nullptr);
    Place(9, &sleepingZone);
    auto* spawnPoint = new CSpawnPointObject; // the zone owns it
    spawnPoint->SetId(30);
    sleepingZone.AddSpawnPoint(spawnPoint);
    // GetZone answers -1 both for an object in no zone and for an unknown id, and it does find
    // objects in sleeping zones. An unknown id gives no position, so "gone" is nil.
    Run("x, y, z = Object_GetPosition(5) gone = Object_GetPosition(77)"
        "zone = GetZone(5) outside = GetZone(6) sleeping = GetZone(9) unknown = GetZone(77)"
        "kind = GetObjType(5) asleep = GetObjType(9) aliens = GetNoOldAliens()");
    EXPECT_EQ(Number("x"), 1.0);
    EXPECT_EQ(Number("y"), 2.0);
    EXPECT_EQ(Number("z"), 3.0);
    EXPECT_EQ(Type("gone"), LUA_TNIL);
    EXPECT_EQ(Number("zone"), 3);
    EXPECT_EQ(Number("outside"), -1) << "an object in no zone";
    EXPECT_EQ(Number("sleeping"), 4);
    EXPECT_EQ(Number("unknown"), -1);
    EXPECT_EQ(Number("kind"), 1);
    EXPECT_EQ(Type("asleep"), LUA_TNIL) << "the template id is asked of the active zones";
    EXPECT_EQ(Number("aliens"), 0);
    // Object 5 and spawn point 30 are reached by the same command, the latter although its zone
    // sleeps. Id 77 matches neither and is ignored.
    Run("Object_SetPosition(5, 7, 8, 9) Object_SetPosition(30, -1, -2, -3) Object_SetPosition(77, 1, 1, 1)"
        "DisableSpawnPoint(30)");
    EXPECT_EQ(object.GetPosition(), vector3df(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(spawnPoint->GetPosition(), vector3df(-1.0f, -2.0f, -3.0f)) << "the spawn point of the id moves";
    EXPECT_FALSE(spawnPoint->IsActive());
    Run("EnableSpawnPoint(30)");
    EXPECT_TRUE(spawnPoint->IsActive());
}

TEST_F(ObjectStateCommandTest, SetStateAndGetStateGoByNameAndLayer) {
    CGameObject& object = Place(5, &activeZone);
    auto* states =
        AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(States({"Idle", "Open", "Broken"})));
    // Runs after the states component is attached, so the component is initialised along with its
    // object.
    object.Init(nullptr);
    Run("SetState(5, 'open') SetState(5, 'Nowhere') SetState(5)");
    EXPECT_EQ(states->GetCurrentState(0), 1) << "case ignored; an unknown name or a missing one keeps the state";
    Run("name = GetState(5) missing = GetState(77) bare = GetState()");
    // GetState returns the name as the record spells it, not the "open" that the script passed.
    EXPECT_EQ(Text("name"), "Open");
    EXPECT_EQ(Type("missing"), LUA_TNIL);
    EXPECT_EQ(Type("bare"), LUA_TNIL);
}

TEST_F(ObjectStateCommandTest, TeleportToWaypointMovesTheObjectIntoTheWaypointsZone) {
    CGameObject& object = Place(5, &activeZone);
    auto* waypoint = new CWayPointObject(60, {10.0f, 0.0f, 0.0f}); // the zone owns it
    // Set explicitly, because the object's new zone is taken from the waypoint.
    waypoint->SetZone(&sleepingZone);
    sleepingZone.AddWaypoint(waypoint);
    // Only the first call moves anything. The unknown waypoint 61 leaves object 5 where the first
    // call put it, and object 77 does not exist.
    Run("TeleportToWaypoint(5, 60) TeleportToWaypoint(5, 61) TeleportToWaypoint(77, 60)");
    EXPECT_EQ(object.GetPosition(), vector3df(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(object.GetZone(), &sleepingZone);
}

TEST_F(ObjectStateCommandTest, TextsRandomNumbersAndTheSessionsRole) {
    Run("SetLevelObjective('STR_GOAL') text = GetTextFromStringName('STR_GOAL') none = GetTextFromStringName('X')"
        "zero = GetRandom(0) negative = GetRandom(-4) one = GetRandom(1) server = IsServer()");
    EXPECT_EQ(level.GetLevelObjectiveText(), 41) << "the objective's key is read in the second table";
    EXPECT_EQ(levelHost.table, ILevelHost::kMainTextTable) << "and the main table is current again";
    EXPECT_EQ(Text("text"), "Reach the gate");
    EXPECT_EQ(Text("none"), "");
    EXPECT_EQ(Number("zero"), 0);
    EXPECT_EQ(Number("negative"), 0);
    // The bound itself is excluded, so a bound of 1 leaves 0 as the only result. That makes the
    // check exact in spite of the random source.
    EXPECT_EQ(Number("one"), 0);
    EXPECT_FALSE(Flag("server"));
    // Before this line there is no session, and the script is told it is not the server. Creating
    // the object is enough to make it the current session; nothing else hands it to the scripts.
    SessionOf server(true);
    Run("server = IsServer() SendResume(258)");
    EXPECT_TRUE(Flag("server"));
    // The number follows the leading byte as four bytes, highest first: 258 is 1 * 256 + 2, hence
    // 0, 0, 1, 2.
    EXPECT_EQ(server.GetBroadcastPacket(), (std::vector<uint8_t>{80, 0, 0, 1, 2}));
}

TEST_F(ObjectStateCommandTest, SpawnAtAMissingPlaceOrWithoutATemplateDoesNothing) {
    Place(5, &activeZone);
    Place(9, &sleepingZone);
    // Each call fails for its own reason: no object 77, object 9 in a sleeping zone, no template
    // 12345, and no arguments at all. The first two ask for template 1, so a pool for it would
    // show that one of them got through.
    Run("SpawnObject(77, 1) SpawnObject(9, 1) SpawnObject(5, 12345) SpawnObject()");
    EXPECT_EQ(level.FindObjectPool(1), nullptr) << "without a place in the active zones no object is taken";
}

} // namespace

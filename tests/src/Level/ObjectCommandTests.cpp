// The level-script commands that switch objects and portals, pass commands to objects and ask about
// objects and enemies, run in the level's own script host.
#include "AI/CAIController.h"
#include "GameThread/GameTime.h"
#include "Level/CTemplatePortal.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/SScriptCommand.h"
#include "Render/CCustomColladaFactory.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace {

// Keeps the script commands that reach its object.
class CommandLog : public IComponent {
public:
    explicit CommandLog(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    // Listeners are kept by type id: one that no behaviour uses.
    int32_t GetTypeId() const override { return 250; }
    // Copies the command out of the message, so the log does not rely on the sender's object and
    // can be read once the script has returned.
    void OnMessage(int message, void* parameter) override {
        if (message == SScriptCommand::kMessage) {
            commands.push_back(*static_cast<const SScriptCommand*>(parameter));
        }
    }
    std::vector<SScriptCommand> commands;
};

// A local of this type puts the rest of its scope in a session: the same Enable call then leaves
// the zone's active count at 1 instead of 0.
class ObjectCommandSession : public GameMpManager {
public:
    ObjectCommandSession() { m_transport = std::make_unique<Comms>(true); }
};

// Scripts run through the script manager's single instance, and the tests read the outcome either
// from the objects themselves or from Lua globals the script sets.
class ObjectCommandTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // Virtual time has to be in place before the game time is reset, so that the game time
        // starts again from the virtual clock and not from the machine's.
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        // The result is dropped: the read is made here so that the first one after the reset does
        // not fall inside a test's script.
        GetTimeMs();
    }
    // The zones are emptied while the world of the base fixture still stands. The clock is
    // process-wide, so system time is put back and the game time reset again, or later tests would
    // go on with the virtual clock.
    void TearDown() override {
        level.GetZoneManager()->Clear();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
        ComponentWorldTest::TearDown();
    }
    // A new zone of the level, which owns it.
    CZone& AddZone() {
        auto* zone = new CZone;
        level.GetZoneManager()->AddZone(zone);
        return *zone;
    }
    // An inactive object of the id, handed over to the zone.
    CGameObject& ZoneObject(CZone& zone, int32_t id) {
        // The constructor's 1 is the same for all these objects and is not what scripts look up;
        // the id they pass is the one set by SetId. Applying the pending objects at once lists the
        // object in the zone before the first script asks for it.
        auto* object = new CGameObject(1);
        object->SetId(id);
        object->SetZone(&zone);
        zone.ApplyPendingObjects();
        return *object;
    }
    // Runs the text as a chunk and returns the loader's status, 0 when it went through. Ids that
    // name nothing are no script error, so chunks with 404 in them are expected to return 0 too.
    // Globals a chunk sets stay in the state for Number and Type to read.
    static int Run(const std::string& text) {
        return CScriptManager::GetInstance()->LoadChunk(text.data(), text.size(), "test", true);
    }
    // Gives -1 for a global that is missing or no number, so an unset result cannot pass for a
    // count of 0. The pop leaves the shared state's stack as it was.
    static double Number(const char* name) {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, name);
        const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : -1.0;
        lua_pop(state, 1);
        return value;
    }
    // Lua pushes nil for a global that was never set, so LUA_TNIL means either not assigned yet or
    // assigned nil.
    static int Type(const char* name) {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, name);
        const int type = lua_type(state, -1);
        lua_pop(state, 1);
        return type;
    }
};

TEST_F(ObjectCommandTest, EnableAndDisableSwitchZoneObjectsAndKeepTheZonesCount) {
    CZone& zone = AddZone();
    CGameObject& object = ZoneObject(zone, 5);
    ASSERT_FALSE(object.IsActive());
    ASSERT_EQ(Run("Enable(5) Enable(404)"), 0);
    EXPECT_TRUE(object.IsActive());
    EXPECT_EQ(zone.GetActiveCount(), 0); // outside a session the reference is given back
    ASSERT_EQ(Run("HideObject(5)"), 0);
    EXPECT_FALSE(object.IsActive());
    ASSERT_EQ(Run("ShowObject(5)"), 0);
    EXPECT_TRUE(object.IsActive());
    // Leaves the object inactive, so that the Enable in the session below has something to switch.
    ASSERT_EQ(Run("Disable(5)"), 0);
    {
        // In a session the zone keeps the reference, so it stays awake.
        ObjectCommandSession session;
        ASSERT_EQ(Run("Enable(5)"), 0);
        EXPECT_TRUE(object.IsActive());
        EXPECT_EQ(zone.GetActiveCount(), 1);
        // Gives back the reference the zone kept, as no script command here does so.
        zone.ReleaseActiveRef();
    }
    // Objects outside zones: the global commands, and Enable and Disable after the zones.
    auto* global = new CGameObject(1);
    global->SetId(6);
    level.GetZoneManager()->AddGlobalObject(global);
    ASSERT_EQ(Run("EnableGlobal(6)"), 0);
    EXPECT_TRUE(global->IsActive());
    ASSERT_EQ(Run("DisableGlobal(6)"), 0);
    EXPECT_FALSE(global->IsActive());
    ASSERT_EQ(Run("Enable(6)"), 0);
    EXPECT_TRUE(global->IsActive());
    // The object has no components, so EnableAI finds nothing to switch: it must neither raise an
    // error nor wake the object again.
    ASSERT_EQ(Run("Disable(6) EnableAI(6, true)"), 0);
    EXPECT_FALSE(global->IsActive());
}

TEST_F(ObjectCommandTest, EnableWithTeleportInWaitsForTheEffectThenActivates) {
    CZone& zone = AddZone();
    CGameObject& soldier = ZoneObject(zone, 5);
    // The crate below keeps its default class, which makes this the only difference between the
    // two objects.
    soldier.SetTargetClass(2);
    CGameObject& crate = ZoneObject(zone, 6);
    // This chunk only defines the functions. Each sets its global after Enable, so the global
    // tells whether the call has returned or its thread is still waiting.
    ASSERT_EQ(Run("function Go() Enable(5, true) done = 1 end function Plain() Enable(6, true) plain = 1 end"), 0);
    CScriptManager* scripts = CScriptManager::GetInstance();
    ScriptRef go = scripts->GetFunctionRef("Go");
    ScriptRef plain = scripts->GetFunctionRef("Plain");
    // A started thread runs at once up to its first wait, which is why the results are checked
    // before any Update.
    scripts->StartThread(go.Get(), 0, nullptr, -1);
    scripts->StartThread(plain.Get(), 0, nullptr, -1);
    // Another kind appears at once; kind 2 waits for its effect.
    EXPECT_TRUE(crate.IsActive());
    EXPECT_EQ(Number("plain"), 1.0);
    EXPECT_FALSE(soldier.IsActive());
    EXPECT_EQ(Type("done"), LUA_TNIL);
    // The wait outlasts this update of 200 and ends within the next one of 60, so it lies above
    // 200 and at most at 260 in all.
    scripts->Update(200);
    EXPECT_FALSE(soldier.IsActive());
    scripts->Update(60);
    // Activated and resumed in the same frame.
    EXPECT_TRUE(soldier.IsActive());
    EXPECT_EQ(Number("done"), 1.0);
}

TEST_F(ObjectCommandTest, PortalsOpenAndClose) {
    auto portal = std::make_unique<CZonePortal>();
    auto record = std::make_unique<CTemplatePortal>();
    record->id = 9;
    record->openAtStart = true;
    // The template goes in before Init, after which the portal answers with the record's id.
    portal->SetTemplate(std::move(record));
    portal->Init();
    ASSERT_EQ(portal->GetId(), 9);
    // The manager takes the portal over and the local pointer is empty afterwards; the returned
    // pointer is the one to use.
    CZonePortal* added = level.GetZoneManager()->AddPortal(std::move(portal));
    ASSERT_EQ(Run("DisablePortal(9) DisablePortal(10)"), 0);
    EXPECT_FALSE(added->IsOpen());
    ASSERT_EQ(Run("EnablePortal(9)"), 0);
    EXPECT_TRUE(added->IsOpen());
}

TEST_F(ObjectCommandTest, SendEventDeliversItsParametersAsEntries) {
    CZone& zone = AddZone();
    CGameObject& object = ZoneObject(zone, 5);
    auto* log = new CommandLog(&object);
    object.AddComponent(log);
    object.AddMessageListener(log);
    // Three calls but two commands: 404 names no object, so the last one reaches nobody.
    ASSERT_EQ(Run("SendEvent(5, 'take_cover', 3, true) SendEvent(5, 'x', 'a', {}, 2.5) SendEvent(404, 'y')"), 0);
    ASSERT_EQ(log->commands.size(), 2u);
    const SScriptCommand& cover = log->commands[0];
    EXPECT_EQ(cover.name, "take_cover");
    ASSERT_EQ(cover.params.size(), 2u);
    EXPECT_EQ(cover.params[0].intValue, 3);
    EXPECT_EQ(cover.params[0].floatValue, 3.0f);
    EXPECT_FALSE(cover.params[0].flag);
    // The value true only sets the flag; both 3s are carried over from the entry before.
    EXPECT_EQ(cover.params[1].intValue, 3);
    EXPECT_EQ(cover.params[1].floatValue, 3.0f);
    EXPECT_TRUE(cover.params[1].flag);
    EXPECT_EQ(cover.params[1].object, nullptr);
    // Every entry starts as a copy of the one before; a value of another type adds that copy.
    const SScriptCommand& other = log->commands[1];
    // Traced: 'a' sets the text, the table adds a plain copy, and 2.5 sets the numbers, cut to 2
    // as an integer, while the text "a" stays.
    ASSERT_EQ(other.params.size(), 3u);
    EXPECT_EQ(other.params[1].text, "a");
    EXPECT_EQ(other.params[2].text, "a");
    EXPECT_EQ(other.params[2].intValue, 2);
    EXPECT_EQ(other.params[2].floatValue, 2.5f);
}

TEST_F(ObjectCommandTest, QueriesAnswerNilForUnknownObjectsAndCountEnemiesButKindOne) {
    ASSERT_EQ(Run("dead = IsDead(404) paralyzed = IsParalyzed(404) none = GetNoEnemies()"), 0);
    EXPECT_EQ(Type("dead"), LUA_TNIL);
    EXPECT_EQ(Type("paralyzed"), LUA_TNIL);
    EXPECT_EQ(Number("none"), 0.0);
    CGameObject enemies[] = {CGameObject(1), CGameObject(1), CGameObject(1), CGameObject(1), CGameObject(1)};
    const uint8_t kinds[] = {0, 1, 2, 3, 40};
    for (size_t i = 0; i < 5; ++i) {
        enemies[i].SetTargetClass(kinds[i]);
        GetAIController()->AddActiveEnemy(&enemies[i]);
    }
    ASSERT_EQ(Run("count = GetNoEnemies()"), 0);
    EXPECT_EQ(Number("count"), 3.0); // kinds 0, 2 and 3; kind 1 never, kind 40 has no bit
    // The controller was given pointers to objects in a local array, so they are taken out before
    // the array goes.
    for (CGameObject& enemy : enemies) {
        GetAIController()->RemoveActiveEnemy(&enemy);
    }
}

// "SetLODLevelDist" counts levels from 1: level 3 sets distance index 2; level 0 and levels past the ten
// name no distance. Without post-processing the distance is halved. "GetNoTurrets" counts the AI's turrets.
TEST_F(ObjectCommandTest, SetLodLevelDistAndGetNoTurrets) {
    CCustomColladaFactory& factory = CCustomColladaFactory::GetInstance();
    // The factory is shared by the whole process; its distances are kept here and put back after
    // the checks.
    float before[kLodLevelCount];
    std::copy_n(factory.GetDefaultDistances(), kLodLevelCount, before);
    // Level 3 goes to index 3 - 1 = 2. Levels 0 and 11 lie outside 1 to 10 and must leave every
    // distance alone, which the loop checks.
    ASSERT_EQ(Run("SetLODLevelDist(3, 40.5) SetLODLevelDist(0, 7) SetLODLevelDist(11, 7)"), 0);
    for (int i = 0; i < kLodLevelCount; ++i) {
        EXPECT_EQ(factory.GetDefaultDistances()[i], i == 2 ? 40.5f : before[i]) << i;
    }
    struct NoPostProcessing : ILevelHost {
        void LoadLevelSprites() override {}
        void ApplyDeviceMotionSetting() override {}
        void UnloadTutorialSprites() override {}
        void UnloadLevelResources() override {}
        bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
        void PushMissionCompleteState() override {}
        void PushMissionFailedState() override {}
        bool SaveLevelCheckpoint() override { return false; }
        bool IsPostProcessingAvailable() const override { return false; }
    } host;
    SetLevelHost(&host);
    ASSERT_EQ(Run("SetLODLevelDist(1, 30)"), 0);
    // The host is a local, so it is withdrawn as soon as the script has run. Under it, the 30 for
    // level 1 was stored as 15 at index 0.
    SetLevelHost(nullptr);
    EXPECT_EQ(factory.GetDefaultDistances()[0], 15.0f);
    // Restores the saved distances and passes the current hysteresis back unchanged.
    factory.SetLodParameters(factory.GetLodHysteresis(), before);
    // The turrets the AI controller counts.
    CGameObject turret(1);
    GetAIController()->RegisterTurret(&turret);
    ASSERT_EQ(Run("turrets = GetNoTurrets()"), 0);
    EXPECT_EQ(Number("turrets"), 1.0);
    GetAIController()->UnregisterTurret(&turret);
}

TEST_F(ObjectCommandTest, AnObjectLinksToANamedNodeOfItsParent) {
    CZone& zone = AddZone();
    // Holds the zone active for the whole test; the release at the end pairs with it.
    zone.AddActiveRef();
    CGameObject& parent = ZoneObject(zone, 5);
    CGameObject& child = ZoneObject(zone, 6);
    parent.AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new tests::BoxNode({})));
    vantor::Ptr<vantor::scene::ISceneNode> hand(new tests::BoxNode({}));
    hand->setName("hand");
    parent.GetSceneNode()->addChild(hand);
    child.AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new tests::BoxNode({})));
    // A position away from the origin, so that the link's reset to (0, 0, 0) shows.
    child.GetSceneNode()->setPosition({3, 4, 5});
    // Neither call can link: the parent has no node named foot yet, and 404 is no object. Both
    // pass without a script error.
    ASSERT_EQ(Run("ObjectLinkToObjectNode(6, 5, 'foot') ObjectLinkToObjectNode(6, 404, 'hand')"), 0);
    EXPECT_EQ(child.GetParentObject(), nullptr);
    ASSERT_EQ(Run("ObjectLinkToObjectNode(6, 5, 'hand')"), 0);
    EXPECT_EQ(child.GetParentObject(), &parent);
    // The child hangs under the named node itself, not under the parent's top node.
    EXPECT_EQ(child.GetSceneNode()->getParent(), hand.get());
    EXPECT_EQ(child.GetSceneNode()->getPosition(), vantor::core::vector3df(0, 0, 0));

    // Links the scene graph refuses are not made: the parent under a node of its child's, the child under
    // a node of its own. Nothing moves.
    vantor::Ptr<vantor::scene::ISceneNode> grip(new tests::BoxNode({}));
    grip->setName("grip");
    child.GetSceneNode()->addChild(grip);
    vantor::scene::ISceneNode* parentsParent = parent.GetSceneNode()->getParent();
    parent.GetSceneNode()->setPosition({7, 8, 9});
    // The chain now runs from the parent's node over hand and the child's node to grip. Putting
    // either object's node under grip would close a loop. The second refusal must also leave the
    // child's existing link to hand in place.
    ASSERT_EQ(Run("ObjectLinkToObjectNode(5, 6, 'grip') ObjectLinkToObjectNode(6, 6, 'grip')"), 0);
    EXPECT_FALSE(parent.HasParentLink());
    EXPECT_EQ(parent.GetParentObject(), nullptr);
    EXPECT_EQ(parent.GetSceneNode()->getParent(), parentsParent);
    EXPECT_EQ(parent.GetSceneNode()->getPosition(), vantor::core::vector3df(7, 8, 9));
    EXPECT_EQ(child.GetParentObject(), &parent);
    EXPECT_EQ(child.GetSceneNode()->getParent(), hand.get());
    zone.ReleaseActiveRef();
}

} // namespace

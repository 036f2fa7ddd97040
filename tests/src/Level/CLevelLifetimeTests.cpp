// A level's life: a new level replaces the running one whole before it becomes current, each level
// has a fresh script host, and the teardown deletes what the zones own while pooled objects and players
// only forget their zones, so that nothing is reached after it went (the suite runs under AddressSanitizer
// in CI).
#include "Level/CLevel.h"

#include "AI/CAIController.h"
#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/PlayerComponent.h"
#include "Render/CEffectsManager.h"
#include "Script/CScriptManager.h"
#include "lumet/EmitterFrameHooks.h"

#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPooledTemplate = 30;

// What the level asked of the application, in order.
class RecordingLevelHost : public ILevelHost {
public:
    void LoadLevelSprites() override { calls.emplace_back("load sprites"); }
    void ApplyDeviceMotionSetting() override { calls.emplace_back("device motion"); }
    void UnloadTutorialSprites() override { calls.emplace_back("unload tutorial sprites"); }
    void UnloadLevelResources() override { calls.emplace_back("unload level resources"); }
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    std::vector<std::string> calls;
};

// Notes which level was current when its object was destroyed.
class LevelProbe : public IComponent {
public:
    LevelProbe(CGameObject* owner, std::vector<const CLevel*>& seen) : IComponent(owner), m_seen(seen) {}
    ~LevelProbe() override { m_seen.push_back(GetLevel()); }
    void Update(int /*elapsedMs*/) override {}

private:
    std::vector<const CLevel*>& m_seen;
};

// Makes its object a player object (a player behaviour's type id): such objects name their zone
// without being in its lists.
class PlayerMark : public PlayerComponent {
public:
    explicit PlayerMark(CGameObject* owner) : PlayerComponent(owner) {}
};

// A multiplayer session on the local network.
class LocalSession : public GameMpManager {
public:
    LocalSession() { m_transport = std::make_unique<Comms>(true); }
};

class CLevelLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLevelHost(&host);
        ClearComponentRegistrations();
        RegisterComponentRecords();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kPooledTemplate).Add(CComponentBase{}, true);
        library = writer.BuildManager();
        const std::string effects = tools::WriteEffectLibrary({"spark", "spark_low"});
        ASSERT_TRUE(effectLibrary.LoadLibrary(reinterpret_cast<const uint8_t*>(effects.data()), effects.size()));
    }
    void TearDown() override {
        delete GetLevel();
        SetLevelHost(nullptr);
        ClearComponentRegistrations();
    }

    // Runs a chunk in the running level's script host; the Lua status.
    static int RunScript(const std::string& text) {
        CScriptManager* scripts = CScriptManager::GetInstance();
        return scripts != nullptr ? scripts->LoadChunk(text.data(), text.size(), "level", true) : -1;
    }
    static bool HasGlobal(const char* name) {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, name);
        const bool present = !lua_isnil(state, -1);
        lua_settop(state, 0);
        return present;
    }

    RecordingLevelHost host;
    GlobalEventManager global;
    CEffectsManager effectLibrary;
    // Declared before the levels the tests make, so that it outlives them.
    std::unique_ptr<CGameObjectManager> library;
};

TEST_F(CLevelLifetimeTest, ALevelIsBuiltWithItsPartsAndBecomesCurrent) {
    auto* level = new CLevel;
    EXPECT_EQ(GetLevel(), level);
    EXPECT_EQ(CLevel::GetLevelTimer(), -1.0f);
    EXPECT_FALSE(CLevel::IsStartSpawnChosen());
    EXPECT_NE(level->GetObjectLibrary(), nullptr);
    EXPECT_EQ(level->GetObjectManager(), level->GetObjectLibrary());
    EXPECT_NE(level->GetFogController(), nullptr);
    EXPECT_EQ(GetAIController(), level->GetAIControllerOfLevel());
    EXPECT_NE(CScriptManager::GetInstance(), nullptr);
    ASSERT_EQ(level->GetEffectPools().size(), 2u);
    EXPECT_EQ(level->FindEffectPool("spark"), 0);
    EXPECT_EQ(level->GetRespawnSpawnPoint(), -1);
    EXPECT_EQ(level->GetCheckpointNumber(), -1);
    EXPECT_EQ(level->GetLevelSplitMask(), 1u);
    EXPECT_EQ(level->GetLevelObjectiveText(), -1);
    EXPECT_TRUE(level->IsHudVisible());
    EXPECT_TRUE(level->IsMusicEnabled());
    EXPECT_EQ(level->GetLookSensitivity(), 1.0f);
    EXPECT_EQ(level->GetMoveSensitivity(), 1.0f);
    // Without level properties the fog defaults are white, 50 and 250.
    EXPECT_EQ(level->GetDefaultFogColor(), vantor::video::SColor(255, 255, 255, 255));
    EXPECT_EQ(level->GetDefaultFogNear(), 50.0f);
    EXPECT_EQ(level->GetDefaultFogFar(), 250.0f);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"load sprites", "device motion"}));
    // The emitters' occlusion test: without a camera nothing is hidden; it goes with the level.
    ASSERT_NE(lumet::GetOcclusionTest(), nullptr);
    EXPECT_FALSE((*lumet::GetOcclusionTest())({0.0f, 0.0f, 0.0f}));

    delete level;
    EXPECT_EQ(lumet::GetOcclusionTest(), nullptr);
    EXPECT_EQ(GetLevel(), nullptr);
    EXPECT_EQ(CScriptManager::GetInstance(), nullptr);
    EXPECT_EQ(GetAIController(), nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"load sprites", "device motion", "unload tutorial sprites",
                                                    "unload level resources"}));
}

TEST_F(CLevelLifetimeTest, ASecondLevelDestroysTheFirstWholeBeforeItBecomesCurrent) {
    std::vector<const CLevel*> seen;
    auto* first = new CLevel;
    auto player = std::make_unique<CGameObject>(15);
    player->AddComponent(new LevelProbe(player.get(), seen));
    first->SetPlayer(std::move(player));
    ASSERT_EQ(RunScript("from_first = 1 function FirstHook() end"), 0);
    ASSERT_TRUE(HasGlobal("from_first"));

    auto* second = new CLevel;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0], second) << "the new level was not current while the old one went";
    EXPECT_EQ(GetLevel(), second);
    EXPECT_FALSE(HasGlobal("from_first")) << "each level has a fresh Lua state";
    EXPECT_FALSE(HasGlobal("FirstHook"));
    EXPECT_TRUE(HasGlobal("print"));
    EXPECT_EQ(GetAIController(), second->GetAIControllerOfLevel());
}

TEST_F(CLevelLifetimeTest, TheTeardownDeletesTheZonesOwnObjectsAndLeavesPooledOnesAndPlayers) {
    auto* level = new CLevel;
    level->SetObjectManager(library.get());
    auto* zone = new CZone;
    level->GetZoneManager()->AddZone(zone);
    zone->AddActiveRef();

    // An object of the zone's, a pooled object placed in the zone, the player standing in it, the camera
    // object in its list and a script thread waiting for its time.
    std::vector<const CLevel*> seen;
    auto* zoneObject = new CGameObject(1);
    zoneObject->AddComponent(new LevelProbe(zoneObject, seen));
    zoneObject->SetZone(zone);
    level->AddObjectPoolRef(kPooledTemplate);
    CGameObject* pooled = level->AcquireObject(kPooledTemplate);
    ASSERT_NE(pooled, nullptr);
    pooled->SetZone(zone);
    auto player = std::make_unique<CGameObject>(15);
    player->AddComponent(new PlayerMark(player.get()));
    player->SetZone(zone);
    level->SetPlayer(std::move(player));
    auto camera = std::make_unique<CGameCamera>();
    camera->SetZone(zone); // listed like any object, but the level's
    level->SetCamera(std::move(camera));
    level->Update(16);
    ASSERT_EQ(zone->GetObjects().size(), 3u); // the player is in no zone's list
    ASSERT_EQ(RunScript("function Waiting() coroutine.yield(2, 100000) end"), 0);
    const ScriptRef waiting = CScriptManager::GetInstance()->GetFunctionRef("Waiting");
    ASSERT_EQ(CScriptManager::GetInstance()->StartThread(waiting.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    const ObjectHandle pooledHandle = pooled->GetHandle();
    const ObjectHandle zoneObjectHandle = zoneObject->GetHandle();

    delete level;
    EXPECT_EQ(GetLevel(), nullptr);
    EXPECT_EQ(seen, std::vector<const CLevel*>{level}) << "the zone's object goes with the level, while it runs";
    EXPECT_EQ(zoneObjectHandle.Get(), nullptr);
    EXPECT_EQ(pooledHandle.Get(), nullptr);
}

TEST_F(CLevelLifetimeTest, TheOldLevelGoesBeforeASessionsParticipantsAreEmptied) {
    LocalSession session;
    auto* first = new CLevel;
    auto* zone = new CZone;
    first->GetZoneManager()->AddZone(zone);
    CGameObject participantObject(1002);
    participantObject.AddComponent(new PlayerMark(&participantObject));
    ASSERT_TRUE(participantObject.IsPlayer());
    participantObject.SetZone(zone);
    MpPlayer& participant = session.GetPlayer(0);
    participant.gameObject = &participantObject;
    participant.active = true;

    new CLevel;
    // The old level's teardown still saw the participant: its player object, which no zone lists, let go
    // of the zone that went with that level.
    EXPECT_EQ(participantObject.GetZone(), nullptr);
    EXPECT_TRUE(session.GetPlayers().empty());
}

TEST_F(CLevelLifetimeTest, PreUpdateTakesInTheZonesArrivalsAndThePhysicsStepIsDueWithAWorld) {
    auto* level = new CLevel;
    auto* zone = new CZone;
    level->GetZoneManager()->AddZone(zone);
    CGameObject arriving(1);
    arriving.SetZone(zone);
    EXPECT_TRUE(zone->GetObjects().empty());
    level->PreUpdate();
    EXPECT_EQ(zone->GetObjects().size(), 1u);
    arriving.SetZone(nullptr);
    level->PreUpdate();
    EXPECT_TRUE(zone->GetObjects().empty());

    EXPECT_FALSE(level->IsPhysicsStepDue());
    CPhysicsWorld physics;
    physics.CreateWorld();
    EXPECT_TRUE(level->IsPhysicsStepDue());
    delete level; // its teardown empties the physics world
    EXPECT_FALSE(physics.HasWorld());
}

} // namespace

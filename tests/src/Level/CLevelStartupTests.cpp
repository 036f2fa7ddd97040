// The level's start-up steps after loading and its restart: the cars of the last level are forgotten at step 0,
// the level script's hook runs at step 8 and the threads stop at step 20, the players are made at step 12, and
// a restart asks the application for a reload or a respawn; the sky boxes join the scene with the level and
// leave with it, and so does its trail.
#include "Level/CLevel.h"

#include "GameThread/GameThreadState.h"
#include "Level/CTemplateSkyBox.h"
#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CCarCollisionWorld.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Player/CGameCamera.h"
#include "Player/RegisterPlayerComponents.h"
#include "Render/CTrailManager.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "Script/CScriptManager.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/level/SampleLevel.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the level asked of the application during start-up and restart.
class StartupLevelHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return true; }
    void DeleteCheckpoint() override { calls.emplace_back("delete checkpoint"); }
    void ReloadLevel(const std::string& levelFile) override { calls.push_back("reload " + levelFile); }
    void RespawnAt(int32_t spawnPointId) override { calls.push_back("respawn " + std::to_string(spawnPointId)); }
    std::vector<std::string> calls;
};

class CLevelStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLevelHost(&host);
        SetEngineDevice(device);
        ClearComponentRegistrations();
        RegisterComponentRecords();
        CObjectLibraryWriter library;
        CComponentBase player;
        player.id = 15;
        library.AddTemplate(15).Add(player, true);
        library.AddTemplate(6).Add(CComponentBase{}, true);
        device->files->files["gol.bin"] = library.Build();
    }
    void TearDown() override {
        delete GetLevel();
        SetEngineDevice(nullptr);
        ClearComponentRegistrations();
        SetLevelHost(nullptr);
    }

    // Loads a level of one zone with a player start (id 50) whose properties carry the script.
    void LoadLevel(const std::string& script, uint32_t splitMask = 1, const char* spawnScript = "") {
        CComponentLevelProperties properties;
        properties.id = 7;
        properties.levelScript = script;
        CTemplateZone zone;
        zone.base.id = 10;
        zone.levelSplit.splitMask = 3;
        CTemplateSpawnpoint start;
        start.base.id = 50;
        start.playerStart = true;
        start.initiallyEnabled = true;
        start.script = spawnScript;
        device->files->files["harbour.lvc"] =
            CLevelContainerWriter().Add(58, properties).BeginZone(62, zone).Add(108, start).EndZone().Build();
        level = new CLevel;
        level->SetLevelSplitMask(splitMask);
        ASSERT_GE(level->BeginLoad("harbour.lvc"), 0);
        while (level->LoadStep(false)) {
        }
        ASSERT_FALSE(level->HasLoadFailed());
    }

    static double Global(const char* name) {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, name);
        const double value = lua_tonumber(state, -1);
        lua_settop(state, 0);
        return value;
    }

    StartupLevelHost host;
    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    CLevel* level = nullptr;
};

TEST_F(CLevelStartupTest, PostLoadRunsTheScriptAtStepEightAndStopsItsThreadsAtStepTwenty) {
    // The hook counts its runs, then waits on a coroutine yield that only a thread slot can hold.
    LoadLevel("entered = 0\n"
              "function Obj7_OnEnter()\n  entered = entered + 1\n  coroutine.yield()\n  entered = 100\nend\n");
    // A car of the level before stays registered until the new level starts.
    CGameObject carOfLastLevel(1);
    auto* car = new CCarPhysicsComponent(&carOfLastLevel);
    carOfLastLevel.AddComponent(car);
    CCarCollisionWorld::Get().RegisterCar(*car);
    ASSERT_EQ(CCarCollisionWorld::Get().GetCars().size(), 1u);
    for (int step = 0; step < 8; ++step) {
        EXPECT_FALSE(level->PostLoad(step)) << step;
    }
    EXPECT_TRUE(CCarCollisionWorld::Get().GetCars().empty());
    CCarCollisionWorld::Destroy();
    EXPECT_EQ(Global("entered"), 0.0);
    EXPECT_FALSE(level->PostLoad(8));
    EXPECT_EQ(Global("entered"), 1.0);
    for (int step = 9; step <= 21; ++step) {
        EXPECT_FALSE(level->PostLoad(step)) << step;
    }
    // Step 12 made the player (template 15) and the camera object (template 6).
    ASSERT_NE(level->GetPlayer(), nullptr);
    EXPECT_EQ(level->GetPlayer()->GetTemplateId(), 15);
    ASSERT_NE(level->GetCamera(), nullptr);
    EXPECT_TRUE(level->PostLoad(22));
    EXPECT_TRUE(level->PostLoad(23));
    // Step 20 stopped the hook's thread: the frames after it never resume it.
    level->Update(16);
    level->Update(16);
    EXPECT_EQ(Global("entered"), 1.0);

    // Play starts at the level's start.
    level->Init();
    EXPECT_EQ(level->GetNextRuntimeId(), 900000);
    EXPECT_EQ(level->GetRespawnSpawnPoint(), 50);
}

TEST_F(CLevelStartupTest, InitPutsThePlayerInTheZoneOfItsStart) {
    // Shots count only from a shooter in an active zone: a player in no zone could hit nothing.
    LoadLevel("");
    for (int step = 0; step <= 23; ++step) {
        level->PostLoad(step);
    }
    ASSERT_NE(level->GetPlayer(), nullptr);
    EXPECT_EQ(level->GetPlayer()->GetZone(), nullptr);
    level->Init();
    ASSERT_NE(level->GetPlayer()->GetZone(), nullptr);
    EXPECT_EQ(level->GetPlayer()->GetZone()->GetId(), 10);
    EXPECT_EQ(level->GetPlayer()->GetZone(), level->GetZoneManager()->GetCurrentZone());
}

// Step 14: the player's behaviour takes the vehicle its spawn point names and starts the spawn point's script.
TEST_F(CLevelStartupTest, InitStartsTheSpawnScriptOfThePlayersSpawnPoint) {
    RegisterPlayerComponents();
    CObjectLibraryWriter library;
    CComponentBase player;
    player.id = 15;
    library.AddTemplate(15).Add(player, true).Add(CComponentPlayerComponent{}, true);
    library.AddTemplate(6).Add(CComponentBase{}, true);
    device->files->files["gol.bin"] = library.Build();
    LoadLevel("spawned = 0\n", 1, "function Obj50_Default()\n  spawned = spawned + 1\nend\n");
    for (int step = 0; step <= 23; ++step) {
        level->PostLoad(step);
    }
    ASSERT_NE(level->GetPlayerComponent(), nullptr);
    EXPECT_EQ(Global("spawned"), 0.0);
    level->Init();
    EXPECT_EQ(Global("spawned"), 1.0);
}

TEST_F(CLevelStartupTest, ARestartReloadsALevelWithoutItsFirstSplitAndRespawnsInOne) {
    LoadLevel("", 2);
    level->RestartLevel(false);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"delete checkpoint", "reload harbour.lvc"}));

    host.calls.clear();
    level->SetLevelSplitMask(3);
    level->RestartLevel(false);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"delete checkpoint", "respawn 50"}));

    // Continuing goes to the respawn spawn point.
    host.calls.clear();
    level->SetRespawnSpawnPoint(77);
    level->RestartLevel(true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"respawn 77"}));
}

// Play starts in the player's view: from the first frame the scene looks through the player's camera, at the
// player's eye along its heading (+y), +z up. A level without a player camera keeps its own camera, which looks
// along the start's heading, +z up, too.
TEST_F(CLevelStartupTest, InitLooksThroughThePlayersCameraFromItsEyeAlongItsHeading) {
    const vantor::Ptr<CVeskSceneManager> scene(
        new CVeskSceneManager(device->getVideoDriver(), nullptr, new CVeskSceneGraphCuller));
    SetSceneManager(scene.get());
    for (const bool withPlayerCamera : {false, true}) {
        SCOPED_TRACE(withPlayerCamera ? "the sample player" : "a player without a camera");
        if (withPlayerCamera) {
            RegisterPlayerComponents();
            CObjectLibraryWriter library;
            tools::AddSampleLevelTemplates(library);
            device->files->files["gol.bin"] = library.Build();
            for (const auto& [name, bytes] : tools::SamplePlayerFiles()) {
                device->files->files[name] = bytes;
            }
        }
        LoadLevel("");
        for (int step = 0; !level->PostLoad(step); ++step) {
        }
        level->Init();
        const vantor::Ptr<vantor::scene::ICameraSceneNode> view = scene->getActiveCamera();
        ASSERT_NE(view, nullptr);
        scene->drawAll(nullptr, false, true);
        const vantor::core::vector3df eye = view->getAbsolutePosition();
        vantor::core::vector3df ahead = view->getTarget() - eye;
        ahead.normalize();
        if (withPlayerCamera) {
            EXPECT_NE(view.get(), level->GetLevelCamera().get());
            const CGameObject* player = level->GetPlayer();
            ASSERT_NE(player, nullptr);
            EXPECT_NEAR(eye.Z - player->GetPosition().Z, player->GetCollisionHeight(), 0.01f);
        } else {
            EXPECT_EQ(view.get(), level->GetLevelCamera().get());
        }
        EXPECT_NEAR(ahead.Y, 1.0f, 1e-4f) << ahead.X << ", " << ahead.Z;
        EXPECT_NEAR(view->getUpVector().Z, 1.0f, 1e-4f);
        delete level;
        level = nullptr;
    }
    SetSceneManager(nullptr);
}

} // namespace

namespace {

TEST_F(CLevelStartupTest, SkyBoxesJoinTheSceneShowOnlyTheDefaultAndLeaveWithTheLevelAndItsTrail) {
    const vantor::Ptr<CVeskSceneManager> scene(
        new CVeskSceneManager(device->getVideoDriver(), nullptr, new CVeskSceneGraphCuller));
    SetSceneManager(scene.get());
    CTrailManager trails;
    trails.AddTrail(8, 0, 0.88f, 0.44f, 0, false);

    CTemplateZone zone;
    zone.base.id = 10;
    CTemplateSpawnpoint start;
    start.base.id = 50;
    start.playerStart = true;
    start.initiallyEnabled = true;
    CLevelContainerWriter writer;
    for (int32_t id = 1; id <= 3; ++id) {
        CTemplateSkyBox sky;
        sky.skyBox.fileName = ("sky_" + std::to_string(id) + ".bdae").c_str();
        sky.nodeId = id;
        sky.defaultSkyBox = id == 2;
        writer.Add(CTemplateSkyBox::kRecordType, sky);
    }
    device->files->files["sky.lvc"] =
        writer.Add(58, CComponentLevelProperties{}).BeginZone(62, zone).Add(108, start).EndZone().Build();
    level = new CLevel;
    ASSERT_GE(level->BeginLoad("sky.lvc"), 0);
    while (level->LoadStep(false)) {
    }
    ASSERT_FALSE(level->HasLoadFailed());
    const std::vector<CLevel::SSkyBox> skies = level->GetSkyBoxes();
    ASSERT_EQ(skies.size(), 3u);
    for (size_t i = 0; i < skies.size(); ++i) {
        ASSERT_NE(skies[i].node, nullptr);
        EXPECT_EQ(skies[i].node->getID(), static_cast<int32_t>(i) + 1);
        EXPECT_EQ(skies[i].node->getParent(), scene->GetGlobalRoot());
    }
    for (int step = 0; !level->PostLoad(step); ++step) {
    }
    level->Init();
    EXPECT_EQ(level->GetCurrentSkyBox(), 1);
    EXPECT_FALSE(skies[0].node->isVisible());
    EXPECT_TRUE(skies[1].node->isVisible());
    EXPECT_FALSE(skies[2].node->isVisible());

    delete level;
    level = nullptr;
    for (const CLevel::SSkyBox& sky : skies) {
        EXPECT_EQ(sky.node->getParent(), nullptr);
    }
    EXPECT_TRUE(trails.GetTrails(0).empty());
    SetSceneManager(nullptr);
}

} // namespace

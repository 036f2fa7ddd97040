// The application frame running a level: the gameplay state on top of the stack updates the level with the
// frame's game time, and through the zones every live object updates its components and animated materials.
#include "GameFrameFakes.h"

#include "AI/CAIController.h"
#include "Events/GlobalEventManager.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentMesh.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/TDamageInfo.h"
#include "Screens/CGameplayState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMissionCompleteState.h"
#include "Script/CScriptManager.h"
#include "tests/src/Objects/RenderTestScene.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <algorithm>
#include <memory>
#include <string>

namespace gametest {
namespace {

using namespace vesk::test;

const float kGameplayWhite[4] = {1, 1, 1, 1};

class GameplayFrameTest : public GameFrameTest {
protected:
    ScopedEngineCore core;
    // The level's zone, which owns the object: both go with the level.
    CZone& zone = *new CZone;
    CGameObject& object = *new CGameObject(1);
};

// Notes the colour word of every fill of the frame.
class FrameFillLog : public CPainter2D {
public:
    FrameFillLog() { Install(this); }
    ~FrameFillLog() override { Install(nullptr); }
    FrameFillLog(const FrameFillLog&) = delete;
    FrameFillLog& operator=(const FrameFillLog&) = delete;
    void FillRect2D(uint32_t color, const SClipRect& /*rect*/) override { colors.push_back(color); }

    std::vector<uint32_t> colors;
};

// The level's frame shows its cinematic bars and its script fade while the level's own screen is on top; under
// another kind of screen (the loading screen's type 8) only the world and the fade.
TEST_F(GameplayFrameTest, UnderAnotherScreenOnlyTheWorldAndTheFadeAreDrawn) {
    FrameFillLog fills;
    auto level = std::make_unique<CLevel>();
    // The fixture's zone and object go with the level.
    level->GetZoneManager()->AddZone(&zone);
    object.SetZone(&zone);
    level->StartScriptFade(1000, CLevel::SCRIPT_FADE_OUT, 0x0000FF);
    level->SetScriptFadeTimeLeft(0);
    CLevel::SLetterbox& bars = level->GetLetterbox();
    bars.current = bars.target = CLevel::kLetterboxClosedMs;
    auto* gameplay = new CGameplayState(std::move(level));
    game->GetStateStack().PushState(gameplay);
    constexpr uint32_t kBar = 0xFF000000u;
    constexpr uint32_t kBlue = 0xFFFF0000u;

    gameplay->Paint();
    EXPECT_EQ(fills.colors, (std::vector<uint32_t>{kBar, kBlue, kBar}));
    fills.colors.clear();
    PushState("loading", {8});
    gameplay->Paint();
    EXPECT_EQ(fills.colors, std::vector<uint32_t>{kBlue});
}

// A pressed sprite button with the additive look paints its rest frame and queues its pressed frame once per paint
// for the screen on top; in layout-edit mode it queues nothing.
TEST_F(GameFrameTest, APressedAdditiveButtonQueuesOneAdditiveFramePerPaint) {
    std::unique_ptr<CSpriteManager> ownSprites;
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        ownSprites = std::make_unique<CSpriteManager>();
        sprites = ownSprites.get();
    }
    sprites->AdoptSprite("additive.bsprite", std::make_unique<CSprite>());
    FakeState* screen = PushState("screen", {2});
    CButtonSpr button(100, 50, "additive.bsprite", 0, 1);
    button.SetPressedLookAdditive(true);
    button.OnTouchBegan({100, 50}, &button);
    ASSERT_TRUE(button.IsPressed());
    button.Paint(255);
    button.Paint(255);
    ASSERT_EQ(screen->GetAdditiveFrames().size(), 2u);
    EXPECT_EQ(screen->GetAdditiveFrames()[0].frame, 1);
    EXPECT_EQ(screen->GetAdditiveFrames()[0].x, 100);
    screen->GetAdditiveFrames().clear();
    button.SetEditMode(true);
    button.Paint(255);
    EXPECT_TRUE(screen->GetAdditiveFrames().empty());
    sprites->UnloadSprite("additive.bsprite");
}

TEST_F(GameplayFrameTest, EveryFrameScrollsAndFadesTheMaterialsOfObjectsInActiveZones) {
    const vantor::Ptr<vantor::video::CMaterial> material = makeAnimatedMaterial(kGameplayWhite);
    const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
    // 5.5 units along its own Y axis from the camera (at the origin without a scene): halfway between the
    // default fade distances 1 and 10.
    addMeshNode(*root, kNodeTypeMesh, "mesh", makeMesh({material}), {0.0f, 5.5f, 0.0f});
    CComponentMesh record;
    record.fileName = "object.bdae";
    record.meshValue = 0x4; // fade in with distance
    record.flags[1] = true; // texture scroll

    auto level = std::make_unique<CLevel>();
    CLevel* running = level.get();
    running->GetZoneManager()->AddZone(&zone);
    zone.AddActiveRef();
    object.SetMesh(&record, root, 0);
    object.Init(nullptr);
    object.SetActive(true);
    object.SetZone(&zone);
    game->GetStateStack().PushState(new CGameplayState(std::move(level)));

    AdvanceMs(40);
    game->UpdateFrame();
    EXPECT_EQ(object.GetTotalTime(), 40);
    EXPECT_FLOAT_EQ(floatParameter(*material, AP_TEX_Y), 40 * 0.00002f);
    EXPECT_FLOAT_EQ(floatParameter(*material, AP_FADE), 0.5f);

    AdvanceMs(60);
    game->UpdateFrame();
    EXPECT_EQ(object.GetTotalTime(), 100);
    EXPECT_EQ(running->GetLevelTime(), 100);
    EXPECT_FLOAT_EQ(floatParameter(*material, AP_TEX_Y), 100 * 0.00002f);

    zone.ReleaseActiveRef(); // a sleeping zone's objects stand still
    AdvanceMs(40);
    game->UpdateFrame();
    EXPECT_EQ(object.GetTotalTime(), 100);
    EXPECT_EQ(running->GetLevelTime(), 140);
}

TEST_F(GameplayFrameTest, ALevelScriptWaitsForTheEnemiesAndTimeThenSavesAndEndsTheMission) {
    GlobalEventManager events;
    FakeSound sound(log);
    auto level = std::make_unique<CLevel>();
    CLevel* running = level.get();
    auto player = std::make_unique<CGameObject>(15);
    player->AddComponent(new PlayerComponent(player.get()));
    running->SetPlayer(std::move(player));
    // The enemy lives in the level's zone, which goes with the level.
    running->GetZoneManager()->AddZone(&zone);
    object.SetZone(&zone);
    GetAIController()->AddActiveEnemy(&object);
    game->GetStateStack().PushState(new CGameplayState(std::move(level)));

    CScriptManager* scripts = CScriptManager::GetInstance();
    ASSERT_NE(scripts, nullptr);
    const std::string chunk = "function Obj1_OnEnter()\n"
                              "  WaitForEvent('AllEnemiesDead') Wait(50)\n"
                              "  SaveGame(7) EndLevel()\n"
                              "end";
    ASSERT_EQ(scripts->LoadChunk(chunk.data(), chunk.size(), "level", true), 0);
    const ScriptRef hook = scripts->GetFunctionRef("Obj1_OnEnter");
    ASSERT_EQ(scripts->StartThread(hook.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    const auto frame = [&](int milliseconds) {
        AdvanceMs(milliseconds);
        game->UpdateFrame();
    };
    frame(40);
    frame(40);
    EXPECT_EQ(scripts->GetThread(0).GetState(), CScriptThread::STATE_WAIT_EVENTS);

    // The last enemy goes: the controller posts "AllEnemiesDead", the next frame delivers it.
    // Its wait for time starts in that frame and the level's update of the same frame counts it down.
    GetAIController()->RemoveActiveEnemy(&object);
    frame(40);
    EXPECT_EQ(scripts->GetThread(0).GetState(), CScriptThread::STATE_WAIT_TIME);
    EXPECT_EQ(scripts->GetThread(0).GetWaitTime(), 10);
    frame(5);
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CGameplayState::kTypeId));
    EXPECT_EQ(running->GetCheckpointNumber(), -1);
    frame(5);
    auto* complete = dynamic_cast<CMissionCompleteState*>(game->GetStateStack().GetTop());
    ASSERT_NE(complete, nullptr) << "the mission-complete screen is over the level";
    EXPECT_EQ(running->GetCheckpointNumber(), 7);
    EXPECT_EQ(running->GetProgressSavedTime(), 800);
    EXPECT_NE(std::find(log.begin(), log.end(), "sound.Play sfx_save_progress loop -1"), log.end());
    EXPECT_FALSE(scripts->GetThread(0).IsBusy());
}

TEST_F(GameplayFrameTest, DamageIsStampedOnTheGameClockAndAHurtFlashRunsOutOverFrames) {
    RegisterPlayerComponents();
    CComponentHealth data;
    data.maxHealth = 100.0f;
    data.flashDuration = 500;
    auto level = std::make_unique<CLevel>();
    level->GetZoneManager()->AddZone(&zone);
    zone.AddActiveRef();
    auto* health = static_cast<CHealthComponent*>(CreateComponent(COMPONENT_HEALTH, &object, &data));
    ASSERT_NE(health, nullptr);
    object.AddComponent(health);
    object.Init(nullptr);
    object.SetActive(true);
    object.SetZone(&zone);
    game->GetStateStack().PushState(new CGameplayState(std::move(level)));
    AdvanceMs(40);
    game->UpdateFrame();

    TDamageInfo zap;
    zap.amount = 10.0f;
    zap.kind = TDamageInfo::kKindParalysing;
    object.ApplyDamage(&zap, false, false);
    EXPECT_EQ(health->GetHealth(), 90.0f);
    EXPECT_EQ(health->GetRecentDamage(0), 10.0f);
    EXPECT_TRUE(health->IsHurtEffectActive());
    for (int frame = 0; frame < 5; ++frame) {
        AdvanceMs(100);
        game->UpdateFrame();
    }
    EXPECT_TRUE(health->IsHurtEffectActive());
    AdvanceMs(100);
    game->UpdateFrame();
    EXPECT_FALSE(health->IsHurtEffectActive());
    EXPECT_EQ(health->GetRecentDamage(0), 0.0f);
    EXPECT_EQ(health->GetRecentDamage(600), 10.0f);

    object.ApplyDamage(&zap, true, false);
    EXPECT_FALSE(object.IsActive()) << "dead, without a fade: gone at once";
    object.SetZone(nullptr);
    zone.ReleaseActiveRef();
}

// A hook that restarts its level from inside the zone pass that runs it, as a level script's restart does.
class RestartingHook : public IComponent {
public:
    explicit RestartingHook(CGameObject* owner) : IComponent(owner) {}
    int32_t GetTypeId() const override { return 250; }
    void Update(int /*elapsedMs*/) override {
        if (!m_restarted) {
            m_restarted = true;
            GetLevel()->RestartLevel(false);
        }
        GetOwner()->SetActive(true); // the object (and its level) are still there
    }

private:
    bool m_restarted = false;
};

TEST_F(GameplayFrameTest, ARestartFromALevelHookReplacesTheGameplayStateAtTheSafePoint) {
    auto level = std::make_unique<CLevel>();
    level->SetLevelName("harbour");
    level->SetLevelSplitMask(2); // without the first split the level is read again
    level->GetZoneManager()->AddZone(&zone);
    zone.AddActiveRef();
    object.Init(nullptr);
    object.SetActive(true);
    object.SetZone(&zone);
    object.AddComponent(new RestartingHook(&object));
    game->GetStateStack().PushState(new CGameplayState(std::move(level)));

    AdvanceMs(40);
    game->UpdateFrame();
    const auto* loading = dynamic_cast<const CLoadingState*>(game->GetStateStack().GetTop());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetLevelFile(), "harbour.lvc");
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    // The file is not there: the loading fails with a log line when it opens the file, and the menus come back
    // in its place, never the game-play state.
    for (int frame = 0; frame < 5 && game->GetStateStack().GetTop() == loading; ++frame) {
        AdvanceMs(40);
        game->UpdateFrame();
    }
    const gxGameState* top = game->GetStateStack().GetTop();
    EXPECT_NE(top, loading);
    EXPECT_EQ(game->GetStateStack().ContainsKind(CLoadingState::kTypeId), 0);
    EXPECT_EQ(game->GetStateStack().ContainsKind(CGameplayState::kTypeId), 0);
    EXPECT_EQ(GetLevel(), nullptr);
}

} // namespace
} // namespace gametest

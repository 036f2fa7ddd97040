// The level's restart at its checkpoint, as the death menu and the respawn state run it: the restart asks
// for the respawn, the reset then puts the level back where the checkpoint left it. Nothing saved is read
// twice (the markers and secondary objectives of three restarts are those saved), and nothing of the
// previous life keeps running (a hook waiting at the restart neither finishes later nor blocks its own
// start in the new life).
#include "Level/CLevel.h"
#include "Level/CTutorialStep.h"

#include "Data/CDataStream.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Script/CScriptManager.h"

#include "tests/src/Level/QuietLevelHost.h"
#include "tests/src/Level/RecordingLevelUi.h"
#include "tests/src/Objects/ZoneWorldFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// The application's side of a restart: the respawn it is asked for, and the checkpoint it keeps in memory.
class RestartHost : public tests::QuietLevelHost {
public:
    explicit RestartHost(CLevel& level) : m_level(level) {}
    // The level's body and the player's state, kept as the game keeps its checkpoint.
    bool SaveLevelCheckpoint() override {
        CDataStream stream(8192);
        stream.WriteHeader(false);
        m_level.SaveCheckpoint(stream);
        stream.WriteDictionary();
        checkpoint.assign(stream.GetData(), stream.GetData() + stream.GetSize());
        return true;
    }
    void RespawnAt(int32_t spawnPointId) override { respawns.push_back(spawnPointId); }
    bool ReadCheckpointInMemory() override {
        if (checkpoint.empty()) {
            return false;
        }
        std::string copy = checkpoint;
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        stream.ReadHeader();
        ++reads;
        return m_level.LoadCheckpoint(stream);
    }

    std::string checkpoint;
    std::vector<int32_t> respawns;
    int reads = 0;

private:
    CLevel& m_level;
};

class CLevelRestartTest : public tests::ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        RegisterPlayerComponents();
        SetLevelHost(&host);
        CGameObject& player = MakeObject(15);
        base = AddComponent<PlayerBaseComponent>(player, PlayerBaseComponent::kTypeId,
                                                 &Keep(CComponentPlayerBaseComponent{}));
        MakePlayer(player);
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
    }
    void TearDown() override {
        SetLevelHost(nullptr);
        ZoneWorldTest::TearDown();
    }

    // An object of the zone as the level's loader makes it: the zone is its home, to which a reset returns it.
    CGameObject& LevelObject(int32_t id) {
        CGameObject& object = AddZoneObject(id);
        object.Init(zone);
        zone->ApplyPendingObjects();
        return object;
    }
    // What the death menu's restart and then the respawn state do.
    void Restart() {
        const size_t asked = host.respawns.size();
        level.RestartLevel(true);
        ASSERT_EQ(host.respawns.size(), asked + 1);
        level.SetRestartSpawnPoint(host.respawns.back());
        level.RestartFromCheckpoint();
    }
    int Run(const std::string& chunk) { return scripts->LoadChunk(chunk.data(), chunk.size(), "test", true); }
    // The global table "log" as one text.
    std::string Log() const {
        lua_State* state = scripts->GetState();
        std::string text;
        lua_getglobal(state, "log");
        for (int i = 1; lua_istable(state, -1) && i <= static_cast<int>(lua_objlen(state, -1)); ++i) {
            lua_rawgeti(state, -1, i);
            text += std::string(lua_tostring(state, -1)) + " ";
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
        return text;
    }
    int BusySlots() const {
        int busy = 0;
        for (int i = 0; i < CScriptManager::kThreadCount; ++i) {
            busy += scripts->GetThread(i).IsBusy() ? 1 : 0;
        }
        return busy;
    }

    RestartHost host{level};
    PlayerBaseComponent* base = nullptr;
    CScriptManager* scripts = nullptr;
};

TEST_F(CLevelRestartTest, ThreeRestartsKeepOneMarkerPerObjectiveAndTheSameSecondaryObjectives) {
    CGameObject& gate = LevelObject(70);
    CGameObject& tower = LevelObject(71);
    AddWaypoint(30, {1.0f, 2.0f, 0.0f});
    base->AddObjective(&gate, 5, true, "gate");
    base->EnablePath(30, 4, true);
    level.SetPrimaryObjective(1);
    level.AddSecondaryObjective(10);
    level.AddSecondaryObjective(11);
    level.CompleteSecondaryObjective(10, true);
    CLevel::SDialogEntry line;
    line.textIds = {77};
    line.speakers = {{"Kira:", {}}};
    level.GetDialogHistory().push_back(line);
    ASSERT_TRUE(host.SaveLevelCheckpoint());

    for (int restart = 1; restart <= 3; ++restart) {
        // What the life adds before it ends.
        base->AddObjective(&tower, 6, false, "tower");
        base->EnablePath(-1, 9, false);
        level.AddSecondaryObjective(12);
        level.GetDialogHistory().push_back(line);
        Restart();
        EXPECT_EQ(host.reads, restart);
        const std::vector<PlayerBaseComponent::TObjective>& markers = base->GetObjectives();
        ASSERT_EQ(markers.size(), 1u) << "restart " << restart;
        EXPECT_EQ(markers[0].object.Get(), &gate);
        EXPECT_EQ(markers[0].name, "gate");
        EXPECT_EQ(markers[0].textId, 5);
        EXPECT_TRUE(markers[0].flag);
        ASSERT_NE(base->GetGuideWaypoint(), nullptr);
        EXPECT_EQ(base->GetGuideWaypoint()->GetId(), 30);
        EXPECT_EQ(base->GetGuideTextId(), -1) << "the text of the guide is not saved: the reset cleared it";
        const CLevel::SObjectives& objectives = level.GetObjectives();
        EXPECT_EQ(objectives.primaryTextId, 1);
        EXPECT_EQ(objectives.secondary, (std::vector<int32_t>{10, 11})) << "restart " << restart;
        EXPECT_EQ(objectives.done, (std::vector<bool>{true, false}));
        EXPECT_EQ(objectives.succeeded, (std::vector<bool>{true, false}));
        EXPECT_EQ(level.GetDialogHistory().size(), 1u);
    }

    // Without a checkpoint the restart leaves the lists empty.
    host.checkpoint.clear();
    Restart();
    EXPECT_TRUE(base->GetObjectives().empty());
    EXPECT_EQ(base->GetGuideWaypoint(), nullptr);
    EXPECT_TRUE(level.GetObjectives().secondary.empty());
    EXPECT_TRUE(level.GetDialogHistory().empty());
}

TEST_F(CLevelRestartTest, AHookWaitingAtTheRestartNeitherFinishesLaterNorBlocksItsOwnStart) {
    auto properties = std::make_unique<CComponentLevelProperties>();
    properties->id = 9;
    properties->levelScript = "function Obj9_OnEnter() table.insert(log, 'level') coroutine.yield(2, 5000) end";
    level.SetLevelProperties(std::move(properties));
    ASSERT_EQ(
        Run("log = {} counter = 3\n"
            "function Hook() table.insert(log, 'entered') coroutine.yield(2, 1000) table.insert(log, 'done') end"),
        0);
    const ScriptRef hook = scripts->GetFunctionRef("Hook");
    ASSERT_EQ(scripts->StartThread(hook.Get(), 0, nullptr, 300), CScriptManager::START_STARTED);
    scripts->Update(400);

    Restart();
    // Only the new life's level hook runs; the variables of the old life are gone, its functions stay.
    EXPECT_EQ(BusySlots(), 1);
    EXPECT_EQ(Log(), "entered level ");
    lua_getglobal(scripts->GetState(), "counter");
    EXPECT_TRUE(lua_isnil(scripts->GetState(), -1));
    lua_pop(scripts->GetState(), 1);

    EXPECT_EQ(scripts->StartThread(hook.Get(), 0, nullptr, 300), CScriptManager::START_STARTED);
    scripts->Update(1000);
    EXPECT_EQ(Log(), "entered level entered done ") << "the old life's wait never completes";
}

TEST_F(CLevelRestartTest, ARestartDuringACutsceneClearsEveryTransientLayerAndKeepsTheOtherLessons) {
    auto recorder = std::make_unique<leveltest::RecordingLevelUi>();
    leveltest::RecordingLevelUi* ui = recorder.get();
    level.SetUi(std::move(recorder));
    level.AddSkyBox({"day", 1, {}}, true);
    level.AddSkyBox({"night", 2, {}}, false);
    level.SetSkybox(2);
    ASSERT_EQ(level.GetCurrentSkyBox(), 1);
    // The bars closed, a fade holding its colour, a timed text and a sprite animation on screen.
    level.BeginCutscene({}, 0, false);
    level.GetLetterbox().current = CLevel::kLetterboxClosedMs;
    level.GetLetterbox().moving = false;
    level.StartScriptFade(0, CLevel::SCRIPT_FADE_OUT, 0x000000);
    level.GetTimedText().timeLeftMs = 4000;
    level.StartScreenFlash(0, 15, 3000, 1, 0, 0, 500, 2.0f);
    level.StartFade(2000);
    CSpriteAnimPlayer animation(0, 0, nullptr);
    level.GetHudLayers().animPlayer = &animation;
    const int32_t kept[] = {CTutorialStep::KIND_RELOAD, CTutorialStep::KIND_IRON_SIGHT,
                            CTutorialStep::KIND_JEEP_MACHINE_GUN};
    const int32_t deleted[] = {CTutorialStep::KIND_ROTATE, CTutorialStep::KIND_MOVE, CTutorialStep::KIND_SHOOT,
                               CTutorialStep::KIND_JUMP, CTutorialStep::KIND_RUSH};
    for (const int32_t kind : kept) {
        ASSERT_NE(level.StartTutorialStep(kind, 0, false), nullptr) << kind;
    }
    for (const int32_t kind : deleted) {
        ASSERT_NE(level.StartTutorialStep(kind, 0, false), nullptr) << kind;
    }
    ASSERT_EQ(level.GetCurrentTutorialStep(), level.GetTutorialStep(CTutorialStep::KIND_RUSH));

    level.StopLetterbox();
    EXPECT_EQ(level.GetLetterbox().target, 0);
    EXPECT_FALSE(level.GetLetterbox().moving);
    EXPECT_FALSE(level.IsRestartBusy());
    level.SetRestartSpawnPoint(-1);
    level.RestartFromCheckpoint();

    EXPECT_EQ(level.GetLetterbox().current, 0);
    EXPECT_FALSE(level.GetLetterbox().moving);
    EXPECT_EQ(level.GetScriptFadeKind(), -1);
    EXPECT_EQ(level.GetScriptFadeAlpha(), 0);
    EXPECT_EQ(level.GetTimedText().timeLeftMs, 0);
    EXPECT_EQ(level.GetLastScreenFlash().durationMs, 0) << "the notice overlay";
    EXPECT_EQ(level.GetOverlayFade().timeLeftMs, 0) << "the white flash";
    EXPECT_EQ(level.GetOverlayFade().alpha, 0) << "and its fading tail";
    EXPECT_EQ(level.GetHudLayers().animPlayer, nullptr);
    EXPECT_EQ(level.GetCurrentSkyBox(), 0) << "the initial sky box replaces the script's";
    EXPECT_EQ(ui->dialogueHides, 1);
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    for (const int32_t kind : kept) {
        EXPECT_NE(level.GetTutorialStep(kind), nullptr) << kind;
    }
    for (const int32_t kind : deleted) {
        EXPECT_EQ(level.GetTutorialStep(kind), nullptr) << kind;
    }
    // The deleted rush step was the current popup: the next frames step no popup (a stale one would be a
    // use after free).
    level.Update(16);
    level.Update(16);
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
}

} // namespace

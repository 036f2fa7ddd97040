// The alien commander's life: its set-up from the template, the inert commander without its components, the
// movement choice and the decision, the chain of attacks, the cloak that damage starts at a state's end, the
// level script's queue, the taunt, and its saved byte.
#include "AI/CAlienCommanderAIComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/CommanderTestWorld.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace tests {
namespace {

using Commander = CAlienCommanderAIComponent;

class AlienCommanderTest : public CommanderTest {
protected:
    // Runs the call with the debug output captured; the lines that contain the text.
    template <class Call> static int LinesWith(const char* text, Call&& call) {
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        call();
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        int lines = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++lines;
        }
        return lines;
    }
    static void Queue(CGameObject& object, const char* name, std::vector<paramData> params = {}) {
        Command(object, name, std::move(params));
    }
    static paramData Number(int value) {
        paramData param;
        param.intValue = value;
        param.floatValue = static_cast<float>(value);
        return param;
    }
};

TEST_F(AlienCommanderTest, ItStartsIdleAndAwareWithItsRowsNodesThresholdsAndLooks) {
    Commander& commander = MakeCommander({});
    EXPECT_FALSE(commander.IsInert());
    for (int32_t state = 0; state < Commander::kStateCount; ++state) {
        EXPECT_EQ(commander.GetStateRow(static_cast<Commander::EState>(state)), state) << Commander::kStateNames[state];
    }
    EXPECT_EQ(Playing(commander), "Idle");
    EXPECT_EQ(Awareness(*commander.GetOwner()).GetTarget(), player);
    ASSERT_TRUE(commander.GetHandNode());
    EXPECT_STREQ(commander.GetHandNode()->getName(), tools::kCommanderHandNode);
    ASSERT_TRUE(commander.GetCameraNode());
    EXPECT_STREQ(commander.GetCameraNode()->getName(), "view");
    // 20 and 10 percent of 1000.
    EXPECT_FLOAT_EQ(commander.GetCloakTriggerThreshold(), 200.0f);
    EXPECT_FLOAT_EQ(commander.GetCloakBreakThreshold(), 100.0f);
    EXPECT_EQ(commander.GetChainChance(), 50);
    EXPECT_EQ(commander.GetCloakState(), Commander::CLOAK_VISIBLE);
    // One record for the body's two buffers; the carried item keeps its own look.
    ASSERT_EQ(commander.GetInvisibleNodes().size(), 1u);
    const Commander::TInvisibleNode& body = commander.GetInvisibleNodes()[0];
    EXPECT_STREQ(body.node->getName(), "body");
    ASSERT_EQ(body.meshMaterials.size(), 2u);
    EXPECT_EQ(body.meshMaterials[1], meshMaterials[1]);
    EXPECT_STREQ(body.distortionMaterials[0]->getName(), Commander::kDistortionMaterial);
    EXPECT_STREQ(body.blendMaterials[1]->getName(), Commander::kBlendMaterial);
    EXPECT_EQ(body.distortionMaterials[0], body.distortionMaterials[1]) << "one shared material";
    EXPECT_NE(body.distortionMaps[0], body.distortionMaps[1]) << "one map per slot";
    EXPECT_EQ(body.mesh->getMaterial(0), meshMaterials[0]);
    EXPECT_FALSE(commander.GetConfig()->stationary);
    // The pools it fires, throws and spawns from are counted.
    for (const int32_t pool : {Commander::kTentacleTemplate, Commander::kBoltTemplate, Commander::kFireTrailTemplate,
                               kSpawn}) {
        EXPECT_NE(level.FindObjectPool(pool), nullptr) << pool;
    }
}

TEST_F(AlienCommanderTest, WithoutItsComponentsItStaysInertAfterOneLogLine) {
    CGameObject& object = MakeObject(kCommander);
    CComponentAlienCommanderAI& data = Keep(tools::AlienCommanderData(templates));
    Commander* commander = AddComponent<Commander>(object, Commander::kTypeId, &data);
    ASSERT_NE(commander, nullptr);
    EXPECT_EQ(LinesWith("stays inert", [&] { object.Init(nullptr); }), 1);
    EXPECT_TRUE(commander->IsInert());
    object.SetActive(true);
    Queue(object, "cloack");
    object.Update(33);
    EXPECT_TRUE(commander->GetScriptQueue().empty());
    EXPECT_EQ(commander->GetCloakState(), Commander::CLOAK_VISIBLE);
    // Without a configuration record it takes the defaults.
    ASSERT_NE(commander->GetConfig(), nullptr);
    EXPECT_FALSE(commander->GetConfig()->stationary);
    EXPECT_FALSE(commander->GetConfig()->startsCloaked);
}

// Five draws over the movement weights; the option each table ends in.
TEST_F(AlienCommanderTest, TheMovementChoiceDrawsOverItsWeights) {
    struct SCase {
        std::array<int32_t, 5> weights;
        bool stationary;
        const char* playing;
        int32_t cloak;
    };
    const SCase cases[] = {
        {{0, 0, 0, 0, 0}, false, "Idle", Commander::CLOAK_VISIBLE},
        {{3, 5, 0, 0, 0}, false, "Idle", Commander::CLOAK_VISIBLE},
        {{0, 0, 1, 0, 0}, false, "Run", Commander::CLOAK_VISIBLE},
        {{0, 0, 0, 1, 0}, false, "Run", Commander::CLOAK_FADING_OUT},
        {{0, 0, 1, 1, 0}, true, "Idle", Commander::CLOAK_VISIBLE},
    };
    for (const SCase& test : cases) {
        CComponentAlienCommanderAI_Config config;
        config.stationary = test.stationary;
        Commander& commander = MakeCommander({}, &config);
        DataOf(commander).movementWeights = test.weights;
        Play(commander, Commander::ST_SEARCH_PLAYER);
        const bool moved = commander.ChooseMovement();
        EXPECT_EQ(moved, std::string(test.playing) == "Run") << test.weights[2];
        EXPECT_EQ(Playing(commander), test.playing);
        EXPECT_EQ(commander.GetCloakState(), test.cloak);
        EXPECT_EQ(NavigationOf(commander).IsMoving(), moved);
        if (moved) {
            // 4 to 7 units ahead (the target is 10 away), 10 to 39 degrees off its facing.
            vector3df end;
            ASSERT_TRUE(NavigationOf(commander).GetPathEnd(end));
            const float distance = end.getLength();
            EXPECT_GE(distance, 3.9f);
            EXPECT_LE(distance, 7.1f);
            const float off = std::fabs(std::atan2(end.X, end.Y)) * 180.0f / std::numbers::pi_v<float>;
            EXPECT_GE(off, 9.5f);
            EXPECT_LE(off, 39.5f);
            NavigationOf(commander).Stop();
        }
        objects.pop_back();
    }
}

TEST_F(AlienCommanderTest, ItDecidesToIdleStrikeOrMoveByWhatItSees) {
    Commander& commander = MakeCommander({});
    DataOf(commander).movementWeights = {0, 0, 1, 0, 0};
    // Not seen: idle.
    Play(commander, Commander::ST_RUN);
    commander.Decide();
    EXPECT_EQ(Playing(commander), "Idle");
    // Close: the strike, with the melee-attacker slot.
    See(commander, true);
    commander.Decide();
    EXPECT_EQ(Playing(commander), "SimpleMelee");
    EXPECT_TRUE(ai->IsMeleeAttacker(commander.GetOwner()));
    // Seen far away with no attack to make: a run.
    ai->ClearMeleeAttacker(commander.GetOwner());
    DataOf(commander).throwWeight = 0;
    DataOf(commander).repelWeight = 0;
    DataOf(commander).repelSweepWeight = 0;
    DataOf(commander).fireTrailWeight = 0;
    See(commander, false);
    commander.Decide();
    EXPECT_EQ(Playing(commander), "Run");
    // Another enemy holds the player in melee: it moves, whatever is close.
    NavigationOf(commander).Stop();
    CGameObject& other = Enemy({5.0f, 5.0f, 0.0f}, false);
    ai->SetMeleeAttacker(&other);
    See(commander, true);
    commander.Decide();
    EXPECT_EQ(Playing(commander), "Run");
    NavigationOf(commander).Stop();
}

// A chain chance of 100: the end of an attack halves it and decides again; the first failed draw sets it back.
TEST_F(AlienCommanderTest, AttacksChainWhileTheHalvedChanceHolds) {
    Commander& commander = MakeCommander({});
    DataOf(commander).chainChance = 100;
    commander.GetOwner()->OnNodesChanged();
    ASSERT_EQ(commander.GetChainChance(), 100);
    DataOf(commander).movementWeights = {1, 0, 0, 0, 0};
    std::vector<int32_t> chances;
    for (int attack = 0; attack < 12 && (chances.empty() || chances.back() != 100); ++attack) {
        Play(commander, Commander::ST_REPEL);
        EndState(commander);
        chances.push_back(commander.GetChainChance());
    }
    ASSERT_GE(chances.size(), 2u);
    EXPECT_EQ(chances[0], 50);
    for (size_t i = 1; i + 1 < chances.size(); ++i) {
        EXPECT_EQ(chances[i], chances[i - 1] / 2);
    }
    EXPECT_EQ(chances.back(), 100) << "reset to the data's value";
}

// Damage past the trigger makes it run off and cloak at the end of a state, but never while a throw plays.
TEST_F(AlienCommanderTest, DamageCloaksItAtTheEndOfAStateOutsideAThrow) {
    Commander& commander = MakeCommander({});
    DataOf(commander).movementWeights = {0, 0, 1, 0, 0};
    TDamageInfo damage;
    damage.amount = 250.0f;
    commander.GetOwner()->ApplyDamage(&damage, false, false);
    Play(commander, Commander::ST_THROW_MOVE_OBJ);
    EndState(commander);
    EXPECT_EQ(commander.GetCloakState(), Commander::CLOAK_VISIBLE);
    Play(commander, Commander::ST_HIT);
    EndState(commander);
    EXPECT_EQ(commander.GetCloakState(), Commander::CLOAK_FADING_OUT);
    EXPECT_EQ(Playing(commander), "Run");
    EXPECT_FLOAT_EQ(HealthOf(*commander.GetOwner()).GetTotalDamage(), 0.0f) << "counted from 0 in the cloak";
    NavigationOf(commander).Stop();
}

// Commands queued in one frame run one at a time, in order, as the states end; a wrong argument drops its command
// with one log line; the queue run dry tells the scripts once, at the next check.
TEST_F(AlienCommanderTest, ScriptCommandsRunInOrderAndTheDrainedQueueIsToldOnce) {
    Commander& commander = MakeCommander({});
    ListenFor(EVENT_ACTION_LIST_EMPTY);
    Waypoint(900, {5.0f, 0.0f, 0.0f});
    Waypoint(901, {68.0f, 62.0f, 0.0f});
    CGameObject& owner = *commander.GetOwner();
    paramData text;
    text.text = "far";
    Queue(owner, "run", {Number(900)});
    Queue(owner, "cloack");
    Queue(owner, "jump", {text});
    Queue(owner, "decloack");
    ASSERT_EQ(commander.GetScriptQueue().size(), 4u);

    EXPECT_TRUE(commander.ProcessScriptQueue());
    EXPECT_EQ(Playing(commander), "Run");
    EXPECT_TRUE(NavigationOf(commander).IsMoving());
    // The run ends where the navigation stops: the cloak comes next.
    NavigationOf(commander).Stop();
    EXPECT_EQ(commander.GetCloakState(), Commander::CLOAK_FADING_OUT);
    EXPECT_EQ(Playing(commander), "Decloack");
    EXPECT_EQ(LinesWith("needs a waypoint id", [&] { EndState(commander); }), 1);
    EXPECT_EQ(commander.GetScriptQueue().size(), 1u);
    EXPECT_EQ(Playing(commander), "Decloack") << "the dropped command changed nothing";
    EndState(commander);
    EXPECT_EQ(commander.GetCloakState(), Commander::CLOAK_FADING_IN);
    EXPECT_TRUE(commander.GetScriptQueue().empty());
    EXPECT_TRUE(commander.IsQueueDrained());
    EXPECT_TRUE(Events().ids.empty());
    EndState(commander);
    EXPECT_FALSE(commander.IsQueueDrained());
    ASSERT_EQ(Events().ids.size(), 1u);
    EXPECT_EQ(log.As<EvActionListEmpty>(0).objectId, owner.GetId());
    EndState(commander);
    EXPECT_EQ(Events().ids.size(), 1u) << "once";

    // A run to a point without a path waits at the head of the queue; a missing waypoint is dropped.
    Queue(owner, "run", {Number(901)});
    Queue(owner, "run", {Number(12345)});
    EXPECT_FALSE(commander.ProcessScriptQueue());
    EXPECT_EQ(commander.GetScriptQueue().size(), 2u);
    // Nothing runs while an attack holds the commander.
    Play(commander, Commander::ST_THROW_START);
    EXPECT_FALSE(commander.ProcessScriptQueue());
}

TEST_F(AlienCommanderTest, DisableDeactivatesItAndTellsTheScripts) {
    Commander& commander = MakeCommander({});
    ListenFor(EVENT_ACTION_LIST_EMPTY);
    ai->TakeAttackSlot(commander.GetOwner(), player);
    Queue(*commander.GetOwner(), "disable");
    EXPECT_TRUE(commander.ProcessScriptQueue());
    EXPECT_FALSE(commander.GetOwner()->IsActive());
    EXPECT_FALSE(ai->HasAttackSlot(commander.GetOwner()));
    EXPECT_EQ(Events().ids.size(), 1u);
}

TEST_F(AlienCommanderTest, ItTauntsThePlayerWhenItComesIntoHisWorldAvoidingTheLastBark) {
    Commander& commander = MakeCommander({});
    ai->SetLastSpottedBark(1);
    sound.played.clear();
    commander.OnMessage(CGameObject::MSG_LOAD_SCENE_NODE, nullptr);
    EXPECT_TRUE(ai->IsActiveEnemy(commander.GetOwner()));
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].first, 2) << "the last bark gives way to the next";
    EXPECT_EQ(ai->GetLastSpottedBark(), 2);
    // Not while one of its taunts plays.
    sound.playingId = 1;
    commander.PlayTaunt();
    EXPECT_EQ(sound.played.size(), 1u);
    commander.OnMessage(CGameObject::MSG_UNLOAD_SCENE_NODE, nullptr);
    EXPECT_FALSE(ai->IsActiveEnemy(commander.GetOwner()));
}

TEST_F(AlienCommanderTest, ItSavesWhetherItIsDeadAndRefusesACutState) {
    Commander& commander = MakeCommander({});
    CDataStream alive(8);
    commander.SaveState(alive);
    ASSERT_EQ(alive.GetSize(), 1);
    EXPECT_EQ(alive.GetData()[0], 0);

    // A cut block, and a byte that is no dead flag (the block's end byte read as the state).
    for (std::string bad : {std::string(), std::string("\x55", 1)}) {
        CDataStream stream(bad.data(), static_cast<int>(bad.size()), false);
        EXPECT_EQ(LinesWith("keeps its state", [&] { commander.LoadState(stream); }), 1);
        EXPECT_EQ(Playing(commander), "Idle");
        EXPECT_TRUE(commander.GetOwner()->IsVisible());
    }

    HealthOf(*commander.GetOwner()).Kill();
    CDataStream dead(8);
    commander.SaveState(dead);
    EXPECT_EQ(dead.GetData()[0], 1);
    Commander& restored = MakeCommander({});
    dead.SetPosition(0);
    restored.LoadState(dead);
    EXPECT_EQ(Playing(restored), "Death");
    EXPECT_FALSE(restored.GetOwner()->IsVisible());
}

} // namespace
} // namespace tests

// The soldier's full-body pair and idle-action layer: rows shown at once while the pair is hidden, cross-faded
// while it shows, the script's custom idle row shown or kept pending, the script's attack row, and the
// template's attack behaviours that order those attacks and end with the NPC's life.
#include "AI/CAIComponent.h"
#include "AI/CBehaviorTemplateTable.h"
#include "AI/CNPCComponent.h"
#include "Events/GameEvents.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Player/TDamageInfo.h"
#include "Script/CScriptManager.h"
#include "Script/CScriptThread.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/vantor/CapturingLogSink.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tests {
namespace {

// The locomotion side ("Move") and the full-body pair under "AnimRoot"; the idle-action layer beside them.
constexpr const char* kSoldierTree = R"(<root name="Top" type="blend">
  <node name="AnimRoot" type="blend">
    <animator name="Move"/>
    <node name="NonInterruptibleRoot" type="blend">
      <animator name="NonInterruptible1"/><animator name="NonInterruptible2"/>
    </node>
  </node>
  <animator name="IdleAction"/>
</root>)";

enum : int32_t { ROW_IDLE = 0, ROW_ATTACK, ROW_GUARD, ROW_SALUTE };

class NPCLayersTest : public AIWorldTest {
protected:
    // AI data of template 80 with one attack behaviour of the name and script.
    CComponentAI& AttackScriptData(const char* name, const char* script) {
        CComponentAI& data = Keep(CComponentAI{});
        data.chooserScript = "function Templ80_BA_ChooseAttack(npc) end";
        CContainerAttackBehavior behaviour;
        behaviour.name = name;
        behaviour.script = script;
        data.attackBehaviors = {behaviour};
        return data;
    }
    // "Rush", which waits for a long time.
    CComponentAI& WaitingRushData() {
        return AttackScriptData("Rush", "function Templ80_0_BA_Update(npc) coroutine.yield(2, 100000) end");
    }
    // An NPC with the soldier's tree; without it, one whose animation has a single layer.
    CNPCComponent& Soldier(bool withTree = true) {
        CGameObject& object = Enemy({0.0f, 0.0f, 0.0f});
        const std::vector<std::string> names = {"Idle", "Attack", "Guard", "Salute"};
        std::vector<SClipBounds> clips;
        for (const std::string& name : names) {
            clips.push_back({name, 0, 1000});
        }
        const std::string file = "soldier" + std::to_string(objects.size()) + ".bdae";
        WriteData(file, tools::WriteAnimationDatabase(ClipAnimation(clips)));
        CComponentAnimated animated = AnimatedData(file);
        if (withTree) {
            WriteData(file + ".xml", kSoldierTree);
            animated.treeFile = (file + ".xml").c_str();
        }
        animation = AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(animated));
        states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(States(names)));
        object.Init(nullptr);
        if (withTree) {
            for (const char* node : {"AnimRoot", "NonInterruptibleRoot"}) {
                states->AddTransitional(animation->FindNode(node), 200);
            }
        }
        CNPCComponent& npc = *Npc(object);
        npc.FindAnimationLayers();
        return npc;
    }
    int Layer(const char* name) const { return states->FindLayer(name); }
    float Weight(const char* transition) const {
        return states->GetTransitionProgress(states->FindTransitional(transition));
    }
    void Step(int ms) { states->UpdateTransitionals(ms); }

    CAnimationComponent* animation = nullptr;
    CStatesSetComponent* states = nullptr;
};

TEST_F(NPCLayersTest, AHiddenPairTakesTheRowAtOnceAndAShownOneCrossFades) {
    CNPCComponent& npc = Soldier();
    ASSERT_GE(Layer("NonInterruptible2"), 0);
    EXPECT_EQ(npc.GetFullBodyLayer(), Layer("NonInterruptible1"));
    ASSERT_EQ(Weight("AnimRoot"), 0.0f);

    npc.PlayFullBody(ROW_GUARD, -1, 0);
    EXPECT_EQ(npc.GetFullBodyLayer(), Layer("NonInterruptible1")) << "hidden: no cross-fade";
    EXPECT_EQ(states->GetCurrentState(Layer("NonInterruptible1")), ROW_GUARD);
    EXPECT_EQ(states->GetTransitionDirection(states->FindTransitional("AnimRoot")), 1) << "the pair is shown";
    Step(200);
    EXPECT_EQ(Weight("AnimRoot"), 1.0f);

    npc.PlayFullBody(ROW_GUARD, -1, 0);
    EXPECT_EQ(npc.GetFullBodyLayer(), Layer("NonInterruptible1")) << "the row plays already: nothing restarts";
    npc.PlayFullBody(ROW_SALUTE, 100, 0);
    EXPECT_EQ(npc.GetFullBodyLayer(), Layer("NonInterruptible2"));
    EXPECT_EQ(states->GetCurrentState(Layer("NonInterruptible2")), ROW_SALUTE);
    Step(50);
    EXPECT_FLOAT_EQ(Weight("NonInterruptibleRoot"), 0.5f);
    // Two cross-fades in a row: the first layer is current again, fading back.
    npc.CrossFadeFullBody(ROW_IDLE, 100, 0);
    EXPECT_EQ(npc.GetFullBodyLayer(), Layer("NonInterruptible1"));
    EXPECT_EQ(states->GetTransitionDirection(states->FindTransitional("NonInterruptibleRoot")), -1);
}

TEST_F(NPCLayersTest, TheCustomIdleRowShowsAtOnceOnlyWhileTheNpcStandsWithNothingToDo) {
    CNPCComponent& npc = Soldier();
    const int fullBody = Layer("NonInterruptible1");
    npc.SetCustomIdleRow("Guard");
    EXPECT_EQ(states->GetCurrentState(fullBody), ROW_GUARD);
    EXPECT_EQ(npc.GetCustomIdleRow(), -1) << "shown, no longer pending";

    // Busy: an action waits, or the NPC is in cover. The row stays pending.
    CWayPointObject waypoint(30, {5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(npc.AddTurnToWaypoint(waypoint));
    npc.SetCustomIdleRow("Salute");
    EXPECT_EQ(npc.GetCustomIdleRow(), ROW_SALUTE);
    EXPECT_EQ(states->GetCurrentState(fullBody), ROW_GUARD);
    npc.ClearActions(true);
    npc.SetPosture(CNPCComponent::POSTURE_COVER);
    npc.SetCustomIdleRow("Salute");
    EXPECT_EQ(npc.GetCustomIdleRow(), ROW_SALUTE);
    npc.SetPosture(CNPCComponent::POSTURE_STAND);

    // No name: the NPC's own idle row; an unknown name too.
    npc.SetCustomIdleRow(nullptr);
    EXPECT_EQ(states->GetCurrentState(npc.GetFullBodyLayer()), ROW_IDLE);
    npc.SetCustomIdleRow("Dance");
    EXPECT_EQ(npc.GetCustomIdleRow(), -1);
}

TEST_F(NPCLayersTest, ATreeWithoutThePairPlaysNothing) {
    CNPCComponent& npc = Soldier(false);
    EXPECT_EQ(npc.GetFullBodyLayer(), -1);
    EXPECT_EQ(npc.GetIdleActionLayer(), -1);
    npc.PlayFullBody(ROW_GUARD, -1, 0);
    npc.SetCustomIdleRow("Guard");
    npc.SetScriptAttack("Salute");
    EXPECT_EQ(states->GetCurrentState(0), ROW_IDLE) << "the only layer keeps its default state";
    EXPECT_EQ(npc.GetAttackRow(), ROW_SALUTE);
}

// "NpcAction_Attack" plays the attack row on the idle-action layer and holds its thread for the NPC; the
// custom idle row is set by id.
TEST_F(NPCLayersTest, ScriptsSetTheIdleRowByIdAndAttackByHandle) {
    CNPCComponent& npc = Soldier();
    CGameObject& object = *npc.GetOwner();
    CZone& zone = *new CZone;
    level.GetZoneManager()->AddZone(&zone);
    zone.AddActiveRef();
    object.SetId(5);
    object.SetZone(&zone);
    level.PreUpdate();
    player->SetPosition({1.0f, 2.0f, 3.0f});
    npc.ChangeTarget(player);

    CScriptManager* host = CScriptManager::GetInstance();
    ASSERT_NE(host, nullptr);
    const std::string idle = "Npc_SetCustomIdleState(5, 'Salute') Npc_SetCustomIdleState(6, 'Guard')";
    ASSERT_EQ(host->LoadChunk(idle.data(), idle.size(), "test", true), 0);
    EXPECT_EQ(states->GetCurrentState(npc.GetFullBodyLayer()), ROW_SALUTE);

    lua_State* lua = host->GetState();
    const std::string attack = "function Strike(npc) NpcAction_Attack(0, 'Guard') NpcAction_Attack(npc + 1, 'Guard')"
                               " NpcAction_Attack(npc, 'Guard') done = true end";
    ASSERT_EQ(host->LoadChunk(attack.data(), attack.size(), "test", true), 0);
    lua_getglobal(lua, "Strike");
    const int key = luaL_ref(lua, LUA_REGISTRYINDEX);
    const ScriptArg arg = ScriptArg::Handle(object.GetHandle().ToNumber());
    CScriptThread* thread = host->StartThreadAnySlot(key, 1, &arg, 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetState(), CScriptThread::STATE_HELD) << "held for the NPC";
    EXPECT_EQ(states->GetCurrentState(Layer("IdleAction")), ROW_GUARD);
    EXPECT_EQ(npc.GetAttackRow(), ROW_GUARD);
    EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_SCRIPT_WAITS_FOR_ATTACK, 0u);
    EXPECT_EQ(npc.GetLastTargetPosition(), player->GetPosition());
    thread->Resume(0);
    lua_getglobal(lua, "done");
    EXPECT_TRUE(lua_toboolean(lua, -1));
    lua_pop(lua, 1);
}

// A template's attack behaviours are registered once from its AI data. The one a script picks last starts at
// the NPC's next update, waits on each attack until the idle-action layer leaves the attack row, and is
// stopped when its target is the player and the NPC holds no attack slot.
TEST_F(NPCLayersTest, AChosenBehaviourWaitsOnItsAttacksAndStopsWithoutASlotOnThePlayer) {
    CNPCComponent& npc = Soldier();
    CGameObject& object = *npc.GetOwner();
    CComponentAI data;
    data.chooserScript = "function Templ80_BA_ChooseAttack(npc) end";
    const auto behaviour = [](const char* name, const char* script) {
        CContainerAttackBehavior entry;
        entry.name = name;
        entry.script = script;
        return entry;
    };
    data.attackBehaviors = {
        behaviour("Rush", "function Templ80_0_BA_Update(npc) NpcAction_Attack(npc, 'Guard') steps = steps + 1"
                          " NpcAction_Attack(npc) steps = steps + 1 end"),
        behaviour("Rush", "function Templ80_1_BA_Update(npc) twice = true end"),
        behaviour("Hide", "function Templ80_2_BA_Update(npc) hidden = true end"),
        behaviour("Broken", "function Templ80_3_BA_Update(npc")};
    AddComponent<CAIComponent>(object, CAIComponent::kTypeId, &Keep(data));
    const CBehaviorTemplateTable& templates = *ai->GetBehaviorTemplates();
    EXPECT_GE(templates.GetChooseAttackRef(80), 0);
    ASSERT_NE(templates.FindBehavior("Rush", 80), nullptr);
    ASSERT_NE(templates.FindBehavior("Hide", 80), nullptr);
    EXPECT_EQ(templates.FindBehavior("Rush", 81), nullptr);
    const int rush = templates.FindBehavior("Rush", 80)->updateRef.Get();
    // A second soldier of the template registers nothing again.
    AddComponent<CAIComponent>(MakeObject(80), CAIComponent::kTypeId, &Keep(data));
    EXPECT_EQ(templates.FindBehavior("Rush", 80)->updateRef.Get(), rush);

    CScriptManager* host = CScriptManager::GetInstance();
    lua_State* lua = host->GetState();
    lua_pushnumber(lua, static_cast<lua_Number>(object.GetHandle().ToNumber()));
    lua_setglobal(lua, "me");
    const std::string pick = "steps = 0 Npc_SetAttackBehavior(me, 'Hide') Npc_SetAttackBehavior(me, 'Rush')"
                             " Npc_SetAttackBehavior(me + 1, 'Hide')";
    ASSERT_EQ(host->LoadChunk(pick.data(), pick.size(), "test", true), 0);
    EXPECT_EQ(npc.GetPendingBehaviorKey(), rush) << "the name set last";
    const auto luaGlobal = [&](const char* name) {
        lua_getglobal(lua, name);
        const std::string text = lua_isnil(lua, -1) ? "nil" : lua_tostring(lua, -1) != nullptr ? lua_tostring(lua, -1) : "?";
        lua_pop(lua, 1);
        return text;
    };

    CGameObject& dummy = MakeObject(5);
    dummy.SetTargetClass(3);
    dummy.SetActive(true);
    npc.ChangeTarget(&dummy);
    npc.Update(16);
    CScriptThread* thread = npc.GetBehaviorScript();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetState(), CScriptThread::STATE_HELD);
    EXPECT_EQ(luaGlobal("hidden"), "nil");
    const int idleAction = Layer("IdleAction");
    EXPECT_EQ(states->GetCurrentState(idleAction), ROW_GUARD);
    npc.Update(16);
    EXPECT_EQ(luaGlobal("steps"), "0") << "the attack row still plays";
    states->SetState(idleAction, ROW_IDLE, 0, -1);
    npc.Update(16);
    EXPECT_EQ(luaGlobal("steps"), "1");
    EXPECT_EQ(states->GetCurrentState(idleAction), ROW_ATTACK) << "no name: the Attack row";

    npc.ChangeTarget(player);
    npc.Update(16);
    EXPECT_EQ(npc.GetBehaviorScript(), nullptr) << "the player's attack slot is not held";
    EXPECT_FALSE(thread->IsBusy());
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_SCRIPT_WAITS_FOR_ATTACK, 0u);
    EXPECT_EQ(luaGlobal("steps"), "1");

    // An unknown name (also one sorting between two known ones) keeps no behaviour and is told in one line; a
    // behaviour whose text failed is known but has nothing to start.
    for (const char* name : {"Walk", "Hidden", "Broken"}) {
        SCOPED_TRACE(name);
        vantor::testing::ScopedCapturingLogSink captured;
        const std::string select = std::string("Npc_SetAttackBehavior(me, '") + name + "')";
        ASSERT_EQ(host->LoadChunk(select.data(), select.size(), "test", true), 0);
        EXPECT_EQ(npc.GetPendingBehaviorKey(), -1);
        EXPECT_EQ(captured->messages.size(), std::string(name) == "Broken" ? 0u : 1u);
    }
    ai->Reset();
    vantor::testing::ScopedCapturingLogSink captured;
    const std::string between = "Npc_SetAttackBehavior(me, 'Charge')";
    ASSERT_EQ(host->LoadChunk(between.data(), between.size(), "test", true), 0);
    EXPECT_EQ(npc.GetPendingBehaviorKey(), -1) << "sorted: no neighbour is taken for the name";
    EXPECT_EQ(captured->messages.size(), 1u);
}

// NPC after NPC ends its life while its behaviour script runs: by a lethal hit, by a kill, back to its pool or
// destroyed (as at the level's end). Each script stops with its NPC, so the slots in use stay at their count
// before the first death, and the NPCs after the hundredth still get a slot.
TEST_F(NPCLayersTest, BehaviourScriptsEndWithTheLifeOfTheirNpc) {
    CComponentAI& data = WaitingRushData();
    CScriptManager* host = CScriptManager::GetInstance();
    const auto busySlots = [host] {
        int busy = 0;
        for (int i = 0; i < CScriptManager::kThreadCount; ++i) {
            busy += host->GetThread(i).IsBusy() ? 1 : 0;
        }
        return busy;
    };
    const int before = busySlots();
    CGameObject& dummy = MakeObject(5);
    dummy.SetTargetClass(3);
    const std::vector<std::pair<const char*, std::function<void(CGameObject&)>>> ends = {
        {"a lethal hit",
         [](CGameObject& npc) {
             TDamageInfo damage;
             damage.amount = 1000.0f;
             npc.ApplyDamage(&damage, false, false);
         }},
        {"a kill", [](CGameObject& npc) { Kill(npc); }},
        {"back to its pool", [](CGameObject& npc) { npc.Reset(); }},
        {"destroyed", [this](CGameObject& npc) { Destroy(npc); }},
    };
    for (int life = 0; life < 150; ++life) {
        const auto& [how, end] = ends[static_cast<size_t>(life) % ends.size()];
        CGameObject& object = Enemy({});
        AddComponent<CAIComponent>(object, CAIComponent::kTypeId, &data);
        CNPCComponent& npc = *Npc(object);
        npc.ChangeTarget(&dummy);
        npc.SetAttackBehavior("Rush");
        npc.Update(16);
        ASSERT_NE(npc.GetBehaviorScript(), nullptr) << how << ", life " << life;
        end(object);
        host->Update(16);
        ASSERT_EQ(busySlots(), before) << how << ", life " << life;
    }
}

// A starting behaviour script is called out by soldiers of class 2 (bark 36) and class 3 (bark 38), by no other.
TEST_F(NPCLayersTest, AStartingBehaviourScriptIsCalledOutByTheSoldiersClass) {
    CComponentAI& data = WaitingRushData();
    CGameObject& dummy = MakeObject(5);
    dummy.SetTargetClass(3);
    ListenFor(EVENT_BARK);
    for (const auto& [npcClass, bark] : {std::pair{0, -1}, std::pair{2, 36}, std::pair{3, 38}}) {
        CGameObject& object = Enemy({});
        AddComponent<CAIComponent>(object, CAIComponent::kTypeId, &data);
        CNPCComponent& npc = *Npc(object);
        CComponentNPC_Config config;
        config.npcClass = npcClass;
        npc.CopyConfig(config);
        npc.Init();
        npc.ChangeTarget(&dummy);
        npc.SetAttackBehavior("Rush");
        log.ids.clear();
        log.records.clear();
        npc.Update(16);
        ASSERT_NE(npc.GetBehaviorScript(), nullptr);
        std::vector<int32_t> kinds;
        for (size_t i = 0; i < log.ids.size(); ++i) {
            const int32_t kind = log.As<EvBark>(i).kind;
            if (kind == 36 || kind == 38) {
                kinds.push_back(kind);
            }
        }
        EXPECT_EQ(kinds, bark < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{bark}) << "class " << npcClass;
        npc.StopBehaviorScript();
    }
}

// An attack script that fails ends there: its slot is free and the soldier is free for its own fighting again.
TEST_F(NPCLayersTest, AFailingAttackScriptGivesTheSoldierBackItsOwnBehaviour) {
    CComponentAI& data =
        AttackScriptData("Broken", "function Templ80_0_BA_Update(npc) NpcAction_Attack(npc) error('no such move') end");
    CNPCComponent& npc = Soldier();
    AddComponent<CAIComponent>(*npc.GetOwner(), CAIComponent::kTypeId, &data);
    CGameObject& dummy = MakeObject(5);
    dummy.SetTargetClass(3);
    dummy.SetActive(true);
    npc.ChangeTarget(&dummy);
    npc.SetAttackBehavior("Broken");
    npc.Update(16);
    ASSERT_NE(npc.GetBehaviorScript(), nullptr) << "waits on its attack";
    states->SetState(Layer("IdleAction"), ROW_IDLE, 0, -1);
    npc.Update(16);
    npc.Update(16);
    EXPECT_EQ(npc.GetBehaviorScript(), nullptr);
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_SCRIPT_WAITS_FOR_ATTACK, 0u);
    EXPECT_TRUE(npc.IsFreeForNewOrder());
}

} // namespace
} // namespace tests

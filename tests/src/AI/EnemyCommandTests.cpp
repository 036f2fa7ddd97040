// The health and enemy commands of level scripts: health by id, the enemies a group lists, ignored and
// locked targets, and splash damage.
#include "AI/CAIComponent.h"
#include "Events/GameEvents.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Script/CScriptManager.h"

#include "tests/vantor/CapturingLogSink.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace tests {
namespace {

class EnemyCommandTest : public AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        host = CScriptManager::GetInstance();
        ASSERT_NE(host, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
    }
    void Run(const std::string& text) { ASSERT_EQ(host->LoadChunk(text.data(), text.size(), "test", true), 0) << text; }
    std::string Text(const char* expression) {
        Run(std::string("result = tostring(") + expression + ")");
        lua_State* state = host->GetState();
        lua_getglobal(state, "result");
        std::string value = lua_tostring(state, -1);
        lua_pop(state, 1);
        return value;
    }
    // An enemy of the running zone with that id, active in the AI director.
    CGameObject& Listed(int32_t id) {
        CGameObject& enemy = Enemy({0.0f, 0.0f, 0.0f});
        enemy.SetId(id);
        enemy.Init(nullptr);
        enemy.SetZone(&zone);
        level.PreUpdate();
        ai->AddActiveEnemy(&enemy);
        return enemy;
    }

    std::string Log() const {
        std::string text;
        for (const auto& message : log->messages) {
            text += message.text;
        }
        return text;
    }

    vantor::testing::ScopedCapturingLogSink log;
    CScriptManager* host = nullptr;
    CZone& zone = *new CZone;
};

TEST_F(EnemyCommandTest, HealthByIdAndOfThePlayer) {
    Listed(5);
    Run("SetHealth(5, 40) SetInvulnerable(5, true)");
    EXPECT_EQ(Text("GetHealth(5)"), "40");
    EXPECT_EQ(Text("GetMaxHealth(5)"), "100");
    EXPECT_EQ(Text("select('#', GetHealth(6))"), "0") << "no such object: no result";
    EXPECT_EQ(Text("GetHealthMC()"), "100");
    Run("GiveDamage(5, 30, false)");
    EXPECT_EQ(Text("GetHealth(5)"), "40") << "invulnerable";
}

TEST_F(EnemyCommandTest, GetEnemiesListsLivingEnemiesOfTheGroupButNotThePlayersTeam) {
    Listed(1);
    Listed(2).SetTeam(1);
    Listed(3).SetHealth(0.0f);
    Listed(4);
    Run("list = GetEnemies() text = table.concat(list, ' ') other = #GetEnemies(5)");
    EXPECT_EQ(Text("text"), "1 4");
    EXPECT_EQ(Text("other"), "0");
    for (int32_t id = 10; id < 140; ++id) {
        Listed(id);
    }
    EXPECT_EQ(Text("#GetEnemies()"), "128");
}

TEST_F(EnemyCommandTest, AFourthIgnoredTargetIsRefusedAndLockingMarksTheEntry) {
    CGameObject& enemy = Listed(1);
    CAwarenessComponent& awareness = Awareness(enemy);
    for (int32_t id = 2; id <= 5; ++id) {
        Listed(id);
    }
    Run("for id = 2, 5 do IgnoreTarget(1, id, true) end");
    EXPECT_TRUE(awareness.IsIgnored(GetLevel()->FindObject(4)));
    EXPECT_FALSE(awareness.IsIgnored(GetLevel()->FindObject(5)));
    Run("IgnoreTarget(1, 3, false) IgnoreTarget(1, 5, true) IgnoreTarget(1, 77, true)");
    EXPECT_FALSE(awareness.IsIgnored(GetLevel()->FindObject(3)));
    EXPECT_TRUE(awareness.IsIgnored(GetLevel()->FindObject(5)));

    Run("LockTarget(1, 0, true)");
    const CAwarenessComponent::TTargetEntry* entry = awareness.FindTargetEntry(player);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->flags & CAwarenessComponent::ENTRY_LOCKED, 0u);
}

TEST_F(EnemyCommandTest, APrimaryTargetIsSetByIdAndClearedByANegativeOne) {
    CGameObject& npc = Listed(1);
    CGameObject& other = Listed(2);
    auto& behaviour = *static_cast<CNPCComponent*>(npc.GetComponent(COMPONENT_NPC));
    Run("Npc_SetPrimaryTarget(1, 2)");
    EXPECT_EQ(behaviour.GetTarget(), &other);
    Run("Npc_SetPrimaryTarget(1, 99)");
    EXPECT_EQ(behaviour.GetTarget(), &other) << "an id without an object does nothing";
    Run("Npc_SetPrimaryTarget(1, -1)");
    EXPECT_EQ(behaviour.GetTarget(), nullptr);
}

TEST_F(EnemyCommandTest, TheOrderQueueHoldsSixteenOrdersWithTheirOperands) {
    CGameObject& npc = Listed(1);
    auto& ai = *AddComponent<CAIComponent>(npc, CAIComponent::kTypeId, nullptr);
    AddComponent(npc, COMPONENT_STATE_SET, &Keep(States({"Idle", "Run"})));
    auto* waypoint = new CWayPointObject(30, {5.0f, 0.0f, 0.0f});
    zone.AddWaypoint(waypoint);

    Run("NpcCmd_MoveToWp(1, 4, 30, true, 'Run') NpcCmd_MoveToWp(1, 5, 30, false, 'Swim')"
        " NpcCmd_MoveToWp(1, 6, 31) NpcCmd_MoveToWp(1, 70000, 30) NpcCmd_Crouch(9, 8, true)"
        " NpcCmd_ThrowObject(1, 9, 1, 0)");
    const std::vector<CAIComponent::SCommand>& queue = ai.GetCommands();
    ASSERT_EQ(queue.size(), 3u) << "no order without its waypoint, object or a 16-bit id";
    EXPECT_EQ(queue[0].kind, CAIComponent::KIND_MOVE_TO_WAYPOINT);
    EXPECT_EQ(queue[0].id, 4);
    EXPECT_EQ(queue[0].waypoint.Get(), waypoint);
    EXPECT_TRUE(queue[0].flag);
    EXPECT_EQ(queue[0].stateRow, 1);
    EXPECT_EQ(queue[1].stateRow, -1) << "a state the set lacks";
    EXPECT_EQ(queue[2].kind, CAIComponent::KIND_THROW_OBJECT);
    EXPECT_EQ(queue[2].other.Get(), player);
    EXPECT_NE(Log().find("70000"), std::string::npos);

    Run("for i = 1, 17 do NpcCmd_DoAction(1, 100 + i, 'Idle') end");
    EXPECT_EQ(queue.size(), CAIComponent::kQueueSize);
    EXPECT_EQ(queue.back().id, 113);
    EXPECT_EQ(Text("NpcCmd_GetCurrentCmdId(1)"), "-1");
    EXPECT_EQ(Text("NpcCmd_GetCurrentCmdId(99)"), "-1");
    Run("NpcCmd_CancelAll(1, false)");
    EXPECT_TRUE(queue.empty());
}

TEST_F(EnemyCommandTest, SplashDamageExplodesAtTheObjectButNotOnAClient) {
    EventLog explosions;
    global.AddReceiver(EVENT_GRENADE_EXPLODE, &explosions);
    global.Update();
    CGameObject& enemy = Listed(1);
    enemy.SetPosition({1.0f, 2.0f, 3.0f});
    Run("GiveSplashDamage(1, 50, 4)");
    ASSERT_EQ(explosions.ids.size(), 1u);
    const auto& explosion = explosions.As<EvGrenadeExplode>(0);
    EXPECT_EQ(explosion.centre[1], 2.0f);
    EXPECT_EQ(explosion.damage, 50.0f);
    EXPECT_EQ(explosion.radius, 4.0f);
    EXPECT_EQ(explosion.source, 0u) << "no source outside a session";

    struct ClientSession : GameMpManager {
        ClientSession() { m_transport = std::make_unique<Comms>(false); }
    } client;
    Run("GiveSplashDamage(1, 50, 4)");
    EXPECT_EQ(explosions.ids.size(), 1u);
    global.RemoveReceiver(EVENT_GRENADE_EXPLODE, &explosions);
}

} // namespace
} // namespace tests

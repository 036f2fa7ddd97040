// The health and enemy commands of level scripts: health by id, the enemies a group lists, ignored and
// locked targets, and splash damage.
#include "AI/CAIComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Events/GameEvents.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/IPlayerHost.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptRef.h"

#include "tests/vantor/CapturingLogSink.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <span>
#include <vector>
#include <string>

namespace tests {
namespace {

// The tests drive the game through Lua text: Run executes a chunk, Text reads one expression back
// as a string, and the effects are then checked on the C++ objects. Listed makes the enemies those
// scripts address by id, all in the one zone that SetUp adds and activates.
class EnemyCommandTest : public AIWorldTest {
protected:
    void SetUp() override {
        // The base world is set up first; the script host and the level's zone manager are used
        // right after it.
        AIWorldTest::SetUp();
        host = CScriptManager::GetInstance();
        ASSERT_NE(host, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
    }
    // ASSERT_EQ leaves only this function, so after a chunk that fails to load or run the failure
    // is recorded but the calling test goes on.
    void Run(const std::string& text) { ASSERT_EQ(host->LoadChunk(text.data(), text.size(), "test", true), 0) << text; }
    // The value travels through the Lua global "result". A nil comes back as the text "nil", but a
    // call that returns no value at all makes tostring raise an error, so such calls are counted
    // with select('#', ...) or assigned to a variable first.
    std::string Text(const char* expression) {
        Run(std::string("result = tostring(") + expression + ")");
        lua_State* state = host->GetState();
        lua_getglobal(state, "result");
        // The text is copied into the string before the pop, because Lua guarantees the pointer
        // only while the value is on the stack.
        std::string value = lua_tostring(state, -1);
        lua_pop(state, 1);
        return value;
    }
    // An enemy of the running zone with that id, active in the AI director.
    CGameObject& Listed(int32_t id) {
        // The id is given before Init and the zone is entered before PreUpdate, so the enemy is
        // complete when the AI director gets it. Here "ai" is the base fixture's director; several
        // tests declare a local "ai" for the NPC's own component, which hides it.
        CGameObject& enemy = Enemy({0.0f, 0.0f, 0.0f});
        enemy.SetId(id);
        enemy.Init(nullptr);
        enemy.SetZone(&zone);
        level.PreUpdate();
        ai->AddActiveEnemy(&enemy);
        return enemy;
    }

    // The order ends delivered so far (the fixture's event log).
    EventLog& Finished() { return AIWorldTest::log; }

    // Joins the captured messages without separators, which is enough for searching for a
    // fragment.
    std::string Log() const {
        std::string text;
        for (const auto& message : log->messages) {
            text += message.text;
        }
        return text;
    }

    // This hides the base fixture's event log of the same name, so that one has to be reached as
    // AIWorldTest::log, as Finished does.
    vantor::testing::ScopedCapturingLogSink log;
    // Cover points of the tests' objects; they outlive the objects, whose zone lists them.
    std::vector<std::unique_ptr<CCoverPoint>> coverPoints;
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
    // A hit of 30 would leave 10 of the 40 health points; the unchanged 40 shows that it was
    // refused.
    Run("GiveDamage(5, 30, false)");
    EXPECT_EQ(Text("GetHealth(5)"), "40") << "invulnerable";
}

TEST_F(EnemyCommandTest, GetEnemiesListsLivingEnemiesOfTheGroupButNotThePlayersTeam) {
    Listed(1);
    Listed(2).SetTeam(1);
    Listed(3).SetHealth(0.0f);
    Listed(4);
    // Enemy 2 drops out by its team and enemy 3 by its health of 0, which leaves "1 4" in the
    // order they were added. The second call asks for group 5, which has no members.
    Run("list = GetEnemies() text = table.concat(list, ' ') other = #GetEnemies(5)");
    EXPECT_EQ(Text("text"), "1 4");
    EXPECT_EQ(Text("other"), "0");
    // Ids 10 to 139 add 130 living enemies to the two already listed. Of these 132 the script gets
    // 128, the longest list the command returns.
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
    // Targets 2, 3 and 4 take the three places, so 5 finds none.
    Run("for id = 2, 5 do IgnoreTarget(1, id, true) end");
    EXPECT_TRUE(awareness.IsIgnored(GetLevel()->FindObject(4)));
    EXPECT_FALSE(awareness.IsIgnored(GetLevel()->FindObject(5)));
    // The order matters: dropping 3 frees the place that 5 then takes. Id 77 has no object, and
    // the command must pass over it without a script error, which Run would report.
    Run("IgnoreTarget(1, 3, false) IgnoreTarget(1, 5, true) IgnoreTarget(1, 77, true)");
    EXPECT_FALSE(awareness.IsIgnored(GetLevel()->FindObject(3)));
    EXPECT_TRUE(awareness.IsIgnored(GetLevel()->FindObject(5)));

    // Target id 0 stands for the player, so the locked entry is looked up with the fixture's
    // player object.
    Run("LockTarget(1, 0, true)");
    const CAwarenessComponent::TAwarenessEntry* entry = awareness.FindTargetEntry(player);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->flags & CAwarenessComponent::ENTRY_LOCKED, 0u);
}

// While the settings have the enemies leave the player alone, the player is not put on an ignore list;
// other targets still are.
TEST_F(EnemyCommandTest, ThePlayerIgnoredBySettingsIsNotListed) {
    // Only IsIgnoredByEnemies matters here; the other answers are plain values the interface
    // demands. The local variable "host" hides the fixture's script host, but Run still uses the
    // member.
    struct IgnoringHost : IPlayerHost {
        int32_t GetGameTime() const override { return 0; }
        float GetBulletTimeScale() const override { return 1.0f; }
        int32_t GetDifficulty() const override { return 0; }
        bool AreAllWeaponsAvailable() const override { return false; }
        bool IsIgnoredByEnemies() const override { return true; }
    } host;
    SetPlayerHost(&host);
    // The guard is declared after the host and is therefore destroyed before it, so the installed
    // pointer never outlives the host, even when an assertion ends the test early.
    const struct Uninstall {
        ~Uninstall() { SetPlayerHost(nullptr); }
    } uninstall;
    CGameObject& enemy = Listed(1);
    Listed(2);
    Run("IgnoreTarget(1, 0, true) IgnoreTarget(1, 2, true)");
    EXPECT_FALSE(Awareness(enemy).IsIgnored(player));
    EXPECT_TRUE(Awareness(enemy).IsIgnored(GetLevel()->FindObject(2)));
    // With the host gone the same command does list the player: the setting is asked for when the
    // command runs.
    SetPlayerHost(nullptr);
    Run("IgnoreTarget(1, 0, true)");
    EXPECT_TRUE(Awareness(enemy).IsIgnored(player));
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
    // The rows are numbered from 0, so "Run" is row 1, while "Swim" is not in the set and gives -1
    // without costing the order its place.
    AddComponent(npc, COMPONENT_STATE_SET, &Keep(States({"Idle", "Run"})));
    auto* waypoint = new CWayPointObject(30, {5.0f, 0.0f, 0.0f});
    zone.AddWaypoint(waypoint);

    // Three of the six orders are queued: 4, 5 and the throw 9. Order 6 names waypoint 31, which
    // does not exist, 70000 is above the 16-bit limit of 65535, and the crouch is for object 9,
    // which does not exist. The throw's target id 0 is the player.
    Run("NpcCmd_MoveToWp(1, 4, 30, true, 'Run') NpcCmd_MoveToWp(1, 5, 30, false, 'Swim')"
        " NpcCmd_MoveToWp(1, 6, 31) NpcCmd_MoveToWp(1, 70000, 30) NpcCmd_Crouch(9, 8, true)"
        " NpcCmd_ThrowObject(1, 9, 1, 0)");
    std::span<const CAIComponent::SCommand> queue = ai.GetCommands();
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

    // Three orders already wait, so 13 of these 17 fit: the last one kept has id 100 + 13 = 113,
    // and 114 to 117 are refused.
    Run("for i = 1, 17 do NpcCmd_DoAction(1, 100 + i, 'Idle') end");
    // The span is fetched again because the earlier one still has the length of three.
    queue = ai.GetCommands();
    EXPECT_EQ(queue.size(), CAIComponent::kQueueSize);
    EXPECT_EQ(queue.back().id, 113);
    // No update has run, so the orders are only waiting and none is current; an object that does
    // not exist gives the same -1.
    EXPECT_EQ(Text("NpcCmd_GetCurrentCmdId(1)"), "-1");
    EXPECT_EQ(Text("NpcCmd_GetCurrentCmdId(99)"), "-1");
    Run("NpcCmd_CancelAll(1, false)");
    EXPECT_TRUE(ai.GetCommands().empty());
}

// The NPC carries its orders out one after the other; each end is posted with the object's id and the
// script's command id (ids above 32767 too), the last with its flag set, and a script waiting on an order
// wakes at its end only.
TEST_F(EnemyCommandTest, OrdersAreCarriedOutInTurnAndEachEndIsPosted) {
    CGameObject& npcObject = Listed(1);
    auto& ai = *AddComponent<CAIComponent>(npcObject, CAIComponent::kTypeId, nullptr);
    CNPCComponent& npc = *Npc(npcObject);
    auto* jumpTo = new CWayPointObject(30, {0.0f, 20.0f, 0.0f});
    auto* first = new CWayPointObject(31, {0.0f, 21.0f, 0.0f});
    auto* last = new CWayPointObject(32, {3.0f, 21.0f, 0.0f});
    // The link is only an id, so Init gets the zone after all three waypoints are in it and number
    // 32 can be found there.
    first->SetNextId(32);
    for (CWayPointObject* waypoint : {jumpTo, first, last}) {
        zone.AddWaypoint(waypoint);
    }
    first->Init(&zone);
    ListenFor(EVENT_NPC_CMD_FINISHED);
    // WaitNpcCmdFinished has to suspend its caller, so the orders are given from a function
    // started as a script thread. "woke" stays nil until that thread resumes.
    Run("function Orders() NpcCmd_TeleportToWp(1, 40000, 30) NpcCmd_MoveToWp(1, 7, 31, true)"
        " NpcCmd_ThrowObject(1, 9, 1, 0) WaitNpcCmdFinished(1, 7) woke = NpcCmd_GetCurrentCmdId(1) end");
    const ScriptRef orders = host->GetFunctionRef("Orders");
    ASSERT_GE(host->StartThread(orders.Get(), 0, nullptr, -1), 0);
    ASSERT_EQ(ai.GetCommands().size(), 3u);

    // The order queue is updated before the NPC acts, and posted events are delivered last. An
    // action completed by the NPC is therefore noticed by the queue in the following frame, which
    // is why each end appears one frame after the movement is done.
    const auto frame = [&](int ms) {
        ai.Update(ms);
        npc.Update(ms);
        Events();
    };
    frame(100);
    EXPECT_EQ(Text("NpcCmd_GetCurrentCmdId(1)"), "40000");
    EXPECT_EQ(npcObject.GetPosition(), jumpTo->GetPosition()) << "the teleport is done in its first frame";
    EXPECT_TRUE(Finished().ids.empty()) << "an order ends on the pass after its last action";
    frame(125);
    // The teleport's end is posted in this frame, and the move starts in it too: 4 units a second
    // for 0.125 s is 0.5, from Y 20 to 20.5.
    ASSERT_EQ(Finished().ids.size(), 1u);
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(0).actorId, 1);
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(0).command, 40000);
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(0).flag, 0);
    EXPECT_EQ(Text("NpcCmd_GetCurrentCmdId(1)"), "7");
    EXPECT_NEAR(npcObject.GetPosition().Y, 20.5f, 1e-4f) << "a glide of 4 units a second for 125 ms";
    EXPECT_NEAR(npcObject.GetForwardAxis().Y, 1.0f, 1e-4f) << "it faces where it runs";
    EXPECT_EQ(Text("woke"), "nil");

    // On along the chain to the last waypoint within the same step.
    frame(500);
    // The step is 2 units long: 0.5 finishes the way to the first waypoint at Y 21, and the
    // remaining 1.5 go along X towards the last one.
    EXPECT_NEAR(npcObject.GetPosition().X, 1.5f, 1e-4f);
    EXPECT_NEAR(npcObject.GetForwardAxis().X, 1.0f, 1e-4f);
    frame(500);
    // Another 2 units are available but only 1.5 are left, so the NPC stops exactly on the
    // waypoint. The order's end is still to come.
    EXPECT_EQ(npcObject.GetPosition(), last->GetPosition());
    EXPECT_EQ(Finished().ids.size(), 1u);
    EXPECT_EQ(Text("woke"), "nil");
    frame(16);
    ASSERT_EQ(Finished().ids.size(), 2u);
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(1).command, 7);
    EXPECT_EQ(Text("woke"), "9") << "woken by order 7's end, while the throw has started";
    // Nothing throws yet: the throw ends on the next pass, the last of the queue.
    frame(16);
    ASSERT_EQ(Finished().ids.size(), 3u);
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(2).command, 9);
    // The flag is 1 because no order waits behind this one; the teleport's end carried 0.
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(2).flag, 1);
    EXPECT_EQ(Text("NpcCmd_GetCurrentCmdId(1)"), "-1");
    frame(16);
    Run("for i = 1, 16 do NpcCmd_Crouch(1, i, true) end");
    EXPECT_EQ(ai.GetCommands().size(), CAIComponent::kQueueSize) << "a drained queue takes sixteen again";
}

// Cover is taken only at a listed, free point of the cover object; the NPC holds the point and runs there.
TEST_F(EnemyCommandTest, TakingCoverNeedsAFreePointOfTheCoverObject) {
    CGameObject& npcObject = Listed(1);
    auto& ai = *AddComponent<CAIComponent>(npcObject, CAIComponent::kTypeId, nullptr);
    CGameObject& wall = Listed(5);
    CGameObject& other = Listed(6);
    // The order copies this target when it is given, which the check of its "other" operand relies
    // on.
    Npc(npcObject)->ChangeTarget(&other);
    for (int32_t index = 0; index < 2; ++index) {
        coverPoints.push_back(std::make_unique<CCoverPoint>(&wall, index));
    }
    zone.AddCoverPoints(coverPoints);
    // Point 1 is taken before the script runs, so only point 0 can be ordered.
    coverPoints[1]->SetOccupant(&other);
    npcObject.SetPosition({0.0f, -2.0f, 0.0f});

    // Only the first order is accepted. The others fail on the occupied point 1, the unknown index
    // 7, the missing object 99 and the id 70000, which does not fit 16 bits.
    Run("NpcCmd_TakeCover(1, 3, 5, 0) NpcCmd_TakeCover(1, 4, 5, 1) NpcCmd_TakeCover(1, 5, 5, 7)"
        " NpcCmd_TakeCover(1, 6, 99, 0) NpcCmd_TakeCover(1, 70000, 5, 0)");
    ASSERT_EQ(ai.GetCommands().size(), 1u) << "no taken, unknown or foreign point, no 16-bit id";
    const CAIComponent::SCommand& order = ai.GetCommands()[0];
    EXPECT_EQ(order.kind, CAIComponent::KIND_TAKE_COVER);
    EXPECT_EQ(order.id, 3);
    EXPECT_EQ(order.coverIndex, 0);
    EXPECT_EQ(order.other.Get(), &other) << "the target when the order was given";
    EXPECT_TRUE(order.flag);

    ai.Update(16);
    // The point is occupied as soon as the order starts, before the NPC has moved, so it no longer
    // counts as free while the NPC is on its way.
    EXPECT_EQ(coverPoints[0]->GetOccupant(), &npcObject);
    Npc(npcObject)->Update(1000);
    EXPECT_EQ(npcObject.GetPosition(), coverPoints[0]->GetPosition());
}

// Cancelling drops what waits; forced, also the order under way, whose end is still posted.
TEST_F(EnemyCommandTest, CancellingDropsTheOrdersAndTheRunUnderWay) {
    CGameObject& npcObject = Listed(1);
    auto& ai = *AddComponent<CAIComponent>(npcObject, CAIComponent::kTypeId, nullptr);
    CNPCComponent& npc = *Npc(npcObject);
    // At 100 units the waypoint is far beyond what 16 ms of running covers, so order 1 is surely
    // under way when it is cancelled.
    zone.AddWaypoint(new CWayPointObject(30, {0.0f, 100.0f, 0.0f}));
    ListenFor(EVENT_NPC_CMD_FINISHED);
    Run("NpcCmd_MoveToWp(1, 1, 30, false) NpcCmd_MoveToWp(1, 2, 30, false)");
    ai.Update(16);
    npc.Update(16);
    ASSERT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_RUN_TO_WAYPOINT);
    Run("NpcCmd_CancelAll(1, false)");
    EXPECT_TRUE(ai.GetCommands().empty());
    EXPECT_EQ(npc.GetActionCount(), 0) << "a run to a waypoint is dropped even unforced";
    // With its run gone, order 1 has nothing left to do and ends on this pass. Its flag is 1
    // because nothing waits any more, and the dropped order 2 posts no end.
    ai.Update(16);
    Events();
    ASSERT_EQ(Finished().ids.size(), 1u);
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(0).command, 1);
    EXPECT_EQ(Finished().As<EvNpcCmdFinished>(0).flag, 1);
}

// Posture, accuracy and aggressiveness answer by the state machine's handle; the aggressiveness locks by id.
TEST_F(EnemyCommandTest, NpcQueriesGoByHandleAndAggressivenessLocksById) {
    CGameObject& npcObject = Listed(1);
    AddComponent<CAIComponent>(npcObject, CAIComponent::kTypeId, nullptr);
    Npc(npcObject)->SetPosture(CNPCComponent::POSTURE_HIGH_COVER);
    // The queries take the object's handle, not its id, so it is handed to Lua as a number under
    // the name "me".
    lua_pushnumber(host->GetState(), static_cast<lua_Number>(npcObject.GetHandle().ToNumber()));
    lua_setglobal(host->GetState(), "me");
    EXPECT_EQ(Text("Npc_GetPosture(me)"), "4");
    EXPECT_EQ(Text("Npc_GetAccuracy(me)"), "0");
    EXPECT_EQ(Text("Npc_GetAggressiveness(me)"), "50");
    // Neither 0 nor a handle changed by one resolves to an object, and both queries return nil
    // instead of a default value.
    Run("none = Npc_GetPosture(0) forged = Npc_GetAggressiveness(me + 1)");
    EXPECT_EQ(Text("none"), "nil");
    EXPECT_EQ(Text("forged"), "nil") << "a forged handle";
    Run("LockEnemyAggro(1, 80) LockEnemyAggro(99, 10)");
    EXPECT_EQ(Text("Npc_GetAggressiveness(me)"), "80");
    auto& ai = *static_cast<CAIComponent*>(npcObject.GetComponent(CAIComponent::kTypeId));
    EXPECT_TRUE(ai.IsAggressivenessLocked());
    Run("UnlockEnemyAggro(1)");
    EXPECT_FALSE(ai.IsAggressivenessLocked());
}

// A scripted cloak is invisible at once and only the script ends it; a cloak of the NPC's own fades out.
TEST_F(EnemyCommandTest, AScriptedCloakLastsUntilTheScriptEndsIt) {
    CGameObject& npcObject = Listed(1);
    CNPCComponent& npc = *Npc(npcObject);
    Run("EnterInvisibility(1) EnterInvisibility(99)");
    EXPECT_FALSE(npc.IsCloaked()) << "without a cloak material";
    // The second argument is the length of the fade in milliseconds, as the steps of 999 and 1
    // below show.
    npc.SetCloakMaterial(1, 1000);
    Run("EnterInvisibility(1)");
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_INVISIBLE);
    EXPECT_TRUE(npcObject.IsInvisible());
    // The NPC's own request to end the cloak has no effect on a scripted one, even after five
    // times the fade length.
    npc.EndCloak();
    npc.Update(5000);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_INVISIBLE);
    Run("ExitInvisibility(1)");
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_IN);
    // The object counts as visible from the start of the fade-in, not from its end.
    EXPECT_FALSE(npcObject.IsInvisible());
    npc.Update(999);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_IN);
    npc.Update(1);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_VISIBLE);

    // The NPC's own cloak works the other way round from the scripted one: the object becomes
    // invisible only when the fade-out has run its 1000 ms, and EndCloak does end it.
    npc.StartCloak(false);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_OUT);
    EXPECT_FALSE(npcObject.IsInvisible());
    npc.Update(1000);
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_INVISIBLE);
    EXPECT_TRUE(npcObject.IsInvisible());
    npc.EndCloak();
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_FADING_IN);
}

// The super-speed run goes to the waypoint at once, dropping what the NPC was doing; a client does nothing.
TEST_F(EnemyCommandTest, SuperSpeedSendsTheNpcToTheWaypoint) {
    CGameObject& npcObject = Listed(1);
    CNPCComponent& npc = *Npc(npcObject);
    zone.AddWaypoint(new CWayPointObject(30, {8.0f, 0.0f, 0.0f}));
    // This action is queued only to be dropped: afterwards the run is the sole action left. The
    // calls with waypoint 99 and object 7, which do not exist, change nothing.
    npc.AddFullBodyTransition(-1, 0, 0);
    Run("NPCSuperSpeedToWaypoint(1, 30) NPCSuperSpeedToWaypoint(1, 99) NPCSuperSpeedToWaypoint(7, 30)");
    ASSERT_EQ(npc.GetActionCount(), 1);
    EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_RUN_TO_WAYPOINT);
    EXPECT_EQ(npc.GetQueuedAction(0)->destination, vantor::core::vector3df(8.0f, 0.0f, 0.0f));
}

TEST_F(EnemyCommandTest, SplashDamageExplodesAtTheObjectButNotOnAClient) {
    EventLog explosions;
    global.AddReceiver(EVENT_GRENADE_EXPLODE, &explosions);
    global.Update();
    CGameObject& enemy = Listed(1);
    enemy.SetPosition({1.0f, 2.0f, 3.0f});
    Run("GiveSplashDamage(1, 50, 4)");
    // The explosion is already in the log although no events were pumped after the command.
    ASSERT_EQ(explosions.ids.size(), 1u);
    const auto& explosion = explosions.As<EvGrenadeExplode>(0);
    EXPECT_EQ(explosion.centre[1], 2.0f);
    EXPECT_EQ(explosion.damage, 50.0f);
    EXPECT_EQ(explosion.radius, 4.0f);
    EXPECT_EQ(explosion.source, 0u) << "no source outside a session";

    // A transport created with false makes this session a client. Nothing hands the object to the
    // script, so its existence alone has to be enough for the command to do nothing, and the count
    // stays at one.
    struct ClientSession : GameMpManager {
        ClientSession() { m_transport = std::make_unique<Comms>(false); }
    } client;
    Run("GiveSplashDamage(1, 50, 4)");
    EXPECT_EQ(explosions.ids.size(), 1u);
    // The log is a local of this test, so it must be removed before it is destroyed, or the event
    // manager would keep a dangling pointer.
    global.RemoveReceiver(EVENT_GRENADE_EXPLODE, &explosions);
}

TEST_F(EnemyCommandTest, TheBulletTypeGoesToTheWeaponOfThatIndex) {
    CGameObject& npcObject = Listed(1);
    CComponentNPCWeapon data;
    data.projectileTemplate = 7;
    CGameObject& weaponObject = MakeObject(90);
    auto& weapon = *AddComponent<CNPCWeaponComponent>(weaponObject, CNPCWeaponComponent::kTypeId, &Keep(data));
    weaponObject.Init(nullptr);
    Npc(npcObject)->AddWeapon(&weaponObject);
    // Only index 0 exists. Indices -1 and 1 and the missing object 2 must leave the weapon alone,
    // or the 55 would have become 66.
    Run("Npc_SetBulletType(1, 0, 55) Npc_SetBulletType(1, -1, 66) Npc_SetBulletType(1, 1, 66)"
        " Npc_SetBulletType(2, 0, 66)");
    EXPECT_EQ(weapon.GetProjectileTemplate(), 55);
    // A negative type takes the override away, and the weapon returns to template 7 from its
    // record.
    Run("Npc_SetBulletType(1, 0, -4)");
    EXPECT_EQ(weapon.GetProjectileTemplate(), 7);
}

} // namespace
} // namespace tests

// The command tables: every level-script, state-machine and actor global exists, in its order, before the
// first chunk runs, with the constant tables; the menu commands come last.
#include "Script/HfsmScriptApi.h"
#include "Script/LevelScriptApi.h"

#include "Script/CScriptManager.h"
#include "Script/ScriptCommandArgs.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <set>
#include <string>

namespace scripttest {
namespace {

// Compares both command tables with fixed sizes and checks the names at chosen positions. A
// command added, removed or moved ahead of a checked entry shifts that entry and fails here, even
// when the names themselves are still right.
TEST(ScriptCommandTablesTest, HoldEveryGlobalInItsOrder) {
    const auto level = GetLevelScriptCommands();
    const auto hfsm = GetHfsmScriptCommands();
    // The sizes are asserted rather than expected because the loops below index up to 321 and 33
    // and must not run past a shorter table.
    ASSERT_EQ(level.size(), 322u);
    ASSERT_EQ(hfsm.size(), 34u);
    const std::pair<size_t, const char*> levelOrders[] = {
        {0, "Wait"},
        {1, "Enable"},
        {88, "WaitForEvent"},
        {89, "WaitForEnemiesDead"},
        {92, "EndLevel"},
        {93, "StartEndLevelEffect"},
        {115, "SaveGame"},
        {135, "StartTimer"},
        {136, "PauseTimer"},
        {151, "WaitForMultipleEvents"},
        {236, "WaitForServer"},
        {262, "WaitNpcCmdFinished"},
        {292, "Npc_SetAttackBehavior"},
        {293, "SetMaxActiveEnemiesPercent"},
        {321, "GetZone"},
    };
    for (const auto& [order, name] : levelOrders) {
        EXPECT_STREQ(level[order].name, name) << order;
    }
    const std::pair<size_t, const char*> hfsmOrders[] = {
        {0, "HFSM_SetState"},       {14, "Actor_PushMovementOrder"}, {31, "Actor_GetIDFromPtr"},
        {32, "Actor_GetPtrFromID"}, {33, "Actor_HasPatrolPoint"},
    };
    for (const auto& [order, name] : hfsmOrders) {
        EXPECT_STREQ(hfsm[order].name, name) << order;
    }
    // One set spans both tables: the commands become globals of the same Lua state, so a name used
    // in both would leave one function hidden behind the other.
    std::set<std::string> names;
    for (const auto& table : {level, hfsm}) {
        for (const SScriptCommandEntry& entry : table) {
            // insert().second is false when the name was already there, which is how a duplicate
            // shows.
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
            EXPECT_NE(entry.function, nullptr) << entry.name;
        }
    }
}

TEST_F(ScriptHostTest, EveryCommandIsAGlobalBeforeTheFirstChunk) {
    lua_State* state = host->GetState();
    for (const auto& table : {GetLevelScriptCommands(), GetHfsmScriptCommands()}) {
        for (const SScriptCommandEntry& entry : table) {
            // Bound through the guard that checks its arguments, with its entry.
            lua_getglobal(state, entry.name);
            EXPECT_EQ(lua_tocfunction(state, -1), ScriptCommandGuard) << entry.name;
            ASSERT_NE(lua_getupvalue(state, -1, 1), nullptr) << entry.name;
            // Compares addresses, not contents. The tables returned here must therefore show the
            // same storage the host bound its functions from; a copy with equal entries would
            // fail.
            EXPECT_EQ(lua_touserdata(state, -1), &entry) << entry.name;
            // Drops the upvalue and the function together, so the stack is level again before the
            // next name; the check after the loops proves it.
            lua_pop(state, 2);
        }
    }
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(ScriptHostTest, TheConstantTablesHoldTheirNumbersAndSurviveAReset) {
    // The reset comes before the first read, so the values below are those found after a reset and
    // not just those of a fresh host.
    host->ResetGlobals();
    ASSERT_EQ(Run("values = {NPC.PostureStand, NPC.PostureCrouch, NPCBark.TargetAhead, NPCBark.SniperTaunt,\n"
                  "          MO.MoveInTargetRange, MO.Patrol, HFSM.EventDeath, HFSM.EventHurt}\n"
                  "function Count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end\n"
                  "sizes = Count(NPC) .. ' ' .. Count(NPCBark) .. ' ' .. Count(MO) .. ' ' .. Count(HFSM)\n"
                  "joined = table.concat(values, ' ')"),
              0);
    EXPECT_EQ(Text("joined"), "0 5 1 41 1 9 0 1");
    EXPECT_EQ(Text("sizes"), "6 41 9 2");
}

TEST_F(ScriptHostTest, CommandsOfLaterPartsAnswerNothing) {
    // select('#', f()) counts what a call returns. A call without results counts 0, and the three
    // counts join to "000"; a call returning an explicit nil would count 1.
    ASSERT_EQ(Run("counts = select('#', IsDead(5)) .. select('#', GetHealth(5)) .. select('#', Enable(1))\n"
                  "dead = IsDead(5)"),
              0);
    EXPECT_EQ(Text("counts"), "000");
    EXPECT_EQ(Type("dead"), LUA_TNIL) << "a query of an unknown id yields nil, not false";
}

// What the menu registration found when it ran.
std::string g_seenByMenuRegistration;

// Appends a plus or a minus for each of four globals: a level command, a constant table, a
// state-machine command and the HFSM table. It takes no arguments, so it reaches the host being
// set up through the singleton.
void RecordMenuRegistration() {
    lua_State* state = CScriptManager::GetInstance()->GetState();
    for (const char* name : {"GetZone", "NPCBark", "Actor_HasPatrolPoint", "HFSM"}) {
        lua_getglobal(state, name);
        g_seenByMenuRegistration += lua_isnil(state, -1) ? "-" : "+";
        lua_pop(state, 1);
    }
}

TEST_F(ScriptHostTest, TheMenuCommandsAreRegisteredLastByEveryNewHost) {
    g_seenByMenuRegistration.clear();
    // The hook must be set before the hosts start, since it runs while a host is being set up.
    SetMenuScriptApiRegistration(RecordMenuRegistration);
    StartHost(SmallLimits());
    StartHost(SmallLimits());
    // The hook outlives this test unless it is cleared, and hosts started by later tests would
    // then run it too.
    SetMenuScriptApiRegistration(nullptr);
    // Two hosts with four globals each give eight marks; a minus would mean the hook ran before
    // that global existed.
    EXPECT_EQ(g_seenByMenuRegistration, "++++++++");
}

} // namespace
} // namespace scripttest

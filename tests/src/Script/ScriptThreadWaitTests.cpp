// Script threads that wait for named game events and for time, wake from the global event manager, and
// are stopped, also while their own coroutine runs.
#include "Script/CScriptManager.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponent.h"
#include "Script/ScriptCommandArgs.h"
#include "Sound/CSoundManager.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <climits>
#include <string>
#include <vector>

namespace scripttest {
namespace {

// Every event id the wait table knows.
constexpr int32_t kWaitEventIds[] = {46, 47, 48, 49, 50, 51, 52, 53, 55, 60, 63, 65, 66, 68, 69};

// One event sent through the global event manager: its id, its words, and whether the thread is awake
// after it.
struct SEventStep {
    int32_t id;
    int32_t word = 0;
    int32_t command = 0;
    uint8_t flag = 0;
    bool wakes = false;
    // Sent with the bare event head, too short for its payload.
    bool headOnly = false;
};

class ScriptWaitTest : public ScriptHostTest {
protected:
    void Send(const SEventStep& step) {
        if (step.headOnly) {
            global.SendEvent(EvGeneric(step.id));
        } else if (step.id == EVENT_SERVER_RESUME) {
            EvServerResume event;
            event.value = step.word;
            global.SendEvent(event);
        } else if (step.id == EVENT_NPC_CMD_FINISHED) {
            EvNpcCmdFinished event;
            event.actorId = step.word;
            event.command = step.command;
            event.flag = step.flag;
            global.SendEvent(event);
        } else {
            global.SendEvent(EvObjectId(sizeof(EvObjectId), step.id, step.word));
        }
    }
    // The slot still has a subscription on the global event manager (after its queue is applied).
    bool IsSubscribed(const CScriptThread& thread) {
        global.Update();
        for (const int32_t id : kWaitEventIds) {
            if (global.HasReceiver(id, &thread)) {
                return true;
            }
        }
        return false;
    }

    GlobalEventManager global;
};

struct SEventWaitCase {
    const char* what;
    // The values of the wait request after its mode.
    const char* request;
    std::vector<int32_t> awaited;
    std::vector<SEventStep> events;
    // The values the thread is resumed with, joined by commas.
    const char* wake;
};

TEST_F(ScriptWaitTest, EventWaitsWakeForTheFirstEventThatPassesItsCheck) {
    const SEventWaitCase cases[] = {
        {"deaths of listed enemies",
         "'WaitForEnemiesDead', 5, 7",
         {47},
         {{.id = 47, .headOnly = true},
          {.id = 47, .word = 7},
          {.id = 47, .word = 7},
          {.id = 47, .word = 5, .wakes = true}},
         "TargetableDied"},
        {"an enemy wait without ids",
         "'WaitForEnemiesDead'",
         {47},
         {{.id = 47, .word = 99, .wakes = true}},
         "TargetableDied"},
        {"the first of two names",
         "'AllEnemiesDead', 'MessageEnd'",
         {46, 69},
         {{.id = 69, .wakes = true}},
         "MessageEnd"},
        {"a spawn's end",
         "'SpawnEnd_12'",
         {48},
         {{.id = 48, .word = 11}, {.id = 48, .word = 12, .wakes = true}},
         "SpawnEnd"},
        {"an NPC's command",
         "'NpcCmdFinished', 3, 9",
         {65},
         {{.id = 65, .word = 3, .command = 8},
          {.id = 65, .word = 4, .command = 9},
          {.id = 65, .word = 3, .command = 9, .wakes = true}},
         "NpcCmdFinished"},
        {"an NPC's command id above the signed 16-bit range",
         "'NpcCmdFinished', 3, 40000",
         {65},
         {{.id = 65, .word = 3, .command = 40000 - 65536}, {.id = 65, .word = 3, .command = 40000, .wakes = true}},
         "NpcCmdFinished"},
        {"an NPC's finished queue",
         "'NpcCmdFinished', 3, -1",
         {65},
         {{.id = 65, .word = 3, .command = 9},
          {.id = 65, .word = 4, .command = 9, .flag = 1},
          {.id = 65, .word = 3, .command = 9, .flag = 1, .wakes = true}},
         "NpcCmdFinished"},
        {"operands given as numeric texts",
         "'NpcCmdFinished', '12', '-1'",
         {65},
         {{.id = 65, .word = 12, .command = 3}, {.id = 65, .word = 12, .command = 3, .flag = 1, .wakes = true}},
         "NpcCmdFinished"},
        {"the server's value",
         "'WaitForServer', 7",
         {63},
         {{.id = 63, .word = 6}, {.id = 63, .word = 7, .wakes = true}},
         "ServerResume,7"},
        {"a thrown object", "'ThrowableDied'", {60}, {{.id = 60, .word = 44, .wakes = true}}, "ThrowableDied,44"},
        {"a cinematic's end",
         "'CinematicEnd_5'",
         {68},
         {{.id = 68, .word = 4}, {.id = 68, .headOnly = true}, {.id = 68, .word = 5, .wakes = true}},
         "CinematicEnd"},
        {"numbers where names belong are skipped",
         "46, 'Paralyze'",
         {49},
         {{.id = 46}, {.id = 49, .wakes = true}},
         "Paralyze"},
        {"the plain names",
         "'DeParalyze', 'TargetHit', 'ActionListEmpty', 'CarPathEnded', 'TutorialStepEnded', 'EnemyAware'",
         {50, 51, 52, 53, 55, 66},
         {{.id = 55, .wakes = true}},
         "TutorialStepEnded"},
    };
    for (const SEventWaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartHost(SmallLimits());
        ASSERT_EQ(Run(std::string("function Waiter()\n"
                                  "  local name, value = coroutine.yield(4, ") +
                      c.request +
                      ")\n"
                      "  woke = value and (name .. ',' .. value) or name\n"
                      "end"),
                  0);
        ASSERT_EQ(Start("Waiter"), CScriptManager::START_STARTED);
        const CScriptThread& thread = host->GetThread(0);
        ASSERT_EQ(thread.GetState(), CScriptThread::STATE_WAIT_EVENTS);
        EXPECT_EQ(thread.GetAwaitedEventIds(), c.awaited);
        global.Update(); // the subscriptions take effect
        for (const SEventStep& step : c.events) {
            Send(step);
            EXPECT_EQ(Type("woke") == LUA_TSTRING, step.wakes) << "event " << step.id << " " << step.word;
        }
        EXPECT_EQ(Text("woke"), c.wake);
        EXPECT_FALSE(thread.IsBusy());
        EXPECT_FALSE(IsSubscribed(thread)) << "every other subscription went with the wake";
        keys.clear();
    }
}

TEST_F(ScriptWaitTest, WaitNpcCmdFinishedWakesOnThatOrderOnlyAndRefusesIdsBeyond16Bits) {
    ASSERT_EQ(Run("function Waiter() WaitNpcCmdFinished(3, 7) woke = 'yes' end\n"
                  "function Refused() WaitNpcCmdFinished(3, 70000) refused = 'yes' end"),
              0);
    Start("Waiter");
    global.Update();
    Send({.id = 65, .word = 3, .command = 8});
    Send({.id = 65, .word = 4, .command = 7});
    EXPECT_EQ(Type("woke"), LUA_TNIL);
    Send({.id = 65, .word = 3, .command = 7});
    EXPECT_EQ(Text("woke"), "yes");

    Start("Refused");
    EXPECT_EQ(Text("refused"), "yes") << "nothing to wait for";
    EXPECT_NE(Log().find("70000"), std::string::npos);
}

TEST_F(ScriptWaitTest, ACinematicsEndLetsTheSoundManagerPlayAgain) {
    CSoundManager sound;
    sound.SetPlayAllowed(false);
    ASSERT_EQ(Run("function Waiter() coroutine.yield(4, 'CinematicEnd_5') end"), 0);
    Start("Waiter");
    global.Update();
    Send({.id = 68, .word = 4});
    EXPECT_FALSE(sound.IsPlayAllowed());
    Send({.id = 68, .word = 5});
    EXPECT_TRUE(sound.IsPlayAllowed());
}

TEST_F(ScriptWaitTest, TargetableDiedKeepsTheTargetsLeftAndARewaitSubscribesAtTheNextUpdate) {
    ASSERT_EQ(Run("function Waiter()\n"
                  "  coroutine.yield(4, 'NpcCmdFinished', 5, 6)\n"
                  "  coroutine.yield(4, 'TargetableDied')\n"
                  "  coroutine.yield(4, 'TargetableDied')\n"
                  "  done = true\n"
                  "end"),
              0);
    Start("Waiter");
    const CScriptThread& thread = host->GetThread(0);
    global.Update();
    Send({.id = 65, .word = 5, .command = 6});
    EXPECT_EQ(thread.GetTargets(), (std::vector<int32_t>{5, 6})) << "the command wait's pair is the target list now";
    global.Update();
    Send({.id = 47, .word = 9});
    Send({.id = 47, .word = 5});
    EXPECT_EQ(thread.GetTargets(), (std::vector<int32_t>{6}));
    Send({.id = 47, .word = 6});
    // Waiting again for the same event inside its wake: the removal and the new subscription are queued.
    EXPECT_TRUE(thread.GetTargets().empty());
    Send({.id = 47, .word = 1});
    EXPECT_EQ(Type("done"), LUA_TNIL);
    global.Update();
    Send({.id = 47, .word = 1});
    EXPECT_EQ(Type("done"), LUA_TBOOLEAN);
}

TEST_F(ScriptWaitTest, UnknownNamesAndAnEmptyRequestWaitForNothingUntilAStop) {
    ASSERT_EQ(Run("function Nothing() coroutine.yield(4, 'NoSuchEvent', {}, 'AllEnemies') end\n"
                  "function Empty() coroutine.yield(4) end"),
              0);
    Start("Nothing");
    Start("Empty");
    global.Update();
    for (const int32_t id : kWaitEventIds) {
        Send({.id = id});
    }
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(host->GetThread(slot).GetState(), CScriptThread::STATE_WAIT_EVENTS);
        EXPECT_TRUE(host->GetThread(slot).GetAwaitedEventIds().empty());
    }
    host->StopAllThreads();
    EXPECT_FALSE(host->GetThread(0).IsBusy());
    EXPECT_FALSE(host->GetThread(1).IsBusy());
}

TEST_F(ScriptWaitTest, AStoppedEventWaiterStaysStopped) {
    ASSERT_EQ(Run("function Waiter() coroutine.yield(4, 'MessageEnd', 'AllEnemiesDead') woke = true end"), 0);
    Start("Waiter");
    const CScriptThread& thread = host->GetThread(0);
    global.Update();
    host->StopThreadForKey(keys.back().Get());
    EXPECT_FALSE(thread.IsBusy());
    EXPECT_TRUE(thread.GetAwaitedEventIds().empty());
    // Stopped before the queue was applied as well as after: no delivery reaches it.
    Send({.id = 69});
    EXPECT_FALSE(IsSubscribed(thread));
    Send({.id = 69});
    Send({.id = 46});
    EXPECT_EQ(Type("woke"), LUA_TNIL);

    // A wait stopped before the manager ever applied its subscription.
    Start("Waiter");
    host->StopAllThreads();
    EXPECT_FALSE(IsSubscribed(thread));
}

TEST_F(ScriptWaitTest, TimeWaitsCountDownWithoutOverflow) {
    struct STimeCase {
        const char* time;
        std::vector<int> updates;
        // The update after which the thread has run on; -1 for none of them.
        int resumedAfter;
        int32_t waitLeft;
    };
    const STimeCase cases[] = {
        {"0", {16}, 0, 0},
        {"100", {60, 39, 1}, 2, 0},
        {"-2^31", {INT_MAX}, 0, 0},
        {"-0.5", {16}, 0, 0},
        {"2^31 - 2", {INT_MIN, 1}, -1, INT_MAX - 1},
    };
    for (const STimeCase& c : cases) {
        SCOPED_TRACE(c.time);
        StartHost(SmallLimits());
        ASSERT_EQ(Run(std::string("function Waiter() Wait(") + c.time + ") resumed = true end"), 0);
        Start("Waiter");
        const CScriptThread& thread = host->GetThread(0);
        for (size_t i = 0; i < c.updates.size(); ++i) {
            host->Update(c.updates[i]);
            EXPECT_EQ(Type("resumed") == LUA_TBOOLEAN, static_cast<int>(i) >= c.resumedAfter && c.resumedAfter >= 0)
                << "after update " << i;
        }
        if (c.resumedAfter < 0) {
            EXPECT_EQ(thread.GetWaitTime(), c.waitLeft);
        }
        keys.clear();
    }
    // A time that is no 32-bit integer is a script error of "Wait": the thread ends there.
    for (const char* time : {"0/0", "-1/0", "1e300", "2^31", "-2^31 - 1", "'nan'"}) {
        SCOPED_TRACE(time);
        StartHost(SmallLimits());
        ASSERT_EQ(Run(std::string("function Waiter() Wait(") + time + ") resumed = true end"), 0);
        Start("Waiter");
        EXPECT_FALSE(host->GetThread(0).IsBusy());
        EXPECT_EQ(Type("resumed"), LUA_TNIL);
        EXPECT_NE(Log().find("to 'Wait'"), std::string::npos) << Log();
        keys.clear();
    }
}

TEST_F(ScriptWaitTest, AnUnknownModeAfterAWaitRunsTheThreadAgainAtEachUpdate) {
    ASSERT_EQ(Run("function Odd()\n"
                  "  Wait(10) count = 1\n"
                  "  coroutine.yield(7) count = 2\n"
                  "  coroutine.yield() count = 3\n"
                  "end"),
              0);
    Start("Odd");
    host->Update(10);
    EXPECT_EQ(Number("count"), 1);
    EXPECT_EQ(host->GetThread(0).GetState(), CScriptThread::STATE_WAIT_TIME);
    host->Update(16);
    EXPECT_EQ(Number("count"), 2);
    host->Update(16);
    EXPECT_EQ(Number("count"), 3);
    EXPECT_FALSE(host->GetThread(0).IsBusy());
}

int StopScriptKey(lua_State* state) {
    CScriptManager::GetInstance()->StopThreadForKey(ScriptIntegerArg(state, 1));
    return 0;
}

int StopEveryScript(lua_State* /*state*/) {
    CScriptManager::GetInstance()->StopAllThreads();
    return 0;
}

TEST_F(ScriptWaitTest, AThreadStoppedWhileItRunsEndsWhenItsRunReturnsWithNoSubscriptionLeft) {
    host->RegisterFunction("StopKey", StopScriptKey);
    host->RegisterFunction("StopEverything", StopEveryScript);
    ASSERT_EQ(Run("function OwnKey(key) StopKey(key) after_stop = true coroutine.yield(4, 'MessageEnd') never = 1 end\n"
                  "function InWake()\n"
                  "  coroutine.yield(4, 'MessageEnd')\n"
                  "  StopEverything() woke = true\n"
                  "  coroutine.yield(4, 'AllEnemiesDead', 'MessageEnd') never = 2\n"
                  "end"),
              0);
    keys.push_back(host->GetFunctionRef("OwnKey"));
    const ScriptArg key[] = {ScriptArg::Integer(keys.back().Get())};
    ASSERT_EQ(host->StartThread(keys.back().Get(), 1, key, -1), CScriptManager::START_STARTED);
    const CScriptThread& first = host->GetThread(0);
    EXPECT_FALSE(first.IsBusy()) << "stopped while it ran: freed when the run returned";
    EXPECT_EQ(Type("after_stop"), LUA_TBOOLEAN);
    EXPECT_FALSE(IsSubscribed(first));
    // The key is free again at once.
    EXPECT_EQ(host->StartThread(keys.back().Get(), 1, key, -1), CScriptManager::START_STARTED);

    Start("InWake");
    global.Update();
    Send({.id = 69});
    EXPECT_EQ(Type("woke"), LUA_TBOOLEAN);
    EXPECT_FALSE(host->GetThread(0).IsBusy());
    EXPECT_FALSE(IsSubscribed(host->GetThread(0)));
    Send({.id = 69});
    Send({.id = 46});
    EXPECT_EQ(Type("never"), LUA_TNIL);
}

// Delivers event 69 from inside a script call, between the values it returns.
int DeliverBetweenResults(lua_State* state) {
    lua_pushliteral(state, "left");
    GlobalEventManager::Get()->SendEvent(EvGeneric(EVENT_MESSAGE_END));
    lua_pushliteral(state, "right");
    return 2;
}

TEST_F(ScriptWaitTest, AWakeDuringAnotherCallLeavesThatCallsValuesAndTheHostStackIntact) {
    host->RegisterFunction("Deliver", DeliverBetweenResults);
    ASSERT_EQ(Run("function Waiter() coroutine.yield(4, 'MessageEnd') woken = (woken or 0) + 1 end"), 0);
    Start("Waiter");
    global.Update();
    ASSERT_EQ(Run("a, b = Deliver()", "level"), 0);
    EXPECT_EQ(Number("woken"), 1);
    EXPECT_EQ(Text("a"), "left");
    EXPECT_EQ(Text("b"), "right");

    // Game code holding values on the host stack while an event wakes a thread.
    Start("Waiter");
    global.Update();
    lua_State* state = host->GetState();
    lua_pushliteral(state, "kept");
    lua_pushnumber(state, 42);
    global.SendEvent(EvGeneric(EVENT_MESSAGE_END));
    EXPECT_EQ(Number("woken"), 2);
    ASSERT_EQ(lua_gettop(state), 2);
    EXPECT_STREQ(lua_tostring(state, 1), "kept");
    EXPECT_EQ(lua_tonumber(state, 2), 42);
    lua_settop(state, 0);
}

// On its object's activation, stops every script thread and starts the one of its key.
class ScriptRestartingComponent : public IComponent {
public:
    ScriptRestartingComponent(CGameObject* owner, int key) : IComponent(owner), m_key(key) {}
    void Update(int /*elapsedMs*/) override {}
    // Listeners are kept one per type id.
    int32_t GetTypeId() const override { return 200; }
    void OnMessage(int message, void* /*parameter*/) override {
        if (message == CGameObject::MSG_VISIBILITY) {
            CScriptManager::GetInstance()->StopAllThreads();
            CScriptManager::GetInstance()->StartThread(m_key, 0, nullptr, -1);
        }
    }

private:
    int m_key;
};

TEST_F(ScriptWaitTest, AnActivationThatRestartsTheScriptsResumesOnlyTheThreadThatWaited) {
    ASSERT_EQ(Run("function Activator(object) coroutine.yield(3, 0, object) activator_ran = true end\n"
                  "function Newcomer() Wait(1000) newcomer_ran = true end"),
              0);
    keys.push_back(host->GetFunctionRef("Newcomer"));
    CGameObject object(1);
    object.SetActive(false);
    auto* restarter = new ScriptRestartingComponent(&object, keys.back().Get());
    object.AddComponent(restarter);
    object.AddMessageListener(restarter);
    const ScriptArg handle[] = {ScriptArg::Handle(object.GetHandle().ToNumber())};
    keys.push_back(host->GetFunctionRef("Activator"));
    ASSERT_EQ(host->StartThread(keys.back().Get(), 1, handle, -1), CScriptManager::START_STARTED);
    host->Update(16);
    EXPECT_TRUE(object.IsActive());
    EXPECT_EQ(Type("activator_ran"), LUA_TNIL) << "stopped by the activation";
    EXPECT_EQ(Type("newcomer_ran"), LUA_TNIL) << "the newcomer in the same slot waits for its own time";
    EXPECT_EQ(host->GetThread(0).GetWaitTime(), 1000);
}

TEST_F(ScriptWaitTest, AnEventWaitLeftWithoutItsWakeNeverWakesTheSlotsNextThread) {
    ASSERT_EQ(Run("function Left() coroutine.yield(4, 'MessageEnd') end\n"
                  "function Next() local name = coroutine.yield(4, 'AllEnemiesDead') next_woke = name end"),
              0);
    Start("Left");
    global.Update();
    // Its owner resumes it without the event; it ends, and the next thread takes the slot.
    host->GetThread(0).Resume(0);
    EXPECT_FALSE(host->GetThread(0).IsBusy());
    Start("Next");
    global.Update();
    Send({.id = 69});
    EXPECT_EQ(Type("next_woke"), LUA_TNIL);
    Send({.id = 46});
    EXPECT_EQ(Text("next_woke"), "AllEnemiesDead");
}

// Starts and stops threads from inside a script call while the host stack holds a value of its caller.
int StartAndStopKeepingTheHostStack(lua_State* state) {
    CScriptManager* host = CScriptManager::GetInstance();
    lua_State* hostState = host->GetState();
    const int found = lua_gettop(hostState);
    lua_pushliteral(hostState, "held by the caller");
    host->StartThread(ScriptIntegerArg(state, 1), 0, nullptr, -1);
    host->Update(0);
    host->StopAllThreads();
    const bool kept = lua_gettop(hostState) == found + 1;
    lua_settop(hostState, found);
    lua_pushboolean(state, kept);
    return 1;
}

TEST_F(ScriptWaitTest, ThreadOperationsInsideAScriptCallLeaveTheHostStackAsTheyFoundIt) {
    host->RegisterFunction("StartAndStop", StartAndStopKeepingTheHostStack);
    ASSERT_EQ(Run("function Other() Wait(0) other_ran = true end"), 0);
    keys.push_back(host->GetFunctionRef("Other"));
    ASSERT_EQ(Run("kept = tostring(StartAndStop(" + std::to_string(keys.back().Get()) + "))"), 0);
    EXPECT_EQ(Text("kept"), "true");
    EXPECT_EQ(Type("other_ran"), LUA_TBOOLEAN);
}

TEST_F(ScriptWaitTest, AStateAtItsMemoryCapStopsCallsButNeverTheProcess) {
    SScriptLimits limits = SmallLimits();
    limits.memoryCap = size_t{2} << 20;
    limits.instructionBudget = 100'000'000;
    StartHost(limits);
    ASSERT_EQ(Run("function Waiter() Wait(10) coroutine.yield(4, 'MessageEnd') end"), 0);
    // Releasing a key must never need room: the head of the registry's list of free keys (index 0)
    // stays a number, also once the list has been used up and the registry has grown past it.
    lua_State* state = host->GetState();
    const auto headIsNumber = [state] {
        lua_rawgeti(state, LUA_REGISTRYINDEX, 0);
        const bool number = lua_type(state, -1) == LUA_TNUMBER;
        lua_pop(state, 1);
        return number;
    };
    EXPECT_TRUE(headIsNumber());
    keys.push_back(host->GetFunctionRef("Waiter"));
    keys.clear();
    for (int i = 0; i < 200; ++i) {
        keys.push_back(host->GetFunctionRef("Waiter"));
        EXPECT_TRUE(headIsNumber()) << i;
    }
    Start("Waiter");
    global.Update();
    // Calls that fill the state to its cap are stopped, and what they hoard stays reachable, in ever
    // smaller pieces: what follows runs with next to no room left.
    EXPECT_EQ(Run("hoard = {}"), 0);
    for (const int piece : {65536, 4096, 256, 16, 1}) {
        EXPECT_NE(Run("while true do hoard[#hoard + 1] = string.rep('x', " + std::to_string(piece) + ") .. #hoard end"),
                  0);
    }
    EXPECT_NE(Log().find("memory cap"), std::string::npos);
    keys.clear();
    host->Update(10);
    Send({.id = 69});
    Start("Waiter");
    host->StopAllThreads();
    keys.clear();
    EXPECT_FALSE(host->GetThread(0).IsBusy());
    // Even a chunk needs room to load now: the hoard goes from outside (a field that exists set to nil
    // allocates nothing, nor does a full collection).
    lua_pushnil(state);
    lua_setfield(state, LUA_GLOBALSINDEX, "hoard");
    lua_gc(state, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Run("function Later() Wait(5) later = true end"), 0);
    Start("Later");
    host->Update(5);
    EXPECT_EQ(Type("later"), LUA_TBOOLEAN);
}

} // namespace
} // namespace scripttest

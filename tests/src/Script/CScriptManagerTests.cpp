// The script host: chunks, function keys, globals, the 100 thread slots and their time waits, and the
// one instance a level or the menus make and destroy.
#include "Script/CScriptManager.h"

#include "Objects/CGameObject.h"

#include "ScriptHostFixture.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scripttest {
namespace {

// A script thread that waits a second whenever it runs.
constexpr const char* kWaiter = "function Waiter() while true do coroutine.yield(2, 1000) end end";

// The busy check goes by key and not by function. This test holds one waiting thread and shows
// that a refused start neither resets its wait, changes its owner nor takes another slot.
TEST_F(ScriptHostTest, TheSameKeyIsRefusedWhileItsThreadIsBusyAndTheFirstStaysUntouched) {
    ASSERT_EQ(Run(kWaiter), 0);
    const ScriptRef key = host->GetFunctionRef("Waiter");
    ASSERT_TRUE(key.IsFunction());
    EXPECT_EQ(host->StartThread(key.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    // The thread asked for 1000, so 600 are left after this step. A refused start that restarted
    // the thread would show as 1000 again below.
    host->Update(400);
    EXPECT_EQ(host->StartThread(key.Get(), 0, nullptr, 7), CScriptManager::START_BUSY);
    EXPECT_EQ(host->StartThread(key.Get(), 0, nullptr, 7), CScriptManager::START_BUSY);
    // A refused start says so, once: a hook that silently never runs is hard to find, and one refused
    // each frame while its last run waits would drown the log.
    const std::string refusal = "[script] thread of function key " + std::to_string(key.Get()) +
                                " (owner 7) not started: a thread of the same function still runs";
    const size_t told = Log().find(refusal);
    ASSERT_NE(told, std::string::npos) << Log();
    // The second search begins one character past the first hit, so it finds only a repeated
    // message. Two refusals must have left one line.
    EXPECT_EQ(Log().find(refusal, told + 1), std::string::npos) << Log();
    const CScriptThread& first = host->GetThread(0);
    EXPECT_EQ(first.GetState(), CScriptThread::STATE_WAIT_TIME);
    EXPECT_EQ(first.GetWaitTime(), 600);
    EXPECT_EQ(first.GetOwner(), -1);
    EXPECT_FALSE(host->GetThread(1).IsBusy());

    // Another key of the same function is another thread.
    const ScriptRef other = host->GetFunctionRef("Waiter");
    // Asking for the same name twice gives two keys, each with its own place in the registry, and
    // so two threads of one function can wait side by side.
    EXPECT_NE(other.Get(), key.Get());
    EXPECT_EQ(host->StartThread(other.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    EXPECT_TRUE(host->GetThread(1).IsBusy());
}

TEST_F(ScriptHostTest, AllSlotsBusyRefusesAndAFinishedThreadFreesTheLowestSlot) {
    ASSERT_EQ(Run("function Long() coroutine.yield(2, 1000) end function Short() coroutine.yield(2, 10) end"), 0);
    std::vector<ScriptRef> keys;
    for (int i = 0; i < CScriptManager::kThreadCount; ++i) {
        // Starts fill the slots from 0 upwards, so the loop index is also the slot number, and the
        // short threads sit in slots 3 and 7. Each thread needs its own key, or the second start
        // of a function would be refused as busy.
        keys.push_back(host->GetFunctionRef(i == 7 || i == 3 ? "Short" : "Long"));
        ASSERT_EQ(host->StartThread(keys.back().Get(), 0, nullptr, i), CScriptManager::START_STARTED);
    }
    const ScriptRef extra = host->GetFunctionRef("Long");
    // This key has no thread of its own, so the refusal can only come from the full slots.
    // StartThreadAnySlot reports the same case with a null pointer.
    EXPECT_EQ(host->StartThread(extra.Get(), 0, nullptr, -1), CScriptManager::START_FULL);
    EXPECT_EQ(host->StartThreadAnySlot(extra.Get(), 0, nullptr, -1), nullptr);
    // Refused starts must leave nothing behind on the main Lua stack, or each one would make it
    // grow.
    EXPECT_EQ(lua_gettop(host->GetState()), 0);
    // Both refusals are logged.
    const std::string full = "(owner -1) not started: every thread slot is busy";
    const size_t first = Log().find(full);
    ASSERT_NE(first, std::string::npos) << Log();
    // One message comes from each of the two calls above. Unlike the refusal of a busy key, this
    // one is not held back after the first time.
    EXPECT_NE(Log().find(full, first + 1), std::string::npos) << Log();

    host->Update(10); // the short ones in slots 3 and 7 end
    EXPECT_FALSE(host->GetThread(3).IsBusy());
    EXPECT_FALSE(host->GetThread(7).IsBusy());
    EXPECT_EQ(host->StartThread(extra.Get(), 0, nullptr, 42), CScriptManager::START_STARTED);
    // Slots 3 and 7 are both free at this point, and the new thread takes the lower one. The owner
    // and the key show that the slot holds the new thread and nothing of the old one.
    EXPECT_EQ(host->GetThread(3).GetOwner(), 42);
    EXPECT_EQ(host->GetThread(3).GetFunctionKey(), extra.Get());
}

TEST_F(ScriptHostTest, KeysOfMissingFunctionsAreMinusOneAndStartNothing) {
    const ScriptRef missing = host->GetFunctionRef("NoSuchFunction");
    EXPECT_EQ(missing.Get(), -1);
    EXPECT_FALSE(missing.IsFunction());
    // A failed lookup has to take the nil it found off the stack again.
    EXPECT_EQ(lua_gettop(host->GetState()), 0);
    // A key naming no function still reports a start, and the slot is free again.
    EXPECT_EQ(host->StartThread(missing.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    EXPECT_FALSE(host->GetThread(0).IsBusy());
}

TEST_F(ScriptHostTest, AChunkLoadedWithoutRunningStaysOnTheStackUnrun) {
    const std::string chunk = "ran = 1";
    // With false as the last argument the chunk is compiled only, and its function is left on top
    // of the stack. The variable it would set is therefore still nil.
    EXPECT_EQ(host->LoadChunk(chunk.data(), chunk.size(), "level", false), 0);
    EXPECT_EQ(Type("ran"), LUA_TNIL);
    EXPECT_EQ(lua_type(host->GetState(), -1), LUA_TFUNCTION);
    // The next operation empties the stack.
    EXPECT_EQ(Run("ran = 2"), 0);
    EXPECT_EQ(Number("ran"), 2);
    EXPECT_EQ(lua_gettop(host->GetState()), 0);

    const std::string broken = "this is not Lua";
    // A chunk that does not compile gives Lua's own syntax status, and the log names the chunk by
    // the name passed in.
    EXPECT_EQ(host->LoadChunk(broken.data(), broken.size(), "broken", false), LUA_ERRSYNTAX);
    EXPECT_NE(Log().find("broken"), std::string::npos);
}

TEST_F(ScriptHostTest, ResetGlobalsDropsNumbersAndBooleansOnly) {
    ASSERT_EQ(Run("n = 3 b = false t = {} s = 'text' function f() end"), 0);
    // These three calls work together through the Lua stack: the table is made on top, filled
    // there, then taken off and stored under a name. Their order matters, and the check at the end
    // shows that the stack is empty again.
    host->NewTable(1);
    host->SetTableNumber("Crouch", 5);
    host->SetGlobal("Posture");
    host->SetGlobalNumber("Count", 4);
    host->ResetGlobals();
    EXPECT_EQ(Type("n"), LUA_TNIL);
    EXPECT_EQ(Type("b"), LUA_TNIL);
    EXPECT_EQ(Type("Count"), LUA_TNIL);
    EXPECT_EQ(Type("t"), LUA_TTABLE);
    EXPECT_EQ(Type("s"), LUA_TSTRING);
    EXPECT_EQ(Type("f"), LUA_TFUNCTION);
    // The number inside the table survives, because the reset looks at the globals themselves and
    // does not go into tables.
    ASSERT_EQ(Run("crouch = Posture.Crouch"), 0);
    EXPECT_EQ(Number("crouch"), 5);
    EXPECT_EQ(lua_gettop(host->GetState()), 0);
}

// The count is never set back to zero. The test below expects exactly 1, so a second test that
// uses this function has to compare differences.
int g_registeredCalls = 0;
int CountCall(lua_State* /*state*/) {
    ++g_registeredCalls;
    // The return value tells Lua how many results were pushed, which is none.
    return 0;
}

TEST_F(ScriptHostTest, AfterShutdownTheNextHostIsFreshWithItsFunctionsAgain) {
    host->RegisterFunction("Counted", CountCall);
    ASSERT_EQ(Run("kept = 1 Counted()"), 0);
    EXPECT_EQ(g_registeredCalls, 1);
    EXPECT_EQ(CScriptManager::GetInstance(), host.get());
    // This key is still held when its host shuts down and is destroyed only at the end of the
    // test, after the second host is gone too. Letting go of it then must do no harm.
    const ScriptRef outlived = host->GetFunctionRef("Counted");
    // Shutdown gives up the single instance as well as the Lua state, which makes room for
    // CreateInstance to build a new host while the fixture still holds the old object.
    host->Shutdown();
    EXPECT_EQ(CScriptManager::GetInstance(), nullptr);
    EXPECT_EQ(host->GetState(), nullptr);

    ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
    CScriptManager* next = CScriptManager::GetInstance();
    ASSERT_NE(next, nullptr);
    // The doubled backslash reaches Lua as an escape for character 27, so the string begins like a
    // precompiled chunk, and loadstring must answer nil. The chunk also copies the first host's
    // variable, which should be missing here.
    const std::string probe = "kept_there = kept print('from the next host') ok = loadstring('\\27Lua') == nil";
    EXPECT_EQ(next->LoadChunk(probe.data(), probe.size(), "probe", true), 0);
    lua_State* state = next->GetState();
    lua_getglobal(state, "kept_there");
    EXPECT_TRUE(lua_isnil(state, -1)) << "the first host's globals are gone";
    lua_getglobal(state, "ok");
    EXPECT_TRUE(lua_toboolean(state, -1)) << "the sandbox's loadstring is in place again";
    lua_settop(state, 0);
    EXPECT_NE(Log().find("[script] from the next host\n"), std::string::npos) << "print writes to the game log";
    // The fixture holds only the first host, so the test has to destroy the one it made.
    CScriptManager::DestroyInstance();
    EXPECT_EQ(CScriptManager::GetInstance(), nullptr);
}

TEST_F(ScriptHostTest, KeysAreReleasedWithTheirHolder) {
    ASSERT_EQ(Run("function f() end"), 0);
    int released = -1;
    {
        // The inner block ends the life of the key and returns its number to the registry. Only
        // the plain integer is kept for the comparison.
        const ScriptRef key = host->GetFunctionRef("f");
        released = key.Get();
        ASSERT_GE(released, 0);
    }
    // The registry hands the freed key out again.
    const ScriptRef again = host->GetFunctionRef("f");
    EXPECT_EQ(again.Get(), released);
    ScriptRef moved = host->GetFunctionRef("f");
    const int movedKey = moved.Get();
    // A move passes the number on and leaves the source without a function, so only one of the two
    // holders gives the key back.
    ScriptRef target = std::move(moved);
    EXPECT_EQ(target.Get(), movedKey);
    EXPECT_FALSE(moved.IsFunction());
}

TEST_F(ScriptHostTest, AReturnedThreadsCoroutineRunsTheNextStartAndAFailedOneIsLetGo) {
    ASSERT_EQ(Run("seen = {}\n"
                  "function Done() seen[#seen + 1] = coroutine.running() end\n"
                  "function Fails() failed = coroutine.running() error('on purpose') end\n"
                  "function Nothing() end"),
              0);
    const ScriptRef nothing = host->GetFunctionRef("Nothing");
    // The first start is a warm-up, so that one-time work is not counted. The second start is the
    // one measured.
    ASSERT_EQ(host->StartThread(nothing.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    // A hook that starts and returns takes a coroutine made ahead and gives it back: nothing from the heap.
    const uint64_t before = tests::CountedAllocationsOnThisThread();
    ASSERT_EQ(host->StartThread(nothing.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    // Where the counter cannot see operator new, a difference of zero would prove nothing, so the
    // check is left out.
    if (tests::SeesOperatorNew()) {
        EXPECT_EQ(tests::CountedAllocationsOnThisThread() - before, 0u);
    }

    // The order matters: two normal runs show that a returned coroutine is used again, then one
    // fails, and a third normal run shows which coroutine follows a failure. The globals keep the
    // coroutines referenced, so a collected one cannot be mistaken for a new one.
    ASSERT_EQ(Start("Done"), CScriptManager::START_STARTED);
    ASSERT_EQ(Start("Done"), CScriptManager::START_STARTED);
    ASSERT_EQ(Start("Fails"), CScriptManager::START_STARTED);
    ASSERT_EQ(Start("Done"), CScriptManager::START_STARTED);
    ASSERT_EQ(Run("same = seen[1] == seen[2] and 1 or 0\n"
                  "reused_failed = seen[3] == failed and 1 or 0\n"
                  "count = #seen"),
              0);
    EXPECT_EQ(Number("count"), 3);
    EXPECT_EQ(Number("same"), 1) << "the returned coroutine ran the next start";
    EXPECT_EQ(Number("reused_failed"), 0) << "a coroutine that failed is not used again";
    EXPECT_NE(Log().find("on purpose"), std::string::npos) << Log();
}

TEST_F(ScriptHostTest, StartArgumentsAndThisReachTheThreadAndTimeWaitsRestoreThis) {
    CGameObject object(1);
    const ObjectHandle handle = object.GetHandle();
    ASSERT_EQ(Run("function Hook(i, f, h)\n"
                  "  got_i, got_f, got_h, this_at_start = i, f, h, this\n"
                  "  coroutine.yield(2, 50)\n"
                  "  this_after_wait = this\n"
                  "end"),
              0);
    // The thread takes over the value that this global has at its start, here 77.
    host->SetGlobalNumber("this", 77);
    const ScriptRef key = host->GetFunctionRef("Hook");
    // The handle travels through Lua as a plain number and is turned back into a handle below,
    // which must still find the same object.
    const ScriptArg args[] = {ScriptArg::Integer(-3), ScriptArg::Float(0.5f), ScriptArg::Handle(handle.ToNumber())};
    ASSERT_EQ(host->StartThread(key.Get(), 3, args, -1), CScriptManager::START_STARTED);
    EXPECT_EQ(Number("got_i"), -3);
    EXPECT_EQ(Number("got_f"), 0.5);
    EXPECT_EQ(ObjectHandle::FromNumber(static_cast<uint64_t>(Number("got_h"))).Get(), &object);
    EXPECT_EQ(Number("this_at_start"), 77);

    // The global is changed during the wait, so a 77 seen after the wake can only come from the
    // thread's own saved value.
    host->SetGlobalNumber("this", 12);
    host->Update(49);
    EXPECT_EQ(Type("this_after_wait"), LUA_TNIL);
    host->Update(1);
    EXPECT_EQ(Number("this_after_wait"), 77) << "a wake from a time wait restores the thread's this";
    EXPECT_FALSE(host->GetThread(0).IsBusy());
}

TEST_F(ScriptHostTest, ATimeWaitThenActivationActivatesALiveObjectOnly) {
    CGameObject live(1);
    CGameObject pooled(1);
    live.SetActive(false);
    pooled.SetActive(false);
    ASSERT_EQ(Run("function Wake(h) coroutine.yield(3, 20, h) end"), 0);
    const ScriptRef key = host->GetFunctionRef("Wake");
    // Both objects use the same function at the same time, which takes two keys, as one key allows
    // only one running thread.
    const ScriptRef other = host->GetFunctionRef("Wake");
    const ScriptArg liveArg[] = {ScriptArg::Handle(live.GetHandle().ToNumber())};
    const ScriptArg staleArg[] = {ScriptArg::Handle(pooled.GetHandle().ToNumber())};
    host->StartThread(key.Get(), 1, liveArg, -1);
    host->StartThread(other.Get(), 1, staleArg, -1);
    EXPECT_EQ(host->GetThread(0).GetState(), CScriptThread::STATE_WAIT_TIME_ACTIVATE);
    pooled.MarkPoolFree(); // back in a pool: its handle goes stale
    // Both waits of 20 end in this step. The handle is resolved only now, so the one that went
    // stale in the meantime finds no object, and the pooled object stays inactive.
    host->Update(20);
    EXPECT_TRUE(live.IsActive());
    EXPECT_FALSE(pooled.IsActive());
}

TEST_F(ScriptHostTest, HeldThreadsWaitForTheirOwnerAndOtherYieldsKeepTheWait) {
    ASSERT_EQ(Run("function Held() local v = coroutine.yield(5) resumed_with = v end\n"
                  "function Odd() coroutine.yield(7) odd_ran = true end"),
              0);
    const ScriptRef held = host->GetFunctionRef("Held");
    const ScriptRef odd = host->GetFunctionRef("Odd");
    CScriptThread* slot = host->StartThreadAnySlot(held.Get(), 0, nullptr, 5);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetState(), CScriptThread::STATE_HELD);
    // A yield with 5 has no time limit, so even a long update leaves the thread held.
    host->Update(1000);
    EXPECT_EQ(slot->GetState(), CScriptThread::STATE_HELD);
    // The value goes onto the coroutine's own stack, and Resume is told that there is one. Inside
    // the script it comes out as the result of the yield, so resumed_with becomes 9.
    lua_pushnumber(slot->GetCoroutine(), 9);
    slot->Resume(1);
    EXPECT_EQ(Number("resumed_with"), 9);
    EXPECT_FALSE(slot->IsBusy());

    // A yield of an unknown mode right after the start leaves the thread running until it is stopped.
    ASSERT_EQ(host->StartThread(odd.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    host->Update(1000);
    EXPECT_EQ(host->GetThread(0).GetState(), CScriptThread::STATE_RUNNING);
    EXPECT_EQ(Type("odd_ran"), LUA_TNIL);
    // Time alone does not end this thread, so stopping it by its key is what frees the slot.
    host->StopThreadForKey(odd.Get());
    EXPECT_FALSE(host->GetThread(0).IsBusy());
}

// Stops all threads from inside one of them, which is the case the next test is about.
int StopEverything(lua_State* /*state*/) {
    CScriptManager::GetInstance()->StopAllThreads();
    return 0;
}

// The waiting thread in slot 0 can be freed at once. The thread that gave the command is still on
// the call stack, so its script runs on to the next yield, and only then is its slot freed.
TEST_F(ScriptHostTest, AThreadStoppedByItsOwnCommandEndsWhenItsRunReturns) {
    host->RegisterFunction("StopEverything", StopEverything);
    ASSERT_EQ(
        Run(std::string(kWaiter) + "\nfunction Stopper() StopEverything() after_stop = true coroutine.yield(2, 5) end"),
        0);
    const ScriptRef waiter = host->GetFunctionRef("Waiter");
    const ScriptRef stopper = host->GetFunctionRef("Stopper");
    host->StartThread(waiter.Get(), 0, nullptr, -1);
    host->StartThread(stopper.Get(), 0, nullptr, -1);
    EXPECT_FALSE(host->GetThread(0).IsBusy());
    EXPECT_FALSE(host->GetThread(1).IsBusy()) << "stopped while it ran: freed when the run returned";
    // The variable is set after the stop command, so its being there proves that the run went on
    // past it.
    EXPECT_EQ(Type("after_stop"), LUA_TBOOLEAN);
    // The stopped thread had asked for a wait of 5. Twice that time must not bring it back.
    host->Update(10);
    EXPECT_FALSE(host->GetThread(1).IsBusy());
}

TEST_F(ScriptHostTest, AFailingThreadIsLoggedWithItsTracebackAndTheOthersGoOn) {
    ASSERT_EQ(Run(std::string(kWaiter) + "\nfunction Inner() error('broken on purpose') end\n"
                                         "function Failing() coroutine.yield(2, 10) Inner() end"),
              0);
    const ScriptRef waiter = host->GetFunctionRef("Waiter");
    const ScriptRef failing = host->GetFunctionRef("Failing");
    host->StartThread(failing.Get(), 0, nullptr, -1);
    host->StartThread(waiter.Get(), 0, nullptr, -1);
    host->Update(10);
    EXPECT_FALSE(host->GetThread(0).IsBusy());
    EXPECT_TRUE(host->GetThread(1).IsBusy());
    const std::string log = Log();
    EXPECT_NE(log.find("broken on purpose"), std::string::npos) << log;
    EXPECT_NE(log.find("in function 'Inner'"), std::string::npos) << log;
    EXPECT_NE(log.find("[string \"test\"]:2"), std::string::npos) << log;
    // The waiter has 990 left at this point, so this step wakes it, and its loop yields again at
    // once. It is still busy because it goes on working after the other thread failed.
    host->Update(1000);
    EXPECT_TRUE(host->GetThread(1).IsBusy());
}

TEST_F(ScriptHostTest, AChunkThatWaitsOrFailsEndsWithAnErrorAndChangesNothingElse) {
    // A chunk runs outside the thread slots and has no one to resume it, so a yield ends it as an
    // error. What it did before the yield stays done.
    EXPECT_EQ(Run("before = 1 coroutine.yield(2, 100) after = 1", "level"), CScriptManager::kStatusRunError);
    EXPECT_EQ(Number("before"), 1);
    EXPECT_EQ(Type("after"), LUA_TNIL);
    EXPECT_NE(Log().find("level"), std::string::npos);
    EXPECT_EQ(Run("local t = nil; t.x = 1", "level"), LUA_ERRRUN);
    EXPECT_NE(Log().find("[string \"level\"]:1"), std::string::npos);
    // A plain chunk still runs, so neither failure left the host in a bad state.
    EXPECT_EQ(Run("fine = true"), 0);
}

} // namespace
} // namespace scripttest

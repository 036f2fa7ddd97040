// The sandbox of the level's Lua state: only the allowed libraries, text chunks only, and calls that run
// away (instructions, time, memory) stopped and logged alone, whatever the script does to catch it.
#include "Script/CScriptSandbox.h"

#include "Math/GameRandom.h"
#include "Script/CScriptManager.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace scripttest {
namespace {

TEST_F(ScriptHostTest, OnlyTheAllowedLibrariesAreOpen) {
    const char* const closed[] = {"io",      "os",     "package",  "debug",       "dofile", "loadfile",
                                  "require", "module", "newproxy", "string.dump", "_G.os",  "('').dump"};
    for (const char* name : closed) {
        ASSERT_EQ(Run(std::string("result = ") + name + " == nil"), 0) << name;
        EXPECT_EQ(Type("result"), LUA_TBOOLEAN) << name;
        ASSERT_EQ(Run(std::string("result = ") + name), 0) << name;
        EXPECT_EQ(Type("result"), LUA_TNIL) << name;
    }
    const char* const open[] = {"string.format",  "string.rep", "table.insert", "math.floor",
                                "coroutine.wrap", "pcall",      "xpcall",       "loadstring",
                                "load",           "print",      "setmetatable", "coroutine.resume"};
    for (const char* name : open) {
        ASSERT_EQ(Run(std::string("result = ") + name), 0) << name;
        EXPECT_EQ(Type("result"), LUA_TFUNCTION) << name;
    }
}

// Compiled Lua, made by a plain state of the library (the sandbox has no string.dump).
std::string CompiledChunk(const char* text) {
    lua_State* plain = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(plain, text) == 0) {
        lua_dump(
            plain,
            [](lua_State*, const void* data, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
                return 0;
            },
            &bytes);
    }
    lua_close(plain);
    return bytes;
}

TEST_F(ScriptHostTest, PrecompiledChunksAreRefusedEverywhere) {
    const std::string compiled = CompiledChunk("compiled = 1");
    ASSERT_EQ(compiled.compare(0, 4, "\x1bLua"), 0);
    EXPECT_NE(host->LoadChunk(compiled.data(), compiled.size(), "compiled", true), 0);
    EXPECT_NE(Log().find(CScriptSandbox::kPrecompiledChunkRefused), std::string::npos);
    const std::string garbage = "\x1bnot even Lua";
    EXPECT_NE(host->LoadChunk(garbage.data(), garbage.size(), "garbage", true), 0);

    lua_State* state = host->GetState();
    lua_pushlstring(state, compiled.data(), compiled.size());
    lua_setglobal(state, "bytes");
    ASSERT_EQ(Run("local f, message = loadstring(bytes)\n"
                  "from_loadstring = f == nil and message\n"
                  "local given = false\n"
                  "f, message = load(function() if given then return nil end given = true return bytes end)\n"
                  "from_load = f == nil and message\n"
                  "f, message = load(function() return nil end)\n"
                  "empty_load = f ~= nil"),
              0);
    EXPECT_EQ(Type("compiled"), LUA_TNIL);
    for (const char* result : {"from_loadstring", "from_load"}) {
        lua_getglobal(state, result);
        ASSERT_EQ(lua_type(state, -1), LUA_TSTRING) << result;
        EXPECT_NE(std::string(lua_tostring(state, -1)).find(CScriptSandbox::kPrecompiledChunkRefused),
                  std::string::npos)
            << result;
        lua_pop(state, 1);
    }
    EXPECT_EQ(Type("empty_load"), LUA_TBOOLEAN);
    ASSERT_EQ(Run("text_chunk = loadstring('return 4')()"), 0);
    EXPECT_EQ(Number("text_chunk"), 4);
}

TEST_F(ScriptHostTest, RunawayCallsAreStoppedAndNothingInTheScriptSwallowsTheStop) {
    const struct {
        const char* what;
        const char* chunk;
        const char* reason;
    } cases[] = {
        {"a loop", "while true do end", "instruction budget"},
        {"pcall", "pcall(function() while true do end end) swallowed = true", "instruction budget"},
        {"xpcall with a handler that loops",
         "xpcall(function() while true do end end, function() while true do end end) "
         "swallowed = true",
         "instruction budget"},
        {"coroutine.resume", "coroutine.resume(coroutine.create(function() while true do end end)) swallowed = true",
         "instruction budget"},
        {"coroutine.wrap", "pcall(coroutine.wrap(function() while true do end end)) swallowed = true",
         "instruction budget"},
        {"load's reader", "load(function() while true do end end) swallowed = true", "instruction budget"},
        {"string.rep past the memory cap", "local s = string.rep('x', 2^28) swallowed = true", "memory cap"},
        {"string.rep past the cap in pcall", "pcall(string.rep, 'x', 2^28) swallowed = true", "memory cap"},
        {"string.rep past every size in pcall", "pcall(string.rep, 'x', 2^70) swallowed = true", "memory cap"},
        {"string.rep past every size, caught by xpcall",
         "xpcall(function() return ('xy'):rep(2^40) end, print) "
         "swallowed = true",
         "memory cap"},
        {"a table joined past the cap in pcall",
         "local t = {} for i = 1, 20 do t[i] = ('z'):rep(2^19) end pcall(table.concat, t, ('-'):rep(2^19)) "
         "swallowed = true",
         "memory cap"},
        {"a table growing past the cap", "local t = {} for i = 1, 1e9 do t[i] = string.rep('z', 10000) .. i end",
         "memory cap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->messages.clear();
        EXPECT_NE(Run(c.chunk, "runaway"), 0);
        EXPECT_EQ(Type("swallowed"), LUA_TNIL);
        const std::string text = Log();
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("[string \"runaway\"]"), std::string::npos) << text;
        EXPECT_NE(text.find("stack traceback:"), std::string::npos) << text;
        // The host lives on, with room again.
        ASSERT_EQ(Run("alive = #string.rep('y', 1000)"), 0);
        EXPECT_EQ(Number("alive"), 1000);
        EXPECT_LT(host->GetSandbox().GetMemoryUsed(), SmallLimits().memoryCap / 2);
    }
}

TEST_F(ScriptHostTest, ARunawayThreadIsStoppedAloneWhileTheOthersGoOn) {
    ASSERT_EQ(Run("function Waiter() while true do coroutine.yield(2, 10) ticks = (ticks or 0) + 1 end end\n"
                  "function Runaway() coroutine.yield(2, 10) while true do end end\n"
                  "function Wrapped() coroutine.yield(2, 10) coroutine.wrap(function() while true do end end)() end"),
              0);
    const ScriptRef waiter = host->GetFunctionRef("Waiter");
    const ScriptRef runaway = host->GetFunctionRef("Runaway");
    const ScriptRef wrapped = host->GetFunctionRef("Wrapped");
    host->StartThread(runaway.Get(), 0, nullptr, -1);
    host->StartThread(waiter.Get(), 0, nullptr, -1);
    host->StartThread(wrapped.Get(), 0, nullptr, -1);
    host->Update(10);
    EXPECT_FALSE(host->GetThread(0).IsBusy());
    EXPECT_TRUE(host->GetThread(1).IsBusy());
    EXPECT_FALSE(host->GetThread(2).IsBusy());
    EXPECT_EQ(Number("ticks"), 1);
    host->Update(10);
    EXPECT_EQ(Number("ticks"), 2) << "the next frame gives the waiter a budget of its own";
    const std::string text = Log();
    EXPECT_NE(text.find("script stopped: instruction budget spent"), std::string::npos) << text;
    EXPECT_NE(text.find("[string \"test\"]:2: in function <[string \"test\"]:2>"), std::string::npos) << text;
}

TEST_F(ScriptHostTest, StringRepAnswersWithoutItsLoopWhereItCan) {
    ASSERT_EQ(Run("empty = string.rep('', 2^40) == '' and string.rep('x', 0) == '' and string.rep('x', 0/0) == ''\n"
                  "three = ('ab'):rep(3)"),
              0);
    EXPECT_EQ(Type("empty"), LUA_TBOOLEAN);
    lua_State* state = host->GetState();
    lua_getglobal(state, "three");
    EXPECT_STREQ(lua_tostring(state, -1), "ababab");
    lua_settop(state, 0);
    // A result past the cap is refused before the loop: the stop is the cap's, not the time limit's, which the
    // loop of 2^40 steps would reach long before it ended.
    SScriptLimits limits = SmallLimits();
    limits.timeLimitMs = 300;
    StartHost(limits);
    log->messages.clear();
    EXPECT_NE(Run("local s = ('ab'):rep(2^40)"), 0);
    EXPECT_NE(Log().find("memory cap"), std::string::npos) << Log();
}

TEST_F(ScriptHostTest, ACallPastItsTimeLimitIsStopped) {
    SScriptLimits limits = SmallLimits();
    limits.instructionBudget = uint64_t{1} << 50;
    limits.timeLimitMs = 20;
    StartHost(limits);
    EXPECT_NE(Run("while true do end", "slow"), 0);
    EXPECT_NE(Log().find("script stopped: time limit reached"), std::string::npos) << Log();
    EXPECT_EQ(Run("fine = 1"), 0);
}

// Work inside C functions (matching, building, sorting, loading, collecting) is checked as it goes: each
// runaway form below loops until a limit stops it, and the time limit stops it soon after it has passed,
// in a thread of its own, while the other threads and the next frame run.
TEST_F(ScriptHostTest, RunawayWorkInsideCFunctionsStopsSoonAfterTheTimeLimit) {
    constexpr int kLimitMs = 200;
    // Generous for a loaded machine running the sanitizers: without the checks these forms run for
    // seconds to hours.
    constexpr int kMarginMs = 1000;
    SScriptLimits limits = SmallLimits();
    limits.instructionBudget = uint64_t{1} << 50;
    limits.memoryCap = size_t{64} << 20;
    limits.timeLimitMs = kLimitMs;
    const struct {
        const char* what;
        const char* body;
    } cases[] = {
        {"a backtracking find", "string.find(('a'):rep(20), ('a*'):rep(20) .. 'b')"},
        {"a backtracking find in pcall", "pcall(string.find, ('a'):rep(20), ('a*'):rep(20) .. 'b') swallowed = true"},
        {"a backtracking gsub", "string.gsub(('a'):rep(20), ('a*'):rep(20) .. 'b', 'x')"},
        {"a backtracking gmatch", "for x in string.gmatch(('a'):rep(20), ('a*'):rep(20) .. 'b') do end"},
        {"plain finds over 16 MB", "local s = ('a'):rep(16 * 2^20) while true do string.find(s, 'b', 1, true) end"},
        {"pattern finds over 16 MB", "local s = ('a'):rep(16 * 2^20) while true do string.find(s, 'ab') end"},
        {"upper over 8 MB", "local s = ('a'):rep(8 * 2^20) while true do local u = s:upper() end"},
        {"format %q over 4 MB", "local s = ('\"'):rep(4 * 2^20) while true do local q = string.format('%q', s) end"},
        {"rep of 8 MB", "while true do local s = ('ab'):rep(4 * 2^20) end"},
        {"concat", "local t = {} for i = 1, 2e5 do t[i] = i end while true do local s = table.concat(t, ',') end"},
        {"sort", "local t = {} for i = 1, 2e5 do t[i] = (i * 7919) % 200003 end while true do table.sort(t) end"},
        {"insert and remove at the front",
         "local t = {} for i = 1, 2e5 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) end"},
        {"loadstring of 4 MB", "local s = ('a=1 '):rep(2^20) while true do loadstring(s) end"},
        {"full collections", "local t = {} for i = 1, 2e5 do t[i] = {} end while true do collectgarbage() end"},
    };
    int worstMs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartHost(limits);
        ASSERT_EQ(Run(std::string("function Waiter() while true do coroutine.yield(2, 10) ticks = (ticks or 0) + 1 end "
                                  "end\n") +
                          "function Runaway() coroutine.yield(2, 10) " + c.body + " end",
                      "runaway"),
                  0)
            << Log();
        ASSERT_EQ(Start("Waiter"), CScriptManager::START_STARTED);
        ASSERT_EQ(Start("Runaway"), CScriptManager::START_STARTED);
        log->messages.clear();
        const auto start = std::chrono::steady_clock::now();
        host->Update(10);
        const auto elapsedMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        worstMs = std::max(worstMs, elapsedMs);
        EXPECT_LT(elapsedMs, kLimitMs + kMarginMs);
        EXPECT_FALSE(host->GetThread(1).IsBusy());
        EXPECT_EQ(Type("swallowed"), LUA_TNIL);
        const std::string text = Log();
        EXPECT_NE(text.find("script stopped: time limit reached"), std::string::npos) << text;
        EXPECT_NE(text.find("[string \"runaway\"]"), std::string::npos) << text;
        host->Update(10);
        EXPECT_EQ(Number("ticks"), 2) << "the other thread ran in both frames";
        keys.clear();
    }
    RecordProperty("worst_ms", worstMs);
}

// Work the virtual machine does in C as the state grows, out of the count hook's sight: a collector tuned to
// run a whole cycle at every allocation, and concatenation with "..". Each runs with the game's memory cap
// and the time limit it was seen to overrun by seconds; it stops soon after that limit (the margin is
// generous for the sanitizers on a loaded machine; how far past the limit each stopped is recorded).
TEST_F(ScriptHostTest, CollectorSettingsAndConcatenationStopSoonAfterTheTimeLimit) {
    constexpr int kMarginMs = 1000;
    const struct {
        const char* what;
        int32_t limitMs;
        const char* body;
    } cases[] = {
        {"collector_at_every_allocation", 1000,
         "collectgarbage('setpause', 0) collectgarbage('setstepmul', 0)\n"
         "local t = {} for i = 1, 2e5 do t[i] = {} end while true do local x = {} end"},
        {"growing_concatenation", 1000,
         "local piece = ('x'):rep(2^16) local s = '' while true do s = s .. piece end"},
        {"concatenation_onto_4_MiB", 100, "local s = ('x'):rep(4 * 2^20) while true do local t = s .. 'y' end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SScriptLimits limits = CScriptManager::GetDefaultLimits();
        limits.instructionBudget = uint64_t{1} << 50;
        limits.timeLimitMs = c.limitMs;
        StartHost(limits);
        log->messages.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(Run(c.body, "runaway"), 0);
        const auto elapsedMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        EXPECT_LT(elapsedMs, c.limitMs + kMarginMs);
        EXPECT_NE(Log().find("script stopped: "), std::string::npos) << Log();
        RecordProperty(std::string(c.what) + "_past_limit_ms", elapsedMs - c.limitMs);
        EXPECT_EQ(Run("fine = 1"), 0) << "the state goes on";
    }
}

// The collector's settings stay inside bounds where its work follows what the script allocates; each call
// answers the setting before it, as Lua's does.
TEST_F(ScriptHostTest, CollectorSettingsAreKeptInsideTheirBounds) {
    ASSERT_EQ(Run("p0 = collectgarbage('setpause', 0)  p1 = collectgarbage('setpause', 1e12)\n"
                  "p2 = collectgarbage('setpause', 0/0) p3 = collectgarbage('setpause', 250)\n"
                  "p4 = collectgarbage('setpause')\n"
                  "s0 = collectgarbage('setstepmul', 0) s1 = collectgarbage('setstepmul', -5)\n"
                  "s2 = collectgarbage('setstepmul', 2^40) s3 = collectgarbage('setstepmul', 300)\n"
                  "s4 = collectgarbage('setstepmul', 200)"),
              0)
        << Log();
    const struct {
        const char* name;
        double value;
    } answers[] = {
        {"p0", 200}, {"p1", 100}, {"p2", 1000}, {"p3", 100}, {"p4", 250},
        {"s0", 200}, {"s1", 100}, {"s2", 100},  {"s3", 1000}, {"s4", 300},
    };
    for (const auto& answer : answers) {
        EXPECT_EQ(Number(answer.name), answer.value) << answer.name;
    }
}

// A pattern deeper than the matcher goes is an ordinary script error, long before the C stack would end.
TEST_F(ScriptHostTest, APatternTooDeepIsAnErrorNotACrash) {
    ASSERT_EQ(Run("ok, message = pcall(string.find, string.rep('a', 300000), string.rep('a?', 300000))\n"
                  "ok2, message2 = pcall(string.gsub, string.rep('a', 1000), string.rep('a?', 300), '')\n"
                  "fine = string.find(string.rep('a', 300000), string.rep('a', 300000))"),
              0)
        << Log();
    EXPECT_EQ(Text("message"), "pattern too complex");
    EXPECT_EQ(Text("message2"), "pattern too complex");
    EXPECT_EQ(Number("fine"), 1) << "a long pattern without backtracking is no deeper";
}

// The end of the program stops every call at its next check, also one far from its time limit, and every
// call after it.
TEST_F(ScriptHostTest, TheEndOfTheProgramStopsARunningScriptAndEveryLaterOne) {
    SScriptLimits limits = SmallLimits();
    limits.instructionBudget = uint64_t{1} << 50;
    limits.timeLimitMs = 600000;
    StartHost(limits);
    struct SEndingCleared {
        ~SEndingCleared() { CScriptSandbox::ClearEndingRequest(); }
    } cleared;
    host->RegisterFunction("EndTheProgram", [](lua_State*) {
        CScriptSandbox::RequestEnding();
        return 0;
    });
    ASSERT_EQ(Run("function Looping() while true do coroutine.yield(2, 10) end end\n"
                  "function Runaway() EndTheProgram() string.find(('a'):rep(30), ('a*'):rep(30) .. 'b') end"),
              0);
    ASSERT_EQ(Start("Looping"), CScriptManager::START_STARTED);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Start("Runaway"), CScriptManager::START_STARTED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "long before the time limit";
    EXPECT_FALSE(host->GetThread(1).IsBusy());
    EXPECT_NE(Log().find("script stopped: the program is ending"), std::string::npos) << Log();
    host->Update(10);
    EXPECT_FALSE(host->GetThread(0).IsBusy()) << "the next call is stopped as well";
    EXPECT_NE(Run("never = true"), 0);
    // The program's end is no fault of the scripts: their stops are told as information.
    int stops = 0;
    for (const auto& message : log->messages) {
        if (message.text.find("the program is ending") != std::string::npos) {
            ++stops;
            EXPECT_EQ(message.level, vantor::ELL_INFORMATION) << message.text;
        }
    }
    EXPECT_EQ(stops, 3) << "the runaway's, the looping thread's and the chunk's";
    CScriptSandbox::ClearEndingRequest();
    EXPECT_EQ(Run("again = true"), 0);
}

// Scripts draw from a generator of their own, seeded from the game's, and reseeding it changes nothing
// the game draws.
TEST_F(ScriptHostTest, PrintJoinsItsArgumentsIntoOneLineAlsoWhenATostringPrints) {
    ASSERT_EQ(Run("local inner = setmetatable({}, {__tostring = function() print('inner') return 'x' end})\n"
                  "print('a', 1.5, inner, nil)"),
              0)
        << Log();
    EXPECT_EQ(Log(), "[script] inner\n[script] a\t1.5\tx\tnil\n");
}

TEST_F(ScriptHostTest, ScriptRandomNumbersComeFromTheHostsOwnGenerator) {
    const char* const draws = "numbers = '' for i = 1, 5 do numbers = numbers .. math.random(1000) .. ' ' end";
    SetRandomSeed(1234);
    StartHost(SmallLimits());
    ASSERT_EQ(Run(draws), 0);
    const std::string first = Text("numbers");
    SetRandomSeed(1234);
    StartHost(SmallLimits());
    ASSERT_EQ(Run(draws), 0);
    EXPECT_EQ(Text("numbers"), first) << "the same game seed, the same numbers";
    SetRandomSeed(4321);
    StartHost(SmallLimits());
    ASSERT_EQ(Run(draws), 0);
    EXPECT_NE(Text("numbers"), first);

    // Reseeding in a script changes neither the game's generator nor the C library's.
    SetRandomSeed(77);
    std::srand(5); // check-random: allowed, the C library's state is what this test watches
    const int gameDraws[] = {NextRandom(), NextRandom(), NextRandom()};
    const int libraryDraw = std::rand(); // check-random: allowed
    SetRandomSeed(77);
    std::srand(5); // check-random: allowed
    ASSERT_EQ(Run("math.randomseed(1) for i = 1, 10 do math.random() end\n"
                  "a = math.random(5, 6) math.randomseed(1) b = math.random() math.randomseed(1) c = math.random()\n"
                  "ok, empty = pcall(math.random, 0) ok2, many = pcall(math.random, 1, 2, 3)"),
              0)
        << Log();
    EXPECT_EQ(NextRandom(), gameDraws[0]);
    EXPECT_EQ(NextRandom(), gameDraws[1]);
    EXPECT_EQ(NextRandom(), gameDraws[2]);
    EXPECT_EQ(std::rand(), libraryDraw); // check-random: allowed
    EXPECT_TRUE(Number("a") == 5 || Number("a") == 6);
    EXPECT_EQ(Number("b"), Number("c")) << "a seed gives the same numbers again";
    EXPECT_GE(Number("b"), 0.0);
    EXPECT_LT(Number("b"), 1.0);
    EXPECT_NE(Text("empty").find("interval is empty"), std::string::npos);
    EXPECT_NE(Text("many").find("wrong number of arguments"), std::string::npos);
}

TEST(ScriptSandboxAllocatorTest, OnlyGrowthPastTheCapIsRefusedAndTheAccountFollowsEveryBlock) {
    SScriptLimits limits;
    limits.memoryCap = 1000;
    CScriptSandbox sandbox(limits);
    void* block = sandbox.Allocate(nullptr, 0, 600);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sandbox.GetMemoryUsed(), 600u);
    EXPECT_EQ(sandbox.Allocate(nullptr, 0, 401), nullptr) << "a new block past the cap";
    void* second = sandbox.Allocate(nullptr, 0, 400);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sandbox.GetMemoryUsed(), 1000u);
    EXPECT_EQ(sandbox.Allocate(block, 600, 601), nullptr) << "growth past the cap";
    EXPECT_EQ(sandbox.GetMemoryUsed(), 1000u);
    block = sandbox.Allocate(block, 600, 10); // shrinking at the cap never fails
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sandbox.GetMemoryUsed(), 410u);
    EXPECT_EQ(sandbox.Allocate(block, 10, 0), nullptr);
    EXPECT_EQ(sandbox.Allocate(second, 400, 0), nullptr);
    EXPECT_EQ(sandbox.GetMemoryUsed(), 0u);
    EXPECT_FALSE(sandbox.IsStopped()) << "refusals outside a call stop nothing";
}

TEST(ScriptLimitsTest, TheDefaultsAreTheSettings) {
    const SScriptLimits& limits = CScriptManager::GetDefaultLimits();
    EXPECT_EQ(limits.instructionBudget, 10'000'000u);
    EXPECT_EQ(limits.memoryCap, size_t{64} << 20);
    EXPECT_EQ(limits.timeLimitMs, 1000);
}

} // namespace
} // namespace scripttest

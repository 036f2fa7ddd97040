// The sandbox of the level's Lua state: only the allowed libraries, text chunks only, and calls that run
// away (instructions, time, memory) stopped and logged alone, whatever the script does to catch it.
#include "Script/CScriptSandbox.h"

#include "Script/CScriptManager.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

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

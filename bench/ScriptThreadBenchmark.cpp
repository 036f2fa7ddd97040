// Script threads against Lua's own coroutines on a plain state, tuned as their users would use them.
//
// - A hook's life, started and resumed once: CScriptManager::StartThread runs the hook to its wait (2, 10)
//   and CScriptManager::Update resumes it to its end, against lua_newthread anchored with luaL_ref, a
//   lua_resume to the same yield and one to the end. The host adds its sandbox (the count hook, the call's
//   budget and deadline), the captured and restored "this", the slot's bookkeeping and protected entries
//   for everything that allocates; it should stay within twice the plain coroutine.
// - An idle frame: CScriptManager::Update over 100 slots that all wait for events (nothing to count),
//   against one plain lua_resume of a coroutine that yields at once; the frame should cost less.
//
//   vesk_benchmarks --benchmark_filter='^BM_(ScriptThread|RawCoroutine|ScriptManagerIdle)'
#include "Events/GlobalEventManager.h"
#include "Script/CScriptManager.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <vector>

namespace vesk::bench::script_thread {
namespace {

constexpr const char* kHookChunk = "function Hook() coroutine.yield(2, 10) end\n"
                                   "function Idle() while true do coroutine.yield() end end\n"
                                   "function Waiter() coroutine.yield(4, 'MessageEnd') end";

// A host with the level's limits and the benchmark's hooks loaded.
std::unique_ptr<CScriptManager> MakeHost() {
    auto host = std::make_unique<CScriptManager>();
    if (!host->Init() || host->LoadChunk(kHookChunk, std::strlen(kHookChunk), "bench", true) != 0) {
        return nullptr;
    }
    return host;
}

// A plain state as a user of the library makes it, with the same hooks loaded.
lua_State* MakePlainState() {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    if (luaL_loadstring(state, kHookChunk) != 0 || lua_pcall(state, 0, 0, 0) != 0) {
        lua_close(state);
        return nullptr;
    }
    return state;
}

void BM_ScriptThreadStartAndResume(benchmark::State& state) {
    const std::unique_ptr<CScriptManager> host = MakeHost();
    if (host == nullptr) {
        state.SkipWithError("the host did not start");
        return;
    }
    const ScriptRef hook = host->GetFunctionRef("Hook");
    const CScriptThread& slot = host->GetThread(0);
    for (auto _ : state) {
        host->StartThread(hook.Get(), 0, nullptr, -1);
        host->Update(10);
        if (slot.IsBusy()) {
            state.SkipWithError("the hook did not end");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawCoroutineStartAndResume(benchmark::State& state) {
    lua_State* plain = MakePlainState();
    if (plain == nullptr) {
        state.SkipWithError("the plain state did not start");
        return;
    }
    lua_getglobal(plain, "Hook");
    const int hook = luaL_ref(plain, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_State* coroutine = lua_newthread(plain);
        const int anchor = luaL_ref(plain, LUA_REGISTRYINDEX);
        lua_rawgeti(coroutine, LUA_REGISTRYINDEX, hook);
        if (lua_resume(coroutine, 0) != LUA_YIELD) {
            state.SkipWithError("the hook did not wait");
            break;
        }
        const int mode = static_cast<int>(lua_tonumber(coroutine, 1));
        const int waitMs = static_cast<int>(lua_tonumber(coroutine, 2));
        benchmark::DoNotOptimize(mode + waitMs);
        lua_settop(coroutine, 0);
        if (lua_resume(coroutine, 0) != 0) {
            state.SkipWithError("the hook did not end");
            break;
        }
        luaL_unref(plain, LUA_REGISTRYINDEX, anchor);
    }
    state.SetItemsProcessed(state.iterations());
    lua_close(plain);
}

void BM_ScriptManagerIdleUpdate(benchmark::State& state) {
    GlobalEventManager events;
    const std::unique_ptr<CScriptManager> host = MakeHost();
    if (host == nullptr) {
        state.SkipWithError("the host did not start");
        return;
    }
    std::vector<ScriptRef> keys;
    for (int i = 0; i < CScriptManager::kThreadCount; ++i) {
        keys.push_back(host->GetFunctionRef("Waiter"));
        host->StartThread(keys.back().Get(), 0, nullptr, -1);
    }
    if (host->GetThread(CScriptManager::kThreadCount - 1).GetState() != CScriptThread::STATE_WAIT_EVENTS) {
        state.SkipWithError("the slots are not waiting");
        return;
    }
    for (auto _ : state) {
        host->Update(16);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawCoroutineResume(benchmark::State& state) {
    lua_State* plain = MakePlainState();
    if (plain == nullptr) {
        state.SkipWithError("the plain state did not start");
        return;
    }
    lua_State* coroutine = lua_newthread(plain);
    lua_getglobal(coroutine, "Idle");
    for (auto _ : state) {
        if (lua_resume(coroutine, 0) != LUA_YIELD) {
            state.SkipWithError("the coroutine ended");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    lua_close(plain);
}

BENCHMARK(BM_ScriptThreadStartAndResume);
BENCHMARK(BM_RawCoroutineStartAndResume);
BENCHMARK(BM_ScriptManagerIdleUpdate);
BENCHMARK(BM_RawCoroutineResume);

} // namespace
} // namespace vesk::bench::script_thread

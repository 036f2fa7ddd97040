#include "Script/CScriptSandbox.h"

#include "Script/ScriptLibraries.h"

#include "vantor/memory/LibraryAllocators.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// The room print's line has from the start; longer lines grow it once.
constexpr size_t kPrintLineReserve = 512;
// The allocator checks the call's limits each time the state has grown by this much since the last check:
// work Lua does in C in proportion to what it allocates (concatenation, which copies what it allocates)
// stops within a few milliseconds of its limit, without a clock read for every block.
constexpr size_t kGrowthPerLimitCheck = size_t{1} << 20;

// Set once the program is ending; read by every sandbox's checks.
std::atomic<bool> s_endingRequested{false};

// A full collection, run protected: shrinking the string table allocates its new table first.
int SandboxFullCollection(lua_State* state) {
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

} // namespace

void CScriptSandbox::RequestEnding() {
    s_endingRequested.store(true, std::memory_order_release);
}

bool CScriptSandbox::IsEndingRequested() {
    return s_endingRequested.load(std::memory_order_acquire);
}

void CScriptSandbox::ClearEndingRequest() {
    s_endingRequested.store(false, std::memory_order_release);
}

void* CScriptSandbox::AllocateForState(void* sandbox, void* block, size_t oldSize, size_t newSize) {
    return static_cast<CScriptSandbox*>(sandbox)->Allocate(block, oldSize, newSize);
}

CScriptSandbox::CScriptSandbox(const SScriptLimits& limits) : m_limits(limits) {
    m_printLine.reserve(kPrintLineReserve);
}

void* CScriptSandbox::Allocate(void* block, size_t oldSize, size_t newSize) {
    // Lua gives 0 as the old size of a new block.
    const size_t held = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        LuaAlloc(nullptr, block, oldSize, 0);
        m_memoryUsed -= held;
        return nullptr;
    }
    if (newSize > held && newSize - held > m_limits.memoryCap - m_memoryUsed) {
        // Growth past the cap: the allocation fails and the running call is stopped.
        if (m_callDepth > 0) {
            Stop(STOP_MEMORY);
        }
        return nullptr;
    }
    if (newSize > held && ReachedLimitWhileGrowing(newSize - held)) {
        // The growth that found the call past its limit fails as growth past the cap does: Lua raises it as
        // an error, which the stop makes the call's end.
        return nullptr;
    }
    void* grown = LuaAlloc(nullptr, block, held, newSize);
    if (grown == nullptr) {
        // A shrink never fails: the block stays as it is.
        return newSize <= held ? block : nullptr;
    }
    m_memoryUsed = m_memoryUsed - held + newSize;
    return grown;
}

bool CScriptSandbox::FitsInMemory(size_t bytes) {
    if (bytes <= m_limits.memoryCap - m_memoryUsed) {
        return true;
    }
    if (m_callDepth > 0) {
        Stop(STOP_MEMORY);
    }
    return false;
}

lua_State* CScriptSandbox::NewState() {
    lua_State* state = lua_newstate(AllocateForState, this);
    if (state != nullptr) {
        lua_sethook(state, Hook, LUA_MASKCOUNT | LUA_MASKCALL, kHookInterval);
    }
    m_state = state;
    return state;
}

CScriptSandbox* CScriptSandbox::Of(lua_State* state) {
    void* sandbox = nullptr;
    lua_getallocf(state, &sandbox);
    return static_cast<CScriptSandbox*>(sandbox);
}

int CScriptSandbox::OpenLibraries(lua_State* state) {
    OpenScriptBaseLibrary(state);
    OpenScriptTableLibrary(state);
    OpenScriptStringLibrary(state);
    OpenScriptMathLibrary(state);
    return 0;
}

// --- Calls and stops ---------------------------------------------------------------------------------

CScriptSandbox::Call::Call(CScriptSandbox& sandbox, EKind kind, lua_State* thread)
    : m_sandbox(sandbox), m_outerIsHostEntry(sandbox.m_inHostEntry) {
    if (thread != nullptr) {
        lua_sethook(thread, Hook, LUA_MASKCOUNT | LUA_MASKCALL, kFirstHookInterval);
    }
    m_sandbox.m_inHostEntry = kind == HOST_ENTRY;
    if (m_sandbox.m_callDepth++ == 0) {
        m_sandbox.m_instructionsUsed = 0;
        m_sandbox.m_stop = STOP_NONE;
        // Real time, under --virtual-time too: the virtual clock stands still inside a frame, so only the wall
        // clock can stop a script that never returns.
        m_sandbox.m_lastCountHook = std::chrono::steady_clock::now();
        m_sandbox.m_deadline = m_sandbox.m_lastCountHook + std::chrono::milliseconds(m_sandbox.m_limits.timeLimitMs);
    }
}

void CScriptSandbox::CollectGarbage() {
    if (m_state != nullptr && m_callDepth == 0) {
        lua_cpcall(m_state, SandboxFullCollection, nullptr);
    }
}

CScriptSandbox::Call::~Call() {
    m_sandbox.m_inHostEntry = m_outerIsHostEntry;
    // A stopped call may have left the state at its memory cap with garbage: collect it at once, so the
    // host's next steps (releasing the call's coroutine, logging) find room.
    if (--m_sandbox.m_callDepth == 0 && m_sandbox.m_stop != STOP_NONE) {
        m_sandbox.CollectGarbage();
    }
}

CScriptSandbox::WorkMeter::WorkMeter(lua_State* state) : m_state(state), m_sandbox(Of(state)) {
    m_sandbox->CheckTime(state);
}

void CScriptSandbox::Stop(EStop reason) {
    if (m_stop == STOP_NONE) {
        m_stop = reason;
    }
}

const char* CScriptSandbox::GetStopReason() const {
    switch (m_stop) {
    case STOP_BUDGET:
        return "script stopped: instruction budget spent";
    case STOP_TIME:
        return "script stopped: time limit reached";
    case STOP_MEMORY:
        return "script stopped: memory cap reached";
    case STOP_ENDING:
        return "script stopped: the program is ending";
    case STOP_NONE:
        break;
    }
    return "";
}

int CScriptSandbox::RaiseStop(lua_State* state) const {
    return luaL_error(state, "%s", GetStopReason());
}

int CScriptSandbox::Refuse(lua_State* state, EStop reason) {
    Stop(reason);
    return RaiseStop(state);
}

bool CScriptSandbox::ReachedLimit() {
    if (m_stop == STOP_NONE && m_callDepth > 0) {
        if (IsEndingRequested()) {
            Stop(STOP_ENDING);
        } else if (std::chrono::steady_clock::now() >= m_deadline) {
            Stop(STOP_TIME);
        }
    }
    return m_stop != STOP_NONE;
}

bool CScriptSandbox::ReachedLimitWhileGrowing(size_t growth) {
    m_growthSinceCheck += growth;
    if (m_growthSinceCheck < kGrowthPerLimitCheck) {
        return false;
    }
    m_growthSinceCheck = 0;
    // A stop under way is let through (its error handler allocates), and so is a host entry, as the hook
    // lets its functions start.
    return m_callDepth > 0 && !m_inHostEntry && !IsStopped() && ReachedLimit();
}

void CScriptSandbox::CheckTime(lua_State* state) {
    if (ReachedLimit()) {
        RaiseStop(state);
    }
}

void CScriptSandbox::PaceCountHook(lua_State* state, int interval) {
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const std::chrono::steady_clock::duration elapsed = now - m_lastCountHook;
    m_lastCountHook = now;
    int next = kHookInterval;
    if (elapsed > kCountHookSlice) {
        next = std::max<int>(1, static_cast<int>(interval * kCountHookSlice / elapsed));
    } else if (interval < kHookInterval) {
        next = std::min(kHookInterval, interval * 2);
    }
    if (next != interval) {
        lua_sethook(state, Hook, LUA_MASKCOUNT | LUA_MASKCALL, next);
    }
}

void CScriptSandbox::Hook(lua_State* state, lua_Debug* debug) {
    CScriptSandbox* sandbox = Of(state);
    if (debug->event != LUA_HOOKCOUNT) {
        // A call, of a Lua function or a C one: every C function is checked as it starts. A call made
        // while a stop unwinds (an error handler) is let through, or the handler would fail in turn; so are
        // the calls of a host entry.
        if (!sandbox->m_inHostEntry && !sandbox->IsStopped() && sandbox->ReachedLimit()) {
            sandbox->RaiseStop(state);
        }
        return;
    }
    const int interval = lua_gethookcount(state);
    sandbox->m_instructionsUsed += static_cast<uint64_t>(interval);
    if (sandbox->m_instructionsUsed > sandbox->m_limits.instructionBudget) {
        sandbox->Stop(STOP_BUDGET);
    }
    sandbox->PaceCountHook(state, interval);
    // Raises every time it runs once stopped: whatever caught the stop gets it again.
    sandbox->CheckTime(state);
}

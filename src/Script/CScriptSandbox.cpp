#include "Script/CScriptSandbox.h"

#include "vantor/ILogSink.h"
#include "vantor/memory/LibraryAllocators.h"
#include "vantor/os/Printer.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace {

// --- The sandbox's own functions ---------------------------------------------------------------------
// Each checks the time first: C work is where the count hook cannot see.

// print: the arguments through tostring, separated by tabs, as one line of the game log.
int SandboxPrint(lua_State* state) {
    CScriptSandbox::Of(state)->CheckTime(state);
    const int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    std::string line = "[script] ";
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        if (text == nullptr) {
            return luaL_error(state, "'tostring' must return a string to 'print'");
        }
        if (i > 1) {
            line += '\t';
        }
        line.append(text, length);
        lua_pop(state, 1);
    }
    line += '\n';
    vantor::os::Printer::log(line.c_str(), vantor::ELL_INFORMATION);
    return 0;
}

// loadstring (text, chunk name): as Lua's, refusing precompiled chunks.
int SandboxLoadString(lua_State* state) {
    CScriptSandbox::Of(state)->CheckTime(state);
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* name = luaL_optstring(state, 2, text);
    if (CScriptSandbox::IsPrecompiledChunk(text, length)) {
        lua_pushnil(state);
        lua_pushstring(state, CScriptSandbox::kPrecompiledChunkRefused);
        return 2;
    }
    if (luaL_loadbuffer(state, text, length, name) == 0) {
        return 1;
    }
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// The pieces of load's reader function; the first one decides whether the chunk is text.
struct SSandboxLoadReader {
    bool first = true;
};

const char* SandboxReadPiece(lua_State* state, void* data, size_t* size) {
    auto* reader = static_cast<SSandboxLoadReader*>(data);
    luaL_checkstack(state, 2, "too many nested functions");
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1)) {
        luaL_error(state, "reader function must return a string");
        return nullptr;
    }
    // The piece stays in the reserved slot until the next one replaces it.
    lua_replace(state, 3);
    const char* piece = lua_tolstring(state, 3, size);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (CScriptSandbox::IsPrecompiledChunk(piece, *size)) {
            luaL_error(state, "%s", CScriptSandbox::kPrecompiledChunkRefused);
            return nullptr;
        }
    }
    return piece;
}

// load (reader function, chunk name): as Lua's, refusing precompiled chunks; an error of the reader is
// its answer (nil and the message) unless the call was stopped.
int SandboxLoad(lua_State* state) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
    sandbox->CheckTime(state);
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, 1, LUA_TFUNCTION);
    lua_settop(state, 3);
    SSandboxLoadReader reader;
    const int status = lua_load(state, SandboxReadPiece, &reader, name);
    if (sandbox->IsStopped()) {
        return sandbox->RaiseStop(state);
    }
    if (status == 0) {
        return 1;
    }
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// pcall (function, ...): as Lua's, but a stop goes on up.
int SandboxPcall(lua_State* state) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
    sandbox->CheckTime(state);
    luaL_checkany(state, 1);
    const int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
    if (sandbox->IsStopped()) {
        return sandbox->RaiseStop(state);
    }
    lua_pushboolean(state, status == 0);
    lua_insert(state, 1);
    return lua_gettop(state);
}

// The handler xpcall runs: after a stop it hands the message back untouched, since the script's
// handler would run with the hook switched off; otherwise the script's handler (upvalue 1).
int SandboxGuardedHandler(lua_State* state) {
    if (CScriptSandbox::Of(state)->IsStopped()) {
        return 1;
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// xpcall (function, handler): as Lua's, with the guarded handler; a stop goes on up.
int SandboxXpcall(lua_State* state) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
    sandbox->CheckTime(state);
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    lua_pushcclosure(state, SandboxGuardedHandler, 1);
    lua_insert(state, 1);
    const int status = lua_pcall(state, 0, LUA_MULTRET, 1);
    if (sandbox->IsStopped()) {
        return sandbox->RaiseStop(state);
    }
    lua_pushboolean(state, status == 0);
    lua_replace(state, 1);
    return lua_gettop(state);
}

// coroutine.resume (coroutine, ...): Lua's own (upvalue 1); a stop inside the coroutine goes on up.
int SandboxResume(lua_State* state) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
    sandbox->CheckTime(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    if (sandbox->IsStopped()) {
        return sandbox->RaiseStop(state);
    }
    return lua_gettop(state);
}

// string.rep (text, count): Lua's own (upvalue 1), after the checks its C loop cannot make: an empty
// text or a count below 1 gives "" at once, and a result that cannot fit below the memory cap stops the
// call before the loop starts.
int SandboxRep(lua_State* state) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
    sandbox->CheckTime(state);
    size_t length = 0;
    luaL_checklstring(state, 1, &length);
    const lua_Number count = luaL_checknumber(state, 2);
    if (length == 0 || !(count >= 1.0)) {
        lua_pushliteral(state, "");
        return 1;
    }
    const lua_Number bytes = count * static_cast<lua_Number>(length);
    if (bytes >= static_cast<lua_Number>(SIZE_MAX) || !sandbox->FitsInMemory(static_cast<size_t>(bytes))) {
        return sandbox->RaiseStop(state);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// A full collection, run protected: shrinking the string table allocates its new table first.
int SandboxCollectGarbage(lua_State* state) {
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

void SandboxOpen(lua_State* state, lua_CFunction open, const char* name) {
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

// Sets the field of the table at the index (a stack index or the globals) to nil.
void SandboxRemove(lua_State* state, int table, const char* name) {
    if (table < 0 && table > LUA_REGISTRYINDEX) {
        table = lua_gettop(state) + table + 1;
    }
    lua_pushnil(state);
    lua_setfield(state, table, name);
}

} // namespace

void* CScriptSandbox::AllocateForState(void* sandbox, void* block, size_t oldSize, size_t newSize) {
    return static_cast<CScriptSandbox*>(sandbox)->Allocate(block, oldSize, newSize);
}

CScriptSandbox::CScriptSandbox(const SScriptLimits& limits) : m_limits(limits) {}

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
        lua_sethook(state, CountHook, LUA_MASKCOUNT, kHookInterval);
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
    // The base library opens the coroutine library with it.
    SandboxOpen(state, luaopen_base, "");
    SandboxOpen(state, luaopen_table, LUA_TABLIBNAME);
    SandboxOpen(state, luaopen_string, LUA_STRLIBNAME);
    SandboxOpen(state, luaopen_math, LUA_MATHLIBNAME);

    // newproxy gives scripts finalisers, which run with the hook off and could never be stopped.
    for (const char* name : {"dofile", "loadfile", "newproxy"}) {
        SandboxRemove(state, LUA_GLOBALSINDEX, name);
    }
    lua_getglobal(state, LUA_STRLIBNAME);
    SandboxRemove(state, -1, "dump");
    lua_getfield(state, -1, "rep");
    lua_pushcclosure(state, SandboxRep, 1);
    lua_setfield(state, -2, "rep");
    lua_pop(state, 1);

    lua_register(state, "print", SandboxPrint);
    lua_register(state, "loadstring", SandboxLoadString);
    lua_register(state, "load", SandboxLoad);
    lua_register(state, "pcall", SandboxPcall);
    lua_register(state, "xpcall", SandboxXpcall);
    lua_getglobal(state, LUA_COLIBNAME);
    lua_getfield(state, -1, "resume");
    lua_pushcclosure(state, SandboxResume, 1);
    lua_setfield(state, -2, "resume");
    lua_pop(state, 1);
    return 0;
}

// --- Calls and stops ---------------------------------------------------------------------------------

CScriptSandbox::Call::Call(CScriptSandbox& sandbox) : m_sandbox(sandbox) {
    if (m_sandbox.m_callDepth++ == 0) {
        m_sandbox.m_instructionsUsed = 0;
        m_sandbox.m_stop = STOP_NONE;
        // Real time, under --virtual-time too: the virtual clock stands still inside a frame, so only the wall
        // clock can stop a script that never returns.
        m_sandbox.m_deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_sandbox.m_limits.timeLimitMs);
    }
}

void CScriptSandbox::CollectGarbage() {
    if (m_state != nullptr && m_callDepth == 0) {
        lua_cpcall(m_state, SandboxCollectGarbage, nullptr);
    }
}

CScriptSandbox::Call::~Call() {
    // A stopped call may have left the state at its memory cap with garbage: collect it at once, so the
    // host's next steps (releasing the call's coroutine, logging) find room.
    if (--m_sandbox.m_callDepth == 0 && m_sandbox.m_stop != STOP_NONE) {
        m_sandbox.CollectGarbage();
    }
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
    case STOP_NONE:
        break;
    }
    return "";
}

int CScriptSandbox::RaiseStop(lua_State* state) const {
    return luaL_error(state, "%s", GetStopReason());
}

void CScriptSandbox::CheckTime(lua_State* state) {
    if (m_stop == STOP_NONE && std::chrono::steady_clock::now() >= m_deadline) {
        Stop(STOP_TIME);
    }
    if (m_stop != STOP_NONE) {
        RaiseStop(state);
    }
}

void CScriptSandbox::CountHook(lua_State* state, lua_Debug* /*debug*/) {
    CScriptSandbox* sandbox = Of(state);
    sandbox->m_instructionsUsed += kHookInterval;
    if (sandbox->m_instructionsUsed > sandbox->m_limits.instructionBudget) {
        sandbox->Stop(STOP_BUDGET);
    }
    // Raises every time it runs once stopped: whatever caught the stop gets it again.
    sandbox->CheckTime(state);
}

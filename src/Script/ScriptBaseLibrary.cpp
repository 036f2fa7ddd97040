// The sandbox's base library: Lua's own with the functions that reach files or compiled code taken out,
// and those that load text, catch errors or collect garbage replaced. The hook checks the call's limits
// as each of them starts; those that work long in C check them as they go.
#include "Script/CScriptSandbox.h"
#include "Script/ScriptLibraries.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

// Text is handed to the parser in pieces of at most this many bytes, with the limits checked between
// them: the parser runs in C, where the hook does not see it.
constexpr size_t kLoadPieceBytes = size_t{64} << 10;
// collectgarbage("step", n) works in steps of at most this many kilobytes.
constexpr int kStepKilobytes = 64;
// The collector settings a script may choose, Lua's defaults (200) inside. A step multiplier of 0 is Lua's
// "no limit", which makes every step of the collector a whole cycle, and a huge one does the same; with a
// pause below 100 that cycle runs again at the next allocation. Inside these bounds the collector's work
// grows with what the script allocates, so the hook's checks come often enough.
constexpr long kMinPause = 100;
constexpr long kMaxPause = 1000;
constexpr long kMinStepMultiplier = 100;
constexpr long kMaxStepMultiplier = 1000;

// print: the arguments through tostring, separated by tabs, as one line of the game log. Every text is
// made before the line is put together in the sandbox's kept buffer, so a tostring that prints finds it
// unused.
int SandboxPrint(lua_State* state) {
    const int count = lua_gettop(state);
    luaL_checkstack(state, count + 2, "too many arguments to 'print'");
    lua_getglobal(state, "tostring");
    const int tostring = count + 1;
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(state, tostring);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        if (lua_type(state, -1) != LUA_TSTRING && lua_type(state, -1) != LUA_TNUMBER) {
            return luaL_error(state, "'tostring' must return a string to 'print'");
        }
    }
    std::string& line = CScriptSandbox::Of(state)->PrintLine();
    line.assign("[script] ");
    for (int i = 1; i <= count; ++i) {
        size_t length = 0;
        const char* text = lua_tolstring(state, tostring + i, &length);
        if (i > 1) {
            line += '\t';
        }
        line.append(text, length);
    }
    line += '\n';
    vantor::os::Printer::log(line.c_str(), vantor::ELL_INFORMATION);
    return 0;
}

// What the parser reads: the text of the current piece and how far it has been handed out. The first
// byte of the chunk decides whether it is text.
struct SSandboxLoadReader {
    const char* text = nullptr;
    size_t length = 0;
    size_t handedOut = 0;
    bool first = true;
    // load's reader function fetches the pieces; loadstring has one piece, the whole text.
    bool fromFunction = false;
};

// Hands out the next slice of at most kLoadPieceBytes of the current piece.
const char* SandboxNextSlice(lua_State* state, SSandboxLoadReader& reader, size_t* size) {
    if (reader.first && reader.length > 0) {
        reader.first = false;
        if (CScriptSandbox::IsPrecompiledChunk(reader.text, reader.length)) {
            luaL_error(state, "%s", CScriptSandbox::kPrecompiledChunkRefused);
            return nullptr;
        }
    }
    const size_t slice = std::min(kLoadPieceBytes, reader.length - reader.handedOut);
    const char* piece = reader.text + reader.handedOut;
    reader.handedOut += slice;
    *size = slice;
    return slice > 0 ? piece : nullptr;
}

const char* SandboxReadPiece(lua_State* state, void* data, size_t* size) {
    auto& reader = *static_cast<SSandboxLoadReader*>(data);
    CScriptSandbox::Of(state)->CheckTime(state);
    if (reader.handedOut < reader.length || !reader.fromFunction) {
        return SandboxNextSlice(state, reader, size);
    }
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
    reader.text = lua_tolstring(state, 3, &reader.length);
    reader.handedOut = 0;
    if (reader.length == 0) {
        *size = 0;
        return nullptr;
    }
    return SandboxNextSlice(state, reader, size);
}

// The answer of loadstring and load: the function, or nil and the message; a stop goes on up.
int SandboxLoadAnswer(lua_State* state, int status) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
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

// loadstring (text, chunk name): as Lua's, refusing precompiled chunks.
int SandboxLoadString(lua_State* state) {
    SSandboxLoadReader reader;
    reader.text = luaL_checklstring(state, 1, &reader.length);
    const char* name = luaL_optstring(state, 2, reader.text);
    if (CScriptSandbox::IsPrecompiledChunk(reader.text, reader.length)) {
        lua_pushnil(state);
        lua_pushstring(state, CScriptSandbox::kPrecompiledChunkRefused);
        return 2;
    }
    return SandboxLoadAnswer(state, lua_load(state, SandboxReadPiece, &reader, name));
}

// load (reader function, chunk name): as Lua's, refusing precompiled chunks; an error of the reader is
// its answer (nil and the message) unless the call was stopped.
int SandboxLoad(lua_State* state) {
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, 1, LUA_TFUNCTION);
    lua_settop(state, 3);
    SSandboxLoadReader reader;
    reader.fromFunction = true;
    return SandboxLoadAnswer(state, lua_load(state, SandboxReadPiece, &reader, name));
}

// pcall (function, ...): as Lua's, but a stop goes on up.
int SandboxPcall(lua_State* state) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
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

// coroutine.resume (coroutine, ...): Lua's own (upvalue 1, called as this function); a stop inside the
// coroutine goes on up.
int SandboxResume(lua_State* state) {
    CScriptSandbox* sandbox = CScriptSandbox::Of(state);
    const int results = lua_tocfunction(state, lua_upvalueindex(1))(state);
    if (sandbox->IsStopped()) {
        return sandbox->RaiseStop(state);
    }
    return results;
}

// One collection cycle in steps, with the limits checked between them.
void SandboxCollectInSteps(lua_State* state, CScriptSandbox::WorkMeter& meter) {
    while (lua_gc(state, LUA_GCSTEP, 0) == 0) {
        meter.Step(CScriptSandbox::WorkMeter::kStepsPerCheck);
    }
}

// collectgarbage (option, value): Lua's own (upvalue 1, called as this function), but a full collection ("collect", the
// default) and "step" run as steps of the incremental collector with the limits checked between them: a full collection
// of a large state runs long in C. "setpause" and "setstepmul" keep their value inside the sandbox's bounds and answer
// the previous one.
int SandboxCollectGarbage(lua_State* state) {
    const char* option = luaL_optstring(state, 1, "collect");
    const std::string_view name(option);
    if (name == "setpause" || name == "setstepmul") {
        const bool pause = name == "setpause";
        const long value = std::clamp(ScriptIntegerArgument(state, 2, 0), pause ? kMinPause : kMinStepMultiplier,
                                      pause ? kMaxPause : kMaxStepMultiplier);
        const int previous = lua_gc(state, pause ? LUA_GCSETPAUSE : LUA_GCSETSTEPMUL, static_cast<int>(value));
        lua_pushnumber(state, previous);
        return 1;
    }
    if (name == "collect") {
        CScriptSandbox::WorkMeter meter(state);
        // The cycle under way may have marked what died since; the second cycle collects that too.
        SandboxCollectInSteps(state, meter);
        SandboxCollectInSteps(state, meter);
        lua_pushinteger(state, 0);
        return 1;
    }
    if (name == "step") {
        const lua_Number kilobytes = luaL_optnumber(state, 2, 0);
        CScriptSandbox::WorkMeter meter(state);
        bool finished = false;
        if (!(kilobytes > 0)) {
            finished = lua_gc(state, LUA_GCSTEP, 0) != 0;
        }
        // Lua's step of that many kilobytes, in steps of at most kStepKilobytes; it ends with a cycle.
        for (lua_Number left = kilobytes; left > 0 && !finished; left -= kStepKilobytes) {
            finished = lua_gc(state, LUA_GCSTEP, static_cast<int>(std::min<lua_Number>(left, kStepKilobytes))) != 0;
            meter.Step(CScriptSandbox::WorkMeter::kStepsPerCheck);
        }
        lua_pushboolean(state, finished ? 1 : 0);
        return 1;
    }
    return lua_tocfunction(state, lua_upvalueindex(1))(state);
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

long ScriptIntegerArgument(lua_State* state, int index, long fallback) {
    if (lua_isnoneornil(state, index)) {
        return fallback;
    }
    const lua_Number value = luaL_checknumber(state, index);
    // Far beyond any length or count a state can hold, and exact as a double.
    constexpr lua_Number kLargest = 4503599627370496.0; // 2^52
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<long>(std::clamp(value, -kLargest, kLargest));
}

void OpenLuaLibrary(lua_State* state, int (*open)(lua_State*), const char* name) {
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

void ReplaceLuaFunction(lua_State* state, const char* name, int (*function)(lua_State*)) {
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, function, 1);
    lua_setfield(state, -2, name);
}

void OpenScriptBaseLibrary(lua_State* state) {
    // The base library opens the coroutine library with it.
    OpenLuaLibrary(state, luaopen_base, "");
    // newproxy gives scripts finalisers, which run with the hook off and could never be stopped.
    for (const char* name : {"dofile", "loadfile", "newproxy"}) {
        SandboxRemove(state, LUA_GLOBALSINDEX, name);
    }
    lua_register(state, "print", SandboxPrint);
    lua_register(state, "loadstring", SandboxLoadString);
    lua_register(state, "load", SandboxLoad);
    lua_register(state, "pcall", SandboxPcall);
    lua_register(state, "xpcall", SandboxXpcall);
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    ReplaceLuaFunction(state, "collectgarbage", SandboxCollectGarbage);
    lua_pop(state, 1);
    lua_getglobal(state, LUA_COLIBNAME);
    ReplaceLuaFunction(state, "resume", SandboxResume);
    lua_pop(state, 1);
}

#pragma once

struct lua_State;

// The libraries of the sandbox's Lua state (CScriptSandbox::OpenLibraries opens them in this order, inside
// a protected call). Each opens Lua's own library and puts the sandbox's functions in place of those that
// could reach outside the state or work long in C without checking the call's limits.

// The base library with the coroutine library: print to the game log; loadstring and load refusing
// precompiled chunks and parsing in pieces; pcall, xpcall and coroutine.resume that never swallow a stop;
// collectgarbage that collects in steps; no dofile, loadfile or newproxy.
void OpenScriptBaseLibrary(lua_State* state);
// The table library with concat, insert, remove and sort of our own (ScriptTableLibrary.cpp).
void OpenScriptTableLibrary(lua_State* state);
// The string library with our own pattern functions (find, match, gmatch, gfind, gsub), rep, upper, lower,
// reverse and format's %q; no dump (ScriptStringLibrary.cpp).
void OpenScriptStringLibrary(lua_State* state);
// The math library with random and randomseed on the host's own generator (CScriptRandom).
void OpenScriptMathLibrary(lua_State* state);

// An optional whole-number argument of a library function (a position, a count): a number truncated toward
// zero that saturates far beyond any position (and reads NaN as 0), where Lua 5.1 would convert it with
// undefined results; the fallback when the argument is nil or absent; an error for anything else.
long ScriptIntegerArgument(lua_State* state, int index, long fallback);

// Opens one of Lua's libraries by its opener, as luaL_openlibs would.
void OpenLuaLibrary(lua_State* state, int (*open)(lua_State*), const char* name);
// Replaces the function of that name in the table on top of the stack: the new C function gets the old
// one as its upvalue 1.
void ReplaceLuaFunction(lua_State* state, const char* name, int (*function)(lua_State*));

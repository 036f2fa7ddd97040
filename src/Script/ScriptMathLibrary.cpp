// The sandbox's math library: Lua's own, with random and randomseed drawing from the host's generator
// (CScriptRandom, kept by the sandbox) instead of the C library's, which game code would share.
#include "Script/CScriptRandom.h"
#include "Script/CScriptSandbox.h"
#include "Script/ScriptLibraries.h"
#include "Script/ScriptValues.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// An integer bound of math.random: truncated toward zero and saturated at the ends of the int range, as
// every script integer (NaN reads as 0).
int32_t MathRandomBound(lua_State* state, int index) {
    return ScriptNumberToInt32(luaL_checknumber(state, index));
}

// math.random (): a number in [0, 1); (m): an integer in [1, m]; (m, n): an integer in [m, n].
int MathRandom(lua_State* state) {
    const double unit = CScriptSandbox::Of(state)->GetRandom().NextUnit();
    switch (lua_gettop(state)) {
    case 0:
        lua_pushnumber(state, unit);
        return 1;
    case 1: {
        const int32_t upper = MathRandomBound(state, 1);
        luaL_argcheck(state, 1 <= upper, 1, "interval is empty");
        lua_pushnumber(state, std::floor(unit * upper) + 1);
        return 1;
    }
    case 2: {
        const int32_t lower = MathRandomBound(state, 1);
        const int32_t upper = MathRandomBound(state, 2);
        luaL_argcheck(state, lower <= upper, 2, "interval is empty");
        lua_pushnumber(state, std::floor(unit * (static_cast<double>(upper) - lower + 1)) + lower);
        return 1;
    }
    default:
        return luaL_error(state, "wrong number of arguments");
    }
}

// math.randomseed (x): starts the host's generator again from the whole number x, so that a seed gives the
// same numbers every time.
int MathRandomSeed(lua_State* state) {
    const lua_Number value = luaL_checknumber(state, 1);
    const int64_t seed =
        std::isfinite(value) ? static_cast<int64_t>(std::clamp(std::trunc(value), -9.2e18, 9.2e18)) : 0;
    CScriptSandbox::Of(state)->GetRandom().Seed(static_cast<uint64_t>(seed));
    return 0;
}

} // namespace

void OpenScriptMathLibrary(lua_State* state) {
    OpenLuaLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    lua_getglobal(state, LUA_MATHLIBNAME);
    lua_pushcfunction(state, MathRandom);
    lua_setfield(state, -2, "random");
    lua_pushcfunction(state, MathRandomSeed);
    lua_setfield(state, -2, "randomseed");
    lua_pop(state, 1);
}

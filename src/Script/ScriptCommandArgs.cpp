/*
 * Checks the numbers passed to script commands and words the errors for bad ones. Lua calls the
 * guard, which refuses bad numbers and then runs the function of the entry held in its upvalue 1.
 * The error texts find the command's name by reading that same upvalue back from the function
 * running on the Lua stack, so nothing else has to record which command runs.
 */
#include "Script/ScriptCommandArgs.h"

#include "Script/LevelScriptApi.h"

#include <cmath>
#include <cstdio>

namespace {

// The entry of the command whose guard runs at level 0 of the state's stack; null outside one.
const SScriptCommandEntry* RunningCommand(lua_State* state) {
    lua_Debug frame;
    if (lua_getstack(state, 0, &frame) == 0 || lua_getinfo(state, "f", &frame) == 0) {
        return nullptr;
    }
    const SScriptCommandEntry* command = nullptr;
    // The function is compared first because only the guard is known to hold an entry in upvalue
    // 1. lua_getinfo and lua_getupvalue each push one value, and the pops leave the command's
    // arguments as they were.
    if (lua_tocfunction(state, -1) == ScriptCommandGuard && lua_getupvalue(state, -1, 1) != nullptr) {
        command = static_cast<const SScriptCommandEntry*>(lua_touserdata(state, -1));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return command;
}

// How a bad number reads in a message: "nan", "inf", "-inf" or the number.
void DescribeNumber(double value, char (&text)[40]) {
    if (std::isnan(value)) {
        std::snprintf(text, sizeof(text), "nan");
    } else {
        std::snprintf(text, sizeof(text), "%.14g", value);
    }
}

} // namespace

int ScriptCommandGuard(lua_State* state) {
    const auto* command = static_cast<const SScriptCommandEntry*>(lua_touserdata(state, lua_upvalueindex(1)));
    // A number no command can take is refused before the command changes anything.
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i) {
        // Only real number values are tested here; numeric text is left to the readers.
        if (lua_type(state, i) == LUA_TNUMBER) {
            const lua_Number value = lua_tonumber(state, i);
            // A negated range, because comparisons with NaN are false and NaN must be refused too.
            // 1e39 also fails, being above FLT_MAX (about 3.4e38).
            if (!(value >= -FLT_MAX && value <= FLT_MAX)) {
                ScriptBadNumberArg(state, i, value, "number");
            }
        }
    }
    return command->function(state);
}

const char* ScriptCommandName(lua_State* state) {
    const SScriptCommandEntry* command = RunningCommand(state);
    return command != nullptr ? command->name : "?";
}

int ScriptBadNumberArg(lua_State* state, int index, double value, const char* kind) {
    char number[40];
    DescribeNumber(value, number);
    // The first letter of kind picks the wording: 3e9 passes the guard, but read as an integer it
    // gives "integer out of range, got 3000000000".
    const char* problem = std::isfinite(value) ? (kind[0] == 'i' ? "integer out of range" : "number out of range")
                                               : "finite number expected";
    return luaL_error(state, "bad argument #%d to '%s' (%s, got %s)", index, ScriptCommandName(state), problem, number);
}

int ScriptBadNumberField(lua_State* state, int index, const char* field, double value) {
    char number[40];
    DescribeNumber(value, number);
    return luaL_error(state, "bad argument #%d to '%s' (field '%s': %s, got %s)", index, ScriptCommandName(state),
                      field, std::isfinite(value) ? "number out of range" : "finite number expected", number);
}

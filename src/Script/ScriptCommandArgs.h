#pragma once

#include "Objects/CHandleTable.h"
#include "Script/ScriptValues.h"

#include <lua.hpp>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string_view>

// How every script command reads its arguments: by position from 1, without checking their types or
// their count. A missing argument or one of another type reads as 0, false or the empty text, and the
// command acts on that. A number the game cannot take is a script error that names the command ("bad
// argument #2 to 'GiveAmmo' (finite number expected, got nan)"), raised before the command changes
// anything: NaN and infinities anywhere, an integer outside the 32-bit range, a number past the range of
// the floats the game keeps.
//
// Commands are bound through ScriptCommandGuard, which refuses a non-finite number among the arguments
// before the command runs at all; the readers below check what they convert (numeric texts as well).

// The C function every command global is: upvalue 1 is the command's SScriptCommandEntry (LevelScriptApi.h).
int ScriptCommandGuard(lua_State* state);
// The global name of the command that runs ("?" outside one).
const char* ScriptCommandName(lua_State* state);
// Raises the error of a bad number for argument index of the running command (does not return); kind says
// what was expected: "integer" (32-bit) or "number" (a float of the game).
int ScriptBadNumberArg(lua_State* state, int index, double value, const char* kind);
// The same for a field of the table argument index.
int ScriptBadNumberField(lua_State* state, int index, const char* field, double value);

// An integer (an id, a time in milliseconds, a count): the number truncated toward zero.
inline int32_t ScriptIntegerArg(lua_State* state, int index) {
    if (index > lua_gettop(state)) {
        return 0;
    }
    const lua_Number value = lua_tonumber(state, index);
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        ScriptBadNumberArg(state, index, value, "integer");
    }
    return static_cast<int32_t>(value);
}

// A number (a distance, a speed, a factor) narrowed to the float the game keeps.
inline float ScriptFloatArg(lua_State* state, int index) {
    if (index > lua_gettop(state)) {
        return 0.0f;
    }
    const lua_Number value = lua_tonumber(state, index);
    if (!(value >= -FLT_MAX && value <= FLT_MAX)) {
        ScriptBadNumberArg(state, index, value, "number");
    }
    return static_cast<float>(value);
}

// A flag: nil and false are false, every other value is true.
inline bool ScriptFlagArg(lua_State* state, int index) {
    return index <= lua_gettop(state) && lua_toboolean(state, index) != 0;
}

// A name or text: a string, or a number as its text; the empty text for anything else. The text lives
// as long as the argument stays on the stack.
inline std::string_view ScriptTextArg(lua_State* state, int index) {
    size_t length = 0;
    const char* text = index <= lua_gettop(state) ? lua_tolstring(state, index, &length) : nullptr;
    return text != nullptr ? std::string_view(text, length) : std::string_view();
}

// A name as a C text (Lua keeps its strings terminated); the empty text for anything but a string or number.
inline const char* ScriptNameArg(lua_State* state, int index) {
    const char* text = index <= lua_gettop(state) ? lua_tostring(state, index) : nullptr;
    return text != nullptr ? text : "";
}

// A handle number (CHandleTable): 0 for no handle and for a number that names none; NaN and infinities
// are bad arguments.
inline uint64_t ScriptHandleArg(lua_State* state, int index) {
    if (index > lua_gettop(state)) {
        return 0;
    }
    const lua_Number value = lua_tonumber(state, index);
    if (!(value >= -DBL_MAX && value <= DBL_MAX)) {
        ScriptBadNumberArg(state, index, value, "number");
    }
    return ScriptNumberToHandle(value);
}

// A game object given by its handle number; null for 0 and for a stale or forged number.
inline CGameObject* ScriptObjectArg(lua_State* state, int index) {
    return ObjectHandle::FromNumber(ScriptHandleArg(state, index)).Get();
}

// Pushes an object's handle as the number scripts hold (0 for none).
inline void ScriptPushHandle(lua_State* state, ObjectHandle handle) {
    lua_pushnumber(state, static_cast<lua_Number>(handle.ToNumber()));
}

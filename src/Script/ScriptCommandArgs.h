#pragma once

#include "Objects/CHandleTable.h"
#include "Script/ScriptValues.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

// How every script command reads its arguments: by position from 1, without checking their types or
// their count, and without raising an error of its own. A missing argument or one of another type reads
// as 0, false or the empty text, and the command acts on that.

// An integer (an id, a time in milliseconds, a count): the number truncated toward zero and saturated at
// the ends of the 32-bit range; NaN, and anything that is not a number or a numeric text, is 0.
inline int32_t ScriptIntegerArg(lua_State* state, int index) {
    return index <= lua_gettop(state) ? ScriptNumberToInt32(lua_tonumber(state, index)) : 0;
}

// A number (a distance, a speed, a factor) narrowed to the float the game keeps.
inline float ScriptFloatArg(lua_State* state, int index) {
    return index <= lua_gettop(state) ? static_cast<float>(lua_tonumber(state, index)) : 0.0f;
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

// A game object given by its handle number; null for 0 and for a stale or forged number.
inline CGameObject* ScriptObjectArg(lua_State* state, int index) {
    const uint64_t number = index <= lua_gettop(state) ? ScriptNumberToHandle(lua_tonumber(state, index)) : 0;
    return ObjectHandle::FromNumber(number).Get();
}

// Pushes an object's handle as the number scripts hold (0 for none).
inline void ScriptPushHandle(lua_State* state, ObjectHandle handle) {
    lua_pushnumber(state, static_cast<lua_Number>(handle.ToNumber()));
}

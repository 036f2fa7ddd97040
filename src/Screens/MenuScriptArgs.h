#pragma once

#include "Menu/CMenuManager.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>

// How every menu-script command reads its arguments: by position from 1, without checking their count or
// types, and without ever raising a script error. A missing argument reads as 0, false or no text.

// An integer (an id, an index, a count, a colour channel): a number truncated toward zero, a numeric text
// converted, anything else 0. Numbers beyond the 32-bit range are held at its ends, NaN reads as 0.
inline int32_t MenuIntegerArg(lua_State* state, int index) {
    if (index > lua_gettop(state)) {
        return 0;
    }
    const lua_Number value = lua_tonumber(state, index);
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// A fractional value (a volume, a slider value, an angle): 0 for anything that is not a number.
inline float MenuNumberArg(lua_State* state, int index) {
    return index <= lua_gettop(state) ? static_cast<float>(lua_tonumber(state, index)) : 0.0f;
}

// A flag: nil and false are false, every other value (0 included) is true.
inline bool MenuFlagArg(lua_State* state, int index) {
    return index <= lua_gettop(state) && lua_toboolean(state, index) != 0;
}

// A text: a string, or a number as its text; null for anything else.
inline const char* MenuTextArg(lua_State* state, int index) {
    return index <= lua_gettop(state) ? lua_tostring(state, index) : nullptr;
}

// Returns one whole number to the script.
inline int PushMenuInteger(lua_State* state, int32_t value) {
    lua_pushinteger(state, value);
    return 1;
}

// The engine's colour word of four channels, each taken modulo 256: alpha << 24 | blue << 16 | green << 8 | red.
inline uint32_t PackMenuColor(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    const auto channel = [](int32_t value) { return static_cast<uint32_t>(value) & 0xFFu; };
    return channel(alpha) << 24 | channel(blue) << 16 | channel(green) << 8 | channel(red);
}

// The widget with that id when it is of the kind the command expects; null for no widget or another kind,
// so that the command does nothing and returns its default.
template <class Widget> Widget* FindMenuWidget(int32_t id) {
    CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? dynamic_cast<Widget*>(menus->FindWidget(id)) : nullptr;
}

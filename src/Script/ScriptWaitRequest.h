#pragma once

#include "Script/CScriptThread.h"

#include <lua.hpp>

#include <cstdint>

// Ends a waiting command: the calling script thread sleeps for the time (wait request 2).
inline int YieldScriptWaitTime(lua_State* state, int32_t timeMs) {
    lua_settop(state, 0);
    lua_pushnumber(state, CScriptThread::STATE_WAIT_TIME);
    lua_pushnumber(state, timeMs);
    return lua_yield(state, 2);
}

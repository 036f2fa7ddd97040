#pragma once

#include "Menu/CMenuManager.h"
#include "Screens/MenuScriptArgs.h"

#include <lua.hpp>

// Menu-script commands that read or set one field of the menu manager's match selection. Without a menu
// manager a setter does nothing and a getter answers false or 0.

inline CMenuManager::SMatchSelection* MenuMatchSelection() {
    CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? &menus->GetMatchSelection() : nullptr;
}

template <bool CMenuManager::SMatchSelection::*Flag> int SetMatchSelectionFlag(lua_State* state) {
    if (CMenuManager::SMatchSelection* selection = MenuMatchSelection()) {
        selection->*Flag = MenuFlagArg(state, 1);
    }
    return 0;
}

template <bool CMenuManager::SMatchSelection::*Flag> int GetMatchSelectionFlag(lua_State* state) {
    const CMenuManager::SMatchSelection* selection = MenuMatchSelection();
    lua_pushboolean(state, selection != nullptr && selection->*Flag ? 1 : 0);
    return 1;
}

template <int32_t CMenuManager::SMatchSelection::*Value> int SetMatchSelectionValue(lua_State* state) {
    if (CMenuManager::SMatchSelection* selection = MenuMatchSelection()) {
        selection->*Value = MenuIntegerArg(state, 1);
    }
    return 0;
}

template <int32_t CMenuManager::SMatchSelection::*Value> int GetMatchSelectionValue(lua_State* state) {
    const CMenuManager::SMatchSelection* selection = MenuMatchSelection();
    lua_pushinteger(state, selection != nullptr ? selection->*Value : 0);
    return 1;
}

#pragma once

#include "Script/CScriptManager.h"

#include <lua.hpp>

#include <cstddef>

// One menu-script command: the global's name and the function behind it.
struct SMenuCommand {
    const char* name;
    lua_CFunction function;
};

// Registers a family's commands on the script host, in the table's order.
template <size_t N> void RegisterMenuCommands(CScriptManager& host, const SMenuCommand (&commands)[N]) {
    for (const SMenuCommand& command : commands) {
        host.RegisterFunction(command.name, command.function);
    }
}

#pragma once

#include <lua.hpp>

#include <cstdint>
#include <span>

// One global of a command table: its name and the C function behind it.
struct SScriptCommandEntry {
    const char* name;
    lua_CFunction function;
};

// One number of a constant table.
struct SScriptConstant {
    const char* name;
    int32_t value;
};

// Registers a constant table as the global of that name on the script host: a table made with room for
// that many keys, holding the numbers.
void RegisterScriptConstants(const char* name, std::span<const SScriptConstant> constants, int room);

// The 322 level-script commands, in their registration order.
std::span<const SScriptCommandEntry> GetLevelScriptCommands();

// Registers the level-script commands on the script host, in their order, with the constant table
// "NPC" after "Npc_SetAttackBehavior" and "NPCBark" after the last one; then the state-machine and
// actor commands (RegisterHfsmScriptApi) and last the menu-script commands of the front end. Called once
// by CScriptManager::Init, so every command exists before the first chunk runs.
void RegisterLevelScriptApi();

// The menu-script commands belong to the front end, a tier above the script host: the application
// installs their registration (RegisterMenuScriptApi) at start-up. Without one none are registered.
using MenuScriptApiRegistration = void (*)();
void SetMenuScriptApiRegistration(MenuScriptApiRegistration registration);
MenuScriptApiRegistration GetMenuScriptApiRegistration();

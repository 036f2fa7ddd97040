#pragma once

#include "Script/LevelScriptApi.h"

#include <span>

// The 34 state-machine and actor commands, in their registration order.
std::span<const SScriptCommandEntry> GetHfsmScriptCommands();

// Registers the state-machine and actor commands on the script host, in their order, then the constant
// tables "MO" (movement-order types) and "HFSM" (state-machine events).
void RegisterHfsmScriptApi();

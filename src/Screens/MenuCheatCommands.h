#pragma once

class CScriptManager;

// The menu-script commands of the developer cheats: switching the run's cheats on (which also unlocks the
// campaign levels and the hard difficulty) and the two questions the menus ask about them.
void RegisterCheatCommands(CScriptManager& host);

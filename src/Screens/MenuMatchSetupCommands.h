#pragma once

class CScriptManager;

// The menu-script commands of the multiplayer setup screens: how to connect and whether this device hosts,
// the game mode and map, the match options and limits, the quick-play mode list, the filters of the online
// room search, and the setup screen filled again from the room the player comes back to. The choices go
// into the menu manager's match selection; the connection kind also into the multiplayer manager.
void RegisterMatchSetupCommands(CScriptManager& host);

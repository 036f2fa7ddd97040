#pragma once

class CStateStack;
class GameMpManager;

// Once the host has told this client to start loading: the lobby's list and the menus go, and the stack holds only
// the loading screen of the session's current map. Shared by the local client's room and the online match start.
void LoadTheSessionsMap(GameMpManager& multiplayer, CStateStack& stack);

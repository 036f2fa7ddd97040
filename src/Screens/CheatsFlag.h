#pragma once

// The developer cheats' switch for the whole run: off at start, switched on by the menus' cheat commands and
// never saved. The pause screen offers its cheats page only while it is on.
bool AreCheatsActivated();
void SetCheatsActivated(bool on);

#pragma once

// The sprite sheets of the HUD.

// "Chatboard.bsprite" and "controls.bsprite" (stops at the first that fails); in a multiplayer game
// also "kill_signature.bsprite" and, when that loaded, "game_actions_icons.bsprite".
void LoadHudSprites();
// LoadHudSprites, then "hud3d.bsprite".
void LoadHudSpritesAll();
// One copy of each HUD sheet and of the HUD's sprite fonts.
void UnloadHudSprites();

/*
 * Loads and unloads the HUD's sprite sheets by file name through the shared CSpriteManager. When
 * there is no manager, each of the three functions does nothing.
 */
#include "Game/HudSprites.h"

#include "HUD/CSpriteManager.h"
#include "Multiplayer/GameMpManager.h"

namespace {

// Only a result of 1 counts as loaded, and the callers stop or go on by it.
bool Load(CSpriteManager& sprites, const char* name) {
    return sprites.LoadSprite(name, false, true, 0, -1) == 1;
}

} // namespace

void LoadHudSprites() {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr || !Load(*sprites, "Chatboard.bsprite") || !Load(*sprites, "controls.bsprite")) {
        return;
    }
    if (GameMpManager::IsMultiplayerGame() && Load(*sprites, "kill_signature.bsprite")) {
        Load(*sprites, "game_actions_icons.bsprite");
    }
}

void LoadHudSpritesAll() {
    LoadHudSprites();
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        // Tried even when LoadHudSprites stopped early, as that function reports no result.
        Load(*sprites, "hud3d.bsprite");
    }
}

void UnloadHudSprites() {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    for (const char* name : {"Chatboard.bsprite", "controls.bsprite", "kill_signature.bsprite", "hud3d.bsprite",
                             "font_jp_white.bsprite", "font_small.bsprite", "font_tutorial.bsprite"}) {
        sprites->UnloadSprite(name);
    }
}

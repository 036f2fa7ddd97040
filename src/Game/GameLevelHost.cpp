#include "Game/GameLevelHost.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/HudSprites.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "Screens/CGameSettings.h"

void GameLevelHost::LoadLevelSprites() {
    LoadHudSpritesAll();
}

void GameLevelHost::ApplyDeviceMotionSetting() {
    if (const CGameSettings* settings = CGameSettings::Get()) {
        SetDeviceMotionEnabled(settings->useGyro);
    }
}

void GameLevelHost::UnloadTutorialSprites() {
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        sprites->UnloadSprite("tutorial.bsprite");
        sprites->UnloadSprite("upgrades.bsprite");
    }
}

void GameLevelHost::UnloadLevelResources() {
    // Tables 1 and 2 are the level's; table 0 is the game's main table.
    if (const CGame* game = GetGameIfCreated()) {
        for (int index = 1; index < CGame::kStringTableCount; ++index) {
            if (CStringTable* table = game->GetStringTable(index)) {
                table->Unload();
            }
        }
    }
    UnloadHudSprites();
}

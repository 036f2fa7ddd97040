#include "Game/GameLevelHost.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/HudSprites.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "Screens/CGameSettings.h"
#include "Screens/CMissionCompleteState.h"
#include "Screens/CMissionFailedState.h"
#include "Screens/CStateStack.h"

#include <memory>

namespace {

// Pushes the state on the game's stack; a full stack takes none, and the state goes again.
void PushLevelHostState(std::unique_ptr<gxGameState> state) {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    CStateStack& stack = game->GetStateStack();
    if (stack.GetTopIndex() + 1 < CStateStack::kCapacity) {
        stack.PushState(state.release());
    }
}

} // namespace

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

bool GameLevelHost::IsTopStateOfKind(int32_t kind) const {
    CGame* game = GetGameIfCreated();
    const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    return top != nullptr && top->IsType(kind);
}

void GameLevelHost::PushMissionCompleteState() {
    PushLevelHostState(std::make_unique<CMissionCompleteState>(""));
}

void GameLevelHost::PushMissionFailedState() {
    PushLevelHostState(std::make_unique<CMissionFailedState>());
}

bool GameLevelHost::SaveLevelCheckpoint() {
    CGame* game = GetGameIfCreated();
    return game != nullptr && game->Save(nullptr, 0);
}

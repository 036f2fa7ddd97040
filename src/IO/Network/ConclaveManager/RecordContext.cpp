#include "IO/Network/ConclaveManager/RecordContext.h"

#include "Game/CGame.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CGameSettings.h"

RecordContext RecordContext::FromGame() {
    RecordContext context;
    context.manager = GameMpManager::Get();
    context.settings = CGameSettings::Get();
    context.consumables = CConsumableInventory::Get();
    context.stats = CPlayerStats::Get();
    context.levels = CLevelCatalogue::Get();
    if (GetGameIfCreated() != nullptr) {
        context.getCoins = [] {
            CGame* game = GetGameIfCreated();
            return game != nullptr ? game->GetCoinsCount() : 0;
        };
        context.setCoins = [](int32_t coins) {
            if (CGame* game = GetGameIfCreated()) {
                game->SetCoinsCount(coins);
            }
        };
    }
    return context;
}

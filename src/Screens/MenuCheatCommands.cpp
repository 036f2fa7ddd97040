#include "Screens/MenuCheatCommands.h"

#include "Progress/CLevelCatalogue.h"
#include "Screens/CGameSettings.h"
#include "Screens/CheatsFlag.h"
#include "Screens/MenuCommandTable.h"

// Named as well as unnamed: the helpers share a generated source with the other files of the game.
namespace cheatcommands {
namespace {

// Both answer false whatever the flag: the menus ask them to hide cheat buttons that are never offered.
int GetCheatsEnabled(lua_State* state) {
    lua_pushboolean(state, 0);
    return 1;
}

int IsCheatEnabled(lua_State* state) {
    lua_pushboolean(state, 0);
    return 1;
}

// The cheats switched on with the hard difficulty; the settings are saved with it.
void SwitchCheatsOnWithHardDifficulty() {
    SetCheatsActivated(true);
    if (CGameSettings* settings = CGameSettings::Get()) {
        settings->hardDifficultyUnlocked = true;
        settings->Save();
    }
}

// Every campaign level that may be played in order is unlocked, and the progress saved.
int ActivateCheats(lua_State* /*state*/) {
    if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        catalogue->UnlockRegularLevels();
        catalogue->SaveProgress();
    }
    SwitchCheatsOnWithHardDifficulty();
    return 0;
}

// Every campaign level is unlocked for this run only: the progress is not saved.
int ActivateCheatsHQ(lua_State* /*state*/) {
    if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        catalogue->UnlockAllLevels();
    }
    SwitchCheatsOnWithHardDifficulty();
    return 0;
}

constexpr SMenuCommand kCheatCommands[] = {
    {"Menu_GetCheatsEnabled", GetCheatsEnabled},
    {"Menu_ActivateCheats", ActivateCheats},
    {"Menu_ActivateCheatsHQ", ActivateCheatsHQ},
    {"Menu_IsCheatEnabled", IsCheatEnabled},
};

} // namespace
} // namespace cheatcommands

void RegisterCheatCommands(CScriptManager& host) {
    RegisterMenuCommands(host, cheatcommands::kCheatCommands);
}

/*
 * Answers the campaign menus' Lua calls by passing them to the level catalogue, the menu manager
 * and the game settings. Difficulty and level choices collect in one shared match selection. The
 * start request is a separate flag on it, so the choices, or a load from the save, must be made
 * before that flag is raised. Each function returns to Lua the number of values it pushed, and a
 * missing manager gives a harmless default instead of an error.
 */
#include "Screens/MenuCampaignCommands.h"

#include "Game/CGame.h"
#include "Game/GameSaves.h"
#include "Menu/CMenuManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"
#include "Screens/MenuSelectionCommands.h"

#include "bkot/TrackingManager.h"

#include <iterator>

// Named as well as unnamed: the helpers share a generated source with the other files of the game.
namespace campaigncommands {
namespace {

using SMatchSelection = CMenuManager::SMatchSelection;

constexpr int32_t kResetProgressEvent = 28191;

// The catalogue's accessors check the index themselves: a bad one answers -1, the empty text or locked.
template <int32_t (CLevelCatalogue::*Field)(int32_t) const> int PushLevelStringId(lua_State* state) {
    // The accessor is a template argument because a Lua C function takes nothing but the state, so
    // each string-id command is its own instantiation. Argument 1 is the level index.
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    lua_pushinteger(state, catalogue != nullptr ? (catalogue->*Field)(MenuIntegerArg(state, 1)) : -1);
    return 1;
}

int StartLevel(lua_State* /*state*/) {
    // Raises a request and starts nothing here; level and difficulty stay as the earlier commands
    // left them.
    if (SMatchSelection* selection = MenuMatchSelection()) {
        selection->startLevel = true;
    }
    return 0;
}

int CanContinueLevel(lua_State* state) {
    const CMenuManager* menus = CMenuManager::Get();
    // Without a menu manager the answer is false, so a menu relying on it offers no continue.
    lua_pushboolean(state, menus != nullptr && menus->CanContinueLevel(MenuIntegerArg(state, 1)) ? 1 : 0);
    return 1;
}

int LoadLevelFromSave(lua_State* /*state*/) {
    // Fills the selection from the saved profile but leaves startLevel alone, so the start command
    // is still needed. Both objects are checked before the first write, which keeps the selection
    // from being half filled.
    SMatchSelection* selection = MenuMatchSelection();
    CGame* game = GetGameIfCreated();
    if (selection == nullptr || game == nullptr) {
        return 0;
    }
    vantor::core::stringc name;
    int32_t savedValue = 0;
    ReadProfileHeader(name, savedValue);
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // The save is matched by level name and turned into a catalogue index here; without a
    // catalogue the index falls back to 0.
    selection->level = catalogue != nullptr ? catalogue->FindLevel(name.c_str()) : 0;
    selection->fromSave = savedValue;
    // Difficulty and gyro use come from the current settings, not from the profile header, and
    // replace what the menu chose before.
    selection->difficulty = game->GetSettings().difficulty;
    selection->useGyro = game->GetSettings().useGyro;
    return 0;
}

int GetLevelsCount(lua_State* state) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    lua_pushinteger(state, catalogue != nullptr ? catalogue->GetCampaignLevelCount() : 0);
    return 1;
}

int GetUnlockedLevelsCount(lua_State* state) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    lua_pushinteger(state, catalogue != nullptr ? catalogue->GetUnlockedLevelCount() : 0);
    return 1;
}

int IsLevelLocked(lua_State* state) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // A missing catalogue counts as locked, the opposite default to the other yes-or-no commands
    // here, so no level is opened by mistake.
    lua_pushboolean(state, catalogue == nullptr || catalogue->IsLevelLocked(MenuIntegerArg(state, 1)) ? 1 : 0);
    return 1;
}

int GetLevelSprite(lua_State* state) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // Lua copies the text while pushing it, so the pointer has to last just for this call.
    lua_pushstring(state, catalogue != nullptr ? catalogue->GetSprite(MenuIntegerArg(state, 1)).c_str() : "");
    return 1;
}

int GetLevelImageFrames(lua_State* state) {
    // Set before the lookup so that three values go back even without a catalogue: -1, -1, -1.
    int32_t frames[3] = {-1, -1, -1};
    if (const CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        catalogue->GetImageFrames(MenuIntegerArg(state, 1), &frames[0], &frames[1], &frames[2]);
    }
    // Push order is the order in which the script receives the results, so frames[0] arrives
    // first.
    for (const int32_t frame : frames) {
        lua_pushinteger(state, frame);
    }
    return 3;
}

int IsHardDiffUnlocked(lua_State* state) {
    CGame* game = GetGameIfCreated();
    lua_pushboolean(state, game != nullptr && game->GetSettings().hardDifficultyUnlocked ? 1 : 0);
    return 1;
}

// The career starts again: the checkpoint, the profile and the earned credits go, "continue" has nothing left
// to continue, and every campaign level returns to its designed lock state, saved at once.
int ResetProgress(lua_State* /*state*/) {
    CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        // Read before the campaign is rebuilt, so the event carries the level reached before the
        // reset. It is counted from one: index 4 is reported as 5, and 0 stands for no catalogue.
        const int32_t level = catalogue != nullptr ? catalogue->GetCurrentCampaignLevel() + 1 : 0;
        tracker->AddEvent(kResetProgressEvent, 0, {level});
    }
    if (CGame* game = GetGameIfCreated()) {
        game->DeleteCheckpoint();
        game->DeleteProfile();
        if (CWeaponUpgrades* upgrades = game->GetWeaponUpgrades()) {
            upgrades->ResetEarned();
        }
    }
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->ClearSavedLevelName();
    }
    if (catalogue != nullptr) {
        // The order matters: the rebuilt state is saved before progress is loaded. Loading first
        // would bring back the progress stored before the reset.
        catalogue->RebuildCampaign();
        catalogue->SaveProgress();
        catalogue->LoadProgress();
    }
    return 0;
}

// The names are the globals the menu scripts call, so renaming one here breaks its scripts. The
// selection commands are templates over the member they read or write.
constexpr SMenuCommand kCampaignCommands[] = {
    {"Menu_SetDifficulty", SetMatchSelectionValue<&SMatchSelection::difficulty>},
    {"Menu_SetLevel", SetMatchSelectionValue<&SMatchSelection::level>},
    {"Menu_GetLevel", GetMatchSelectionValue<&SMatchSelection::level>},
    {"Menu_StartLevel", StartLevel},
    {"Menu_CanContinueLevel", CanContinueLevel},
    {"Menu_LoadLevelFromSave", LoadLevelFromSave},
    {"Menu_GetLevelsCount", GetLevelsCount},
    {"Menu_GetUnlockedLevelsCount", GetUnlockedLevelsCount},
    {"Menu_IsLevelLocked", IsLevelLocked},
    {"Menu_GetLevelSprite", GetLevelSprite},
    {"Menu_GetLevelStringId", PushLevelStringId<&CLevelCatalogue::GetLevelNameIdA>},
    {"Menu_GetLevelClimateStringId", PushLevelStringId<&CLevelCatalogue::GetClimateId>},
    {"Menu_GetLevelAllianceStringId", PushLevelStringId<&CLevelCatalogue::GetAllianceId>},
    {"Menu_GetLevelLocationStringId", PushLevelStringId<&CLevelCatalogue::GetLocationId>},
    {"Menu_GetLevelImageFrames", GetLevelImageFrames},
    {"Menu_IsHardDiffUnlocked", IsHardDiffUnlocked},
    {"Menu_ResetProgress", ResetProgress},
};
// Stops the build when a row is added or dropped without this count being changed too.
static_assert(std::size(kCampaignCommands) == 17);

} // namespace
} // namespace campaigncommands

void RegisterCampaignCommands(CScriptManager& host) {
    RegisterMenuCommands(host, campaigncommands::kCampaignCommands);
}

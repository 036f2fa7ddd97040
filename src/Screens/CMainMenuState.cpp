/*
 * Turns the command names queued by the menus into pushed states, game flags and level starts.
 * Update runs the menus' frame, takes the whole queue and walks it; NoSave and DoSave let the walk
 * go on, while the other known commands end it. StartLevel copies the menus' selection into the
 * game, the settings and the level catalogue, works out the level file and start mode, and then
 * swaps the whole state stack for a loading state.
 */
#include "Screens/CMainMenuState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameFonts.h"
#include "Menu/CMenuManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CBluetoothWaitState.h"
#include "Screens/CHostSetupState.h"
#include "Screens/CKelvoLoginState.h"
#include "Screens/CKelvoState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CWifiServerListState.h"
#include "Screens/CXpmState.h"

int CMainMenuState::Enter() {
    EnsureTitleMusic();
    return 0;
}

void CMainMenuState::Exit() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Deactivate();
    }
}

int32_t CMainMenuState::TwitterLanguage(int32_t language) {
    // Indices 6 to 8 become 0 and others pass unchanged: 7 gives 0, 5 stays 5 and 9 stays 9.
    return language >= 6 && language <= 8 ? 0 : language;
}

void CMainMenuState::Update() {
    CMenuGameState::Update();
    CGame* game = GetGame();
    CStateStack& stack = game->GetStateStack();
    // Taken out of the state first: a command that leaves drops the rest with the queue.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "ChangeState: Login") {
            stack.PushState(new CKelvoLoginState);
            return;
        }
        if (command == "ChangeState: Create") {
            stack.PushState(new CHostSetupState);
            return;
        }
        if (command == "ChangeState: LocalWifiJoin" || command == "ChangeState: WifiClientWaitingRoom") {
            stack.PushState(new CWifiServerListState);
            return;
        }
        if (command == "NoSave") {
            game->SetNoSave(true);
            continue;
        }
        if (command == "DoSave") {
            game->SetNoSave(false);
            continue;
        }
        if (command == "ContinueGame") {
            StartLevel(ELevelStart::kContinue);
            return;
        }
        if (command == "NewGame") {
            StartLevel(ELevelStart::kNewGame);
            return;
        }
        if (command == "StartLevel") {
            StartLevel(ELevelStart::kSingleLevel);
            return;
        }
        if (command == "ChangeState: BtClientConnecting" || command == "ChangeState: BtServerConnecting") {
            // One state serves both ends of the connection; its argument is true for the server
            // command and false for the client one.
            stack.PushState(new CBluetoothWaitState(command == "ChangeState: BtServerConnecting"));
            return;
        }
        if (command == "Twitter") {
            OpenTwitter(TwitterLanguage(game->GetLanguage()));
            return;
        }
        if (command == "Cheats") {
            stack.PushState(new CCheatsMenuState);
            return;
        }
        if (command == "StartXPM") {
            stack.PushState(new CXpmState);
            return;
        }
        if (command == "StartKelvo") {
            // Set before the state is constructed and pushed, so the mode is in place by the time
            // the state can run.
            SetKelvoStartMode(0);
            stack.PushState(new CKelvoState);
            // The menus load again once the social views have closed.
            if (CMenuManager* menus = CMenuManager::Get()) {
                menus->Unload();
            }
            return;
        }
        // "ChangeState: SelectPlaylist" and unknown names are ignored.
    }
}

void CMainMenuState::StartLevel(ELevelStart start) {
    CGame* game = GetGame();
    CMenuManager* menus = CMenuManager::Get();
    CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    // Without a menu manager a default-made selection is used, so the level still starts.
    const CMenuManager::SMatchSelection selection =
        menus != nullptr ? menus->GetMatchSelection() : CMenuManager::SMatchSelection{};

    game->SetDifficulty(selection.difficulty);
    // This has to precede the choice of the level file: new game and single level read the current
    // campaign level back from the catalogue.
    if (catalogue != nullptr) {
        catalogue->SetCurrentCampaignLevel(selection.level);
    }
    CGameSettings& settings = game->GetSettings();
    settings.difficulty = selection.difficulty;
    settings.useGyro = selection.useGyro;
    // The level's loading screen loads its own fonts.
    UnloadAllFonts();

    // Continue and single level clear the checkpoint stream here; a new game goes through
    // DeleteCheckpoint further down instead.
    if (start != ELevelStart::kNewGame) {
        game->ClearCheckpointStream();
    }
    game->SetCampaign(start != ELevelStart::kSingleLevel);
    std::string levelFile;
    // New game and single level keep mode 1. Continue takes the saved mode, or 0 without a menu
    // manager. The file name stays empty when its source, the menu manager or the catalogue, is
    // absent.
    int32_t startMode = 1;
    if (start == ELevelStart::kContinue) {
        levelFile = menus != nullptr ? menus->GetSavedLevelName() : std::string();
        startMode = menus != nullptr ? menus->GetSavedLevelMode() : 0;
    } else if (catalogue != nullptr) {
        levelFile = catalogue->GetLevel(catalogue->GetCurrentCampaignLevel()).file.c_str();
    }
    // The old checkpoint and profile go before the new profile is written; in the other order the
    // deletion would take the fresh profile with it. The level file must be settled by now,
    // because it is saved with the profile.
    if (start == ELevelStart::kNewGame) {
        game->DeleteCheckpoint();
        game->DeleteProfile();
        game->SaveProfile(levelFile.c_str(), startMode, true);
    }

    // Exits and deletes this state too: nothing below reads its fields.
    game->GetStateStack().Clear();
    // The menus go before the loading screen comes: a sheet it loads may share a name with one of theirs.
    if (menus != nullptr) {
        // The saved level name was copied into a local string above, so unloading the menus cannot
        // take it away before the loading state gets it.
        menus->Unload();
    }
    game->GetStateStack().PushState(new CLoadingState(levelFile, static_cast<uint32_t>(startMode)));
    // The settings were obtained from the game and not from this state, so they can still be used
    // after the stack was cleared.
    settings.Save();
    if (start == ELevelStart::kNewGame) {
        if (CWeaponUpgrades* upgrades = game->GetWeaponUpgrades()) {
            upgrades->ResetEarned();
        }
    }
}

/*
 * Carries out what a level asks of the application: screens, texts, sprites, checkpoints and slow
 * motion. It keeps no state of its own; each call fetches the game object, settings or sprite
 * manager it needs, and where that is missing it does nothing or returns a neutral value. Result,
 * pause, score and chat screens are pushed on the state stack at once, while reloads, section
 * loads, respawns and the hacking minigame are handed to the stack as requests.
 */
#include "Game/GameLevelHost.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameSaves.h"
#include "Game/HudSprites.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "Screens/CChatBoardState.h"
#include "Screens/CGameSettings.h"
#include "Screens/CGameplayState.h"
#include "Screens/CHackingMinigameState.h"
#include "Screens/CLevelRestartState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMissionCompleteState.h"
#include "Screens/CMissionFailedState.h"
#include "Screens/CMpScoreState.h"
#include "Screens/CPauseMenuState.h"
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
    // The top index counts from 0, so adding 1 gives the number of states held. The pointer is
    // released only once there is room; otherwise the unique_ptr deletes the state on return.
    if (stack.GetTopIndex() + 1 < CStateStack::kCapacity) {
        stack.PushState(state.release());
    }
}

} // namespace

void GameLevelHost::LoadLevelSprites() {
    LoadHudSpritesAll();
}

void GameLevelHost::ApplyDeviceMotionSetting() {
    // Without settings the device motion stays as it was.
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
        // Starting at 1 keeps the main table's texts. Clear empties a table but leaves the object
        // in place, so the next level can fill it again.
        for (int index = 1; index < CGame::kStringTableCount; ++index) {
            if (CStringTable* table = game->GetStringTable(index)) {
                table->Clear();
            }
        }
    }
    // Outside the game check, so the sprites are unloaded even when there is no game object.
    UnloadHudSprites();
}

// False also when there is no game or no top state.
bool GameLevelHost::IsTopStateOfKind(int32_t kind) const {
    CGame* game = GetGameIfCreated();
    const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
    return top != nullptr && top->IsType(kind);
}

// The state is constructed before the stack is checked, so its constructor runs even when there
// turns out to be no game or no room for it. The same holds for the other states pushed through
// PushLevelHostState.
void GameLevelHost::PushMissionCompleteState() {
    PushLevelHostState(std::make_unique<CMissionCompleteState>());
}

void GameLevelHost::PushMissionFailedState() {
    PushLevelHostState(std::make_unique<CMissionFailedState>());
}

bool GameLevelHost::SaveLevelCheckpoint() {
    CGame* game = GetGameIfCreated();
    return game != nullptr && game->Save(nullptr, 0);
}

void GameLevelHost::LoadLevelTextTables(const char* name) {
    CGame* game = GetGameIfCreated();
    if (game == nullptr || name == nullptr) {
        return;
    }
    // Table 1 takes the level's texts with the NPC barks, table 2 the same as name tables.
    for (int table = 1; table <= 2; ++table) {
        const bool names = table == 2;
        // LoadLanguageTable is given no table index, so the table has to be selected before the
        // three loads.
        game->SelectStringTable(table);
        game->LoadLanguageTable(name, names, false);
        game->LoadLanguageTable("Friendly_NPC_Barks", names, true);
        game->LoadLanguageTable("Enemy_NPC_Barks", names, true);
    }
    // The selection outlasts this call. Without going back to table 0, later lookups that name no
    // table would read the level's name table.
    game->SelectStringTable(0);
}

void GameLevelHost::LoadLevelSprite(const char* fileName) {
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        sprites->LoadSprite(fileName, false, false, 0, 0);
    }
}

void GameLevelHost::DeleteCheckpoint() {
    if (CGame* game = GetGameIfCreated()) {
        game->DeleteCheckpoint();
    }
}

void GameLevelHost::ReloadLevel(const std::string& levelFile) {
    if (CGame* game = GetGameIfCreated()) {
        // Only a request: the loading state takes the gameplay state's place at the stack's safe
        // point, so the level that called this is not replaced while the call is still running.
        game->GetStateStack().RequestReplace(new CLoadingState(levelFile), CGameplayState::kTypeId);
    }
}

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
void GameLevelHost::SaveProfileValue(int32_t value) {
    ::SaveProfileValue(value);
}

void GameLevelHost::LoadLevelSection(const SSectionLoad& load) {
    if (CGame* game = GetGameIfCreated()) {
        auto* loading = new CLoadingState(load.levelFile, load.sectionMask);
        // The placement is set before the request, while this function still holds the loading
        // state. It carries the player's position, rotation and weapon over to the section named
        // by the mask.
        loading->KeepPlayerPlacement(load.position, load.rotation, load.weapon);
        game->GetStateStack().RequestReplace(loading, CGameplayState::kTypeId);
    }
}

void GameLevelHost::RespawnAt(int32_t spawnPointId) {
    if (CGame* game = GetGameIfCreated()) {
        // Pushed rather than replaced, unlike a reload: the gameplay state stays on the stack
        // beneath the restart state.
        game->GetStateStack().RequestPush(new CLevelRestartState(spawnPointId));
    }
}

bool GameLevelHost::ReadCheckpointInMemory() {
    CGame* game = GetGameIfCreated();
    return game != nullptr && game->LoadCheckpoint(true);
}

void GameLevelHost::PushHackingMinigame(int32_t objectId, const std::string& boardFile) {
    if (CGame* game = GetGameIfCreated()) {
        auto* minigame = new CHackingMinigameState(objectId);
        // The board file has to be in place before the minigame is handed to the stack.
        minigame->SetBoardFile(boardFile);
        game->GetStateStack().RequestPush(minigame);
    }
}

void GameLevelHost::ApplyControlsLayout() {
    LoadInterfaceLayout();
}

void GameLevelHost::SelectTextTable(int index) {
    if (CGame* game = GetGameIfCreated()) {
        game->SelectStringTable(index);
    }
}

std::string GameLevelHost::GetText(int32_t textId) const {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(textId) : nullptr;
    // A std::string must not be built from a null pointer, so a missing text becomes an empty
    // string.
    return text != nullptr ? text : "";
}

std::string GameLevelHost::GetTextKey(int32_t textId) const {
    // String keys are short names; a longer one is cut at the buffer's end.
    constexpr size_t kKeyCapacity = 256;
    const CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return {};
    }
    // Zeroed first, so the result is an empty string if nothing is copied into it.
    char key[kKeyCapacity] = {};
    game->GetStringCopy(textId, key, sizeof key);
    return key;
}

// -1 stands for a missing game or a null key.
int32_t GameLevelHost::GetTextIdByKey(const char* key) const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr && key != nullptr ? game->GetStringByKey(key) : -1;
}

bool GameLevelHost::HasFont(int32_t kind) const {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr && sprites->GetFont(kind) != nullptr;
}

int32_t GameLevelHost::GetLanguage() const {
    const CGame* game = GetGameIfCreated();
    // Without a game this is 0, the index of English, not the not-chosen value.
    return game != nullptr ? game->GetLanguage() : 0;
}

int32_t GameLevelHost::GetFrameCounter() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameCounter() : 0;
}

ILevelHost::STimeScale GameLevelHost::GetTimeScale() const {
    const CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return {};
    }
    // The values are matched by position, so their order must follow the fields of STimeScale:
    // current factor, time left, target, start.
    return {game->GetSlowMotionFactor(), game->GetSlowMotionTimeLeft(), game->GetSlowMotionTarget(),
            game->GetSlowMotionStart()};
}

void GameLevelHost::SetTimeScale(const STimeScale& scale) {
    if (CGame* game = GetGameIfCreated()) {
        game->SetSlowMotion(scale.current, scale.bulletTimeLeftMs);
        // The ramp takes start before target, the reverse of the order in GetTimeScale. Both calls
        // are needed to put back a scale read there: the first sets the factor and time left, the
        // second the two ends of the ramp.
        game->SetSlowMotionRamp(scale.start, scale.target);
    }
}

void GameLevelHost::PushPauseMenuState() {
    PushLevelHostState(std::make_unique<CPauseMenuState>());
}

void GameLevelHost::PushScoreState() {
    PushLevelHostState(std::make_unique<CMpScoreState>());
}

void GameLevelHost::PushChatBoardState() {
    PushLevelHostState(std::make_unique<CChatBoardState>());
}

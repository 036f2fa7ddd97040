/*
 * Polls the multiplayer session once per update until the server's start of loading arrives, then
 * swaps the menus for the loading screen of the server's level. The transport is checked first,
 * then messages are processed, and only then is the start flag read. Menu commands are taken only
 * while that flag is unset. Each way out replaces or clears the stack, so it must be the last
 * thing the update does.
 */
#include "Screens/CWaitForMatchState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CStateStack.h"
#include "Screens/OnlineMatchExit.h"

#include "bkf/DebugOutput.h"

#include <string>

int CWaitForMatchState::Enter() {
    CMenuGameState::Enter();
    return 1;
}

void CWaitForMatchState::Update() {
    CMenuGameState::Update();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    Comms* comms = session != nullptr ? session->GetComms() : nullptr;
    CStateStack& stack = GetGame()->GetStateStack();
    if (comms == nullptr || comms->GetState() == Comms::kStateIdle || !comms->HasConnectedDevices()) {
        // Deletes this state at once: nothing of it is touched after.
        stack.ChangeState(new CConnectionLostState(CConnectionLostState::kKindNoMessage), true);
        return;
    }
    // Before the flag is read, so a start message that arrives now is acted on in the same update.
    session->ProcessIncomingMessages();
    if (!session->IsStartLoadingReceived()) {
        for (const vantor::core::stringc& command : TakePendingCommands()) {
            if (command == "ReturnToMainMenu") {
                online_match_exit::ReturnToMultiplayerMenu();
                return;
            }
        }
        return;
    }
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    const int32_t map = session->GetCurrentMap();
    if (catalogue == nullptr || map < 0 || map >= catalogue->GetLevelCount()) {
        // The server's index names no level this device knows.
        bkf::Printf("[screens] match level %d is not in the multiplayer list", static_cast<int>(map));
        stack.ChangeState(new CConnectionLostState(CConnectionLostState::kKindNoMessage), true);
        return;
    }
    // Copied into a string of its own, since it is needed after the menus are unloaded and the
    // stack is cleared.
    const std::string levelFile = catalogue->GetLevelB(map).file.c_str();
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Unload();
    }
    // The clear deletes this state: nothing of it is touched after.
    stack.Clear();
    stack.PushState(new CLoadingState(levelFile));
}

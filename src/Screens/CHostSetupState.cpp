/*
 * Turns the commands of the match settings menu into changes of the state stack. Update lets the
 * menu base run first, then walks the commands it takes and returns after the first one it
 * recognises, because this state may no longer exist once the stack has changed. Both ways into a
 * match first hand the menus' selection to the multiplayer manager.
 */
#include "Screens/CHostSetupState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CWifiHostRoomState.h"

namespace {

constexpr int32_t kHostSetupConnectionError = 3;

void ApplyMenuMatchSettings() {
    GameMpManager* multiplayer = GameMpManager::Get();
    CMenuManager* menus = CMenuManager::Get();
    if (multiplayer != nullptr && menus != nullptr) {
        multiplayer->ApplyMatchOptions(menus->GetMatchSelection());
    }
}

} // namespace

void CHostSetupState::Update() {
    CMenuGameState::Update();
    CStateStack& stack = GetGame()->GetStateStack();
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "StartMPLevelServer") {
            ApplyMenuMatchSettings();
            if (GameMpManager* multiplayer = GameMpManager::Get()) {
                // Comes before StartServing, so that the server starts on a reset session.
                multiplayer->ResetSession();
            }
            if (!CWifiHostRoomState::StartServing()) {
                stack.ChangeState(new CConnectionLostState(kHostSetupConnectionError), true);
                return;
            }
            CWifiHostRoomState::StartMatch();
            return;
        }
        if (command == "ChangeState: LocalHost") {
            ApplyMenuMatchSettings();
            stack.PushState(new CWifiHostRoomState);
            return;
        }
        if (command == "PopState") {
            stack.PopState();
            return;
        }
    }
}

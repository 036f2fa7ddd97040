#include "Screens/CServerSearchState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CStateStack.h"
#include "Screens/CWaitForMatchState.h"
#include "Screens/OnlineMatchExit.h"

CServerSearchState::CServerSearchState() {
    GameMpManager* session = GameMpManager::Get();
    if (session != nullptr) {
        session->CreatePlayerDetails();
        const std::vector<uint8_t>& details = session->GetPlayerDetails();
        m_clientStarted =
            session->StartClient(false, MpManager::kLocalGameId, details.data(), static_cast<int32_t>(details.size()));
    }
}

int CServerSearchState::Enter() {
    CMenuGameState::Enter();
    if (GameMpManager* session = GameMpManager::Get()) {
        session->SetReturningFromMatch(false);
    }
    return 1;
}

void CServerSearchState::Update() {
    CStateStack& stack = GetGame()->GetStateStack();
    if (!m_clientStarted) {
        // Over this state, once it is on the stack (a screen pushed while it is being made would end up
        // below it); the connection-lost screen's way back takes both away.
        if (!m_lostShown) {
            m_lostShown = true;
            stack.PushState(new CConnectionLostState(CConnectionLostState::kKindNoMessage));
        }
        return;
    }
    CMenuGameState::Update();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    Comms* comms = session != nullptr ? session->GetComms() : nullptr;
    if (comms != nullptr && comms->GetKnownDevicesCount() > 0) {
        // A server found this frame wins over the commands: they stay behind for nobody.
        const int32_t server = comms->GetKnownDeviceByOrder(0);
        if (server >= 0 && comms->ConnectToServer(server)) {
            if (CMenuManager* menus = CMenuManager::Get()) {
                menus->RequestGoToScreen(kWaitScreen);
            }
            stack.PushState(new CWaitForMatchState);
        } else {
            // Deletes this state at once: nothing of it is touched after.
            stack.ChangeState(new CConnectionLostState(CConnectionLostState::kKindNoMessage), true);
        }
        return;
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "ReturnToMainMenu") {
            online_match_exit::ReturnToMultiplayerMenu();
            return;
        }
    }
}

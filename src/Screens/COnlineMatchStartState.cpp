/*
 * Connects this player to the lobby's game server and follows it into the match. Enter starts the
 * client; Update then waits for the server's game to be listed, joins it once, and from then on
 * handles its messages until loading begins. m_joining separates the two phases. Failures and
 * leaving all end in GiveUp, which replaces this state.
 */
#include "Screens/COnlineMatchStartState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CLoadingState.h"
#include "Screens/OnlineMatchExit.h"
#include "Screens/SessionMapLoading.h"
#include "Screens/WaitingRoomWidgets.h"

#include "bkf/DebugOutput.h"

#include <string>

int COnlineMatchStartState::Enter() {
    m_elapsedMs = 0;
    m_joining = false;
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr) {
        // Only noted here; the next Update gives up, so the state is not changed from within
        // Enter.
        m_startFailed = true;
        return 1;
    }
    multiplayer->CreatePlayerDetails();
    const std::vector<uint8_t>& details = multiplayer->GetPlayerDetails();
    // Not a local connection: the transport sends its discovery to the lobby's game server alone.
    m_startFailed =
        !multiplayer->StartClient(false, MpManager::kLocalGameId, details.data(), static_cast<int32_t>(details.size()));
    return 1;
}

void COnlineMatchStartState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    if (m_startFailed) {
        GiveUp("could not start");
        return;
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            GiveUp("left");
            return;
        }
    }
    GameMpManager* multiplayer = GameMpManager::Get();
    const Comms* transport = multiplayer != nullptr ? multiplayer->GetComms() : nullptr;
    // An idle transport ends the attempt in either phase, before the multiplayer pointer is used
    // below.
    if (transport == nullptr || transport->GetState() == Comms::kStateIdle) {
        GiveUp("not reached");
        return;
    }
    m_elapsedMs += waiting_room::FrameTime();
    if (!m_joining) {
        if (multiplayer->GetLobbyList().GetPlayersCount() > 0) {
            // The one game the server answered with is the match.
            if (!multiplayer->JoinListedGame(0)) {
                GiveUp("refused the join");
                return;
            }
            m_joining = true;
        } else if (m_elapsedMs > kFindTimeoutMs) {
            GiveUp("did not answer");
        }
        return;
    }
    // Handled before FollowServer, so it looks at the session after this frame's messages.
    multiplayer->HandleincomingMessages();
    FollowServer();
}

// True once this state has given up or handed over to loading. A full server is looked at first
// and wins over a start of loading.
bool COnlineMatchStartState::FollowServer() {
    GameMpManager* multiplayer = GameMpManager::Get();
    CStateStack& stack = GetGame()->GetStateStack();
    if (multiplayer->IsServerFull()) {
        GiveUp("is full");
        return true;
    }
    if (!multiplayer->IsStartLoadingReceived()) {
        return false;
    }
    bkf::Printf("[online] match loading on the game server");
    LoadTheSessionsMap(*multiplayer, stack);
    return true;
}

// The reason completes the log line, as in "game server is full". The callers do nothing more in
// that update, since the state is being replaced.
void COnlineMatchStartState::GiveUp(const char* why) {
    bkf::Printf("[online] game server %s", why);
    online_match_exit::TellLobbyToLeave();
    online_match_exit::EndSession();
    GetGame()->GetStateStack().ChangeState(new CConnectionLostState(kLostKind), true);
}

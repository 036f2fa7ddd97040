/*
 * Runs the waiting room of a player who joined a local game, redrawing mode, level and players
 * from the session on each update. Messages are handled first, then the link is checked, then the
 * host's word is followed, and the player's commands come last. The tracking flags work across
 * Suspend, Resume, Leave and the destructor, so that leaving or suspending is not reported again
 * as a destroyed room. Leaving returns to the server list and restarts its search, as the
 * server-full state does.
 */
#include "Screens/CWifiClientRoomState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CWifiServerListState.h"
#include "Screens/MatchSetupTracking.h"
#include "Screens/SessionMapLoading.h"
#include "Screens/WaitingRoomWidgets.h"

#include <string>

namespace {

constexpr int32_t kLocalRoomConnectionError = 3;

void TrackClientRoom(int32_t eventId, int32_t reason, int32_t elapsedMs) {
    match_setup_tracking::Send(eventId, match_setup_tracking::LocalMatchFields(), reason, false, elapsedMs);
}

} // namespace

// Hides the start widgets, as this side has no command to start the match, and shows the waiting
// text instead.
CWifiClientRoomState::CWifiClientRoomState(bool /*fromServerList*/)
    : m_table(waiting_room::FindAs<CMenuTable>(kPlayerTable)) {
    waiting_room::SetShown(waiting_room::Find(kStartButton), false);
    waiting_room::SetShown(waiting_room::Find(kStartExtra), false);
    waiting_room::SetVisible(waiting_room::Find(kWaitingText), true);
    waiting_room::SetVisible(waiting_room::Find(kWarning), false);
}

// Reports a destroyed room only if Leave has not reported it and no suspension report is still
// standing.
CWifiClientRoomState::~CWifiClientRoomState() {
    if (!m_popped && !m_suspensionTracked) {
        TrackClientRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonDestroyed, m_elapsedMs);
    }
}

int CWifiClientRoomState::Enter() {
    m_elapsedMs = 0;
    m_connectionLostShown = false;
    m_popped = false;
    m_suspensionTracked = false;
    return 1;
}

void CWifiClientRoomState::Suspend() {
    CMenuGameState::Suspend();
    if (!m_suspensionTracked) {
        m_suspensionTracked = true;
        TrackClientRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonSuspended, m_elapsedMs);
    }
}

// Clears the flag, so that the next suspension, or the destructor, reports again.
void CWifiClientRoomState::Resume() {
    CMenuGameState::Resume();
    m_suspensionTracked = false;
}

void CWifiClientRoomState::Update() {
    CMenuGameState::Update();
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr) {
        return;
    }
    multiplayer->HandleincomingMessages();

    const std::vector<uint8_t>& details = multiplayer->GetGameDetails();
    // Byte 3 is read for the mode and byte 0 for the level, so shorter details leave both texts
    // unchanged.
    if (details.size() >= 4) {
        waiting_room::SetText(kModeText, waiting_room::GameModeName(details[3]));
        waiting_room::SetText(kMapText, waiting_room::LevelName(details[0]));
    }
    if (m_table != nullptr) {
        waiting_room::ShowLobbyPlayers(*m_table, multiplayer->GetLobbyList());
    }
    m_elapsedMs += waiting_room::FrameTime();

    const Comms* transport = multiplayer->GetComms();
    // A lost Bluetooth link leaves no connected peer either.
    const bool lost =
        transport == nullptr || transport->GetState() == Comms::kStateIdle || !transport->HasConnectedDevices();
    // The link stays lost on later updates; without the flag the screen change and the tracking
    // event would repeat each time. There is no return, so PopState still works from the
    // lost-connection screen.
    if (lost && !m_connectionLostShown) {
        m_connectionLostShown = true;
        if (CMenuManager* menus = CMenuManager::Get()) {
            menus->ChangeScreen(kConnectionLostScreen);
        }
        TrackClientRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonConnectionLost, m_elapsedMs);
    }
    // True means this state has been taken off the stack, so its members must not be touched any
    // more.
    if (FollowHost()) {
        return;
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            Leave();
            return;
        }
    }
}

// Relies on Update having checked that the session manager exists. A start of loading is looked at
// before a refusal.
bool CWifiClientRoomState::FollowHost() {
    GameMpManager* multiplayer = GameMpManager::Get();
    CStateStack& stack = GetGame()->GetStateStack();
    if (multiplayer->IsStartLoadingReceived()) {
        TrackClientRoom(match_setup_tracking::kEventStartLoading, match_setup_tracking::kReasonNone, m_elapsedMs);
        LoadTheSessionsMap(*multiplayer, stack);
        return true;
    }
    if (multiplayer->IsServerFull()) {
        TrackClientRoom(match_setup_tracking::kEventRefused, match_setup_tracking::kReasonServerFull, m_elapsedMs);
        // The session ends here, which is why CServerFullState goes back without ending it.
        multiplayer->EndSession();
        if (CMenuManager* menus = CMenuManager::Get()) {
            menus->ChangeScreen(kServerFullScreen);
        }
        stack.ChangeState(new CServerFullState, true);
        return true;
    }
    return false;
}

void CWifiClientRoomState::Leave() {
    TrackClientRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonLeft, m_elapsedMs);
    // Set before the pop, because the destructor reads it and would otherwise report the room a
    // second time.
    m_popped = true;
    // Kept before the pop: this state is not read after it.
    const int32_t elapsedMs = m_elapsedMs;
    CStateStack& stack = GetGame()->GetStateStack();
    stack.PopState();
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->EndSession();
    }
    // Comes after EndSession, so the old session is closed when the search begins. If it cannot
    // start, the error screen goes on top of the server list.
    if (!CWifiServerListState::StartSearching()) {
        stack.PushState(new CConnectionLostState(kLocalRoomConnectionError));
        TrackClientRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonConnectionLost, elapsedMs);
    }
}

// Same way back as Leave, without tracking. The stack reference is held locally, so nothing of
// this state is needed after the pop.
void CServerFullState::Update() {
    CMenuGameState::Update();
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            CStateStack& stack = GetGame()->GetStateStack();
            stack.PopState();
            if (!CWifiServerListState::StartSearching()) {
                stack.PushState(new CConnectionLostState(kLocalRoomConnectionError));
            }
            return;
        }
    }
}

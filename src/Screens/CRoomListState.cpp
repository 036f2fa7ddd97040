/*
 * Drives the menu screen that lists the open online rooms: each update copies the lobby's current
 * rooms into a table, sets the buttons to match and then acts on the first menu command it knows.
 * Asking for rooms only starts a request and notes the time; the answer shows up by itself because
 * the table is refilled on each update. Joining, by the player's choice or for an accepted
 * invitation, goes through the table's selected row, which is also the index into the lobby's
 * rooms.
 */
#include "Screens/CRoomListState.h"

#include "Game/CGame.h"
#include "GameThread/GameTime.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSwitch.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/COnlineHub.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/OwnPlayerLine.h"
#include "Screens/CRoomFilterState.h"
#include "Screens/MatchInvite.h"
#include "Screens/RoomSettingsText.h"
#include "Screens/WaitingRoomWidgets.h"

#include <string>

CRoomListState::CRoomListState()
    : m_table(waiting_room::FindAs<CMenuTable>(kRoomTable)), m_searching(waiting_room::Find(kSearchingText)),
      m_refresh(waiting_room::Find(kRefreshButton)), m_continue(waiting_room::Find(kContinueButton)) {
    waiting_room::Find(kUnusedWidget);
    waiting_room::SetEnabled(m_refresh, false);
    waiting_room::SetEnabled(m_continue, false);
    // The delay before "Refresh" is enabled already runs from construction, and Enter does not
    // restart it.
    m_requestTime = static_cast<int32_t>(GetTimeMs());
}

int CRoomListState::Enter() {
    m_blinkClock = 0;
    waiting_room::SetEnabled(m_continue, false);
    waiting_room::SetEnabled(m_refresh, false);
    return 1;
}

void CRoomListState::Resume() {
    RequestRooms();
}

// The filter switch picks the request: on asks for friends' rooms, off or a missing switch asks
// for the whole list. The buttons and the clock are reset even without a hub, so "Refresh" still
// comes back after the delay.
void CRoomListState::RequestRooms() {
    waiting_room::ClearSelection(m_table);
    if (COnlineHub* hub = COnlineHub::Get()) {
        CLobbySkin& lobby = hub->GetLobby();
        const auto* filter = waiting_room::FindAs<CMenuSwitch>(kFilterSwitch);
        if (filter != nullptr && filter->IsOn()) {
            lobby.SetState(CLobbySkin::kStateRoomListC, CLobbySkin::kStateInLobby);
            lobby.RequestFriendRooms(true);
        } else {
            lobby.SetState(CLobbySkin::kStateRoomListA, CLobbySkin::kStateInLobby);
            lobby.RequestRoomList();
        }
    }
    waiting_room::SetEnabled(m_continue, false);
    waiting_room::SetEnabled(m_refresh, false);
    m_requestTime = static_cast<int32_t>(GetTimeMs());
}

void CRoomListState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    m_blinkClock += waiting_room::FrameTime();
    const bool refreshEnabled = m_refresh != nullptr && m_refresh->IsEnabled();
    // A disabled refresh button stands for a running search. The text shows in the first half of
    // each 1000 of the clock: 2300 leaves 300 and shows it, 2700 leaves 700 and hides it.
    waiting_room::SetVisible(m_searching, !refreshEnabled && m_blinkClock % 1000 < 500);
    if (!refreshEnabled && static_cast<int32_t>(GetTimeMs()) - m_requestTime > kRefreshDelayMs) {
        waiting_room::SetEnabled(m_refresh, true);
    }
    // The table is filled before the invitation is followed, so that row 0, which that step
    // selects, stands for the current first room.
    ShowRooms();
    if (FollowInvitation()) {
        return;
    }
    waiting_room::SetEnabled(m_continue, m_table != nullptr && m_table->GetSelectedRow() >= 0);
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            GetGame()->GetStateStack().PopState();
            return;
        }
        if (command == "Refresh") {
            RequestRooms();
            return;
        }
        if (command == "ChangeState: Continue") {
            JoinSelectedRoom();
            return;
        }
        if (command == "Filters") {
            GetGame()->GetStateStack().PushState(new CRoomFilterState);
            return;
        }
    }
}

void CRoomListState::ShowRooms() {
    COnlineHub* hub = COnlineHub::Get();
    if (m_table == nullptr || hub == nullptr) {
        return;
    }
    const std::vector<CLobbySkin::SRoom>& rooms = hub->GetLobby().GetRooms();
    const auto rows = static_cast<int32_t>(rooms.size());
    m_table->SetRowCount(rows);
    for (int32_t row = 0; row < rows; ++row) {
        const CLobbySkin::SRoom& room = rooms[static_cast<size_t>(row)];
        SRoomSettings settings;
        // A line that does not read (logged) shows the name alone.
        const bool read = ParseRoomSettings(room.settings, settings);
        m_table->SetRowStyle(row, 0);
        m_table->SetCellText(row, 0, std::string(VisibleRoomName(room.name)));
        if (!read) {
            continue;
        }
        m_table->SetCellText(row, 1, waiting_room::LevelName(settings.Level()));
        m_table->SetCellText(row, 2, std::to_string(room.value1) + "/" + std::to_string(settings.MaxPlayers()));
        // Modes outside 0 to 5 get no frame; the cell is left as it was.
        if (settings.GameMode() >= 0 && settings.GameMode() <= 5) {
            m_table->SetCellFrame(row, 3, waiting_room::GameModeFrame(settings.GameMode()), true);
        }
    }
}

// Called on each update. The invite state stays INVITE_HANDLED while the lobby's request runs and
// becomes INVITE_NONE on a missing hub, an error, an empty list or the join, so one invitation is
// followed at most once.
bool CRoomListState::FollowInvitation() {
    if (GetPendingInviteState() != INVITE_HANDLED) {
        return false;
    }
    COnlineHub* hub = COnlineHub::Get();
    if (hub == nullptr) {
        SetPendingInviteState(INVITE_NONE);
        return false;
    }
    const CLobbySkin& lobby = hub->GetLobby();
    const int32_t connection = lobby.GetErrorId();
    // Both 0 and -1 count as no error.
    if (connection != 0 && connection != -1) {
        SetPendingInviteState(INVITE_NONE);
        return true;
    }
    if (lobby.GetRequestState() == CLobbySkin::kRequestRunning) {
        return true;
    }
    if (lobby.GetRooms().empty()) {
        SetPendingInviteState(INVITE_NONE);
        return true;
    }
    if (m_table != nullptr) {
        m_table->SetSelectedRow(0);
    }
    // Hands in the command that Update answers with JoinSelectedRoom instead of joining here; with
    // the invite state cleared, the next update gets past the invitation to its command loop.
    OnCommand("ChangeState: Continue");
    SetPendingInviteState(INVITE_NONE);
    return true;
}

void CRoomListState::JoinSelectedRoom() {
    COnlineHub* hub = COnlineHub::Get();
    const int32_t row = m_table != nullptr ? m_table->GetSelectedRow() : -1;
    // The list can have shrunk since the row was selected: row 3 of 3 rooms joins nothing.
    if (hub == nullptr || row < 0 || static_cast<size_t>(row) >= hub->GetLobby().GetRooms().size()) {
        return;
    }
    CLobbySkin& lobby = hub->GetLobby();
    SRoomSettings settings;
    // Settings that do not read only leave the current level unchanged; the join goes ahead.
    if (ParseRoomSettings(lobby.GetRooms()[static_cast<size_t>(row)].settings, settings)) {
        if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
            catalogue->SetCurrentLevel(settings.Level());
        }
    }
    lobby.SetState(CLobbySkin::kStateJoiningRoom, CLobbySkin::kStateInLobby);
    lobby.JoinRoom(row, OwnPlayerLine());
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->GoToScreen(kRoomScreen);
    }
    GetGame()->GetStateStack().PushState(new COnlineRoomState(false));
}

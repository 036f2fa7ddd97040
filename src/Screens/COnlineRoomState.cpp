/*
 * Keeps an online waiting room on screen, from the first room data the lobby delivers to the
 * launch of the match. Each update checks the connection first, then lobby errors, then redraws
 * the room from the lobby's current data, and runs the pending menu commands last. The lobby holds
 * the live state; the class itself keeps the last settings it could read and a set of one-shot
 * flags, which stop requests, screen changes and tracking events from repeating on every frame.
 * Requests to the lobby go out as a SetState call followed at once by the request itself.
 */
#include "Screens/COnlineRoomState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CInvitationState.h"
#include "Screens/COnlineMatchStartState.h"
#include "Screens/MatchSetupTracking.h"
#include "Screens/WaitingRoomWidgets.h"

#include <string>

namespace {

// The game mode played by two.
constexpr int32_t kGameModeWithPartner = 7;

// The first member with the name wins. Null means the list does not hold the name, which ShowRoom
// takes as a reason to wait. The pointer aims into the lobby's list, so it is used at once and not
// stored.
const CLobbySkin::SPlayer* FindMember(const CLobbySkin& lobby, const std::string& name) {
    for (const CLobbySkin::SPlayer& member : lobby.GetPlayers()) {
        if (member.name == name) {
            return &member;
        }
    }
    return nullptr;
}

// The room kind is tested for one bit instead of being compared as a whole, so other bits may be
// set beside it.
bool IsOwner(const CLobbySkin& lobby) {
    return (lobby.GetRoomKind() & CLobbySkin::kRoomMaster) != 0;
}

} // namespace

// The table is looked up once and may be null, which ShowMembers and the kick command check. The
// texts start hidden because no room data has been read yet; ShowRoom decides on them once it has.
COnlineRoomState::COnlineRoomState(bool autoStart)
    : m_autoStart(autoStart), m_table(waiting_room::FindAs<CMenuTable>(kMemberTable)) {
    waiting_room::SetShown(waiting_room::Find(kHiddenWidget), false);
    waiting_room::SetVisible(waiting_room::Find(kGuestText), false);
    waiting_room::SetVisible(waiting_room::Find(kNotReadyText), false);
}

// The two events exclude each other through m_roomSeen. The first is skipped when "PopState" or a
// suspension has already reported the end of the stay. The second covers an error or a lost
// connection that came before any room data.
COnlineRoomState::~COnlineRoomState() {
    if (m_roomSeen && !m_popped && !m_suspensionTracked) {
        TrackRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonDestroyed, false);
    }
    if (m_errorTracked && !m_roomSeen) {
        TrackRoom(match_setup_tracking::kEventRefused, match_setup_tracking::kReasonErrorBeforeRoom, false);
    }
}

int COnlineRoomState::Enter() {
    CMenuGameState::Enter();
    m_startDelayMs = 0;
    // The flag is used up here: it buys one delay of 3000 ms, and an entry without a match before
    // it starts with no delay.
    if (GameMpManager* multiplayer = GameMpManager::Get(); multiplayer != nullptr && multiplayer->IsReturningFromMatch()) {
        m_startDelayMs = kAfterMatchDelayMs;
        multiplayer->SetReturningFromMatch(false);
    }
    return 1;
}

// Reports once per suspension, and Resume arms it again. While the flag is set, the destructor
// sends no room event of its own.
void COnlineRoomState::Suspend() {
    CMenuGameState::Suspend();
    if (!m_suspensionTracked) {
        m_suspensionTracked = true;
        TrackRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonSuspended, false);
    }
}

void COnlineRoomState::Resume() {
    CMenuGameState::Resume();
    m_suspensionTracked = false;
}

void COnlineRoomState::TrackRoom(int32_t eventId, int32_t reason, bool fromRoomLine) const {
    match_setup_tracking::SMatchFields fields = match_setup_tracking::LocalMatchFields();
    const GameMpManager* multiplayer = GameMpManager::Get();
    // A missing manager and a manager without a tracked kind both give -1, and both are reported
    // as an online match.
    const int32_t kind = multiplayer != nullptr ? multiplayer->GetTrackedRoomKind() : -1;
    fields.kind = kind == -1 ? match_setup_tracking::kKindOnline : kind;
    if (fromRoomLine) {
        fields.level = m_room.Level();
        fields.gameMode = m_room.GameMode();
        fields.timeLimit = m_room.TimeLimit();
        fields.fragLimit = m_room.ScoreLimit();
        fields.maxPlayers = m_room.MaxPlayers();
        fields.aimAssist = m_room.AimAssist();
        fields.weaponsStay = m_room.WeaponsStay();
        fields.autoBalance = m_room.AutoBalance();
    }
    match_setup_tracking::Send(eventId, fields, reason, true);
}

// RunCommands stands last because "PopState" takes this state off the stack. It still runs after a
// lobby error, so the player can leave from the error screen, while m_errorShown keeps the room
// from being drawn again.
void COnlineRoomState::Update() {
    CMenuGameState::Update();
    m_elapsedMs += waiting_room::FrameTime();
    if (CheckConnectionLost() != 0) {
        // This state is replaced; it is deleted once the running update ends.
        if (!m_errorTracked) {
            m_errorTracked = true;
            TrackRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonConnectionLost, false);
        }
        return;
    }
    COnlineHub* hub = COnlineHub::Get();
    if (hub == nullptr) {
        return;
    }
    CLobbySkin& lobby = hub->GetLobby();
    if (!m_errorShown && !HandleLobbyError(lobby)) {
        ShowRoom(lobby);
    }
    if (!m_errorShown && !m_inRoomTracked) {
        // Told once per room, not on every frame without an error.
        m_inRoomTracked = true;
        TrackRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonInRoom, false);
    }
    RunCommands(lobby);
}

// Other error ids are left unacknowledged and the room carries on. For the two handled here
// m_errorShown is set for the rest of this state's life: 16398, for instance, opens screen 8564
// and is tracked as a full server.
bool COnlineRoomState::HandleLobbyError(CLobbySkin& lobby) {
    const int32_t error = lobby.GetErrorId();
    if (error != kErrorRoomClosed && error != kErrorRoomRefused) {
        return false;
    }
    lobby.AcknowledgeError(false);
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->ChangeScreen(error == kErrorRoomClosed ? kRoomClosedScreen : kRoomRefusedScreen);
    }
    m_errorShown = true;
    if (!m_errorTracked) {
        m_errorTracked = true;
        TrackRoom(match_setup_tracking::kEventRefused,
                  error == kErrorRoomClosed ? match_setup_tracking::kReasonRoomClosed
                                            : match_setup_tracking::kReasonServerFull,
                  false);
    }
    return true;
}

void COnlineRoomState::ShowRoom(CLobbySkin& lobby) {
    const CLobbySkin::SRoom& room = lobby.GetCurrentRoom();
    // An id or a settings text is enough for the room to count as known. With neither, nothing is
    // drawn and m_roomSeen stays false.
    if (room.id < 0 && room.settings.empty()) {
        return;
    }
    // With a room present, a later error is reported afresh. In the parse below, the call must
    // stay left of the ||: the other way round, the short circuit would stop new settings from
    // being read after the first success.
    m_errorTracked = false;
    // A line that does not read keeps the settings last read (the reader logged it).
    m_roomRead = ParseRoomSettings(room.settings, m_room) || m_roomRead;
    if (!m_roomSeen) {
        m_roomSeen = true;
        TrackRoom(match_setup_tracking::kEventStartLoading, match_setup_tracking::kReasonNone, true);
    }
    waiting_room::SetText(kModeText, waiting_room::GameModeName(m_room.GameMode()));
    waiting_room::SetText(kMapText, waiting_room::LevelName(m_room.Level()));
    ShowMembers(lobby);

    const bool owner = IsOwner(lobby);
    const int32_t members = static_cast<int32_t>(lobby.GetPlayers().size());
    const bool partnerMissing = m_room.GameMode() == kGameModeWithPartner && members != 2;
    bool everyoneReady = true;
    // The delay is tested before the frame time is taken off, so 3000 ms at 50 ms a frame keeps
    // the not-ready text up for 60 frames. After that only an owner looks at the members' states,
    // leaving out their own; for a guest the flag stays true.
    if (m_startDelayMs > 0) {
        m_startDelayMs -= waiting_room::FrameTime();
        everyoneReady = false;
    } else if (owner) {
        if (partnerMissing) {
            everyoneReady = false;
        } else {
            for (const CLobbySkin::SPlayer& member : lobby.GetPlayers()) {
                if (member.name != lobby.GetUserName() && member.status != kMemberReady) {
                    everyoneReady = false;
                }
            }
        }
    }

    IMenuObject* start = waiting_room::Find(kStartButton);
    const bool busy = lobby.GetRequestState() == CLobbySkin::kRequestRunning;
    // The button needs ownership, the player's own ready state seen, and no request under way.
    // Mode 7 with one member, or with three, shows it disabled instead.
    if (!owner || !m_readySeen || busy) {
        waiting_room::SetVisible(start, false);
    } else if (partnerMissing) {
        waiting_room::SetVisible(start, true);
        waiting_room::SetEnabled(start, false);
    } else {
        waiting_room::SetShown(start, true);
        // m_startRequested limits the automatic start to one attempt, since this branch is reached
        // on every frame in which the button is shown.
        if (m_autoStart && !m_startRequested && lobby.GetLobbyState() != CLobbySkin::kStateLaunched) {
            lobby.SetState(CLobbySkin::kStateLaunching, CLobbySkin::kStateInRoom);
            lobby.LaunchGame();
            m_startRequested = true;
        }
    }
    waiting_room::SetVisible(waiting_room::Find(kInviteButton), owner && lobby.GetTournamentId() == 0);
    waiting_room::SetShown(waiting_room::Find(kHiddenWidget), false);
    waiting_room::SetVisible(waiting_room::Find(kGuestText), !owner);
    waiting_room::SetVisible(waiting_room::Find(kNotReadyText), !everyoneReady);

    // The handshake ends when the lobby itself lists the player as ready (3), not when the request
    // is sent. The button code above has already run by then, so an owner sees the button one
    // update later at the earliest.
    if (!m_readySeen) {
        const CLobbySkin::SPlayer* self = FindMember(lobby, lobby.GetUserName());
        // Asked again only once the last request has ended, not on every frame of its round trip.
        if (self != nullptr && self->status == kMemberJoined && !busy) {
            lobby.SetState(CLobbySkin::kStateSettingPlayerStatus, CLobbySkin::kStateInRoom);
            lobby.SetPlayerStatus();
        } else if (self != nullptr && self->status == kMemberReady) {
            m_readySeen = true;
        }
    }

    // Acts on the change into the launched state, not on the state itself, so one launch pushes
    // one match state however many frames it lasts.
    const bool launched = lobby.GetLobbyState() == CLobbySkin::kStateLaunched;
    if (!launched) {
        m_matchStartTaken = false;
    } else if (!m_matchStartTaken) {
        m_matchStartTaken = true;
        if (!owner) {
            lobby.SetState(CLobbySkin::kStateLaunched, CLobbySkin::kStateInRoom);
            TrackRoom(match_setup_tracking::kEventGuestStart, match_setup_tracking::kReasonNone, true);
        }
        if (CMenuManager* menus = CMenuManager::Get()) {
            menus->GoToScreenByCommand(kMatchStartScreen);
        }
        GetGame()->GetStateStack().PushState(new COnlineMatchStartState);
    }
}

void COnlineRoomState::ShowMembers(CLobbySkin& lobby) {
    const std::vector<CLobbySkin::SPlayer>& members = lobby.GetPlayers();
    const auto rows = static_cast<int32_t>(members.size());
    // Tracked before the table check, so the event does not depend on the widget being there.
    if (rows == 2 && !m_twoMembersTracked) {
        m_twoMembersTracked = true;
        TrackRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonTwoMembers, false);
    }
    if (m_table == nullptr) {
        return;
    }
    const GameMpManager* multiplayer = GameMpManager::Get();
    m_table->SetRowCount(rows);
    for (int32_t row = 0; row < rows; ++row) {
        const CLobbySkin::SPlayer& member = members[static_cast<size_t>(row)];
        int32_t xp = 0;
        int32_t evolveCount = 0;
        // Both values start at zero, so a line that sets neither shows the member with no
        // experience.
        ParsePlayerLine(member.parameters, xp, evolveCount);
        m_table->SetRowStyle(row, 0);
        m_table->SetCellText(row, 0, member.name);
        const int32_t level = multiplayer != nullptr ? multiplayer->GetLevelForXp(xp) : 0;
        m_table->SetCellText(row, 1, std::to_string(level));
        m_table->SetCellFrame(row, 1, 7, true);
        const int32_t rank = multiplayer != nullptr ? multiplayer->GetRankFrame(xp, evolveCount) : 0;
        // The rank picks the overlay by offset: rank 3 gives 18 + 3 = 21.
        m_table->SetCellOverlay(row, 1, 18 + rank, true);
    }
}

bool COnlineRoomState::RunCommands(CLobbySkin& lobby) {
    CStateStack& stack = GetGame()->GetStateStack();
    // The first command recognised ends the loop, and the rest of the batch is dropped.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            TrackRoom(match_setup_tracking::kEventRoom, match_setup_tracking::kReasonLeft, false);
            // Stops the destructor from reporting the same departure again.
            m_popped = true;
            if (GameMpManager* multiplayer = GameMpManager::Get()) {
                multiplayer->SetReturningFromMatch(false);
            }
            lobby.SetState(CLobbySkin::kStateLeavingRoom, CLobbySkin::kStateInLobby);
            lobby.LeaveRoom();
            stack.PopState();
            return true;
        }
        if (command == "ButLobby: Start") {
            if (lobby.GetLobbyState() != CLobbySkin::kStateLaunched) {
                lobby.SetState(CLobbySkin::kStateLaunching, CLobbySkin::kStateInRoom);
                lobby.LaunchGame();
                m_startRequested = true;
            }
            return false;
        }
        if (command == "ButLobby: Kick") {
            const int32_t row = m_table != nullptr ? m_table->GetSelectedRow() : -1;
            const std::vector<CLobbySkin::SPlayer>& members = lobby.GetPlayers();
            // Table rows follow the order of the member list, so the row is the member's index.
            // The range check covers no selection (-1) and a list that has shrunk since the row
            // was picked.
            if (row >= 0 && static_cast<size_t>(row) < members.size()) {
                lobby.SetState(CLobbySkin::kStateKicking, CLobbySkin::kStateInRoom);
                lobby.KickOut(members[static_cast<size_t>(row)].name);
                waiting_room::ClearSelection(m_table);
            }
            return false;
        }
        if (command == "ButLobby: Invite") {
            stack.PushState(new CInvitationState);
            return true;
        }
    }
    return false;
}

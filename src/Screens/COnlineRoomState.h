#pragma once

#include "Screens/CMenuGameState.h"
#include "Screens/RoomSettingsText.h"

#include <cstdint>

class CMenuTable;
class CLobbySkin;

// The room of the online lobby: its members with their levels, the player's ready handshake, the owner's
// start (by itself after a quick match), kicks and invitations, and the match start. Lobby errors 16399
// and 16398 switch the menus to their error screens and end the room's handling; a lost connection puts
// the connection-lost screen in its place.
class COnlineRoomState : public CMenuGameState {
public:
    static constexpr int32_t kMemberTable = 150409;
    static constexpr int32_t kStartButton = 150410;
    static constexpr int32_t kInviteButton = 150415;
    static constexpr int32_t kHiddenWidget = 150416;
    static constexpr int32_t kModeText = 150412;
    static constexpr int32_t kMapText = 150414;
    static constexpr int32_t kGuestText = 150417;
    static constexpr int32_t kNotReadyText = 150418;
    static constexpr int32_t kRoomClosedScreen = 8560;
    static constexpr int32_t kRoomRefusedScreen = 8564;
    static constexpr int32_t kMatchStartScreen = 8687;
    static constexpr int32_t kErrorRoomClosed = 16399;
    static constexpr int32_t kErrorRoomRefused = 16398;
    // After a match the room waits this long before it counts its members ready.
    static constexpr int32_t kAfterMatchDelayMs = 3000;
    // Member states.
    static constexpr int32_t kMemberJoined = 2;
    static constexpr int32_t kMemberReady = 3;

    // With auto-start (after a quick match) the owner starts the match once ready.
    explicit COnlineRoomState(bool autoStart);
    ~COnlineRoomState() override;

    int Enter() override;
    void Exit() override {}
    void Suspend() override;
    void Resume() override;
    void Update() override;

    bool IsAutoStart() const { return m_autoStart; }

private:
    // True when a lobby error ended the room's handling this frame.
    bool HandleLobbyError(CLobbySkin& lobby);
    void ShowRoom(CLobbySkin& lobby);
    void ShowMembers(CLobbySkin& lobby);
    // True when the state left the stack.
    bool RunCommands(CLobbySkin& lobby);
    // The tracking events: 28691 and 28693 with the room line's settings, the others with the manager's.
    void TrackRoom(int32_t eventId, int32_t reason, bool fromRoomLine) const;

    bool m_autoStart = false;
    CMenuTable* m_table = nullptr;
    SRoomSettings m_room;
    bool m_roomRead = false;
    bool m_errorShown = false;
    bool m_startRequested = false;
    bool m_readySeen = false;
    int32_t m_startDelayMs = 0;
    bool m_roomSeen = false;
    bool m_inRoomTracked = false;
    bool m_errorTracked = false;
    bool m_twoMembersTracked = false;
    bool m_popped = false;
    bool m_suspensionTracked = false;
    // The launch the room has acted on; the next one is taken once the lobby has left the launched state.
    bool m_matchStartTaken = false;
    int32_t m_elapsedMs = 0;
};

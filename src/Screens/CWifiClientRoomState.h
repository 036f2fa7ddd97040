#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class CMenuTable;

// The waiting room of a player who joined a game on the local network: the joined game's mode and level,
// the players the host lists, and the host's word. The start of loading loads the match's level on a
// cleared stack; "server full" opens CServerFullState; a lost host switches the menus to their
// lost-connection screen once; "PopState" goes back to the server list, which searches again.
class CWifiClientRoomState : public CMenuGameState {
public:
    static constexpr int32_t kPlayerTable = 150619;
    static constexpr int32_t kStartButton = 150620;
    static constexpr int32_t kStartExtra = 150625;
    static constexpr int32_t kModeText = 150622;
    static constexpr int32_t kMapText = 150624;
    static constexpr int32_t kWaitingText = 150626;
    static constexpr int32_t kWarning = 150627;
    static constexpr int32_t kConnectionLostScreen = 150178;
    static constexpr int32_t kServerFullScreen = 8533;

    // Whether the room was opened from the server list (the list below always opens it with false);
    // nothing in the room depends on it.
    explicit CWifiClientRoomState(bool fromServerList);
    ~CWifiClientRoomState() override;

    int Enter() override;
    void Exit() override {}
    void Suspend() override;
    void Resume() override;
    void Update() override;

    int32_t GetElapsedMs() const { return m_elapsedMs; }

private:
    // True when the state left the stack.
    bool FollowHost();
    void Leave();

    CMenuTable* m_table = nullptr;
    int32_t m_elapsedMs = 0;
    bool m_connectionLostShown = false;
    bool m_popped = false;
    bool m_suspensionTracked = false;
};

// Told when a local game refused the player for being full. "PopState" goes back to the server list below,
// which searches again.
class CServerFullState : public CMenuGameState {
public:
    int Enter() override { return 0; }
    void Exit() override {}
    void Update() override;
};

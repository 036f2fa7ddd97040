#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class CMenuTable;
class IMenuObject;

// The games found on the local network: a client transport searches from the state's making on, the table
// shows each game's name, level, players and mode, "Refresh" searches afresh (again possible 6 s later),
// "Join" connects to the selected game and opens its waiting room, "PopState" ends the search.
class CWifiServerListState : public CMenuGameState {
public:
    static constexpr int32_t kServerTable = 150611;
    static constexpr int32_t kSearchingText = 150614;
    static constexpr int32_t kRefreshButton = 150612;
    static constexpr int32_t kJoinButton = 150613;
    // The menus' screens: lost connection, and the waiting room of a mode-7 game or of another.
    static constexpr int32_t kConnectionLostScreen = 150178;
    static constexpr int32_t kMode7RoomScreen = 150618;
    static constexpr int32_t kRoomScreen = 8132;
    static constexpr int32_t kRefreshDelayMs = 6000;

    CWifiServerListState();

    int Enter() override;
    void Exit() override {}
    void Resume() override;
    void Update() override;

    // Starts the client transport with this device's details; false when it could not start.
    static bool StartSearching();

private:
    void ShowServers();
    // True when the state left the stack.
    bool RunCommands();

    CMenuTable* m_table = nullptr;
    IMenuObject* m_searching = nullptr;
    IMenuObject* m_refresh = nullptr;
    IMenuObject* m_join = nullptr;
    int32_t m_requestTime = 0;
    int32_t m_blinkClock = 0;
    bool m_connectionLostShown = false;
    // The search could not start: the error state comes at the first update, once this state is on the stack.
    bool m_startFailed = false;
};

#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class CMenuTable;

// The waiting room of the player who hosts a game on the local network: entering starts the server with
// the match settings, the table lists the players who joined, "StartMPLevelServer" starts the match and
// loads its level on a cleared stack, "PopState" ends the game. A mode-7 match starts only with exactly
// one other player, and says so.
class CWifiHostRoomState : public CMenuGameState {
public:
    static constexpr int32_t kPlayerTable = 150619;
    static constexpr int32_t kStartButton = 150620;
    static constexpr int32_t kStartExtra = 150625;
    static constexpr int32_t kModeText = 150622;
    static constexpr int32_t kMapText = 150624;
    static constexpr int32_t kWaitingText = 150626;
    static constexpr int32_t kMode7Warning = 150627;

    CWifiHostRoomState();

    int Enter() override;
    void Exit() override {}
    void Update() override;

    // Starts the local server with the manager's match settings and this device's details; false when the
    // transport could not start.
    static bool StartServing();
    // Starts the hosted match and loads the level chosen in the menus on a cleared stack. The caller
    // touches nothing of its state afterwards.
    static void StartMatch();

private:
    CMenuTable* m_table = nullptr;
    bool m_startFailed = false;
};

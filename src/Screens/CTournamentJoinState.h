#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

// Waits for the lobby's list of a tournament's rooms, then joins the first room, or creates the tournament's
// room with its settings when there is none, and hands over to the online waiting room. It takes no commands.
class CTournamentJoinState : public CMenuGameState {
public:
    static constexpr int32_t kRoomScreen = 150408;

    explicit CTournamentJoinState(int32_t tournamentIndex) : m_tournamentIndex(tournamentIndex) {}

    int Enter() override { return 1; }
    void Exit() override {}
    void Update() override;

private:
    void JoinFirstRoom();
    void CreateRoom();
    void EnterRoom();

    int32_t m_tournamentIndex;
};

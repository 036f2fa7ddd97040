#pragma once

#include "Screens/gxGameState.h"

// The room of an online match, told whether the match belongs to a tournament. So far it only stands
// on the stack: its screen comes with the front end.
class CRoomState : public gxGameState {
public:
    explicit CRoomState(bool tournament) : m_tournament(tournament) {}

    void Update() override {}
    void Paint() override {}

    bool IsTournament() const { return m_tournament; }

private:
    bool m_tournament;
};

#pragma once

#include "Screens/CMenuGameState.h"

// Joins an online match as a client: starts the multiplayer client on an online connection and waits for a
// discovered server, connects to the first one and hands over to the wait for the match. A client that does not
// start gives the connection-lost screen over this state at its first update; a server that cannot be connected
// gives it in its place. "ReturnToMainMenu" leaves the
// online game while no server has been found.
class CServerSearchState : public CMenuGameState {
public:
    // The menu screen shown while connected and waiting for the match.
    static constexpr int32_t kWaitScreen = 8691;

    CServerSearchState();
    int Enter() override;
    void Update() override;

    // False when the client did not start.
    bool IsClientStarted() const { return m_clientStarted; }

private:
    bool m_clientStarted = false;
    bool m_lostShown = false;
};

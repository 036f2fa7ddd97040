#pragma once

#include "Screens/CMenuGameState.h"

// Connected to a server, waits for the match to start loading, then loads the match's level (by name from the
// catalogue's multiplayer list at the index the server sent) on a cleared stack. A transport that is gone, not
// started or without its server, and a level index outside the list, give the connection-lost screen in its
// place. "ReturnToMainMenu" leaves the online game.
class CWaitForMatchState : public CMenuGameState {
public:
    int Enter() override;
    void Update() override;
};

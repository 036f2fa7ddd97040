#pragma once

#include "Screens/CMenuGameState.h"

// The end of the local match settings: "StartMPLevelServer" starts a local server with the menus' settings
// and loads the level at once on a cleared stack, "ChangeState: LocalHost" opens the host's waiting room,
// "PopState" goes back. A server that cannot start puts the connection-error screen in its place, the menus
// still loaded.
class CHostSetupState : public CMenuGameState {
public:
    void Exit() override {}
    void Update() override;
};

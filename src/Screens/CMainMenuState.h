#pragma once

#include "Screens/CMenuGameState.h"
#include "Screens/StateTypeIds.h"

// The state under the whole front end: the menu manager shows and animates the menu screens, and the
// states the menus open are pushed above it. Its own commands (new game, continue, the multiplayer
// entries) come with the screens that send them; so far it ignores every command name.
class CMainMenuState : public CMenuGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMainMenu;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // Starts the title music unless it plays already.
    int Enter() override;
    // The menus stop taking touches.
    void Exit() override;
    void Update() override;
};

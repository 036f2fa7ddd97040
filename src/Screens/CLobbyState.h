#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

// The online lobby screen, the online multiplayer menus. So far it only stands on the stack: its screen comes
// with the front end.
class CLobbyState : public gxGameState {
public:
    bool IsType(int typeId) const override { return typeId == StateTypeId::kOnlineMenus; }
    void Update() override {}
    void Paint() override {}
};

#pragma once

#include "Screens/gxGameState.h"

// The tournament screen of the online lobby. So far it only stands on the stack: its screen comes with the front end.
class CTournamentState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
    // Fills the tournament rules screen; the screen comes with the online menus.
    void InitRulesScreen() {}
};

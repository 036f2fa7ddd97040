#pragma once

#include "Screens/gxGameState.h"

// The first screen of the game, pushed at start-up; it leads into the loading of the game data. So far it only stands
// on the stack: its screen comes with the front end.
class CFirstScreenState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
};

#pragma once

#include "Screens/gxGameState.h"

// The online lobby screen. So far it only stands on the stack: its screen comes with the front end.
class CLobbyState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
};

#pragma once

#include "Screens/gxGameState.h"

// The list of matches of the online lobby. So far it only stands on the stack: its screen comes with the front end.
class CMatchListState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
};
